#include "TrelvaneWorks/CustomPageControl.h"

#include "UI/Image.h"
#include "UI/ImageView.h"

CustomPageControl::CustomPageControl(const ui::Rect& frame) : ui::View(frame) {}

void CustomPageControl::setCurrentPage(int page) {
    currentPage_ = page;
    updateDots();
}

double CustomPageControl::spaceBetweenDots() {
    if (spaceBetweenDots_ == 0) spaceBetweenDots_ = 12;
    return spaceBetweenDots_;
}

void CustomPageControl::setSpaceBetweenDots(double space) {
    spaceBetweenDots_ = space;
    setNumberOfPages(numberOfPages_);
}

void CustomPageControl::setNumberOfPages(int pages) {
    auto old = subviews();
    for (auto& v : old) v->removeFromSuperview();
    numberOfPages_ = pages;
    const double normalWidth = imagePageStateNormal_ ? imagePageStateNormal_->size().width : 0;
    // The stored field, not the getter: a space never set lays every dot at the same x.
    double x = normalWidth;
    for (int i = 0; i < pages; ++i) {
        if (i > 0) x += spaceBetweenDots_;
        auto dot = std::make_shared<ui::ImageView>(ui::Rect(x, 3, 7, 7));
        dot->setImage(imagePageStateNormal_);
        addSubview(dot);
    }
    adjustSelfView();
    updateDots();
}

void CustomPageControl::adjustSelfView() {
    if (numberOfPages_ <= 0 || spaceBetweenDots_ == 0) return;
    const ui::Size dot = imagePageStateNormal_ ? imagePageStateNormal_->size() : ui::Size{};
    const ui::Rect f = frame();
    setFrame(ui::Rect(f.origin, {spaceBetweenDots_ * (numberOfPages_ - 1) + 3 * dot.width, 2 * dot.height}));
}

void CustomPageControl::updateDots() {
    if (!imagePageStateNormal_ && !imagePageStateHighlighted_) return;
    int index = 0;
    for (auto& v : subviews()) {
        auto dot = std::dynamic_pointer_cast<ui::ImageView>(v);
        if (!dot) continue;
        dot->setFrame(ui::Rect(dot->frame().origin, {13, 13}));
        dot->setImage(index == currentPage_ ? imagePageStateHighlighted_ : imagePageStateNormal_);
        ++index;
    }
}

void CustomPageControl::setPageStateNormal(std::shared_ptr<const ui::Image> image) {
    imagePageStateNormal_ = std::move(image);
    updateDots();
}

void CustomPageControl::setPageStateHighlighted(std::shared_ptr<const ui::Image> image) {
    imagePageStateHighlighted_ = std::move(image);
    updateDots();
}

void CustomPageControl::touchesBegan(const ui::TouchSet& touches, const ui::Event&) {
    if (touches.empty()) return;
    dispatchFirstTouchAtPoint(touches.front()->locationInView(this));
}

void CustomPageControl::dispatchFirstTouchAtPoint(ui::Point point) {
    if (!bounds().contains(point)) return;
    const int before = currentPage_;
    if (point.x > bounds().width() / 2) {
        if (currentPage_ < numberOfPages_ - 1) setCurrentPage(currentPage_ + 1);
    } else if (currentPage_ > 0) {
        setCurrentPage(currentPage_ - 1);
    }
    if (currentPage_ != before && action_) action_();
}
