#include "TrelvaneWorks/ActivityIndicator.h"

#include <cmath>

#include "Foundation/Timer.h"
#include "UI/Image.h"
#include "UI/Painter.h"

ActivityIndicator::ActivityIndicator(const ui::Rect& frame)
    : ui::View(frame),
      crossImage_(ui::Image::imageNamed("activator_bg2.png")),
      circleImage_(ui::Image::imageNamed("activator_bg.png")) {
    setBackgroundColor(ui::Color::clear());
    setOpaque(false);
}

ActivityIndicator::~ActivityIndicator() { stopAnimating(); }

void ActivityIndicator::layoutSubviews() {
    if (circleImage_) setFrame(ui::Rect(frame().origin, circleImage_->size()));
}

void ActivityIndicator::drawRect(ui::Painter& p, const ui::Rect& rect) {
    p.save();
    p.translate(rect.midX(), rect.midY());
    if (crossImage_) {
        const ui::Size c = crossImage_->size();
        p.drawImage(*crossImage_, ui::Rect(-c.width / 2, -c.height / 2, c.width, c.height));
    }
    p.rotate(steps_ * M_PI / 36);
    if (circleImage_) p.drawImage(*circleImage_, ui::Rect(-rect.width() / 2, -rect.height() / 2, rect.width(), rect.height()));
    p.restore();
}

void ActivityIndicator::timerMethod() {
    steps_ = steps_ >= 35 ? 0 : steps_ + 1;
    setNeedsDisplay();
}

void ActivityIndicator::startAnimating() {
    stopAnimating();
    setNeedsLayout();
    std::weak_ptr<ui::View> weak = weak_from_this();
    timer_ = fnd::Timer::scheduledTimer(0.01, true, [weak](fnd::Timer&) {
        if (auto self = weak.lock()) static_cast<ActivityIndicator&>(*self).timerMethod();
    });
}

void ActivityIndicator::stopAnimating() {
    if (timer_) timer_->invalidate();
    timer_.reset();
}
