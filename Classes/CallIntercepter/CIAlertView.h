#pragma once
// A system-level alert above every window (the phone's user notification), with a callback that
// hears the button pressed. Shown alerts are listed so that the simulator can draw and answer them.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class CIAlertView : public std::enable_shared_from_this<CIAlertView> {
public:
    // Response flags: 0 default button, 1 alternate, 2 other, 3 cancelled (dismissed).
    using CallBack = std::function<void(CIAlertView& alert, int responseFlags)>;

    static std::shared_ptr<CIAlertView> create(std::string title, std::string message, CallBack callBack,
                                               std::optional<std::string> defaultButtonTitle,
                                               std::optional<std::string> alternateButtonTitle,
                                               std::optional<std::string> otherButtonTitle);
    void show();
    // Cancels the alert: its callback hears 3 on the main run loop.
    void dismiss();
    void removeFromCurrentLoop();
    // The handle the engine keys its alert context with.
    const void* getUserNotification() const { return this; }

    const std::string& title() const { return title_; }
    const std::string& message() const { return message_; }
    std::vector<std::string> buttonTitles() const;

    // Simulation: the user presses a button (the callback runs on the main run loop).
    void respond(int responseFlags);
    static std::vector<std::shared_ptr<CIAlertView>> visibleAlerts();

private:
    CIAlertView() = default;
    std::string title_, message_;
    CallBack callBack_;
    std::optional<std::string> buttons_[3];
    bool inLoop_ = false;
};
