#pragma once
// An older entry to the photo albums: a digits-only password field and a login button; once the
// vault password is verified it opens the albums. Five wrong entries in a row lock the field for
// five minutes; the count and the lock's start stay in the vault store, so the lock survives
// leaving the screen and restarting the app, and a clock set back never makes it longer.
//
// Nothing in the app opens it; the application delegate knows it (an automatic lock outside the
// vault closes it when it is the second screen of the app's stack).
#include <memory>
#include <optional>
#include <string>

#include "UI/TextField.h"
#include "ZadiviDav/Controllers/BasicViewController.h"

namespace fnd {
class Timer;
}
namespace ui {
class Label;
}
class LabelTextField;

class PrivacyViewController : public BasicViewController, public ui::TextFieldDelegate {
public:
    static constexpr int kMaxWrongEntries = 5;
    static constexpr double kLockSeconds = 300;
    static constexpr std::size_t kMaxDigits = 12;

    PrivacyViewController();
    ~PrivacyViewController() override;
    std::string className() const override { return "PrivacyViewController"; }
    bool shouldAutorotateToInterfaceOrientation(ui::InterfaceOrientation o) const override {
        return o == ui::InterfaceOrientation::Portrait;
    }

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

    void creatNewPictureSafer();
    std::optional<bool> textFieldShouldReturn(ui::TextField& field) override;
    std::optional<bool> textFieldShouldChangeCharactersInRange(ui::TextField& field, ui::TextRange range,
                                                               const std::string& replacement) override;
    void textFieldShouldReturnManual();

    // The lock: read from the store each time the screen shows.
    void shouldLockInput();
    void passWordInputErr();
    void timerFired();
    void openPictureSafe();
    void shakeView(ui::View& view);
    void didEnterBackground();

    LabelTextField& passwordField() const { return *passwordField_; }
    ui::Label& lblTitle() const { return *lblTitle_; }
    bool isLocked() const { return shouldLock_; }
    int passwordErrTimes() const { return passwordErrTimes_; }

private:
    void lockInputAction();
    void unlockInputAction();
    void updateInputErrTimes();
    void saveLockTime();
    void clearErrorInfo();
    void startTimer(double seconds);

    std::shared_ptr<LabelTextField> passwordField_;
    std::shared_ptr<ui::Label> lblTitle_;
    int passwordErrTimes_ = 0;
    bool shouldLock_ = false;
    std::shared_ptr<fnd::Timer> checkTimer_;
    std::shared_ptr<ui::AlertView> alertView_;
    char exitObserver_ = 0;
};
