/*
 * Nests a scroll view, a content view and the background picture, and offers ways to move the
 * frame or offset at once or animated. makeScrollArea does the nesting on its own, so it can serve
 * views that don't derive from ScrollBaseView.
 */
#include "PasswordKeeper/Views/ScrollBaseView.h"

#include "UI/ImageView.h"
#include "UI/ScrollView.h"

ScrollArea makeScrollArea(const ui::Rect& frame, ui::View& background) {
    ScrollArea a{std::make_shared<ui::ScrollView>(frame), nullptr};
    a.content = std::make_shared<ui::View>(a.scroll->bounds());
    a.scroll->addSubview(a.content);
    // sharedFromThis needs a background already owned by a shared_ptr; adding it here takes it out
    // of its former parent.
    a.content->addSubview(background.sharedFromThis());
    // Content as large as the scroll view leaves nothing to scroll until a larger size is set.
    a.scroll->setContentSize(a.scroll->bounds().size);
    return a;
}

ScrollBaseView::ScrollBaseView(const ui::Rect& frame, std::optional<ui::Rect> scrollFrame)
    : BaseView(frame), scrollFrame_(scrollFrame.value_or(bounds())) {
    auto area = makeScrollArea(scrollFrame_, imgvBg());
    scrollv_ = area.scroll;
    vContent_ = area.content;
    addSubview(scrollv_);
}

void ScrollBaseView::setScrollViewDelegate(ui::ScrollViewDelegate* delegate) { scrollv_->setDelegate(delegate); }

void ScrollBaseView::setScrollViewFrame(const ui::Rect& frame, ui::Point contentOffset, double duration) {
    if (duration == 0) {
        scrollv_->setFrame(frame);
        scrollv_->setContentOffset(contentOffset);
        return;
    }
    ui::View::beginAnimations("changeScrollViewFrame");
    ui::View::setAnimationDuration(duration);
    scrollv_->setFrame(frame);
    // Here a zero point means "keep the current offset", whereas the branch without duration
    // applies it literally.
    if (contentOffset != ui::Point{}) scrollv_->setContentOffset(contentOffset, true);
    ui::View::commitAnimations();
}

void ScrollBaseView::setFrame(const ui::Rect& frame, bool animation, double duration) {
    // The one-argument call picks the inherited overload, so this doesn't recurse.
    if (!animation || duration == 0) return setFrame(frame);
    ui::View::beginAnimations("changeFrame");
    ui::View::setAnimationDuration(duration);
    setFrame(frame);
    ui::View::commitAnimations();
}

void ScrollBaseView::setScrollViewContentOff(ui::Point offset) { scrollv_->setContentOffset(offset, true); }
