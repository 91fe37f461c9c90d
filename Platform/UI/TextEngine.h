#pragma once
// Internal to the kit: the font map and pango layouts behind Text.h and the painter.
#include <functional>
#include <string>
#include <vector>

#include "UI/Text.h"

struct _cairo;

namespace ui::textengine {

struct Request {
    std::string text;
    Font font;
    double width = -1;      // wrap width; -1 for none
    double maxHeight = -1;  // whole lines within this height; -1 for no limit
    int lines = 0;          // 0: any number
    LineBreakMode mode = LineBreakMode::WordWrap;
    TextAlignment alignment = TextAlignment::Left;
};

// Where laid-out text goes, in the user space of the drawing, and whether it had to be cut.
struct Placement {
    Rect ink;          // union of the drawn lines' ink
    bool cut = false;  // lines left out, a line ellipsized, or one line wider than its width
};

// Exact (unrounded) size of the laid-out text.
Size measure(const Request& r);
// Draws the laid-out text with its top-left at `origin` in the current colour of `cr`. With
// `placed`, it is told where the text goes before any of it is drawn.
Size draw(_cairo* cr, const Request& r, Point origin, const std::function<void(const Placement&)>& placed = {});
// The boxes the bytes [start, end) take when laid out as the request says, one a line they fall
// on, relative to the layout's top-left (alignment included).
std::vector<Rect> rangeRects(const Request& r, std::size_t start, std::size_t end);
void fontMetrics(const Font& font, double& ascent, double& descent);
std::string resolvedFamily(const Font& font);

}  // namespace ui::textengine
