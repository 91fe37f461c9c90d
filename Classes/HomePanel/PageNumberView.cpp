#include "HomePanel/PageNumberView.h"

#include <cstdio>

#include "UI/Painter.h"

SinglePageNumberView::SinglePageNumberView(const ui::Rect& frame) : ui::View(frame) {
    setBackgroundColor(ui::Color::clear());
    setOpaque(false);
}

std::string SinglePageNumberView::displayText() const {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%d/%d", number_, total_);
    return buf;
}

void SinglePageNumberView::drawRect(ui::Painter& painter, const ui::Rect&) {
    const ui::Rect b = bounds();
    painter.setFillColor(ui::Color::rgb255(242, 247, 250));
    painter.fillEllipse(b);
    painter.setFillColor(ui::Color::rgb255(36, 124, 0));  // the kit's green, dark enough to read at 4.5:1
    painter.drawText(displayText(), b.offsetBy(0, 4), ui::Font::systemFontOfSize(13), ui::LineBreakMode::WordWrap,
                     ui::TextAlignment::Center);
}

PageNumberView::PageNumberView(const ui::Rect& frame) : ui::View(frame) {
    setBackgroundColor(ui::Color::clear());
    setOpaque(false);
    first_ = std::make_shared<SinglePageNumberView>(bounds());
    second_ = std::make_shared<SinglePageNumberView>(bounds());
    shown_ = first_;
    addSubview(first_);
}

void PageNumberView::setCurNumber(int number, int total) {
    shown_->setNumber(number);
    shown_->setTotal(total);
    shown_->setNeedsDisplay();
}

int PageNumberView::getCurNumber() const { return shown_->number(); }

void PageNumberView::animateToNumber(int number, int total, bool turnLeft) {
    auto next = shown_ == first_ ? second_ : first_;
    next->setNumber(number);
    next->setTotal(total);
    next->setNeedsDisplay();
    auto old = shown_;
    shown_ = next;
    const unsigned options = ui::AnimationOptionCurveLinear | (turnLeft ? ui::AnimationOptionTransitionFlipFromLeft
                                                                        : ui::AnimationOptionTransitionFlipFromRight);
    ui::View::transitionWithView(this, 0.5, options, [this, old, next] {
        old->removeFromSuperview();
        addSubview(next);
    });
}
