#include "UI/PageControl.h"

#include <algorithm>

#include "UI/Painter.h"

namespace ui {

namespace {
constexpr double kDotSize = 6, kDotGap = 10;
}

PageControl::PageControl() : PageControl(Rect()) {}
PageControl::PageControl(const Rect& frame) : Control(frame) {
    setOpaque(false);
    setBackgroundColor(Color::clear());
}

std::string PageControl::displayText() const {
    return std::to_string(current_ + 1) + "/" + std::to_string(pages_);
}

void PageControl::setNumberOfPages(int n) {
    pages_ = std::max(0, n);
    setCurrentPage(current_);
}

void PageControl::setCurrentPage(int p) {
    current_ = std::clamp(p, 0, std::max(0, pages_ - 1));
    displayed_ = current_;
    setNeedsDisplay();
}

void PageControl::updateCurrentPageDisplay() {
    displayed_ = current_;
    setNeedsDisplay();
}

Size PageControl::sizeForNumberOfPages(int pages) const {
    return {pages > 0 ? pages * kDotSize + (pages - 1) * kDotGap : 0, 36};
}

void PageControl::endTracking(const Touch* touch, const Event* event) {
    if (!touch) return;
    Point p = touch->locationInView(this);
    if (!bounds().contains(p)) return;
    int next = p.x > bounds().midX() ? current_ + 1 : current_ - 1;
    if (next < 0 || next >= pages_) return;
    current_ = next;
    if (!defersCurrentPageDisplay) displayed_ = current_;
    setNeedsDisplay();
    sendActionsForControlEvents(ControlEventValueChanged, event);
}

void PageControl::drawRect(Painter& p, const Rect& r) {
    if (pages_ == 0 || (pages_ == 1 && hidesForSinglePage)) return;
    Size s = sizeForNumberOfPages(pages_);
    double x = r.x() + (r.width() - s.width) / 2, y = r.midY() - kDotSize / 2;
    for (int i = 0; i < pages_; ++i) {
        p.setFillColor(i == displayed_ ? currentPageIndicatorTintColor : pageIndicatorTintColor);
        p.fillEllipse(Rect(x + i * (kDotSize + kDotGap), y, kDotSize, kDotSize));
    }
}

}  // namespace ui
