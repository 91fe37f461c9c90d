#pragma once
// A keeper view whose content scrolls: a scroll view (by default over the whole view) holding a
// content view, with the background image moved into the content.
#include <memory>
#include <optional>

#include "PasswordKeeper/Views/BaseView.h"

namespace ui {
class ScrollView;
class ScrollViewDelegate;
}  // namespace ui

// A scroll view at `frame` holding a content view of its size, into which the background picture
// moves; the content size is the scroll view's size.
struct ScrollArea {
    std::shared_ptr<ui::ScrollView> scroll;
    std::shared_ptr<ui::View> content;
};
ScrollArea makeScrollArea(const ui::Rect& frame, ui::View& background);

class ScrollBaseView : public BaseView {
public:
    // `scrollFrame`: where the scroll view lies; the view's bounds when not given.
    explicit ScrollBaseView(const ui::Rect& frame, std::optional<ui::Rect> scrollFrame = std::nullopt);
    std::string className() const override { return "ScrollBaseView"; }

    ui::ScrollView& scrollv() const { return *scrollv_; }
    ui::View& vContent() const { return *vContent_; }
    ui::Rect getScrollViewFrame() const { return scrollFrame_; }
    void setScrollViewDelegate(ui::ScrollViewDelegate* delegate);

    // With no duration, frame and offset at once; otherwise one animation of that length sets the
    // frame and, unless the point is the zero point, scrolls there.
    void setScrollViewFrame(const ui::Rect& frame, ui::Point contentOffset, double duration);
    void setFrame(const ui::Rect& frame, bool animation, double duration);
    using ui::View::setFrame;
    void setScrollViewContentOff(ui::Point offset);

private:
    ui::Rect scrollFrame_;
    std::shared_ptr<ui::ScrollView> scrollv_;
    std::shared_ptr<ui::View> vContent_;
};
