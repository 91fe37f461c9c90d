/*
 * Shows a lamp above a name and alternates the lamp between two pictures while a repeating timer
 * runs. charging starts the timer, pulse swaps the picture on each tick, and chargeDone stops it
 * and leaves the lamp on the first of the two. A non-null timer_ is what counts as pulsing, so it
 * must be reset as well as invalidated.
 */
#include "DeviceCare/StageView.h"

#include "Foundation/Timer.h"
#include "UI/Image.h"
#include "UI/ImageView.h"
#include "UI/Label.h"

StageView::StageView(const ui::Rect& frame, const std::string& name) : ui::View(frame) {
    setBackgroundColor(ui::Color::clear());
    setOpaque(false);
    lamp_ = std::make_shared<ui::ImageView>(ui::Rect((frame.width() - 30) / 2, 0, 30, 30));
    lamp_->setImage(ui::Image::imageNamed("icon_power_deng_normal.png"));
    addSubview(lamp_);
    name_ = std::make_shared<ui::Label>(ui::Rect(0, 34, frame.width(), 16));
    name_->setFont(ui::Font::systemFontOfSize(13));
    name_->setTextColor(ui::Color::whiteColor());
    name_->setTextAlignment(ui::TextAlignment::Center);
    name_->setBackgroundColor(ui::Color::clear());
    name_->setText(name);
    addSubview(name_);
}

StageView::~StageView() {
    // The timer's block holds a bare `this`, so it must not fire once the view is gone.
    if (timer_) timer_->invalidate();
}

void StageView::charging() {
    lamp_->setImage(ui::Image::imageNamed("icon_power_deng2.png"));
    bright_ = false;
    // A repeated call keeps the running timer; a second one would replace the only handle by which
    // the first can be stopped.
    if (timer_) return;
    timer_ = fnd::Timer::scheduledTimer(1.0, true, [this](fnd::Timer&) { pulse(); });
}

void StageView::pulse() {
    // charging leaves this false, so the first tick shows the third picture and the next goes back
    // to the second.
    bright_ = !bright_;
    auto next = ui::Image::imageNamed(bright_ ? "icon_power_deng3.png" : "icon_power_deng2.png");
    ui::View::transitionWithView(lamp_.get(), 1.0, ui::AnimationOptionTransitionCrossDissolve,
                                 [this, next] { lamp_->setImage(next); });
}

void StageView::chargeDone() {
    if (timer_) timer_->invalidate();
    timer_.reset();
    lamp_->setImage(ui::Image::imageNamed("icon_power_deng2.png"));
}
