#pragma once
// What the home panel opens and reads of the other modules, as one set of replaceable entries.
// A module that is not part of the build leaves its entries empty: its tile still shows, opens
// nothing, and its figure falls back to the tile's plain look. A module joins by filling its
// entries once at start-up (the application delegate does that); tests fill them with fakes.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace ui {
class Image;
class ViewController;
}  // namespace ui


// The traffic recorder's figures for mobile data (kind 0) and Wi-Fi (kind 1).
class MainPanelTrafficSource {
public:
    virtual ~MainPanelTrafficSource() = default;
    virtual std::int64_t contractBytes() = 0;
    virtual std::int64_t trafficUsageThisMonth(int kind) = 0;
    virtual std::int64_t trafficUsageToday(int kind) = 0;
    virtual int warningRate() = 0;
};

// The charge model: states 0 to 6, level 0 to 1, and its one delegate, which hears every run of
// the state machine (old state, new state, level, remaining charge time in seconds).
class MainPanelChargeSource {
public:
    using Listener = std::function<void(int fromState, int toState, float level, double chargeTime)>;
    virtual ~MainPanelChargeSource() = default;
    virtual int chargeState() = 0;
    virtual float chargeLevel() = 0;
    // Null clears the delegate.
    virtual void setDelegate(Listener listener) = 0;
};

// The call-interception settings the panel and the settings screen read and switch.
class MainPanelCallSettings {
public:
    virtual ~MainPanelCallSettings() = default;
    virtual bool doesAllowAcessAdressBook() = 0;
    virtual bool shouldShowRegistrationLocation() = 0;
    virtual void showRegistrationLocation(bool show) = 0;
    virtual bool shouldVibratePhoneWhenOutgoingCalling() = 0;
    virtual void vibratePhoneWhenOutgoingCalling(bool vibrate) = 0;
    virtual bool shouldShowNoneAddressbookAuthorityAlert() = 0;
    virtual void showNoneAddressbookAuthorityAlert(bool show) = 0;
};

// What the panel asks of the application delegate.
class MainPanelHost {
public:
    virtual ~MainPanelHost() = default;
    virtual int badgeBlockService() { return 0; }
    virtual void setBadgeBlockService(int) {}
    virtual void setBadgeNetworkTraffic(int) {}
    virtual void setBadgeContactsBackup(int) {}
    virtual bool hasEnterPictureSafe() { return false; }
    virtual void setHasEnterPictureSafe(bool) {}
    virtual void cancelAutoLockApp() {}
    virtual void cancelPerformPopToRootViewController() {}
    virtual bool settingsGuideIsShowing() { return false; }
};

struct MainPanelModules {
    using Screen = std::shared_ptr<ui::ViewController>;
    using ScreenFactory = std::function<Screen()>;

    static MainPanelModules& shared();
    // Every entry empty again (tests call it between cases); the application delegate fills them.
    static void reset();

    // First screens, created with their plain initialiser.
    ScreenFactory callIntercepter;     // CallIntercepterController
    ScreenFactory memoryManager;       // MemoryManagerViewController
    ScreenFactory trafficScreen;       // WWANDataTrackViewController
    std::function<Screen(Screen trafficScreen)> trafficGuide;  // NetworkTrafficSettingGuideViewController
    ScreenFactory contactsBackup;      // ContactsViewController
    ScreenFactory vaultStart;          // SBStartViewController
    ScreenFactory installRecommend;    // InstallRecommendViewController
    ScreenFactory battery;             // BatteryViewController
    ScreenFactory directoryEnquiries;  // DirectoryEnquiriesViewController
    ScreenFactory systemInfo;          // SystemInfoViewController
    ScreenFactory diskScan;            // DiskScanViewController
    ScreenFactory bounceBall;          // BounceBallViewController
    // ZDBarcodeViewController with the panel as its delegate: barcodeWillDismiss: and
    // barcodeParsed:withResult: arrive as the two callbacks.
    std::function<Screen(std::function<void()> willDismiss, std::function<void(const std::string&)> parsed)> barcode;
    // The saved-photos picker: calls `picked` with the chosen photo (unedited) or `cancelled`.
    std::function<Screen(std::function<void(std::shared_ptr<const ui::Image>)> picked, std::function<void()> cancelled)>
        photoPicker;
    ScreenFactory license;  // RZLicenseViewController in reading mode
    // The manual update check (RZUserExperience msoftdl): answers with the latest and the current
    // version texts without dots (latest empty when nothing usable was downloaded), or never.
    std::function<void(std::function<void(const std::string& latest, const std::string& current)>)> manualUpdateCheck;
    // The vault's entry screen class check of the in-vault rule.
    std::function<bool(const ui::ViewController&)> isVaultStartScreen;

    // Live figures.
    std::function<long()> unreadHistoryCount;  // CIDataManager
    std::shared_ptr<MainPanelTrafficSource> traffic;  // IFDataMgr
    std::shared_ptr<MainPanelChargeSource> charge;    // ChargeStateMachine
    std::function<bool()> vaultPasswordSet;           // SafeBoxDataProvider isAudioFormat: 2
    // Memory and disk in bytes (SysUtils getfreeMem and getfreeSpace); false when unreadable.
    std::function<bool(std::uint64_t* freeBytes, std::uint64_t* totalBytes)> freeMemory;
    std::function<bool(std::uint64_t* freeBytes, std::uint64_t* totalBytes)> freeSpace;
    std::function<long()> changedContacts;            // Helper hasChangedContacts
    std::function<void(bool)> setVaultSoundOpen;      // SafeBoxDataProvider setOpenSoundStatus

    // Work the panel starts.
    std::function<void()> mediaSizeScan;           // DiskScan scan, on its own thread
    std::function<void(int type)> downloadBlockList;  // DownloadBlockList downloadBlockList:
    std::function<void(int event)> countEvent;     // FeatureCount count:
    // The call-interception settings seeding on the first use of a build of that module.
    std::function<bool()> shouldSeedCallIntercepterSettings;
    std::function<void()> seedCallIntercepterSettings;
    std::shared_ptr<MainPanelCallSettings> callSettings;  // CISettings

    std::shared_ptr<MainPanelHost> host = std::make_shared<MainPanelHost>();
};
