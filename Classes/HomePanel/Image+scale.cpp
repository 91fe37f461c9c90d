#include "HomePanel/Image+scale.h"

#include <cmath>

#include "UI/Image.h"
#include "UI/Painter.h"

std::shared_ptr<ui::Image> scaleToSize(const ui::Image& image, ui::Size size) {
    if (size.width <= 0 || size.height <= 0) return nullptr;
    ui::ImageContext ctx(size, false, 1);
    ctx.painter().drawImage(image, ui::Rect(0, 0, size.width, size.height));
    return ctx.image();
}

std::shared_ptr<ui::Image> imageByCropping(const ui::Image& image, const ui::Rect& pixels) {
    const ui::Rect whole(0, 0, image.pixelWidth(), image.pixelHeight());
    const ui::Rect cut = pixels.standardized().integral().intersection(whole);
    if (cut.isEmpty()) return nullptr;
    ui::ImageContext ctx(cut.size, false, 1);
    auto& g = ctx.painter();
    // The stored bitmap, unrotated, one pixel a point.
    auto raw = image.withOrientation(ui::ImageOrientation::Up, 1);
    g.drawImage(*raw, ui::Rect(-cut.x(), -cut.y(), whole.width(), whole.height()));
    return ctx.image();
}

std::shared_ptr<ui::Image> autoCorrectOrientaion(const ui::Image& image) {
    const double w = image.pixelWidth(), h = image.pixelHeight();
    if (w <= 0 || h <= 0) return nullptr;
    bool sideways = false;
    switch (image.imageOrientation()) {
    case ui::ImageOrientation::Left:
    case ui::ImageOrientation::Right:
    case ui::ImageOrientation::LeftMirrored:
    case ui::ImageOrientation::RightMirrored: sideways = true; break;
    default: break;
    }
    const ui::Size out = sideways ? ui::Size{h, w} : ui::Size{w, h};
    ui::ImageContext ctx(out, false, 1);
    // The painter draws an image by its orientation; at one pixel a point that is the upright bitmap.
    auto pixelScale = image.withOrientation(image.imageOrientation(), 1);
    ctx.painter().drawImage(*pixelScale, ui::Rect(0, 0, out.width, out.height));
    return ctx.image();
}
