#include "UI/ImageView.h"

#include <cmath>

#include "UI/Animation.h"
#include "UI/Painter.h"

namespace ui {

ImageView::ImageView() : ImageView(Rect()) {}

ImageView::ImageView(const Rect& frame) : View(frame) {
    setUserInteractionEnabled(false);
    setOpaque(false);
}

ImageView::ImageView(std::shared_ptr<const Image> image, std::shared_ptr<const Image> highlighted)
    : ImageView(Rect({0, 0}, image ? image->size() : Size{})) {
    image_ = std::move(image);
    highlightedImage_ = std::move(highlighted);
}

std::string ImageView::displayText() const {
    auto img = displayedImage();
    if (!img) return {};
    return img->name().empty() ? "image" : "image:" + img->name();
}

void ImageView::setImage(std::shared_ptr<const Image> image) {
    if (image_ == image) return;
    image_ = std::move(image);
    setNeedsDisplay();
}
void ImageView::setHighlightedImage(std::shared_ptr<const Image> image) {
    highlightedImage_ = std::move(image);
    setNeedsDisplay();
}
void ImageView::setHighlighted(bool h) {
    highlighted_ = h;
    setNeedsDisplay();
}

void ImageView::startAnimating() {
    if (!animationImages_.empty()) animationStart_ = currentMediaTime();
}
void ImageView::stopAnimating() { animationStart_ = -1; }

bool ImageView::isAnimating() const {
    if (animationStart_ < 0 || animationImages_.empty()) return false;
    if (animationRepeatCount <= 0) return true;
    double per = animationDuration > 0 ? animationDuration : animationImages_.size() / 30.0;
    return currentMediaTime() - animationStart_ < per * animationRepeatCount;
}

std::shared_ptr<const Image> ImageView::displayedImage() const {
    if (isAnimating()) {
        double per = animationDuration > 0 ? animationDuration : animationImages_.size() / 30.0;
        double t = std::fmod(currentMediaTime() - animationStart_, per);
        auto i = std::size_t(t / per * double(animationImages_.size()));
        return animationImages_[std::min(i, animationImages_.size() - 1)];
    }
    if (highlighted_ && highlightedImage_) return highlightedImage_;
    return image_;
}

Size ImageView::sizeThatFits(Size) const {
    auto img = displayedImage();
    return img ? img->size() : Size{};
}

void ImageView::drawRect(Painter& p, const Rect& rect) {
    auto img = displayedImage();
    if (!img) return;
    if (img->isStretchable()) p.drawImage(*img, rect);
    else p.drawImage(*img, rect, contentMode());
}

}  // namespace ui
