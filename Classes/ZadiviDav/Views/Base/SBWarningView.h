#pragma once
// A dimmed full-screen dialog in the vault's look: an icon, a message and at most one button, whose
// tap tells the delegate (button index 0) and takes the dialog away. Without a button title it has
// no button and no touch closes it.
#include <memory>
#include <string>

#include "UI/View.h"

namespace ui {
class Button;
class ImageView;
class Label;
}  // namespace ui
class SBWarningView;

class SBWarningViewDelegate {
public:
    virtual ~SBWarningViewDelegate() = default;
    virtual void alertViewClickedButtonAtIndex(SBWarningView& dialog, int buttonIndex) { (void)dialog, (void)buttonIndex; }
};

class SBWarningView : public ui::View {
public:
    explicit SBWarningView(const ui::Rect& frame) : ui::View(frame) {}
    // The title is not shown.
    SBWarningView(const std::string& title, const std::string& message, SBWarningViewDelegate* delegate,
                  const std::string& cancelButtonTitle);
    std::string className() const override { return "SBWarningView"; }

    ui::ImageView* imgvIcon() const { return imgvIcon_.get(); }
    ui::Label* lblDetail() const { return lblDetail_.get(); }
    ui::ImageView* imgvAlertBg() const { return imgvAlertBg_.get(); }
    // The button, when the dialog has one.
    ui::Button* button() const { return button_.get(); }
    SBWarningViewDelegate* delegate() const { return delegate_; }
    void setDelegate(SBWarningViewDelegate* d) { delegate_ = d; }  // not owned

    void showInView(ui::View& view);
    void btnClick(ui::Button& button);

private:
    std::shared_ptr<ui::ImageView> imgvAlertBg_, imgvIcon_;
    std::shared_ptr<ui::Label> lblDetail_;
    std::shared_ptr<ui::Button> button_;
    SBWarningViewDelegate* delegate_ = nullptr;
};
