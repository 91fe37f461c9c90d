#include "ZadiviDav/Data/Image+SafeBox.h"

#include <cmath>

#include "Device/VideoReader.h"
#include "Foundation/FileManager.h"
#include "UI/Image.h"
#include "UI/Painter.h"
#include "UI/Screen.h"
#include "UI/Text.h"
#include "ZadiviDav/Data/Data+SafeBox.h"
#include "ZadiviDav/Data/MutableData+SafeBox.h"
#include "ZadiviDav/Data/String+SafeBox.h"

namespace {

constexpr double kFullScreenArea = 320.0 * 480.0;
constexpr double kButtonGap = 20;  // pixels between icon and title, not scaled

bool sideways(ui::ImageOrientation o) {
    return o == ui::ImageOrientation::Left || o == ui::ImageOrientation::Right || o == ui::ImageOrientation::LeftMirrored ||
           o == ui::ImageOrientation::RightMirrored;
}

// The drawing rectangle of an iw x ih picture on a W x H canvas.
ui::Rect drawingRect(double W, double H, double iw, double ih, bool aspect, bool fit) {
    if (!aspect || iw <= 0 || ih <= 0) return ui::Rect(0, 0, W, H);
    const bool wider = W / H > iw / ih;
    if (wider == fit) {
        const double dw = H * iw / ih;
        return ui::Rect(std::floor((W - dw) / 2), 0, dw, H);
    }
    const double dh = W * ih / iw;
    return ui::Rect(0, std::floor((H - dh) / 2), W, dh);
}

// The rescale works in the y-up space of a bitmap context, where a bitmap drawn into a rectangle
// stands upright; the painter's space is y-down. Drawing the bitmap into `r` through
// flip-in-rect, then the y-up transform, then the canvas flip puts every pixel where the y-up
// drawing would.
ui::Transform yUpToPainter(const ui::Transform& yUp, const ui::Rect& r, double canvasHeight) {
    const ui::Transform flipInRect{1, 0, 0, -1, 0, 2 * r.y() + r.height()};
    const ui::Transform flipCanvas{1, 0, 0, -1, 0, canvasHeight};
    return flipInRect.concat(yUp).concat(flipCanvas);
}

std::shared_ptr<ui::Image> rescale(const ui::Image& image, double w, double h, bool aspect, bool fit, const ui::Color& fill) {
    const double s = ui::Screen::mainScreen().scale();
    const double W = std::round(w * s), H = std::round(h * s);
    if (W < 1 || H < 1) return nullptr;
    const ui::Size size = image.size();
    ui::Rect r = drawingRect(W, H, size.width, size.height, aspect, fit);
    ui::ImageContext canvas(ui::Size{W, H}, false, 1);
    ui::Painter& g = canvas.painter();
    g.clipToRect(ui::Rect(0, 0, W, H));
    g.setFillColor(fill);
    g.fillRect(ui::Rect(0, 0, W, H));
    ui::Transform turn;
    orientationTransform(&turn, int(image.imageOrientation()), W, H);
    if (sideways(image.imageOrientation())) r = ui::Rect(r.y(), r.x(), r.height(), r.width());
    g.concat(yUpToPainter(turn, r, H));
    // The stored bitmap itself: the turn above already stands it upright.
    g.drawImage(*image.withOrientation(ui::ImageOrientation::Up, image.scale()), r);
    return canvas.takeImage();
}

std::string folderForImageType(int type) {
    switch (type) {
        case 0: return imageFolderPath();
        case 1: return imageFullScreenFolderPath();
        case 2: return imageThumbFolderPath();
        default: return videoThumbFolderPath();
    }
}

}  // namespace

void orientationTransform(ui::Transform* out, int orientation, double W, double H) {
    if (!out) return;
    using O = ui::ImageOrientation;
    const auto o = O(orientation);
    ui::Transform t;
    constexpr double pi = M_PI;
    if (o == O::Down || o == O::DownMirrored) t = t.translated(W, H).rotated(pi);
    else if (o == O::Left || o == O::LeftMirrored) t = t.translated(W, 0).rotated(pi / 2);
    else if (o == O::Right || o == O::RightMirrored) t = t.translated(0, H).rotated(-pi / 2);
    if (o == O::UpMirrored || o == O::DownMirrored) t = t.translated(W, 0).scaled(-1, 1);
    else if (o == O::LeftMirrored || o == O::RightMirrored) t = t.translated(H, 0).scaled(-1, 1);
    *out = t;
}

ui::Transform transformForOrientation(const ui::Image& self, ui::Size size) {
    ui::Transform t;
    orientationTransform(&t, int(self.imageOrientation()), size.width, size.height);
    return t;
}

std::shared_ptr<ui::Image> rescaleImageWithSize(const ui::Image& self, ui::Size size, bool aspectFit, bool fit,
                                                const ui::Color& backgroundColor) {
    return rescale(self, size.width, size.height, aspectFit, fit, backgroundColor);
}

std::shared_ptr<ui::Image> drawRescaledImage(const ui::Image& image, double width, double height, bool aspectFit, bool fit,
                                             const ui::Color& fillColor) {
    return rescale(image, width, height, aspectFit, fit, fillColor);
}

std::shared_ptr<ui::Image> thumbImage(const ui::Image& self) {
    return rescaleImageWithSize(self, ui::Size{75, 75}, true, false, ui::Color::clear());
}

std::shared_ptr<const ui::Image> fullScreenImage(const std::shared_ptr<const ui::Image>& self) {
    if (!self) return nullptr;
    const ui::Size size = self->size();
    if (size.width * size.height < kFullScreenArea) return self;
    return rescaleImageWithSize(*self, ui::Size{320, 480}, true, true, ui::Color::black());
}

std::shared_ptr<ui::Image> initFullScreenImageWithOriginal(const std::shared_ptr<ui::Image>& image) {
    if (!image) return nullptr;
    const ui::Size size = image->size();
    if (size.width * size.height < kFullScreenArea) return image->withOrientation(ui::ImageOrientation::Up, image->scale());
    return drawRescaledImage(*image, 320, 480, true, false, ui::Color::black());
}

std::shared_ptr<ui::Image> initThumbImageWithOriginal(const ui::Image& image) {
    return drawRescaledImage(image, 75, 75, true, true, ui::Color::clear());
}

// ---- Stored pictures ----

fnd::Data videoThumbnailData(dev::VideoReader* reader) {
    constexpr int kFirstFrameSide = 150;
    std::shared_ptr<const ui::Image> picture;
    if (reader)
        if (auto frame = reader->firstFrame(kFirstFrameSide)) picture = ui::Image::imageWithBitmap(*frame, 2.0);
    auto thumb = picture ? thumbImage(*picture) : ui::Image::imageFromBundleFile("thumbnail_video_default.png");
    return thumb ? thumb->jpegData(0.7) : fnd::Data{};
}

std::shared_ptr<ui::Image> imageWithName(const std::optional<std::string>& name, const std::string& key, int imageType,
                                         int* errCode) {
    if (!name || imageType < 0 || imageType > 3) return nullptr;
    const std::string path = fnd::path::join(folderForImageType(imageType), *name);
    auto data = imageType == 3 ? mediaDecodeWithFormat(key, path, errCode) : mediaDecodeWithOldVersionFormat(key, path, errCode);
    return data ? ui::Image::imageWithData(*data) : nullptr;
}

std::shared_ptr<ui::Image> initImageWithName(const std::optional<std::string>& name, const std::string& key,
                                             int imageType, int* errCode) {
    if (!name || imageType < 0 || imageType > 2) return nullptr;
    fnd::Data data;
    if (!initMediaDecodeWithFormat(data, key, fnd::path::join(folderForImageType(imageType), *name), errCode)) return nullptr;
    return ui::Image::imageWithData(data);
}

// ---- Button faces and guide pictures ----

namespace {
ui::Size pixelSize(const std::shared_ptr<ui::Image>& image, double s) {
    return image ? ui::Size{image->size().width * s, image->size().height * s} : ui::Size{0, 0};
}

void drawIfAny(ui::Painter& g, const std::shared_ptr<ui::Image>& image, const ui::Rect& r) {
    if (image && r.width() > 0 && r.height() > 0) g.drawImage(*image, r);
}
}  // namespace

std::shared_ptr<ui::Image> getButtionImageWithIcon(const std::shared_ptr<ui::Image>& icon, const std::string& title,
                                                   double titleFont, const ui::Color& txtColor, ui::Size btnSize) {
    const double s = icon ? icon->scale() : 1;
    const double W = std::round(btnSize.width * s), H = std::round(btnSize.height * s);
    if (W < 1 || H < 1) return nullptr;
    ui::ImageContext canvas(ui::Size{W, H}, false, 1);
    ui::Painter& g = canvas.painter();
    const ui::Size i = pixelSize(icon, s);
    const ui::Font font = ui::Font::boldSystemFontOfSize(titleFont * s);
    const ui::Size t = title.empty() ? ui::Size{0, 0} : ui::sizeWithFont(title, font, ui::Size{W, H});
    const double x = std::floor((W - (i.width + t.width + kButtonGap)) / 2);
    drawIfAny(g, icon, ui::Rect(x, std::floor((H - i.height) / 2) - 1, i.width, i.height));
    if (!title.empty()) {
        g.setFillColor(txtColor);
        g.drawText(title, ui::Point{x + i.width + kButtonGap, std::floor((H - t.height) / 2) - 1}, font);
    }
    return canvas.takeImage();
}

std::shared_ptr<ui::Image> getGuideImageWithIcon(const std::shared_ptr<ui::Image>& icon,
                                                 const std::shared_ptr<ui::Image>& indicator,
                                                 const std::shared_ptr<ui::Image>& arrow, double topMargin,
                                                 double btmMargin, double gapIconIndicator, double gapBtmArrow,
                                                 ui::Size contentSize) {
    const double s = icon ? icon->scale() : 1;
    const double W = std::round(contentSize.width * s), H = std::round(contentSize.height * s);
    if (W < 1 || H < 1) return nullptr;
    ui::ImageContext canvas(ui::Size{W, H}, false, 1);
    ui::Painter& g = canvas.painter();
    const ui::Size i = pixelSize(icon, s), d = pixelSize(indicator, s), a = pixelSize(arrow, s);
    const double T = topMargin * s, B = btmMargin * s, G = gapIconIndicator * s, A = gapBtmArrow * s;
    const double y0 = std::floor((H - i.height - d.height - G + T + B) / 2);
    drawIfAny(g, icon, ui::Rect(std::floor((W - i.width) / 2), y0 - T, i.width, i.height));
    drawIfAny(g, indicator, ui::Rect(std::floor((W - d.width) / 2), y0 - T + i.height + G, d.width, d.height));
    drawIfAny(g, arrow, ui::Rect(std::floor((W - a.width) / 2), H - A - a.height, a.width, a.height));
    return canvas.takeImage();
}
