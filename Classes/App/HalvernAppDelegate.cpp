/*
 * Runs the application from launch to termination and joins its modules, which call back through
 * hooks that hold the delegate weakly. A launch wires the hooks, then either starts the app at
 * once or, for a new or changed build, shows the introduction and waits for the "CloseAndOpenApp"
 * notification. Both ways end in agreePrivacyinitAppData, which works once per process and builds
 * the home panel and the logo guide. Going to the background locks an open vault and covers the
 * window; becoming active removes the cover. Location callbacks drive the reminder pass, which
 * feeds the icon badge.
 */
#include "App/HalvernAppDelegate.h"

#include <algorithm>
#include <filesystem>

#include "AppShell/AccountLoginState.h"
#include "AppShell/Configuration.h"
#include "AppShell/SettingsFile.h"
#include "AppShell/FeatureCount.h"
#include "AppShell/Helper.h"
#include "AppShell/Image+FitScreen.h"
#include "DeviceCare/DeviceCareHost.h"
#include "Device/Battery.h"
#include "MicroblogShare/WeiboShareViewController.h"
#include "AppShell/LocalNotificationSchedule.h"
#include "AppShell/PushTokenRegistration.h"
#include "App/AccountWiring.h"
#include "App/KeeperWiring.h"
#include "App/PanelModuleWiring.h"
#include "App/RZAppUpdateIntroductionController.h"
#include "App/RZUserExperience.h"
#include "AppShell/SystemSettingsGuide.h"
#include "AppShell/SysUtils.h"
#include "CallIntercepter/CallIntercepterController.h"
#include "CallIntercepter/CallIntercepterKit/Model/CIDataManager.h"
#include "CallIntercepter/CIEngine.h"
#include "CallIntercepter/CIScreenHost.h"
#include "CallIntercepter/CISettings.h"
#include "CallIntercepter/DirectoryEnquiriesViewController.h"
#include "Foundation/Bundle.h"
#include "Foundation/Clock.h"
#include "Foundation/DispatchQueue.h"
#include "Foundation/NotificationCenter.h"
#include "Foundation/OwnerOnly.h"
#include "Foundation/RunLoop.h"
#include "Foundation/Sandbox.h"
#include "Foundation/Thread.h"
#include "HomePanel/MainPanelViewController.h"
#include "Net/HTTPCookieStorage.h"
#include "NetworkTraffic/CoreData/CoreDataManager.h"
#include "NetworkTraffic/DataMgr.h"
#include "NetworkTraffic/IFDataMgr.h"
#include "NetworkTrafficScreens/RemainMessageQueryController.h"
#include "Store/Context.h"
#include "Store/ManagedObject.h"
#include "TrelvaneWorks/InterfaceKit.h"
#include "TrelvaneWorks/NavigationController.h"
#include "UI/ActionSheet.h"
#include "UI/AlertView.h"
#include "UI/ImageView.h"
#include "UI/PopupView.h"
#include "UI/Screen.h"
#include "UI/Window.h"
#include "ZadiviDav/Controllers/AudioRecorderController.h"
#include "ZadiviDav/Controllers/BasicViewController.h"
#include "ZadiviDav/Controllers/PrivacyViewController.h"
#include "ZadiviDav/Data/SafeBoxDataProvider.h"

namespace {
// The first two name delayed calls on the main run loop. Scheduling and cancelling must use the
// same name, or a cancelled lock would still fire.
constexpr const char* kAutoLockApp = "autoLockApp";
constexpr const char* kPopToRoot = "popToRootViewController";
constexpr const char* kMigratedKey = "KeyHadMigratedToIFData";

// Megabytes of the earlier monitor as bytes, truncated; a figure beyond 64 bits stops at the
// largest count and one that is no number counts as none.
std::int64_t bytesOfMegabytes(double megabytes) { return fnd::Value(megabytes * 1024 * 1024).asInt(); }

// What the vault's and the keeper's screens ask of this delegate.
void connectVaultScreens(const std::weak_ptr<HalvernAppDelegate>& weak) {
    // These hooks can outlive the delegate, so they lock the weak pointer at the call and do
    // nothing once the delegate is gone.
    auto& hooks = BasicViewController::appHooks();
    hooks.performAutoLockApp = [weak](double seconds) {
        if (auto self = weak.lock()) self->performAutoLockApp(seconds);
    };
    hooks.cancelPerformAutoLockApp = [weak] {
        if (auto self = weak.lock()) self->cancelAutoLockApp();
    };
    hooks.setHasEnterPictureSafe = [weak](bool inside) {
        if (auto self = weak.lock()) self->setHasEnterPictureSafe(inside);
    };
    hooks.performPopToRootViewController = [weak](double seconds) {
        if (auto self = weak.lock()) self->performPopToRootViewController(seconds);
    };
    hooks.cancelPerformPopToRootViewController = [weak] {
        if (auto self = weak.lock()) self->cancelPerformPopToRootViewController();
    };
    hooks.showStatusBarIndicator = [weak](const std::string& text, double delay, std::function<void()> completion) {
        // The guide is made only in agreePrivacyinitAppData. Until then the call does nothing, and
        // the completion is not run either.
        if (auto self = weak.lock(); self && self->systemSettingsGuide())
            self->systemSettingsGuide()->showIndicator(text, delay, std::move(completion));
    };
    hooks.createLogoWindow = [weak] {
        if (auto self = weak.lock(); self && self->systemSettingsGuide()) self->systemSettingsGuide()->createLogoWindow();
    };
    hooks.changeLogoWindowLevelWithHidden = [weak](bool hidden) {
        if (auto self = weak.lock(); self && self->systemSettingsGuide())
            self->systemSettingsGuide()->changeLogoWindowLevelWithHidden(hidden);
    };
    // The recorder stops the call-blocking engine's keep-alive sound while it records.
    auto& engine = AudioRecorderController::engineHooks();
    // These go to the engine's shared object and capture nothing, so they do not depend on the
    // delegate's lifetime.
    engine.stop = [] { CIEngine::sharedEngine().stop(); };
    engine.start = [] { CIEngine::sharedEngine().start(); };
    engine.setCanStartEngineInBg = [](bool can) { CIEngine::sharedEngine().setCanStartEngineInBg(can); };
}

// What the vault's data layer answers the shell: whether and when the open vault locks itself, and
// its bookkeeping when it does.
void connectVault(HalvernAppDelegate::VaultHooks& vault) {
    vault.canAutoLock = [] { return SafeBoxDataProvider::sharedSafeBoxDataProvider().canAutoLock(); };
    vault.autoLockTime = [] { return double(SafeBoxDataProvider::sharedSafeBoxDataProvider().getAutoLockTime()); };
    // autoLockApp calls this before it leaves the vault's screens. The prompt time is renewed only
    // when the warning count is exactly 3; at 2 or 4 it keeps its earlier value.
    vault.willLock = [] {
        auto& vaultData = SafeBoxDataProvider::sharedSafeBoxDataProvider();
        vaultData.setCanShowUninstallAlert(true);
        if (vaultData.getEnterAppWarningTimes() == 3) vaultData.setTimeOfLastPrompt(fnd::Clock::now());
    };
    // The pointer form of the cast gives null for another kind of screen, where the reference form
    // would throw.
    vault.isPrivacyScreen = [](const ui::ViewController& vc) { return dynamic_cast<const PrivacyViewController*>(&vc) != nullptr; };
}
}  // namespace

HalvernAppDelegate::HalvernAppDelegate() = default;

HalvernAppDelegate::~HalvernAppDelegate() {
    // The delayed calls capture the bare this pointer, so those still waiting must go before the
    // object does.
    fnd::RunLoop::main().cancelPerforms(this);
    fnd::NotificationCenter::defaultCenter().removeObserversFor(this);
    // This observer was added without an owner, so it is removed by its token, unless openApp has
    // already done so and set the token to 0.
    if (closeAndOpenObserver_) fnd::NotificationCenter::defaultCenter().removeObserver(closeAndOpenObserver_);
    // The wiring handed to other modules holds this delegate weakly, and a newer delegate may have
    // replaced it already: it stays as it is.
}

// Gives null when the application has no delegate or one of another type, so callers must check.
HalvernAppDelegate* HalvernAppDelegate::shared() {
    return dynamic_cast<HalvernAppDelegate*>(ui::Application::sharedApplication().delegate());
}

// ---- Launch and first run ----

bool HalvernAppDelegate::_firstInstalledOrUpdated() {
    // Compares the running build with the one stored under "KeyFirstUseOrUpdateApp" and stores
    // nothing there itself. With "120" stored and build "121" running it answers true, and it goes
    // on doing so at launch, activation and the move to the background until the stored value is
    // the running build.
    std::string build = fnd::Bundle::main().bundleVersion();
    auto stored = Configuration::objectForKey("KeyFirstUseOrUpdateApp");
    // Once the launch has put up its first screen.
    fnd::RunLoop::main().performAfter(this, "tellSettingsProblems", 0, [this] { tellSettingsProblems(); });
    // A settings file that is there but cannot be read now holds the build that last ran: not
    // known, so nothing is reset for it, and the next launch reads the file again.
    if (Configuration::fileCannotBeReadNow()) return false;
    // No stored build means a first use, which also turns on "KeyRecommendBattery"; an update
    // leaves that setting as it is.
    if (stored.isNull()) {
        Configuration::setObject(true, "KeyRecommendBattery");
        return true;
    }
    // A stored value that is not text counts as a different build and is treated like an update.
    return !(stored.isString() && stored.asString() == build);
}

// The window and the hooks come first because both endings of this method put up a screen, and the
// usual one starts the engine and the recorder straight away, when the hooks may already be
// called.
bool HalvernAppDelegate::didFinishLaunching(ui::Application& app, const fnd::Value&) {
    installInterfaceKit();
    window_ = std::make_shared<ui::Window>(ui::Screen::mainScreen().bounds());
    window_->setBackgroundColor(ui::Color::black());

    // The pieces of the app other modules call back into.
    std::weak_ptr<HalvernAppDelegate> weak = weak_from_this();
    CIEngine::setApplicationStateProvider(
        [] { return ui::Application::sharedApplication().applicationState() == ui::ApplicationState::Background; });
    CIEngine::setBadgeBlockServiceHandler([weak](int n) {
        if (auto self = weak.lock()) self->setBadgeBlockService(n);
    });
    fnd::LocalNotificationRegistry::setDeliveryHandler([weak](const fnd::LocalNotification& n) {
        if (auto self = weak.lock()) self->didReceiveLocalNotification(ui::Application::sharedApplication(), n);
    });
    // Delivery on the main thread is needed whatever thread posts the problem, because
    // tellSettingsProblems looks at the shown popups and puts up an alert.
    fnd::NotificationCenter::defaultCenter().addObserverFor(
        this, SettingsFile::kProblemNotification, nullptr,
        [weak](const fnd::Notification&) {
            if (auto self = weak.lock()) self->tellSettingsProblems();
        },
        fnd::NotificationCenter::Delivery::MainThread);
    fillPanelModules();
    connectVault(vault);
    connectVaultScreens(weak);
    wireKeeper(keeper);
    wireAccountCentre();

    app.registerForRemoteNotificationTypes(ui::RemoteNotificationBadge | ui::RemoteNotificationSound |
                                           ui::RemoteNotificationAlert);
    // Earlier versions left their files readable by others. What is made from now on is the
    // owner's alone; what is already there is narrowed once a launch, away from the screen.
    fnd::DispatchQueue::global(fnd::DispatchQueue::Priority::Background)->async([root = fnd::Sandbox::root()] {
        fnd::makeFoldersOwnerOnly(root, {"Library", "Documents", "tmp", "Services"});
    });
    // Empties the vault's media folder at launch as well, since the last run may have ended before
    // autoLockApp could do it.
    clearCache();
    SafeBoxDataProvider::sharedSafeBoxDataProvider().createDefaultDirectory(kDefaultPictureAlbumName, SafeBoxFileType::kPicture);
    updateStatus_ = 0;
    // An unchanged build goes straight to the panel. Otherwise the rest of this method prepares
    // the introduction, and the engine, the recorder and the panel wait for openApp.
    if (!_firstInstalledOrUpdated()) {
        agreePrivacyinitAppData();
        return true;
    }
    closeAndOpenObserver_ =
        fnd::NotificationCenter::defaultCenter().addObserver("CloseAndOpenApp", [weak](const fnd::Notification&) {
            if (auto self = weak.lock()) self->openApp();
        });
    // Defaults are written only for absent keys, so an update keeps a setting that was turned off.
    for (const char* key : {"KeySoundOpen", "KeyBounceBallOpen", "KeyJoinLotteryDraw"})
        if (!Configuration::hasKey(key)) Configuration::setObject(true, key);
    app.setApplicationIconBadgeNumber(0);
    // A settings file that could not be read (set aside as damaged) is no new installation: the
    // introduction asks again for what the file held, but the reminders and the caches, which it
    // did not hold, stay.
    if (!Configuration::fileUnread()) {
        LocalNotificationSchedule::cancelAllLocalNotification();
        std::error_code ec;
        // The error code form does not throw when the folder cannot be removed, so the launch goes
        // on.
        std::filesystem::remove_all(fnd::Sandbox::library() + "/RecommendApp", ec);
    }
    ui::setRootViewController(*window_, std::make_shared<RZAppUpdateIntroductionController>());
    window_->makeKeyAndVisible();
    return true;
}

// Tells the settings file's waiting problems in one alert, with one line per kind. It is reached
// both from the notification and from the delayed call in _firstInstalledOrUpdated, so it must
// cope with having nothing to tell.
void HalvernAppDelegate::tellSettingsProblems() {
    if (!SettingsFile::hasProblems()) return;
    // While another popup is up, the reports stay untaken and the check is repeated after 0.3
    // seconds. Cancelling first keeps a single retry waiting, however often the method is called
    // meanwhile.
    if (!ui::PopupView::shownPopups().empty()) {
        fnd::RunLoop::main().cancelPerforms(this, "tellSettingsProblems");
        fnd::RunLoop::main().performAfter(this, "tellSettingsProblems", 0.3, [this] { tellSettingsProblems(); });
        return;
    }
    // The problem's number indexes both this array and kKeys, so a new kind needs a place in each,
    // in the same order as the enumeration.
    bool said[3] = {};
    std::string message;
    for (const auto& report : SettingsFile::takeProblems()) {
        const int kind = int(report.problem);
        // Reports of kinds 2, 2 and 0 give two lines, the failed save first, because the order is
        // that of the reports.
        if (said[kind]) continue;
        said[kind] = true;
        static const char* const kKeys[] = {"settings set aside", "settings unusable", "settings save failed"};
        message += (message.empty() ? "" : "\n") + fnd::localizedString(kKeys[kind]);
    }
    if (message.empty()) return;
    // The same alert twice in a row tells nothing new: a save that fails again, with no write that
    // worked in between, is the failure already told.
    const std::uint64_t writes = SettingsFile::writesDone();
    // If the write count was 7 when the alert was shown and still is, the same message is dropped;
    // at 8 it is shown again. A different message is shown at either count.
    if (message == settingsTold_ && writes == settingsWritesWhenTold_) return;
    settingsTold_ = message;
    settingsWritesWhenTold_ = writes;
    settingsAlert_ = std::make_shared<ui::AlertView>("", message, nullptr, fnd::localizedString("知道了"));
    settingsAlert_->show();
}

// Ends the wait for the introduction. The observer is removed so that a second notification finds
// nobody, and the 0 tells the destructor that no token is left.
void HalvernAppDelegate::openApp() {
    if (closeAndOpenObserver_) {
        fnd::NotificationCenter::defaultCenter().removeObserver(closeAndOpenObserver_);
        closeAndOpenObserver_ = 0;
    }
    agreePrivacyinitAppData();
}

// Starts the working app: the engine, the traffic recorder, the takeover of the earlier monitor's
// data, then the panel as the window's root. It uses window_ unchecked, so didFinishLaunching must
// have made the window before.
void HalvernAppDelegate::agreePrivacyinitAppData() {
    // Started once per process, whichever way it is reached first.
    if (started_) return;
    started_ = true;
    CIEngine::sharedEngine().start();
    IFDataMgr& recorder = IFDataMgr::sharedObject();
    // From here on the recorder's location callbacks can reach appLocationServiceStatus, and with
    // it the reminder pass.
    recorder.setLocationDelegate(std::static_pointer_cast<IFDataMgrLocationServiceDelegate>(shared_from_this()));
    // initData runs only when the check fails, and the build is noted only when initData succeeds,
    // so an import that failed is not marked as done.
    if (!DataMgr::checkVersionNumIsTheSameWithKey(kMigratedKey) && initData())
        Configuration::setObject(fnd::Bundle::main().bundleVersion(), kMigratedKey);
    AccountLoginState::forgetUnlessAutoLogin();
    auto panel = std::make_shared<MainPanelViewController>("MainPanelViewController");
    navigation_ = std::make_shared<NavigationController>(panel);
    ui::setRootViewController(*window_, navigation_);
    window_->makeKeyAndVisible();
    // From this point the logo hooks given out at launch take effect, since they look the guide up
    // at each call.
    systemSettingsGuide_ = std::make_shared<SystemSettingsGuide>();
    systemSettingsGuide_->createLogoWindow();
    userExperience_ = std::make_shared<RZUserExperience>();
    if (recorder.locationAccuracyLevel() != 2) recorder.setLocationAccuracyLevel(2);
}

// ---- The earlier traffic monitor's store ----

std::shared_ptr<store::Context> HalvernAppDelegate::managedObjectContext() {
    // Opened at first need and then kept. If opening gives null, the next call tries again.
    if (!legacyTrafficContext_) legacyTrafficContext_ = CoreDataManager::openContext();
    return legacyTrafficContext_;
}

void HalvernAppDelegate::saveContext() {
    // A context that was never opened has nothing to save, and the store is not opened just for
    // that.
    if (legacyTrafficContext_ && legacyTrafficContext_->hasChanges()) legacyTrafficContext_->save();
}

// Moves the earlier monitor's settings and day usage into the traffic recorder. A store that
// cannot be opened counts as one without settings. The settings row goes, marking the takeover
// done, only once the day usage is saved in the recorder.
bool HalvernAppDelegate::initData() {
    CoreDataManager& legacyStore = CoreDataManager::sharedCoreDataManager();
    legacyStore.setManageObjectContext(managedObjectContext());
    IFDataMgr& recorder = IFDataMgr::sharedObject();
    const auto global = legacyStore.getGlobal();
    if (!global) {
        // The settings were taken over by an earlier build (or never existed): keep the
        // month-start reminder on the recorder's billing day.
        LocalNotificationSchedule::refreshLocalnotificationAtYueJieRi(recorder.contractDay(), true);
        return true;
    }
    const int billingDay = int(global->valueForKey("yueJieRi").asInt());
    const bool monitor = global->valueForKey("shouldBgMonitor").truth();
    LocalNotificationSchedule::refreshLocalnotificationAtYueJieRi(billingDay, true);
    recorder.recordTrafficAtCurrentLocation(nullptr, monitor);
    const bool imported = DataMgr::migrateToIFData();
    recorder.setContractDay(billingDay);
    // The contract size is passed on only when the row's flag is set. A stored 30 becomes 30 *
    // 1024 * 1024 = 31457280 bytes.
    if (global->valueForKey("isSetBaoYueLiuLiang").truth())
        recorder.setContractBytes(bytesOfMegabytes(double(global->valueForKey("baoYueLiuLiang").asInt())));
    recorder.setRealTimeMonitor(monitor);
    // The import above waited for its save, so these figures include it.
    const std::int64_t mobile = recorder.trafficUsageThisMonth(0), wifi = recorder.trafficUsageThisMonth(1);
    // This figure may have a fraction: 1.5 gives 1572864 bytes. A negative one is raised to 0.
    const std::int64_t used = std::max<std::int64_t>(0, bytesOfMegabytes(global->valueForKey("yiYongLiuLiang").asDouble()));
    // For mobile traffic the recorder gets its own figure for the month beside the one the earlier
    // monitor held. For Wi-Fi the second figure is 0, as no earlier one is read.
    recorder.adjustIFData(0, mobile, used, 2);
    recorder.adjustIFData(1, wifi, 0, 2);
    // The recorder's settings are already changed at this point. Returning false keeps the
    // settings row and leaves kMigratedKey unwritten, so the source of the import is still there
    // for another try.
    if (!imported) return false;
    legacyStore.cleanCoreDataObjects(global);
    return true;
}

// ---- Lifecycle ----

void HalvernAppDelegate::applicationDidBecomeActive(ui::Application&) {
    // The account service's session lives in these cookies, so a narrower policy could lose a
    // login.
    auto& cookies = net::HTTPCookieStorage::sharedHTTPCookieStorage();
    if (cookies.cookieAcceptPolicy() != net::HTTPCookieStorage::AcceptPolicy::Always)
        cookies.setCookieAcceptPolicy(net::HTTPCookieStorage::AcceptPolicy::Always);
    // As long as the build counts as new, an activation neither records traffic nor starts the
    // engine from here.
    if (_firstInstalledOrUpdated()) {
        // Nor is the nuisance-number list the settings': the one downloaded stays.
        if (!Configuration::fileUnread()) CISettings::sharedSettings().replaceFileWithPredefinedSpamPhonesFile();
    } else {
        IFDataMgr::sharedObject().recordTrafficAtCurrentLocation(nullptr, true);
        CIEngine::sharedEngine().start();
    }
    clearCache();
    hideDefaultScreen();
    // The keeper's hook may be unset, and the experience object exists only once the app has
    // started, hence both checks.
    if (keeper.canStartUpdate) keeper.canStartUpdate();
    if (userExperience_) userExperience_->send();
    // Opening the app counts as having seen the disk reminder. Its date stays stored, so the
    // reminder does not come back any sooner.
    setBadgeDiskScan(0);
}

void HalvernAppDelegate::applicationWillResignActive(ui::Application& app) {
    bIsClosedAlertOnLowNetWorkTrffic = false;
    app.setStatusBarHidden(false);
}

void HalvernAppDelegate::applicationDidEnterBackground(ui::Application& app) {
    // Popups are closed only for an open vault. The windows are copied into a vector of views
    // because that is what the recursive search takes.
    if (hasEnterPictureSafe_) {
        auto shown = app.windows();
    std::vector<std::shared_ptr<ui::View>> windows(shown.begin(), shown.end());
        closeAllAlertAndActionSheetWithSubviews(windows);
    }
    // With an open vault autoLockApp posts the same name again below, so observers must bear
    // hearing it twice in one move to the background.
    fnd::NotificationCenter::defaultCenter().post("NoitficationExitPhotoSafe");
    // The battery screen turns monitoring on; nothing needs it while the app is away.
    dev::Battery::currentDevice().setBatteryMonitoringEnabled(false);
    popToRootViewController();
    // With 1 here autoLockApp would only schedule another try. The 0 makes it lock at once, so
    // this must come before the call.
    updateStatus_ = 0;
    autoLockApp();
    // The lock has just been carried out, so one still waiting from an idle timer has nothing left
    // to do.
    cancelAutoLockApp();
    showDefaultScreen();
    // For a build that still counts as new no traffic is recorded, as in
    // applicationDidBecomeActive.
    if (_firstInstalledOrUpdated()) return;
    IFDataMgr& recorder = IFDataMgr::sharedObject();
    if (recorder.realTimeMonitor()) recorder.startRealtimeMonitoring();
    else recorder.recordTrafficAtCurrentLocation(nullptr, true);
}

void HalvernAppDelegate::applicationWillEnterForeground(ui::Application&) {
    dev::Battery::currentDevice().setBatteryMonitoringEnabled(true);
}

void HalvernAppDelegate::applicationWillTerminate(ui::Application&) { saveContext(); }

// ---- Idle timers ----

void HalvernAppDelegate::autoLockApp() {
    // Locking is reached from the idle timer and from the move to the background. With no vault
    // open it only takes down a privacy screen directly above the panel. This helper looks at
    // place 1 of the stack, place 0 being the home panel, and answers no when that place is empty
    // or the hook is unset.
    auto stackHas = [this](const std::function<bool(const ui::ViewController&)>& is) {
        if (!navigation_ || !is) return false;
        auto& stack = navigation_->viewControllers();
        return stack.size() >= 2 && is(*stack[1]);
    };
    if (!hasEnterPictureSafe_) {
        if (stackHas(vault.isPrivacyScreen)) navigation_->popToRootViewControllerAnimated(false);
        return;
    }
    auto& app = ui::Application::sharedApplication();
    auto shown = app.windows();
    std::vector<std::shared_ptr<ui::View>> windows(shown.begin(), shown.end());
    closeAllAlertAndActionSheetWithSubviews(windows);
    // Status 1 puts the lock off by another full lock time: with 60 seconds the next try comes a
    // minute later. The popups have been closed all the same.
    if (updateStatus_ == 1) {
        performAutoLockApp(vault.autoLockTime ? vault.autoLockTime() : 0);
        return;
    }
    if (vault.willLock) vault.willLock();
    // The keeper lives inside the vault: its password goes with every lock, not only with the
    // background.
    if (keeper.clearInputPwd) keeper.clearInputPwd();
    // A screen about to be popped may have suspended touches. Without this the panel could be left
    // unable to take any.
    if (app.isIgnoringInteractionEvents()) app.endIgnoringInteractionEvents();
    fnd::NotificationCenter::defaultCenter().post("NoitficationExitPhotoSafe");
    if (navigation_) navigation_->popToRootViewControllerAnimated(false);
    // The media folder is emptied only after the exit is posted and the screens are popped, as
    // they may have been using its files until then.
    clearCache();
    // Cleared last: a further call then takes the short path at the top and does not lock again.
    hasEnterPictureSafe_ = false;
}

void HalvernAppDelegate::cancelAutoLockApp() { fnd::RunLoop::main().cancelPerforms(this, kAutoLockApp); }

// The call is filed under this delegate and kAutoLockApp, the same pair cancelAutoLockApp uses to
// drop it.
void HalvernAppDelegate::performAutoLockApp(double seconds) {
    fnd::RunLoop::main().performAfter(this, kAutoLockApp, seconds, [this] { autoLockApp(); });
}

void HalvernAppDelegate::performPopToRootViewController(double seconds) {
    fnd::RunLoop::main().performAfter(this, kPopToRoot, seconds, [this] { popToRootViewController(); });
}

// Leaves the keeper. Its password is cleared before the stack is looked at, so it goes even when
// no keeper screen is open. A waiting timer is dropped too, so that it cannot pop a screen opened
// later. Only a start screen directly above the panel leads to a pop.
void HalvernAppDelegate::popToRootViewController() {
    if (keeper.clearInputPwd) keeper.clearInputPwd();
    cancelPerformPopToRootViewController();
    if (!navigation_ || !keeper.isStartScreen) return;
    auto& stack = navigation_->viewControllers();
    if (stack.size() >= 2 && keeper.isStartScreen(*stack[1])) navigation_->popToRootViewControllerAnimated(false);
}

void HalvernAppDelegate::cancelPerformPopToRootViewController() {
    fnd::RunLoop::main().cancelPerforms(this, kPopToRoot);
}

// Walks the view trees depth first and closes alerts and sheets without animation. The search goes
// on into the subviews of other views only, since a closed popup takes its own content along.
void HalvernAppDelegate::closeAllAlertAndActionSheetWithSubviews(const std::vector<std::shared_ptr<ui::View>>& views) {
    for (auto& v : views) {
        if (auto* alert = dynamic_cast<ui::AlertView*>(v.get())) {
            // The delegate is detached first, so closing the popup for the lock does not run the
            // code behind its cancel button.
            alert->setDelegate(nullptr);
            alert->dismissWithClickedButtonIndex(alert->cancelButtonIndex(), false);
        } else if (auto* sheet = dynamic_cast<ui::ActionSheet*>(v.get())) {
            sheet->setDelegate(nullptr);
            sheet->dismissWithClickedButtonIndex(sheet->cancelButtonIndex(), false);
        } else {
            closeAllAlertAndActionSheetWithSubviews(v->subviews());
        }
    }
}

void HalvernAppDelegate::clearCache() { SafeBoxDataProvider::clearMediaFolder(); }

// The cover appears without animation because the system takes its picture of the app soon after
// the move to the background, and a fade could still show what lies beneath.
void HalvernAppDelegate::showDefaultScreen() {
    if (!window_) return;
    // Built once and reused. Later calls bring it to the front again, as other views may have been
    // added since.
    if (!defaultScreen_) {
        defaultScreen_ = std::make_shared<ui::ImageView>(window_->bounds());
        defaultScreen_->setImage(imageFitScreenWithFileName("Default"));
        defaultScreen_->setAlpha(0);
        window_->addSubview(defaultScreen_);
    }
    window_->bringSubviewToFront(defaultScreen_.get());
    defaultScreen_->setHidden(false);
    defaultScreen_->setAlpha(1);
}

void HalvernAppDelegate::hideDefaultScreen() {
    if (!defaultScreen_) return;
    // The animation's blocks hold the view itself and not the delegate, so it lives until the fade
    // has ended. It then stays in the window, hidden, for the next use.
    auto cover = defaultScreen_;
    ui::View::animate(0.5, 1.0, 0, [cover] { cover->setAlpha(0); }, [cover](bool) { cover->setHidden(true); });
}

// ---- Badges ----

void HalvernAppDelegate::setBadge(int& slot, int n) {
    // The slot is one of the four members summed below, so it must be written before the sum. With
    // 1 for traffic, 1 for contacts and 0 for blocking, a disk slot of 1 makes the icon show 3,
    // and setting it back to 0 shows 2.
    slot = n;
    ui::Application::sharedApplication().setApplicationIconBadgeNumber(badgeBlockService_ + badgeNetworkTraffic_ +
                                                                       badgeContactsBackup_ + badgeDiskScan_);
}
void HalvernAppDelegate::setBadgeBlockService(int n) { setBadge(badgeBlockService_, n); }
void HalvernAppDelegate::setBadgeNetworkTraffic(int n) { setBadge(badgeNetworkTraffic_, n); }
void HalvernAppDelegate::setBadgeContactsBackup(int n) { setBadge(badgeContactsBackup_, n); }
void HalvernAppDelegate::setBadgeDiskScan(int n) { setBadge(badgeDiskScan_, n); }

// Answers false until the app has started, as there is no guide before that.
bool HalvernAppDelegate::settingsGuideIsShowing() {
    return systemSettingsGuide_ && systemSettingsGuide_->guideViewIsShowing();
}

// ---- Reminder pass ----

void HalvernAppDelegate::appLocationServiceStatus(int) { _service(); }

// One reminder pass. The contacts and disk steps both raise and clear their badges; for traffic
// this pass raises the badge and never lowers it.
void HalvernAppDelegate::_service() {
    if (DataMgr::checkPushLocalNotification()) setBadgeNetworkTraffic(1);
    contactsReminder(Helper::hasChangedContacts());
    // Starting from zero matters: if no sizes are filled in, diskReminder sees a total of 0 and
    // gives no reminder.
    std::uint64_t freeBytes = 0, totalBytes = 0;
    SysUtils::getfreeSpace(&freeBytes, &totalBytes);
    diskReminder(freeBytes, totalBytes);
    if (userExperience_) userExperience_->mupdate();
}

// A reminder needs a known backup count other than 0 and more than one change. With 200 contacts
// backed up, 2 changes can remind, while 1 change clears the badge and the stored date.
void HalvernAppDelegate::contactsReminder(long changed) {
    std::int32_t backedUp = Configuration::intForKey("KeyContactsNumberBackup");
    if (backedUp != 0 && backedUp != Configuration::kNoInt && changed > 1) {
        auto last = Configuration::objectForKey("CBNotificationDateNewContacts");
        // 604800 seconds are 7 days. Within them nothing is touched, so the badge keeps its state;
        // a missing date or a value of another type counts as never reminded.
        if (!last.isDate() || fnd::Clock::now().since(last.asDate()) >= 604800) {
            LocalNotificationSchedule::scheduleNotification(true);
            setBadgeContactsBackup(1);
            Configuration::setObject(fnd::Clock::now(), "CBNotificationDateNewContacts");
        }
        return;
    }
    setBadgeContactsBackup(0);
    // Forgetting the date lets the next batch of changes remind at once instead of waiting out the
    // week.
    Configuration::removeObjectForKey("CBNotificationDateNewContacts");
}

void HalvernAppDelegate::diskReminder(std::uint64_t freeBytes, std::uint64_t totalBytes) {
    // The share is in whole per cent, rounded down: 7 of 64 free gives 700 / 64 = 10 and can
    // remind, 8 of 64 gives 12 and clears the badge. The total is tested first because dividing by
    // 0 must not happen.
    if (totalBytes == 0 || freeBytes * 100 / totalBytes > 10) {
        setBadgeDiskScan(0);
        Configuration::removeObjectForKey("DSNotificationDateLessSpace");
        return;
    }
    auto last = Configuration::objectForKey("DSNotificationDateLessSpace");
    // 1296000 seconds are 15 days. Within them the badge is not raised again either, so one
    // cleared by an activation stays cleared.
    if (!last.isDate() || fnd::Clock::now().since(last.asDate()) >= 1296000) {
        LocalNotificationSchedule::presentDiskScanLocalNotification(true);
        setBadgeDiskScan(1);
        Configuration::setObject(fnd::Clock::now(), "DSNotificationDateLessSpace");
    }
}

// ---- Push token and local notifications ----

void HalvernAppDelegate::didRegisterForRemoteNotifications(ui::Application&, const fnd::Data& deviceToken) {
    // The text is made here and copied into the thread, which therefore needs neither deviceToken
    // nor the delegate after this method returns.
    std::string text = PushTokenRegistration::tokenText(deviceToken);
    fnd::Thread::detachNewThread([text] { PushTokenRegistration::registerDeviceToken(text); });
}

void HalvernAppDelegate::didReceiveLocalNotification(ui::Application& app, const fnd::LocalNotification& n) {
    const auto& key = n.userInfo["key"];
    // Only the inactive state is followed, as when the user opens the app from the notification.
    // One that arrives while the app is in use does not pull the user away from the current
    // screen.
    if (!key.isString() || app.applicationState() != ui::ApplicationState::Inactive) return;
    const std::string& kind = key.asString();
    if (kind != "BackupAddressBook" && kind != "local_over_yujingzhi" && kind != "DiskScanRemainLess") return;
    if (!navigation_) return;
    // The stack goes back to the panel first, so that the wanted component opens from there and
    // not on top of whatever was shown.
    navigation_->popToRootViewControllerAnimated(false);
    auto* panel = dynamic_cast<MainPanelViewController*>(navigation_->viewControllers().front().get());
    if (!panel) return;
    if (kind == "BackupAddressBook") panel->componentContactsBackup();
    else if (kind == "local_over_yujingzhi") panel->componentNetworkTraffic();
    else panel->componentDiskScan();
}

// ---- What the home panel reads of the modules in this build ----

void HalvernAppDelegate::fillPanelModules() {
    auto& m = MainPanelModules::shared();
    // The pointer shares ownership with the delegate but points at its MainPanelHost part.
    // shared_from_this throws unless a shared pointer already owns the delegate, so it cannot be
    // called from the constructor.
    m.host = std::shared_ptr<MainPanelHost>(shared_from_this(), static_cast<MainPanelHost*>(this));
    wirePanelModules(m);
    fillCallIntercepterScreens();
    fillDeviceCareHost();
    // The remaining-traffic query hides the logo window under the message composer and shows it
    // again when it comes back.
    std::weak_ptr<HalvernAppDelegate> weak = weak_from_this();
    RemainMessageQueryController::logoWindowHook() = [weak](bool hidden) {
        auto self = weak.lock();
        if (!self || !self->systemSettingsGuide_) return;
        // Showing again goes through createLogoWindow here, not through a level change with false.
        if (hidden) self->systemSettingsGuide_->changeLogoWindowLevelWithHidden(true);
        else self->systemSettingsGuide_->createLogoWindow();
    };
}

void HalvernAppDelegate::fillDeviceCareHost() {
    std::weak_ptr<HalvernAppDelegate> weak = weak_from_this();
    auto& host = DeviceCareHost::shared();
    host.createLogoWindow = [weak] {
        if (auto self = weak.lock(); self && self->systemSettingsGuide_) self->systemSettingsGuide_->createLogoWindow();
    };
    host.changeLogoWindowLevelWithHidden = [weak](bool hidden) {
        if (auto self = weak.lock(); self && self->systemSettingsGuide_)
            self->systemSettingsGuide_->changeLogoWindowLevelWithHidden(hidden);
    };
    // Makes and fills a new share screen for each call and captures nothing, so it works without
    // the delegate.
    host.shareScreen = [](const DeviceCareShare& post) -> std::shared_ptr<ui::ViewController> {
        auto screen = std::make_shared<WeiboShareViewController>();
        screen->setImgShare(post.image);
        screen->setStrMessage(post.message);
        screen->setStrHidden(post.hidden);
        screen->setShareType(post.shareType);
        return screen;
    };
}

void HalvernAppDelegate::fillCallIntercepterScreens() {
    auto& m = MainPanelModules::shared();
    // Both functions build a new screen at each call, so no state is carried over from an earlier
    // visit.
    m.callIntercepter = [] { return std::make_shared<CallIntercepterController>(); };
    m.directoryEnquiries = [] { return std::make_shared<DirectoryEnquiriesViewController>(); };
    std::weak_ptr<HalvernAppDelegate> weak = weak_from_this();
    auto& host = CIScreenHost::shared();
    // Filled at launch, before the guide exists, so the guide is tested at each call and an early
    // call does nothing.
    host.createLogoWindow = [weak] {
        if (auto self = weak.lock(); self && self->systemSettingsGuide_) self->systemSettingsGuide_->createLogoWindow();
    };
    host.changeLogoWindowLevelWithHidden = [weak](bool hidden) {
        if (auto self = weak.lock(); self && self->systemSettingsGuide_)
            self->systemSettingsGuide_->changeLogoWindowLevelWithHidden(hidden);
    };
}
