#pragma once
// The application delegate: launch and the first run of a build, starting the application proper,
// the lifecycle, the idle timers of the vault and the password keeper, the cover image, the four
// badges behind the icon badge, the reminder pass, push-token registration and the modules that
// tapped local notifications open. Other modules read and call it through shared().
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "Foundation/LocalNotification.h"
#include "HomePanel/MainPanelModules.h"
#include "NetworkTraffic/IFDataInterfaces.h"
#include "UI/Application.h"

namespace store {
class Context;
}
namespace ui {
class AlertView;
class ImageView;
class NavigationController;
class View;
class ViewController;
class Window;
}  // namespace ui
class RZUserExperience;
class SystemSettingsGuide;

class HalvernAppDelegate : public ui::ApplicationDelegate,
                           public MainPanelHost,
                           public IFDataMgrLocationServiceDelegate,
                           public std::enable_shared_from_this<HalvernAppDelegate> {
public:
    // What the vault data layer answers the shell. Empty while the vault is not part of the app:
    // its idle timer then never runs.
    struct VaultHooks {
        std::function<bool()> canAutoLock;
        std::function<double()> autoLockTime;  // seconds
        // The data layer's part of a lock (uninstall prompt and entry-warning bookkeeping).
        std::function<void()> willLock;
        std::function<bool(const ui::ViewController&)> isPrivacyScreen;
    };
    // What the password keeper answers the shell; empty while the keeper is not part of the app.
    struct KeeperHooks {
        std::function<bool(const ui::ViewController&)> isStartScreen;
        // Neither changing its password nor upgrading its store.
        std::function<bool()> canReturn;
        std::function<double()> idleTime;  // seconds
        std::function<void()> clearInputPwd;
        std::function<void()> canStartUpdate;
    };

    HalvernAppDelegate();
    ~HalvernAppDelegate() override;

    // The delegate of the running application, or null.
    static HalvernAppDelegate* shared();

    // Lifecycle.
    bool didFinishLaunching(ui::Application&, const fnd::Value& launchOptions) override;
    void applicationDidBecomeActive(ui::Application&) override;
    void applicationWillResignActive(ui::Application&) override;
    void applicationDidEnterBackground(ui::Application&) override;
    void applicationWillEnterForeground(ui::Application&) override;
    void applicationWillTerminate(ui::Application&) override;
    void didRegisterForRemoteNotifications(ui::Application&, const fnd::Data& deviceToken) override;
    void didReceiveLocalNotification(ui::Application& app, const fnd::LocalNotification& n);
    std::shared_ptr<ui::Window> window() const override { return window_; }

    // YES while this build's introduction has not been completed.
    bool _firstInstalledOrUpdated();
    void openApp();
    // Tells the user, once no other popup is up, what the settings files met: a file set aside,
    // one that cannot be used, a change that could not be saved.
    void tellSettingsProblems();
    void agreePrivacyinitAppData();
    bool isRunning() const { return started_; }

    // Idle timers and the keeper's return. The perform calls schedule the one pending call after
    // the delay; the cancel calls take it back.
    void performAutoLockApp(double seconds);
    void performPopToRootViewController(double seconds);
    void autoLockApp();
    void popToRootViewController();
    void cancelPerformPopToRootViewController() override;
    void cancelAutoLockApp() override;
    void closeAllAlertAndActionSheetWithSubviews(const std::vector<std::shared_ptr<ui::View>>& views);
    void clearCache();
    void showDefaultScreen();
    void hideDefaultScreen();

    // Badges: each setter stores its count and sets the icon badge to the sum of the four.
    int badgeBlockService() override { return badgeBlockService_; }
    int badgeNetworkTraffic() const { return badgeNetworkTraffic_; }
    int badgeContactsBackup() const { return badgeContactsBackup_; }
    int badgeDiskScan() const { return badgeDiskScan_; }
    void setBadgeBlockService(int n) override;
    void setBadgeNetworkTraffic(int n) override;
    void setBadgeContactsBackup(int n) override;
    void setBadgeDiskScan(int n);

    bool hasEnterPictureSafe() override { return hasEnterPictureSafe_; }
    void setHasEnterPictureSafe(bool in) override { hasEnterPictureSafe_ = in; }
    int updateStatus() const { return updateStatus_; }
    void setUpdateStatus(int s) { updateStatus_ = s; }
    bool settingsGuideIsShowing() override;

    // Flags kept for the traffic monitor and the alert views.
    bool bIsShowAlertWithLowNetWorkTrffic = false;
    bool bIsClosedAlertOnLowNetWorkTrffic = false;
    bool bShowAlertWhenRebootDevice = false;
    bool bHadShowGuideImgV = false;
    bool isShowAlertWhenFirstMonitorTrafficInThisMoth = false;

    // The reminder pass, run whenever the traffic recorder reports the location service's state.
    void appLocationServiceStatus(int status) override;
    void _service();
    // Its contacts and disk steps, on given figures.
    void contactsReminder(long changedContacts);
    void diskReminder(std::uint64_t freeBytes, std::uint64_t totalBytes);

    // The earlier traffic monitor's store, opened on first use (null when it cannot be), and its
    // one-time migration into the traffic recorder.
    std::shared_ptr<store::Context> managedObjectContext();
    void saveContext();
    // False when the day usage could not be saved: the takeover is then not done and runs again.
    bool initData();

    SystemSettingsGuide* systemSettingsGuide() const { return systemSettingsGuide_.get(); }
    RZUserExperience* userExperience() const { return userExperience_.get(); }
    // The home panel's navigation controller (the window's root once the app runs).
    std::shared_ptr<ui::NavigationController> rootNavigationController() const { return navigation_; }

    VaultHooks vault;
    KeeperHooks keeper;

private:
    void setBadge(int& slot, int n);
    void fillPanelModules();
    // The call-interception and directory screens the panel opens, and what they ask of the shell.
    void fillCallIntercepterScreens();
    void fillDeviceCareHost();
    std::shared_ptr<ui::Window> window_;
    std::shared_ptr<ui::NavigationController> navigation_;
    std::shared_ptr<ui::ImageView> defaultScreen_;
    std::shared_ptr<SystemSettingsGuide> systemSettingsGuide_;
    std::shared_ptr<RZUserExperience> userExperience_;
    std::shared_ptr<store::Context> legacyTrafficContext_;
    int badgeBlockService_ = 0, badgeNetworkTraffic_ = 0, badgeContactsBackup_ = 0, badgeDiskScan_ = 0;
    bool hasEnterPictureSafe_ = false;
    int updateStatus_ = 0;
    bool started_ = false;
    std::uint64_t closeAndOpenObserver_ = 0;
    std::shared_ptr<ui::AlertView> settingsAlert_;
    // What the settings alert told last, and how many settings writes had worked by then.
    std::string settingsTold_;
    std::uint64_t settingsWritesWhenTold_ = 0;
};
