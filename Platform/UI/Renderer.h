#pragma once
// Renders view trees: a view and everything in it (as drawn now, animations included) into an
// image or a PNG file, or the whole screen with its windows by level.
#include <memory>
#include <string>

namespace ui {

class Image;
class Layer;
class Painter;
class View;

// Draws `view` and its subtree with the painter's user space being view's superview coordinates.
void drawViewTree(View& view, Painter& painter);
// The view's bounds rendered at `scale` (0: the screen's scale), with a clear background.
std::shared_ptr<Image> renderImage(View& view, double scale = 0);
bool renderToPNG(View& view, const std::string& path, double scale = 0);
// Draws a free layer and its sublayers (as drawn now) with the painter's user space being the
// coordinates its position is given in.
void drawLayer(Layer& layer, Painter& painter);
// Every shown window, back to front, on the screen's size, over black.
std::shared_ptr<Image> renderScreen(double scale = 0);
// Draws what renderScreen renders: the screen filled black, every shown window by level, then the
// status bar.
void drawScreen(Painter& painter);

}  // namespace ui
