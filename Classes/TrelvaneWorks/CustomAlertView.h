#pragma once
// The toast strip, as wide as the screen: it slides in at the top or the bottom of a view (or
// fades in in its middle), shows a text, hides itself after a delay and closes with its close
// mark. It may carry text buttons whose taps go to a delegate.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "UI/Control.h"

namespace fnd {
class Timer;
}
namespace ui {
class ImageView;
class Button;
}  // namespace ui
class AttributedLabel;
class CustomAlertView;

class CustomAlertViewDelegate {
public:
    virtual ~CustomAlertViewDelegate() = default;
    // `index` counts the button titles, the cancel title first.
    virtual void customAlertViewClickButtonAtIndex(CustomAlertView& alert, unsigned index) {
        (void)alert, (void)index;
    }
};

class CustomAlertView : public ui::Control {
public:
    enum Position { Top = 0, Middle = 1, Bottom = 2 };
    static constexpr double kDefaultAutoHidden = 3.75;

    // Without a cancel title the alert has no buttons, whatever further titles are passed.
    CustomAlertView(const std::string& title, int showPosition, int severity,
                    std::weak_ptr<CustomAlertViewDelegate> delegate, double autoHidden,
                    const std::optional<std::string>& cancelButtonTitle,
                    const std::vector<std::string>& otherButtonTitles);
    // Severity 2, no delegate, hides itself after 3.75 s, no buttons.
    CustomAlertView(const std::string& title, int showPosition);
    CustomAlertView(const std::string& title, int showPosition, int severity);
    ~CustomAlertView() override;
    std::string className() const override { return "CustomAlertView"; }

    // These two may be called from any thread; elsewhere they pass themselves to the main thread.
    void showInView(ui::View& view);
    // Shows the alert again in the view that holds it; nothing when it is in none.
    void show();
    void hide() { hidden(); }
    // Hides the alert, animated: the action of the close mark and of the timer.
    void hidden();
    void hiddenDidStop() {}

    // The label's link callback: a tap on a button title.
    void attributedLabelDidSelectLink(AttributedLabel* label, const std::optional<std::string>& phoneNumber);

    const std::shared_ptr<fnd::Timer>& timer() const { return timer_; }
    void setTimer(std::shared_ptr<fnd::Timer> t) { timer_ = std::move(t); }
    const std::shared_ptr<AttributedLabel>& titleLabel() const { return titleLabel_; }
    int showPosition() const { return showPostion_; }
    double autoHidden() const { return autoHidden_; }
    const std::vector<std::string>& buttonTitles() const { return buttonTitles_; }
    const std::shared_ptr<ui::ImageView>& backgroundView() const { return background_; }
    const std::shared_ptr<ui::Button>& closeButton() const { return closeButton_; }

    // The application delegate's low-traffic and reboot notice flags are cleared by whoever owns
    // them; the app shell installs this once.
    static void setHiddenHook(std::function<void()> hook);

private:
    void present(bool again);
    void scheduleAutoHide();

    int showPostion_ = 0;
    std::shared_ptr<fnd::Timer> timer_;
    std::shared_ptr<AttributedLabel> titleLabel_;
    std::weak_ptr<CustomAlertViewDelegate> delegate_;
    double autoHidden_ = 0;
    std::vector<std::string> buttonTitles_;
    std::shared_ptr<ui::ImageView> background_, closeMark_;
    std::shared_ptr<ui::Button> closeButton_;
};
