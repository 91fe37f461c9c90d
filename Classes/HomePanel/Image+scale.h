#pragma once
// Image operations of the crop screen: scaling, cutting out a pixel rectangle, and turning a photo
// upright by its orientation.
#include <memory>

#include "UI/Geometry.h"

namespace ui {
class Image;
}

// The image drawn into a new image of `size` points (scale 1).
std::shared_ptr<ui::Image> scaleToSize(const ui::Image& image, ui::Size size);
// The part of the stored bitmap inside `pixels` (cut to the bitmap); null when nothing is left.
std::shared_ptr<ui::Image> imageByCropping(const ui::Image& image, const ui::Rect& pixels);
// An upright copy at scale 1: the bitmap drawn by its orientation, so a sideways photo comes back
// with width and height exchanged.
std::shared_ptr<ui::Image> autoCorrectOrientaion(const ui::Image& image);
