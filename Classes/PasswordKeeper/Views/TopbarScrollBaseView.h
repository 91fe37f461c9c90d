#pragma once
// A keeper view with the top bar whose content scrolls under the bar: a scroll view (by default
// over the whole view) holding a content view with the background image.
#include <memory>
#include <optional>

#include "PasswordKeeper/Views/TopbarBaseView.h"

namespace ui {
class ScrollView;
class ScrollViewDelegate;
}  // namespace ui

class TopbarScrollBaseView : public TopbarBaseView {
public:
    // `scrollFrame`: where the scroll view lies; the view's bounds when not given.
    explicit TopbarScrollBaseView(const ui::Rect& frame, std::optional<ui::Rect> scrollFrame = std::nullopt);
    std::string className() const override { return "TopbarScrollBaseView"; }

    ui::ScrollView& scrollv() const { return *scrollv_; }
    ui::View& vContent() const { return *vContent_; }
    ui::Rect getScrollViewFrame() const { return scrollFrame_; }
    ui::Rect getChangedScrollViewFrame() const;
    void setScrollViewDelegate(ui::ScrollViewDelegate* delegate);
    // One animation of that length sets the frame and scrolls to the point (the zero point too).
    void setScrollViewFrame(const ui::Rect& frame, ui::Point contentOffset, double duration);
    // Scrolls to the point in half a second, easing in and out.
    void setScrollViewContentOff(ui::Point offset);

private:
    ui::Rect scrollFrame_;
    std::shared_ptr<ui::ScrollView> scrollv_;
    std::shared_ptr<ui::View> vContent_;
};
