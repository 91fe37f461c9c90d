/*
 * Draws five arrows in a row and moves one glow picture over them on a repeating timer. The timer
 * doubles as the running flag: highLightOfArrowWithIndex starts it only when there is none, and
 * stopGlow both invalidates and drops it, so the next start begins at the first arrow.
 */
#include "DeviceCare/ChargingIndicatorView.h"

#include "Foundation/Timer.h"
#include "UI/Image.h"
#include "UI/ImageView.h"

ChargingIndicatorView::ChargingIndicatorView(const ui::Rect& frame) : ui::View(frame) {
    setBackgroundColor(ui::Color::clear());
    setOpaque(false);
    imgNormal_ = ui::Image::imageFromBundleFile("ChargeArrow.png");
    imgLuminous_ = ui::Image::imageFromBundleFile("ChargingArrow.png");
    imgHighLight_ = ui::Image::imageFromBundleFile("FinishedChargeArrow.png");
    imgFinishStage_ = ui::Image::imageFromBundleFile("FinishStageChargeArrow.png");
    for (int i = 0; i < kArrows; ++i) {
        // Arrows sit edge to edge, 10 wide, and centred in height: in a frame 21 high, y is (21 -
        // 9) / 2 = 6.
        auto arrow = std::make_shared<ui::ImageView>(ui::Rect(10.0 * i, (frame.height() - 9) / 2, 10, 9));
        arrow->setImage(imgNormal_);
        arrow->setTag(kArrowTagBase + i);
        arrows_[std::size_t(i)] = arrow;
        addSubview(arrow);
    }
    vImgAnimateLuminous_ = std::make_shared<ui::ImageView>(ui::Rect(0, 0, 20, 12));
    vImgAnimateLuminous_->setImage(imgLuminous_);
    vImgAnimateLuminous_->setAlpha(0);
    addSubview(vImgAnimateLuminous_);
}

// The timer's callback holds a bare this, so the timer must be stopped before the view is gone.
ChargingIndicatorView::~ChargingIndicatorView() { stopGlow(); }

void ChargingIndicatorView::stopGlow() {
    if (timer_) timer_->invalidate();
    timer_.reset();
}

void ChargingIndicatorView::highLightOfArrowWithIndex(long count, bool animate) {
    vImgAnimateLuminous_->setAlpha(0);
    for (auto& arrow : arrows_) arrow->setImage(imgNormal_);
    setHidden(false);
    for (long i = 0; i < count && i < kArrows; ++i) arrows_[std::size_t(i)]->setImage(imgHighLight_);
    // Comes after setHidden(false) because any other count must bring back a row that
    // finishThisStage hid.
    if (count == -1) setHidden(true);
    if (!animate) {
        stopGlow();
        return;
    }
    vImgAnimateLuminous_->setAlpha(1);
    // A running glow keeps its place when only the count changes.
    if (timer_) return;
    currentIndex_ = 0;
    // The first tick comes half a second later, so the glow is placed at once; that tick uses
    // index 0 again.
    setFrameOfAnimateLuminous(arrows_[0]->frame());
    timer_ = fnd::Timer::scheduledTimer(kGlowStep, true, [this](fnd::Timer&) { handleAnimate(); });
}

void ChargingIndicatorView::handleAnimate() {
    setFrameOfAnimateLuminous(arrows_[std::size_t(currentIndex_)]->frame());
    currentIndex_ = (currentIndex_ + 1) % kArrows;
}

void ChargingIndicatorView::setFrameOfAnimateLuminous(const ui::Rect& frame) { vImgAnimateLuminous_->setFrame(frame); }

void ChargingIndicatorView::finishThisStage() {
    vImgAnimateLuminous_->setAlpha(0);
    stopGlow();
    for (auto& arrow : arrows_) arrow->setImage(imgFinishStage_);
    setHidden(true);
}
