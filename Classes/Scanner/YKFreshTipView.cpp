/*
 * Builds the first-use tip as a dimmed view filled by one tapable view, which carries the text
 * bubble and the frame picture. A tap and the timer both end in didTapped, which posts the close
 * notification and removes the tip; cancel removes it without posting.
 */
#include "Scanner/YKFreshTipView.h"

#include "Foundation/NotificationCenter.h"
#include "Foundation/RunLoop.h"
#include "Foundation/Timer.h"
#include "Scanner/YKPathUtil.h"
#include "UI/ImageView.h"
#include "UI/Label.h"

YKFreshTipView::YKFreshTipView(const ui::Rect& frame) : ui::View(frame) {
    setBackgroundColor(ui::Color(0, 0, 0, 0.73));
    tapableView_ = std::make_shared<YKTapableView>(bounds());
    tapableView_->setTapDelegate(this);
    addSubview(tapableView_);

    auto bubble = std::make_shared<ui::ImageView>(ui::Rect(32, 96, 256, 47));
    bubble->setImage(ui::Image::imageNamed("Barcode.bundle/yk_bubble.png")->stretchableImage(36, 47));
    // The bubble takes no touches itself, so a tap on it is left to the tapable view; the frame
    // picture is set up likewise.
    bubble->setUserInteractionEnabled(false);
    auto text = std::make_shared<ui::Label>(ui::Rect(36, 1, 220, 36));
    text->setBackgroundColor(ui::Color::clear());
    text->setNumberOfLines(2);
    text->setFont(ui::Font::boldSystemFontOfSize(13));
    text->setTextColor(ui::Color::yellow());
    text->setText(YKText("First use tip"));
    bubble->addSubview(text);
    tapableView_->addSubview(bubble);

    auto frameImage = std::make_shared<ui::ImageView>(ui::Rect(32, 148, 256, 256));
    frameImage->setImage(ui::Image::imageNamed("Barcode.bundle/yk_frame.png"));
    frameImage->setUserInteractionEnabled(false);
    tapableView_->addSubview(frameImage);
}

YKFreshTipView::~YKFreshTipView() {
    // The tapable view is shared and may outlive the tip, so its pointer back is cleared.
    tapableView_->setTapDelegate(nullptr);
    if (disappearTimer_) disappearTimer_->invalidate();
}

void YKFreshTipView::startDisappearTimer() {
    if (disappearTimer_) disappearTimer_->invalidate();
    // A tap does not stop the timer: when it fires after a tap the notice comes once more.
    disappearTimer_ = fnd::Timer::scheduledTimer(6, false, [weak = weak_from_this()](fnd::Timer&) {
        if (auto self = std::static_pointer_cast<YKFreshTipView>(weak.lock())) self->didTapped();
    });
}

void YKFreshTipView::didTapped() {
    fnd::NotificationCenter::defaultCenter().post(kCloseNotification);
    removeFromSuperview();
}

void YKFreshTipView::cancel() {
    // Without this the timer could still post the close notification while something else holds
    // the tip.
    if (disappearTimer_) disappearTimer_->invalidate();
    disappearTimer_.reset();
    removeFromSuperview();
}
