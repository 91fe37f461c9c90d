#pragma once
// The base of every screen of the vault and of the password keeper: the click sound and the
// vibration warning, one alert at a time and a reusable left-aligned notice, work in a background
// task, the vault's inactivity lock, the free-space check with its 100 MiB reserve, the three
// reminder prompts, a full-screen loading layer, the import/export progress panel, the shared
// keyboards and observers of the application's state.
//
// The screens reach the application delegate through AppHooks, which the composition root fills.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "AppShell/BackgroundTaskHelper.h"
#include "Foundation/DispatchQueue.h"
#include "Foundation/NotificationCenter.h"
#include "UI/AlertView.h"
#include "UI/ViewController.h"
#include "ZadiviDav/Views/Base/CustomKeyboard.h"
#include "ZadiviDav/Views/Base/NumericKeyBoard.h"

class UpdateIndicator;

class BasicViewController : public ui::ViewController, public CustomKeyboardDelegate, public NumericKeyBoardDelegate {
public:
    // What the screens ask of the application delegate. An empty function: the delegate does not
    // answer it, and nothing happens.
    struct AppHooks {
        // Has autoLockApp performed after the delay (the one pending lock), or cancels it.
        std::function<void(double seconds)> performAutoLockApp;
        std::function<void()> cancelPerformAutoLockApp;
        // The same for popToRootViewController (the password keeper returning to its start).
        std::function<void(double seconds)> performPopToRootViewController;
        std::function<void()> cancelPerformPopToRootViewController;
        // Tells the delegate whether the user is inside the vault (its automatic lock relies on it).
        std::function<void(bool inside)> setHasEnterPictureSafe;
        // A short notice over the status bar.
        std::function<void(const std::string& text, double hiddenAfterDelay, std::function<void()> completion)>
            showStatusBarIndicator;
        // The settings guide's logo window over the status bar: shown again, or put at the status
        // bar's level and, when hidden, faded out (screens that cover the status bar).
        std::function<void()> createLogoWindow;
        std::function<void(bool hidden)> changeLogoWindowLevelWithHidden;
    };
    static AppHooks& appHooks();

    // Tags of the loading layer and of its indicator.
    static constexpr int kLoadingLayerTag = 800;
    static constexpr int kLoadingIndicatorTag = 801;
    // The long-absence notice comes after more than a week without a visit.
    static constexpr double kPeriodicPromptInterval = 604800;

    BasicViewController();
    ~BasicViewController() override;
    std::string className() const override { return "BasicViewController"; }

    void viewWillDisappear(bool animated) override;
    void btnRetClick();

    // Told as the vault exits, before its entry pops the screens. A screen that saves with the
    // vault's file key (changes pending, or a save under way) starts or keeps that save now, while
    // it still stands, and answers true: the save forgets the key itself when done, so the entry
    // must not take it away beneath it.
    virtual bool saveAndForgetFileKeyOnExit() { return false; }

    // ---- Sounds ----
    void playBtnClickSound();
    void shakeWarning();

    // ---- Alerts ----
    // Lets the previous alert go without dismissing it, then shows a new one.
    void showAlertViewWithMessage(const std::string& message, const std::string& title, ui::AlertViewDelegate* delegate,
                                  const std::string& cancelButtonTitle, const std::optional<std::string>& otherButtonTitle,
                                  int tag);
    void setUpUnintallAlertViewWithLeftAlignment(bool leftAlignment, const std::string& title, const std::string& message,
                                                 ui::AlertViewDelegate* delegate);
    ui::AlertView* alertSingle() const { return alertSingle_.get(); }
    ui::AlertView* alertUninstall() const { return alertUninstall_.get(); }

    // ---- Background work ----
    using TaskId = BackgroundTaskHelper::TaskId;
    // Runs the block on the default global queue inside a background task (ended after the block
    // when `endTaskInMethod`; else the caller ends it). When the system refuses the task the block
    // still runs, without one, as it does on a device without multitasking (which answers 0).
    TaskId beginBackgroundTaskWithHandler(std::function<void()> block, bool endTaskInMethod);
    // The same on a serial queue of the caller's (the caller ends the task): the block runs after
    // what that queue already holds, and a script that waits for the serial queues waits for it.
    TaskId beginBackgroundTaskOnQueue(const fnd::DispatchQueueRef& queue, std::function<void()> block);
    void endBackgroundTask(TaskId& identifier);

    // ---- The vault's inactivity lock ----
    void startAutoLock();
    void stopAutoLock();
    void startPerformAutoLock();
    void cancelPerformAutoLock();
    void popToRootViewControllerAfterDelay(double seconds);
    void cancelPerformPopToRootViewController();

    // ---- Space and prompts ----
    // Without a path: some space beyond the reserve; with one: the file's size fits in it. NO shows
    // the "No enough sapce, please clean the cell phone" alert.
    bool isEnoughDiskSpaceWithOrigianlFile(const std::optional<std::string>& path);
    bool showEnterAppWarning();
    bool showAddFileWarningWithDelegate(ui::AlertViewDelegate* delegate, const std::string& message);
    void showPeriodicPrompt();
    void showStatusBarIndicator(const std::string& text, double hiddenAfterDelay, std::function<void()> completion);
    void createLogoWindow();
    void changeLogoWindowLevelWithHidden(bool hidden);

    // ---- Loading layer and progress panel ----
    void createLoadingViewWithIndicator(const std::string& text, int type);
    void createIndicatorWithTypeLoading(const std::string& text);
    void setLoadingViewIndicator(const std::string& text, bool animation);
    void showLoadingView();
    void hideLoadingView();
    void showImportExportIndicator(const std::string& text);
    void hideImportExportIndicator();
    void showUpdateLoadingIndicator();
    void hideUpdateLoadingIndicator();
    void addUpdatesCheckObserver();
    void removeUpdatesCheckObserver();
    virtual void btnUpdateCancelClick() {}
    UpdateIndicator* updateIndicator() const { return updateIndicator_.get(); }

    // ---- Keyboards ----
    void addKeyboardObserver();
    void removeKeyboardObserver();
    virtual void keyboardWillShow(const fnd::Notification& notification);
    // The screens that observe the keyboard hide theirs here; the base hides it animated.
    virtual void keyboardWillHide(const fnd::Notification& notification);
    void keyboardWillHide(const fnd::Notification& notification, bool animation);
    virtual void keyboardDidHide() {}
    virtual void keyboardDidShow() {}
    void showKeyboardNumberPadWithAnimation(bool animated);
    void hideKeyboardNumberPadWithAnimation(bool animated);
    void showKeyboardASCIINumericSignWithAnimation(bool animated);
    void hideKeyboardASCIINumericSignWithAnimation(bool animated);

    // ---- Application state ----
    void addApplicationObserver();
    void removeApplicationObserver();
    virtual void applicationWillResignActive();
    virtual void applicationDidEnterBackground();

    // The dial's angle for a key (character code): digits and "@" 141 - 3k, capitals 2k - 76, small
    // letters 2k - 192, "^" 227 - 3k, anything else 75 - 3k.
    static float getRealRotationAngleWithKeyvalue(char key);

private:
    std::shared_ptr<UpdateIndicator> updateIndicator_;
    std::uint32_t soundId_ = 0;
    std::shared_ptr<ui::AlertView> alertSingle_, alertUninstall_;
    // Owner tags of the two groups of observers.
    char keyboardObservers_ = 0, applicationObservers_ = 0, updateObservers_ = 0;
};
