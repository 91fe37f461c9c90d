/*
 * Places a scroll area behind the bar that the base class has built. Later changes go to the
 * scroll view alone, while scrollFrame_ keeps the frame chosen at construction.
 */
#include "PasswordKeeper/Views/TopbarScrollBaseView.h"

#include "PasswordKeeper/Views/ScrollBaseView.h"
#include "UI/ImageView.h"
#include "UI/ScrollView.h"

// The base class is constructed first, so bounds() already has its size when it serves as the
// default.
TopbarScrollBaseView::TopbarScrollBaseView(const ui::Rect& frame, std::optional<ui::Rect> scrollFrame)
    : TopbarBaseView(frame), scrollFrame_(scrollFrame.value_or(bounds())) {
    auto area = makeScrollArea(scrollFrame_, imgvBg());
    scrollv_ = area.scroll;
    vContent_ = area.content;
    // The content scrolls under the bar.
    insertSubviewBelow(scrollv_, &imgvTopbar());
}

// These are the bounds, in the scroll view's own coordinates, not its frame in the parent.
ui::Rect TopbarScrollBaseView::getChangedScrollViewFrame() const { return scrollv_->bounds(); }

void TopbarScrollBaseView::setScrollViewDelegate(ui::ScrollViewDelegate* delegate) { scrollv_->setDelegate(delegate); }

void TopbarScrollBaseView::setScrollViewFrame(const ui::Rect& frame, ui::Point contentOffset, double duration) {
    ui::View::beginAnimations("changeScrollViewFrame");
    ui::View::setAnimationDuration(duration);
    // The frame goes first, so the offset is applied at the new size.
    scrollv_->setFrame(frame);
    scrollv_->setContentOffset(contentOffset, true);
    ui::View::commitAnimations();
}

void TopbarScrollBaseView::setScrollViewContentOff(ui::Point offset) {
    ui::View::animate(0.5, 0, ui::AnimationOptionCurveEaseInOut, [this, offset] { scrollv_->setContentOffset(offset, true); });
}
