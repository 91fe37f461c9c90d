/*
 * Connects the home panel, the vault list and the health score to the other modules by filling
 * their tables with closures. The panel's wiring also runs the other two on their shared tables
 * and sets static providers in the share, traffic and chart classes. Screens are built when a
 * closure runs, a new one per call, while the adapters for call settings, traffic and charge are
 * made during wiring and held by the panel's table. Figures are fetched from the singletons when
 * asked for, so wiring reads none of them.
 */
#include "App/PanelModuleWiring.h"

#include <algorithm>

#include "AppAdvisor/InstallRecommendViewController.h"
#include "AppShell/FeatureCount.h"
#include "AppShell/Helper.h"
#include "App/HalvernAppDelegate.h"
#include "App/RZLicenseViewController.h"
#include "App/RZUserExperience.h"
#include "AppShell/SysUtils.h"
#include "CallIntercepter/CallIntercepterKit/Model/CIDataManager.h"
#include "CallIntercepter/CISettings.h"
#include "CallIntercepter/DownloadBlockList.h"
#include "ContactsBackup/ContactsViewController.h"
#include "DeviceCare/BatteryViewController.h"
#include "DeviceCare/BounceBallViewController.h"
#include "DeviceCare/ChargeStateMachine.h"
#include "DeviceCare/DeviceCareHost.h"
#include "DeviceCare/DiskScan.h"
#include "DeviceCare/DiskScanViewController.h"
#include "DeviceCare/MemoryManagerViewController.h"
#include "DeviceCare/SystemInfoViewController.h"
#include "Foundation/Bundle.h"
#include "Foundation/Thread.h"
#include "HomePanel/MainPanelModules.h"
#include "MicroblogShare/MicroblogShareViewController.h"
#include "NetworkTraffic/IFDataMgr.h"
#include "NetworkTrafficScreens/DataUsageHistoryViewController.h"
#include "NetworkTrafficScreens/NetworkTrafficSettingGuideViewController.h"
#include "NetworkTrafficScreens/ScatterPlotMaker.h"
#include "NetworkTrafficScreens/WWANDataTrackViewController.h"
#include "PasswordKeeper/Controllers/PCStartViewController.h"
#include "PasswordKeeper/DataManager.h"
#include "Scanner/ZDBarcodeViewController.h"
#include "UI/ImagePickerController.h"
#include "UI/NavigationController.h"
#include "ZadiviDav/Controllers/AudioListViewController.h"
#include "ZadiviDav/Controllers/NotesListViewController.h"
#include "ZadiviDav/Controllers/PictureSafeSettingViewController.h"
#include "ZadiviDav/Controllers/PictureSafeViewController.h"
#include "ZadiviDav/Controllers/SBStartViewController.h"
#include "ZadiviDav/Controllers/VaultModules.h"
#include "ZadiviDav/Controllers/VideoShowViewController.h"
#include "ZadiviDav/Data/SafeBoxDataProvider.h"

namespace {

// Keeps no state of its own: every call goes straight to the shared settings, so a switch changed
// on another screen shows at the next read.
class CallSettings : public MainPanelCallSettings {
    CISettings& s() { return CISettings::sharedSettings(); }

public:
    bool doesAllowAcessAdressBook() override { return s().doesAllowAcessAdressBook(); }
    bool shouldShowRegistrationLocation() override { return s().shouldShowRegistrationLocation(); }
    void showRegistrationLocation(bool show) override { s().showRegistrationLocation(show); }
    bool shouldVibratePhoneWhenOutgoingCalling() override { return s().shouldVibratePhoneWhenOutgoingCalling(); }
    void vibratePhoneWhenOutgoingCalling(bool v) override { s().vibratePhoneWhenOutgoingCalling(v); }
    bool shouldShowNoneAddressbookAuthorityAlert() override { return s().shouldShowNoneAddressbookAuthorityAlert(); }
    void showNoneAddressbookAuthorityAlert(bool show) override { s().showNoneAddressbookAuthorityAlert(show); }
};

// The traffic tile's figures, from the recorder of the sandbox in use when asked.
class TrafficFigures : public MainPanelTrafficSource {
    // Looked up per call, not stored as a reference, because the recorder in use can change
    // between two calls.
    IFDataMgr& r() { return IFDataMgr::sharedObject(); }

public:
    std::int64_t contractBytes() override { return r().contractBytes(); }
    std::int64_t trafficUsageThisMonth(int kind) override { return r().trafficUsageThisMonth(kind); }
    std::int64_t trafficUsageToday(int kind) override { return r().trafficUsageToday(kind); }
    int warningRate() override { return r().warningRate(); }
};

// The scanner with the panel as its delegate: the panel's two callbacks live as long as the scanner.
class PanelBarcodeViewController : public ZDBarcodeViewController, ZDBarcodeViewControllerDelegate {
public:
    // An empty callback is accepted for either argument; the handlers below test before calling,
    // since calling an empty std::function throws.
    PanelBarcodeViewController(std::function<void()> willDismiss, std::function<void(const std::string&)> parsed)
        : willDismiss_(std::move(willDismiss)), parsed_(std::move(parsed)) {
        // Scanner and delegate are one object, so this plain pointer cannot outlive its target.
        // The delegate base is private, which is why the registration has to happen inside the
        // class.
        setDelegate(this);
    }
    void barcodeWillDismiss(ZDBarcodeViewController&) override {
        if (willDismiss_) willDismiss_();
    }
    void barcodeParsed(ZDBarcodeViewController&, const std::string& result) override {
        if (parsed_) parsed_(result);
    }

private:
    std::function<void()> willDismiss_;
    std::function<void(const std::string&)> parsed_;
};

// The charge model as the battery tile reads it; the panel's listener is the model's delegate
// while the panel shows.
class ChargeFigures : public MainPanelChargeSource, ChargeStateMachineDelegate {
    // Empty while nobody listens. Whether it is empty also decides if this object takes the
    // delegate role or gives it up.
    Listener listener_;

public:
    // The model was given a plain pointer to this object; without resigning it could go on calling
    // a destroyed adapter.
    ~ChargeFigures() override { ChargeStateMachine::resignDelegate(this); }
    int chargeState() override { return ChargeStateMachine::chargeState(); }
    float chargeLevel() override { return ChargeStateMachine::chargeLevel(); }
    void setDelegate(Listener listener) override {
        // Stored before registering, so a state change reported during the registration already
        // finds its listener. Passing an empty listener is the way to let go.
        listener_ = std::move(listener);
        // Letting go leaves alone a screen that became the delegate meanwhile.
        if (listener_)
            ChargeStateMachine::setDelegate(this);
        else
            ChargeStateMachine::resignDelegate(this);
    }
    void stateMachineChangeFromState(ChargeStateMachine&, int from, int to, float level, double time) override {
        // The object may still be called with no listener set; the change is then dropped.
        if (listener_) listener_(from, to, level, time);
    }
};

// The panel's saved-photos picker: the system picker that answers itself with the panel's callbacks.
class HomePhotoPicker : public ui::ImagePickerController, public ui::ImagePickerControllerDelegate {
public:
    // The picker is its own delegate, so the two callbacks live exactly as long as it does. The
    // handlers only pass the outcome on and do not dismiss the picker themselves.
    HomePhotoPicker(std::function<void(std::shared_ptr<const ui::Image>)> picked, std::function<void()> cancelled)
        : picked_(std::move(picked)), cancelled_(std::move(cancelled)) {
        sourceType = ui::ImagePickerSourceType::SavedPhotosAlbum;
        setPickerDelegate(this);
    }
    void imagePickerControllerDidFinishPickingMediaWithInfo(ui::ImagePickerController&, const ui::ImagePickerMediaInfo& info) override {
        // Only the original image is handed over; an edited version or other media details in the
        // info are not passed on.
        if (picked_) picked_(info.originalImage);
    }
    void imagePickerControllerDidCancel(ui::ImagePickerController&) override {
        if (cancelled_) cancelled_();
    }

private:
    std::function<void(std::shared_ptr<const ui::Image>)> picked_;
    std::function<void()> cancelled_;
};

// The about screen's manual update check. One driver serves every check of the run: its download
// and the update alert it may show outlive the about screen that asked, which hears the answer only
// while it is there (it checks that itself).
class ManualUpdateCheck : public RZUserExperienceDelegate {
public:
    using Answer = std::function<void(const std::string& latest, const std::string& current)>;
    // Starts a check and makes the given callback the one that hears the result. There is a single
    // slot: if a second check starts before the first has answered, both results go to the second
    // callback.
    static void run(Answer answer) {
        static ManualUpdateCheck* check = new ManualUpdateCheck;  // for the run, as its driver
        // Set before the check starts, so an answer that arrives during the call below reaches the
        // new callback and not the previous one.
        check->answer_ = std::move(answer);
        check->driver_->msoftdl();
    }
    void userExperience(RZUserExperience&, const std::string& latest, const std::string& current) override {
        // The callback is kept after use, so it must cope with being called again and after its
        // screen has gone.
        if (answer_) answer_(latest, current);
    }

private:
    // Private, so run() is the one place that creates a check. The driver holds a plain pointer
    // back to this object, which stays valid because the object is never deleted.
    ManualUpdateCheck() : driver_(std::make_shared<RZUserExperience>()) { driver_->setDelegate(this); }
    std::shared_ptr<RZUserExperience> driver_;
    Answer answer_;
};

// Used both to compare and to store, so the seeding check further down always compares like with
// like.
fnd::Value callIntercepterVersion() { return fnd::Bundle::main().objectForInfoDictionaryKey("CallIntercepterVersion"); }

}  // namespace

// Each entry turns another module's state into a yes or no. Nothing is read here; the closures run
// when the score is worked out.
void wireDeviceCareHealth(DeviceCareHost& h) {
    // What the game's health score reads of the traffic monitor, the vault and the password keeper.
    h.trafficPlanSet = [] { return IFDataMgr::sharedObject().contractBytes() > 0; };
    h.realtimeMonitoring = [] { return IFDataMgr::sharedObject().isRealtimeMonitoring(); };
    // The vault reports its password through this call with argument 2. The panel's
    // vaultPasswordSet uses the same one, so the two must change together or the score and the
    // panel will disagree.
    h.vaultPasswordSet = [] { return SafeBoxDataProvider::sharedSafeBoxDataProvider().isAudioFormat(2); };
    // A limit of 0 means that none is set; the keeper's limit below is read by the same rule.
    h.vaultWrongLimitSet = [] { return SafeBoxDataProvider::sharedSafeBoxDataProvider().getMaxWrongLoginPasswordTimes() > 0; };
    h.keeperPasswordSet = [] { return DataManager::existAppPassword(); };
    h.keeperWrongLimitSet = [] { return DataManager::sharedDataManager().getMaxWrongLoginPasswordStatus() > 0; };
}

// Filled separately from the panel's table because the vault list reads its own; wirePanelModules
// passes in the shared one.
void wireVaultModules(VaultModules& v) {
    // The vault's rows: the photo albums, the videos, the keeper, the recordings and the notes; its
    // settings button.
    v.photoAlbums = [] { return std::make_shared<PictureSafeViewController>(); };
    v.videos = [] { return std::make_shared<VideoShowViewController>(); };
    v.passwordKeeper = [] { return std::make_shared<PCStartViewController>(); };
    v.recordings = [] { return std::make_shared<AudioListViewController>(); };
    v.notes = [] { return std::make_shared<NotesListViewController>(); };
    v.settings = [] { return std::make_shared<PictureSafeSettingViewController>(); };
    // Clamped before the cast, because a negative total would wrap: -1 would become 4294967295
    // entries, while with the clamp it shows as 0.
    v.passwordCount = [] { return std::uint32_t(std::max(0, DataManager::sharedDataManager().getTotalUserInfos())); };
    v.passwordFileSize = [] { return DataManager::fileSize(); };
}

// Running this again replaces the entries together with what they hold: the three adapters and the
// block-list client. The new charge adapter has no listener until the panel sets one.
void wirePanelModules(MainPanelModules& m) {
    m.countEvent = [](int event) { FeatureCount::sharedFetureCount().count(event); };
    // Both figures come back through the pointers, which are passed on unchanged; the same goes
    // for the memory figures below.
    m.freeSpace = [](std::uint64_t* f, std::uint64_t* t) { return SysUtils::getfreeSpace(f, t); };
    m.freeMemory = [](std::uint64_t* f, std::uint64_t* t) { return SysUtils::getfreeMem(f, t); };
    m.changedContacts = [] { return Helper::hasChangedContacts(); };
    m.vaultPasswordSet = [] { return SafeBoxDataProvider::sharedSafeBoxDataProvider().isAudioFormat(2); };
    m.setVaultSoundOpen = [](bool open) { SafeBoxDataProvider::sharedSafeBoxDataProvider().setOpenSoundStatus(open); };
    m.vaultStart = [] { return std::make_shared<SBStartViewController>(); };
    m.photoPicker = [](std::function<void(std::shared_ptr<const ui::Image>)> picked, std::function<void()> cancelled) {
        return std::make_shared<HomePhotoPicker>(std::move(picked), std::move(cancelled));
    };
    // The pointer form of the cast gives null for another type instead of throwing. Classes
    // derived from the start screen count as well.
    m.isVaultStartScreen = [](const ui::ViewController& vc) { return dynamic_cast<const SBStartViewController*>(&vc) != nullptr; };
    // The vault's table is filled as part of the panel's wiring, so its rows have nothing to open
    // before this has run.
    wireVaultModules(VaultModules::shared());
    // The about screen's rows: the agreement to read (no Agree button) and the manual update check.
    m.license = [] { return std::make_shared<RZLicenseViewController>(); };
    // The answer comes later through the callback; this entry returns once the check has been
    // started.
    m.manualUpdateCheck = [](ManualUpdateCheck::Answer answer) { ManualUpdateCheck::run(std::move(answer)); };

    m.installRecommend = [] { return std::make_shared<InstallRecommendViewController>(); };
    // The share screens hide the settings guide's status-bar logo under a full-screen picture.
    MicroblogShareViewController::setSettingsGuideProvider([]() -> SystemSettingsGuide* {
        // Looked up at each request, since there may be no delegate. The result is then null, and
        // otherwise a pointer the delegate still owns, so callers should not keep it.
        auto* d = HalvernAppDelegate::shared();
        return d ? d->systemSettingsGuide() : nullptr;
    });

    m.barcode = [](std::function<void()> willDismiss, std::function<void(const std::string&)> parsed) -> MainPanelModules::Screen {
        return std::make_shared<PanelBarcodeViewController>(std::move(willDismiss), std::move(parsed));
    };

    m.unreadHistoryCount = [] { return long(CIDataManager::shareCallIntercepterData().numberOfTotalUnreadHistoryItems()); };
    m.callSettings = std::make_shared<CallSettings>();
    m.traffic = std::make_shared<TrafficFigures>();
    // Creating the adapter does not make it the charge model's delegate; that happens when the
    // panel sets a listener.
    m.charge = std::make_shared<ChargeFigures>();
    m.battery = [] { return std::make_shared<BatteryViewController>(); };
    m.memoryManager = [] { return std::make_shared<MemoryManagerViewController>(); };
    m.diskScan = [] { return std::make_shared<DiskScanViewController>(); };
    m.systemInfo = [] { return std::make_shared<SystemInfoViewController>(); };
    m.bounceBall = [] { return std::make_shared<BounceBallViewController>(); };
    // The scan lives on its thread and in the enumeration it starts until its last write.
    m.mediaSizeScan = [] { fnd::Thread::detachNewThread([] { std::make_shared<DiskScan>()->scan(); }); };
    wireDeviceCareHealth(DeviceCareHost::shared());
    m.contactsBackup = [] { return std::make_shared<ContactsViewController>(); };
    m.trafficScreen = [] { return std::make_shared<WWANDataTrackViewController>(); };
    m.trafficGuide = [](MainPanelModules::Screen home) -> MainPanelModules::Screen {
        auto guide = std::make_shared<NetworkTrafficSettingGuideViewController>();
        // The guide receives the traffic screen that opened it before it is shown.
        guide->setNetworkTrafficCtrl(std::move(home));
        guide->clearLowTrafficAlertFlags = [] {
            // The delegate is looked up when the guide calls, not when the guide is built; without
            // one nothing is cleared.
            if (auto* d = HalvernAppDelegate::shared()) {
                d->bIsShowAlertWithLowNetWorkTrffic = false;
                d->bIsClosedAlertOnLowNetWorkTrffic = false;
            }
        };
        return guide;
    };
    // The month history, from the home screen's history control (mobile data) and from the
    // month chart's (its own kind).
    auto openHistory = [](ui::NavigationController* nav, int kind, int month) {
        // A screen outside a navigation stack has no controller to push on, so its request is
        // ignored.
        if (!nav) return;
        auto history = std::make_shared<DataUsageHistoryViewController>();
        // Kind and month are set before the push, so the screen already has them when its view
        // loads.
        history->setDataType(kind);
        history->setShowMonth(month);
        nav->pushViewController(history, true);
    };
    // The opener is static and outlives this function, so the helper is captured by copy; a
    // reference to the local would dangle.
    WWANDataTrackViewController::historyOpener() = [openHistory](WWANDataTrackViewController& home) {
        // Kind 0 is the mobile data named above, and month 0 is what this entry passes for having
        // no particular month.
        openHistory(home.navigationController(), 0, 0);
    };
    // The chart gives the month first and the kind second, while the helper takes them the other
    // way round. Month 3 of kind 1 must arrive as openHistory(nav, 1, 3); as both are ints, a swap
    // would still compile.
    ScatterPlotMaker::monthHistoryOpener() = [openHistory](int month, int kind, ui::NavigationController* nav) {
        openHistory(nav, kind, month);
    };
    // One block-list client, created at the first daily check and kept.
    m.downloadBlockList = [client = std::shared_ptr<DownloadBlockList>()](int type) mutable {
        // The client lives in the closure itself, hence the mutable lambda. Copies of the entry
        // made before the first call would each create their own client; copies made afterwards
        // share the one.
        if (!client) client = std::make_shared<DownloadBlockList>();
        client->downloadBlockList(type);
    };
    m.shouldSeedCallIntercepterSettings = [] {
        // True when nothing was recorded or the recorded value differs from the bundle's: a stored
        // 3 against a bundle value of 4 asks for seeding, and after it both are 4. The
        // introduction uses the same key name, but through Configuration and with the bundle
        // version.
        return !CISettings::hasKey("KeyFirstUseOrUpdateApp") ||
               CISettings::objectForKey("KeyFirstUseOrUpdateApp") != callIntercepterVersion();
    };
    m.seedCallIntercepterSettings = [] {
        // Written only when no number is stored, so a mode the user picked survives an update.
        if (CISettings::intForKey(kCIHangUpMode) == CISettings::kNoInt) CISettings::setInt(0, kCIHangUpMode);
        // Tests for the key and not its value, because a stored false is a choice too and must
        // count as present.
        if (!CISettings::hasKey(kCIPushNotificationOpen)) CISettings::setObject(fnd::Value(false), kCIPushNotificationOpen);
        // Recorded last: if the run ends before this line, seeding simply happens again, and the
        // steps above skip what is already set.
        CISettings::setObject(callIntercepterVersion(), "KeyFirstUseOrUpdateApp");
    };
}
