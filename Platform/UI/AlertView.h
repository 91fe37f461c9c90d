#pragma once
// An alert: title, message and buttons in a box in the middle of the screen, shown in its own
// window over everything else; text-field styles add input fields above the buttons.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "UI/PopupView.h"

namespace ui {

class AlertView;
class Label;
class TextField;

enum class AlertViewStyle { Default, SecureTextInput, PlainTextInput, LoginAndPasswordInput };

// The phone's alert-view protocol; the names keep the "alertView" keyword because the action
// sheet's protocol has the same selectors after it.
class AlertViewDelegate {
public:
    virtual ~AlertViewDelegate() = default;
    virtual void alertViewClickedButtonAtIndex(AlertView&, int buttonIndex) { (void)buttonIndex; }
    virtual void alertViewCancel(AlertView&) {}
    virtual void willPresentAlertView(AlertView&) {}
    virtual void didPresentAlertView(AlertView&) {}
    virtual void alertViewWillDismissWithButtonIndex(AlertView&, int buttonIndex) { (void)buttonIndex; }
    virtual void alertViewDidDismissWithButtonIndex(AlertView&, int buttonIndex) { (void)buttonIndex; }
};

class AlertView : public PopupView {
public:
    // An empty cancel title means no cancel button; the cancel button comes first (index 0).
    AlertView(const std::string& title, const std::string& message, AlertViewDelegate* delegate,
              const std::string& cancelButtonTitle, const std::vector<std::string>& otherButtonTitles = {});
    ~AlertView() override;
    std::string className() const override { return "AlertView"; }

    const std::string& message() const { return message_; }
    void setMessage(const std::string& m);
    AlertViewDelegate* delegate() const { return delegate_; }
    void setDelegate(AlertViewDelegate* d) { delegate_ = d; }  // not owned
    // The first button after the cancel button, or -1.
    int firstOtherButtonIndex() const;

    AlertViewStyle alertViewStyle() const { return style_; }
    // Adds the style's fields: one plain or secure field, or a login field and a secure password one.
    void setAlertViewStyle(AlertViewStyle style);
    // The style's field `index` (0 or 1), or null.
    TextField* textFieldAtIndex(int index) const;

    void show();
    // Closes the alert, if it shows, without telling its delegate: for an owner that closes it on
    // its own account or is going away. The delegate stays set for a later show.
    void dismissUnheard();
    void layoutSubviews() override;

protected:
    void placeInWindow(Window& window) override;
    void notifyWillPresent() override;
    void notifyDidPresent() override;
    void notifyClicked(int index) override;
    void notifyWillDismiss(int index) override;
    void notifyDidDismiss(int index) override;

private:
    double layoutContent(double width);
    std::string message_;
    AlertViewDelegate* delegate_;
    std::shared_ptr<Label> titleLabel_, messageLabel_;
    AlertViewStyle style_ = AlertViewStyle::Default;
    std::vector<std::shared_ptr<TextField>> fields_;
};

}  // namespace ui
