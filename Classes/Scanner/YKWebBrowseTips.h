/*
 * Shows an icon, two lines of text and a close button, and passes a tap on the button to the
 * delegate. The banner does not take itself down: closeTipsView just tells the delegate, and does
 * nothing when none is set.
 */
#pragma once
// The browser's banner that says the site was checked and is safe, with a close button.
#include <memory>

#include "UI/View.h"

namespace ui {
class Button;
class ImageView;
class Label;
}  // namespace ui
class YKWebBrowseTips;

class YKWebBrowseTipsDelegate {
public:
    virtual ~YKWebBrowseTipsDelegate() = default;
    virtual void closeYKWebBrowseTips(YKWebBrowseTips*) {}
};

class YKWebBrowseTips : public ui::View {
public:
    explicit YKWebBrowseTips(const ui::Rect& frame);
    std::string className() const override { return "YKWebBrowseTips"; }

    YKWebBrowseTipsDelegate* delegate() const { return delegate_; }
    void setDelegate(YKWebBrowseTipsDelegate* d) { delegate_ = d; }  // not owned
    void layoutSubviews() override;
    void closeTipsView();

    // These references point at views the constructor made, so they must not be kept beyond the
    // banner's life.
    ui::ImageView& mainIcon() const { return *mainIcon_; }
    ui::Label& titleLabel() const { return *titleLabel_; }
    ui::Label& subTitleLabel() const { return *subTitleLabel_; }
    ui::Button& closeBtn() const { return *closeBtn_; }

private:
    std::shared_ptr<ui::ImageView> mainIcon_;
    std::shared_ptr<ui::Label> titleLabel_, subTitleLabel_;
    std::shared_ptr<ui::Button> closeBtn_;
    YKWebBrowseTipsDelegate* delegate_ = nullptr;
};
