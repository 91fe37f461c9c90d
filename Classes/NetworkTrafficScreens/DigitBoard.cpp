/*
 * Shows a number as a row of digit images that roll upward. Each unit holds the number cut off at
 * its own place, so for 123 the ones unit holds 123, the tens 12 and the hundreds 1, and each
 * shows its value modulo 10. DigitBoard clamps a request and hands it to the ones unit. Growth
 * runs as a chain of one-digit slides, and a slide that lands on 0 pulses the unit above; a fall
 * skips the animation and passes value / 10 upward.
 */
#include "NetworkTrafficScreens/DigitBoard.h"

#include <algorithm>
#include <cstdio>

#include "Foundation/Timer.h"
#include "UI/Image.h"
#include "UI/ImageView.h"
#include "UI/View.h"

namespace {
const ui::Rect kDigitRect(0, 0, 13, 20);
const ui::Rect kStripRect(0, 0, 13, 40);
const ui::Rect kStripUp(0, -20, 13, 40);
const ui::Rect kStripOvershoot(0, -25, 13, 40);
}  // namespace

DigitUnit::DigitUnit() {
    for (int d = 0; d < 10; ++d) {
        char name[32];
        std::snprintf(name, sizeof name, "3g_num_%d_b.png", d);
        auto v = std::make_shared<ui::ImageView>(kDigitRect);
        v->setImage(ui::Image::imageNamed(name));
        v->setContentMode(ui::ContentMode::Center);
        numViews_[std::size_t(d)] = v;
    }
}

std::shared_ptr<DigitUnit> DigitUnit::initWithUpperLevelUnit(const std::shared_ptr<DigitUnit>& upper) {
    auto unit = std::make_shared<DigitUnit>();
    if (upper) {
        upper->hasLowerLevelUnit_ = true;
        unit->upperLevelUnit_ = upper.get();
    }
    return unit;
}

std::shared_ptr<ui::View> DigitUnit::unitView() {
    if (!unitView_) {
        unitView_ = std::make_shared<ui::View>(kDigitRect);
        unitView_->setClipsToBounds(true);
        unitView_->setOpaque(true);
        subview_ = std::make_shared<ui::View>(kStripRect);
        subview_->setBackgroundColor(ui::Color::clear());
        unitView_->setBackgroundColor(ui::Color::clear());
        unitView_->addSubview(subview_);
        // When runAnimation makes the views, the unit is already busy, so this call returns at
        // once and the running value survives.
        setRealValue(0);
    }
    return unitView_;
}

void DigitUnit::refreshView() {
    if (!subview_) return;
    auto children = subview_->subviews();
    for (auto& c : children) c->removeFromSuperview();
    auto& v = numViews_[std::size_t(valueForDisplay())];
    v->setFrame(kDigitRect);
    subview_->addSubview(v);
    subview_->setFrame(kStripRect);
}

void DigitUnit::setRealValue(int v) {
    if (busy()) return;
    if (v > realValue_) {
        targetValue_ = v;
        if (!hasLowerLevelUnit_) {
            // A step takes 0.2 s until the whole roll would pass 1 s: 3 steps take 0.2 s each, 50
            // steps 0.02 s each. A unit with a lower one gets its duration from pulseBy instead.
            const float d = float(v - realValue_);
            animationDurationPerDigit_ = std::min(0.2f * d, 1.0f) / d;
        }
        runAnimation();
        return;
    }
    setValueForDisplay(v);
}

void DigitUnit::setValueForDisplay(int v) {
    if (busy()) return;
    realValue_ = targetValue_ = v;
    refreshView();
    // Integer division drops the digit shown here: 123 passes 12 to the tens, which pass 1 to the
    // hundreds.
    if (upperLevelUnit_) upperLevelUnit_->setValueForDisplay(v / 10);
}

// Runs one step: the current digit fills the top half of the strip, the next one the bottom half,
// and the strip slides up by one digit height. Steps chain through the completion block until
// realValue_ meets targetValue_.
void DigitUnit::runAnimation() {
    unitView();
    refreshView();
    realValue_ += 1;
    auto& next = numViews_[std::size_t(valueForDisplay())];
    next->setFrame(ui::Rect(0, 20, 13, 20));
    subview_->addSubview(next);
    std::weak_ptr<DigitUnit> weak = weak_from_this();
    auto strip = subview_;
    auto onStep = [weak](bool) {
        auto self = weak.lock();
        if (!self) return;
        // The carry check must precede the next step, which raises realValue_ again: 20 has to
        // pulse the tens before it becomes 21.
        self->checkAndPulseUpperLevelUnit();
        if (self->targetValue_ != self->realValue_) self->runAnimation();
    };
    const unsigned interaction = ui::AnimationOptionAllowUserInteraction;
    if (hasLowerLevelUnit_) {
        ui::View::animate(animationDurationPerDigit_, 0, interaction | ui::AnimationOptionCurveEaseInOut,
                          [strip] { strip->setFrame(kStripUp); }, onStep);
    } else if (realValue_ != targetValue_) {
        ui::View::animate(animationDurationPerDigit_, 0, interaction | ui::AnimationOptionCurveLinear,
                          [strip] { strip->setFrame(kStripUp); }, onStep);
    } else {
        // The last step of the ones unit slides 5 points too far, then settles back in 0.1 s.
        ui::View::animate(animationDurationPerDigit_, 0, interaction | ui::AnimationOptionCurveEaseInOut,
                          [strip] { strip->setFrame(kStripOvershoot); }, [weak, strip](bool) {
                              auto self = weak.lock();
                              if (!self) return;
                              self->checkAndPulseUpperLevelUnit();
                              ui::View::animate(0.1, 0, ui::AnimationOptionAllowUserInteraction,
                                                [strip] { strip->setFrame(kStripUp); }, [weak](bool) {
                                                    if (auto s = weak.lock()) s->refreshView();
                                                });
                          });
    }
}

void DigitUnit::checkAndPulseUpperLevelUnit() {
    if (realValue_ % 10 == 0 && upperLevelUnit_) upperLevelUnit_->pulseBy(*this);
}

void DigitUnit::pulseBy(const DigitUnit& lower) {
    // Set before setRealValue, which computes no duration for a unit that has a lower one.
    animationDurationPerDigit_ = lower.getUpperLevelAnimtationDuration();
    setRealValue(realValue_ + 1);
}

float DigitUnit::getUpperLevelAnimtationDuration() const {
    // Takes 90% of the lower unit's time for ten steps, capped at 0.2 s, so one carry ends before
    // the next is due: 0.02 s per step gives 0.18 s.
    return std::min(animationDurationPerDigit_ * 10 * 0.9f, 0.2f);
}

DigitBoard::DigitBoard(int digitsCount) { setDigitsCount(digitsCount); }

DigitBoard::~DigitBoard() {
    // The timer's callback holds a bare this, so it must not fire once the board is gone.
    if (retry_) retry_->invalidate();
}

void DigitBoard::setDigitsCount(int n) {
    std::vector<std::shared_ptr<DigitUnit>> units;
    std::shared_ptr<DigitUnit> previous;
    for (int i = 0; i < n; ++i) {
        // Built from the leftmost digit on, each unit linked to the one before it; the last is the
        // ones digit, which the board drives.
        previous = DigitUnit::initWithUpperLevelUnit(previous);
        units.push_back(previous);
    }
    digitUnits_ = std::move(units);
}

std::shared_ptr<ui::View> DigitBoard::viewAtIndex(int i) {
    if (i < 0 || i >= digitsCount()) return nullptr;
    return digitUnits_[std::size_t(i)]->unitView();
}

DigitUnit* DigitBoard::unitAtIndex(int i) const {
    if (i < 0 || i >= digitsCount()) return nullptr;
    return digitUnits_[std::size_t(i)].get();
}

int DigitBoard::value() const { return digitUnits_.empty() ? 0 : digitUnits_.back()->value(); }

void DigitBoard::setValue(int v) {
    std::lock_guard<std::recursive_mutex> hold(lock_);
    // maxValue_ starts at 0, so requests are clamped to 0 until setMaxValue raises it.
    v = std::min(std::max(v, 0), maxValue_);
    if (v == desiredValue_) return;
    busyCount_ = 0;
    desiredValue_ = v;
    delayedSetter();
}

void DigitBoard::delayedSetter() {
    if (digitUnits_.empty()) return;
    DigitUnit& ones = *digitUnits_.back();
    if (ones.busy()) {
        busyCount_ += 1;
        if (busyCount_ != 10) {
            if (retry_) retry_->invalidate();
            retry_ = fnd::Timer::scheduledTimer(1.0, false, [this](fnd::Timer&) { delayedSetter(); });
            return;
        }
    }
    ones.setRealValue(desiredValue_);
}
