// The app shell hosted in-process: first run and second launch, the call engine's block reaching
// the badge, the idle-timer rules, badges, reminders and notification taps, battery monitoring in
// the background, and what stays in memory of the keeper's password once it is left.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <string.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <optional>
#include <string_view>
#include <vector>

#include "AppShell/Configuration.h"
#include "AppShell/GZipUtils.h"
#include "AppShell/LocalNotificationSchedule.h"
#include "App/HalvernAppDelegate.h"
#include "App/HalvernEventCatcher.h"
#include "App/main.h"
#include "CallIntercepter/CallIntercepterKit/Model/CIDataManager.h"
#include "CallIntercepter/CISettings.h"
#include "Device/Battery.h"
#include "Device/Telephony.h"
#include "Foundation/Bundle.h"
#include "Foundation/Clock.h"
#include "Foundation/DispatchQueue.h"
#include "Foundation/FileManager.h"
#include "Foundation/LocalNotification.h"
#include "Foundation/NotificationCenter.h"
#include "Foundation/RunLoop.h"
#include "Foundation/Sandbox.h"
#include "PasswordKeeper/Controllers/PCStartViewController.h"
#include "PasswordKeeper/DataManager.h"
#include "support/KillAt.h"
#include "support/Popups.h"
#include "UI/Driver.h"
#include "UI/Event.h"
#include "UI/NavigationController.h"
#include "UI/PopupView.h"
#include "UI/Screen.h"
#include "ZadiviDav/Data/AudioEncodeFile.h"
#include "ZadiviDav/Data/InPlaceJournal.h"
#include "ZadiviDav/Data/SafeBoxCipher.h"
#include "ZadiviDav/Data/SafeBoxDataProvider.h"
#include "support/Texts.h"

namespace {

// Typed one key at a time, so the only whole copies are the app's own; the literals themselves sit in
// read-only data, which the scan leaves out.
constexpr char kMaster[] = "qz7w3xk9";
constexpr char kVaultPassword[] = "123456";

// A writable mapping of the process's own, as /proc/self/smaps describes it.
struct Mapping {
    std::uintptr_t begin = 0, end = 0;
    bool writable = false;
    bool special = false;      // the kernel's own pages ([vvar], [vsyscall])
    bool noReserve = false;    // mapped without swap reserved (VmFlags "nr")
    std::size_t backedKb = 0;  // resident or swapped out
};

std::vector<Mapping> writableMappings() {
    std::vector<Mapping> all;
    all.reserve(4096);
    if (std::FILE* smaps = std::fopen("/proc/self/smaps", "re")) {
        char line[1024];
        while (std::fgets(line, sizeof line, smaps)) {
            unsigned long begin = 0, end = 0;
            char perms[5] = {};
            std::size_t kb = 0;
            if (std::sscanf(line, "%lx-%lx %4s", &begin, &end, perms) == 3) {
                all.push_back({begin, end, perms[0] == 'r' && perms[1] == 'w',
                               std::strstr(line, "[vvar]") || std::strstr(line, "[vsyscall]"), false, 0});
            } else if (all.empty()) {
                continue;
            } else if (std::sscanf(line, "Rss: %zu kB", &kb) == 1 || std::sscanf(line, "Swap: %zu kB", &kb) == 1) {
                all.back().backedKb += kb;
            } else if (std::strncmp(line, "VmFlags:", 8) == 0) {
                all.back().noReserve = std::strstr(line, " nr") != nullptr;
            }
        }
        std::fclose(smaps);
    }
    std::erase_if(all, [](const Mapping& m) {
        // A sanitizer's shadow and its allocator's reserve are address space taken without swap,
        // terabytes wide and mostly never touched; a thread arena of the C library, the largest
        // reserve of the program's own, is 64 MiB.
        constexpr std::uintptr_t kSanitizerReserve = std::uintptr_t(1) << 32;
        return !m.writable || m.special || m.backedKb == 0 || (m.noReserve && m.end - m.begin >= kSanitizerReserve);
    });
    return all;
}

// How many times each secret's bytes occur in the process's own writable memory: every writable
// mapping with a page resident or swapped out (one without reads as zeros or as its file), the
// sanitizers' own reserves left out. Each mapping is read through /proc/self/mem (a page that
// cannot be read is skipped rather than faulting) into a buffer mapped apart, which the scan
// itself leaves out and wipes afterwards.
std::vector<int> copiesInMemory(std::initializer_list<std::string_view> secrets) {
    std::vector<int> found(secrets.size(), 0);
    std::size_t longest = 1;
    for (std::string_view s : secrets) longest = std::max(longest, s.size());
    const std::vector<Mapping> mappings = writableMappings();
    constexpr std::size_t kChunk = 1 << 20;
    auto* buffer = static_cast<char*>(::mmap(nullptr, kChunk, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0));
    const int mem = ::open("/proc/self/mem", O_RDONLY | O_CLOEXEC);
    if (buffer != MAP_FAILED && mem >= 0) {
        const auto self = reinterpret_cast<std::uintptr_t>(buffer);
        for (const Mapping& m : mappings) {
            if (m.begin < self + kChunk && self < m.end) continue;
            // Chunks overlap by less than the longest secret; a secret lying across two chunks is
            // counted in the one where it starts.
            for (std::uintptr_t at = m.begin; at < m.end;) {
                const std::size_t want = std::min<std::uintptr_t>(kChunk, m.end - at);
                const ssize_t got = ::pread(mem, buffer, want, off_t(at));
                if (got <= 0) {
                    at = (at | 4095) + 1;
                    continue;
                }
                const bool last = std::size_t(got) < want || at + std::size_t(got) >= m.end;
                const std::size_t step = last ? std::size_t(got) : std::size_t(got) - (longest - 1);
                std::size_t i = 0;
                for (std::string_view s : secrets) {
                    const char* end = buffer + got;
                    for (const char* p = buffer; (p = static_cast<const char*>(::memmem(p, std::size_t(end - p), s.data(), s.size())));
                         ++p)
                        if (std::size_t(p - buffer) < step) ++found[i];
                    ++i;
                }
                at += step;
            }
        }
    }
    if (mem >= 0) ::close(mem);
    if (buffer != MAP_FAILED) {
        explicit_bzero(buffer, kChunk);
        ::munmap(buffer, kChunk);
    }
    return found;
}
int copiesInMemory(std::string_view secret) { return copiesInMemory({secret}).front(); }

class AppShellTest : public testing::Test {
protected:
    void SetUp() override {
        fnd::Clock::useVirtual(fnd::Date{420000000});
        ui::Screen::mainScreen().configure({320, 480}, 2);
        ui::PopupView::dismissAllSilently();
    }
    void TearDown() override {
        driver.reset();
        fnd::DispatchQueue::drain(10);
        ui::Application::main(std::make_shared<ui::Application>(), std::make_shared<ui::ApplicationDelegate>());
        fnd::Clock::useReal();
    }
    HalvernAppDelegate& launch() {
        HalvernMain();
        driver.wait(0);
        return *HalvernAppDelegate::shared();
    }
    void secondRun() { Configuration::setObject(fnd::Bundle::main().bundleVersion(), "KeyFirstUseOrUpdateApp"); }
    // A touch of the given phase, as the event catcher sees it.
    void touch(ui::TouchPhase phase) {
        ui::Event e;
        auto t = std::make_shared<ui::Touch>();
        t->phase = phase;
        t->windowLocation = {-50, -50};  // off every view: only the catcher's rules apply
        e.touches.push_back(t);
        ui::Application::sharedApplication().sendEvent(e);
    }
    // Typed key by key on the app's own keyboard.
    void typeKeys(std::string_view text) {
        for (char c : text) ASSERT_TRUE(driver.type(std::string(1, c))) << driver.lastError();
    }
    void allowLocation() {
        for (const auto& button : driver.alertButtons())
            if (button == "Allow") driver.pressAlertButton(button);
    }
    // The vault from the home panel: its password set on the first visit (the suggested question
    // answered), or typed at its door later.
    void enterVault(bool first, std::string_view password) {
        ASSERT_TRUE(driver.tap("隐私空间")) << driver.lastError();
        driver.wait(1);
        typeKeys(password);
        if (first) {
            ASSERT_TRUE(driver.tap("下一步")) << driver.lastError();
            typeKeys(password);
            ASSERT_TRUE(driver.tap("确认")) << driver.lastError();
            ASSERT_TRUE(driver.type("\n")) << driver.lastError();
            ASSERT_TRUE(driver.type("blue\n")) << driver.lastError();
            ASSERT_TRUE(driver.tap("我记住了")) << driver.lastError();
        } else {
            ASSERT_TRUE(driver.tap("进入")) << driver.lastError();
        }
        driver.wait(3);
        dismissReminder();
    }
    // The first entry after a launch or a change reminds of the password.
    void dismissReminder() {
        for (const auto& button : driver.alertButtons())
            if (button == "我知道了") driver.pressAlertButton(button);
        driver.wait(1);
    }
    void openKeeper() {
        ASSERT_TRUE(driver.tap("密码保险箱")) << driver.lastError() << driver.tree();
        driver.wait(1);
    }
    // The keeper's first visit sets the master password (typed twice); a later one logs in with it.
    void enterKeeper(bool first, std::string_view password) {
        openKeeper();
        typeKeys(password);
        if (first) {
            ASSERT_TRUE(driver.tap(tr("Next step"))) << driver.lastError();
            driver.wait(1);
            typeKeys(password);
            ASSERT_TRUE(driver.tap(tr("Confirm"))) << driver.lastError();
            driver.wait(1);
            ASSERT_TRUE(driver.tap(tr("I remember it"))) << driver.lastError();
        } else {
            ASSERT_TRUE(driver.tap(tr("Login"))) << driver.lastError();
        }
        driver.wait(1.5);
        dismissReminder();
        ASSERT_TRUE(DataManager::sharedDataManager().hasPasswordInMemory());
    }
    // From a change's first screen: the old password, then the new one twice, up to the confirmation.
    void changePassword(std::string_view old, const std::string& goOn, std::string_view fresh) {
        typeKeys(old);
        ASSERT_TRUE(driver.tap(goOn)) << driver.lastError() << driver.tree();
        driver.wait(1);
        typeKeys(fresh);
        ASSERT_TRUE(driver.tap(tr("Next step"))) << driver.lastError();
        driver.wait(1);
        typeKeys(fresh);
        ASSERT_TRUE(driver.tap(tr("Confirm"))) << driver.lastError();
        fnd::DispatchQueue::drain(10);
        driver.wait(2);
        ASSERT_TRUE(driver.expect(tr("I remember it"))) << driver.tree();
    }
    // Copies of the keeper's password once it was left: it holds none in memory either.
    int keeperCopiesAfter(const char* way, std::string_view password) {
        fnd::DispatchQueue::drain(10);
        driver.wait(1);
        EXPECT_FALSE(DataManager::sharedDataManager().hasPasswordInMemory()) << way;
        return copiesInMemory(password);
    }
    ui::Driver driver;
};

}  // namespace

TEST_F(AppShellTest, FirstRunWalksAgreementAndIntroductionThenSecondLaunchGoesStraightIn) {
    auto& d = launch();
    EXPECT_FALSE(d.isRunning());
    EXPECT_TRUE(driver.expect(tr("Agree")));
    ASSERT_TRUE(driver.tap(tr("Agree")));
    EXPECT_TRUE(Configuration::objectForKey("KeyUpdateInroductionFinishedLicense").truth());
    EXPECT_TRUE(Configuration::objectForKey("KeyJoinUserExperience").truth());
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(driver.swipe(ui::Point{250, 200}, ui::Point{50, 200}));
    ASSERT_TRUE(driver.tap("开始体验"));
    EXPECT_TRUE(d.isRunning());
    EXPECT_FALSE(driver.expect(tr("Agree")));
    EXPECT_TRUE(driver.expect("骚扰拦截"));  // the home panel
    EXPECT_EQ(Configuration::objectForKey("KeyFirstUseOrUpdateApp").asString(), fnd::Bundle::main().bundleVersion());
    EXPECT_FALSE(Configuration::hasKey("KeyUpdateInroductionFinishedLicense"));
    auto nav = d.rootNavigationController();
    fnd::NotificationCenter::defaultCenter().post("CloseAndOpenApp");  // a second one changes nothing
    EXPECT_EQ(d.rootNavigationController(), nav);

    ui::Application::main(std::make_shared<HalvernEventCatcher>(), std::make_shared<HalvernAppDelegate>());
    driver.wait(0);
    EXPECT_TRUE(HalvernAppDelegate::shared()->isRunning());
    EXPECT_TRUE(driver.expect("骚扰拦截"));
}

TEST_F(AppShellTest, RestartAfterAgreeResumesAtTheIntroduction) {
    Configuration::setObject(true, "KeyUpdateInroductionFinishedLicense");
    auto& d = launch();
    EXPECT_FALSE(driver.expect(tr("Agree")));
    auto flow = std::dynamic_pointer_cast<ui::NavigationController>(ui::rootViewController(*d.window()));
    ASSERT_NE(flow, nullptr);
    EXPECT_EQ(flow->topViewController()->className(), "RZIntroductionViewController");
}

TEST_F(AppShellTest, UntickedBoxStoresNoAtOnce) {
    launch();
    auto* box = driver.findView(tr("Join the user experience programme"));
    ASSERT_NE(box, nullptr);
    ASSERT_TRUE(driver.tap(ui::Point{33, 64 + 416 - 95 + 13}));  // the check box beside its caption
    EXPECT_FALSE(Configuration::objectForKey("KeyJoinUserExperience").truth());
}

TEST_F(AppShellTest, BlockedCallIsHungUpRecordedAndBadged) {
    secondRun();
    CISettings::setObject(0, kCIInterceptMode);  // black list
    auto row = std::make_shared<fnd::Dictionary>(fnd::Dictionary{
        {"PhoneNumber", "13912345678"}, {"JoinWay", kCIJoinWayHandWork}, {"JoinTime", 1.5e9}});
    CIDataManager::shareCallIntercepterData().addContatct(row, kCIListTypeBlack);
    auto& d = launch();
    auto& tel = dev::TelephonyCenter::defaultCenter();
    tel.resetSimulation();
    auto call = tel.ringIncoming(std::string("13912345678"));
    driver.wait(1);
    ASSERT_EQ(tel.disconnectedCalls().size(), 1u);
    EXPECT_EQ(tel.disconnectedCalls()[0], call->callId());
    EXPECT_EQ(CIDataManager::shareCallIntercepterData().timesOfCIAllHistoryList(), 1);
    EXPECT_EQ(d.badgeBlockService(), 1);
    EXPECT_EQ(ui::Application::sharedApplication().applicationIconBadgeNumber(), 1);

    tel.ringIncoming(std::string("13800000000"));  // not on the list
    driver.wait(1);
    EXPECT_EQ(tel.disconnectedCalls().size(), 1u);
}

TEST_F(AppShellTest, IconBadgeIsTheSumOfTheFour) {
    secondRun();
    auto& d = launch();
    d.setBadgeBlockService(2);
    d.setBadgeNetworkTraffic(1);
    d.setBadgeContactsBackup(0);
    d.setBadgeDiskScan(1);
    EXPECT_EQ(ui::Application::sharedApplication().applicationIconBadgeNumber(), 4);
    d.setBadgeBlockService(0);
    EXPECT_EQ(ui::Application::sharedApplication().applicationIconBadgeNumber(), 2);
    ui::Application::sharedApplication().enterBackground();
    ui::Application::sharedApplication().becomeActive();  // every activation clears the disk count
    EXPECT_EQ(ui::Application::sharedApplication().applicationIconBadgeNumber(), 1);
}

TEST_F(AppShellTest, BatteryMonitoringIsOffInTheBackgroundAndOnWhenComingBack) {
    secondRun();
    launch();
    auto& battery = dev::Battery::currentDevice();
    auto& app = ui::Application::sharedApplication();
    battery.setBatteryMonitoringEnabled(true);  // as the battery screen leaves it
    app.enterBackground();
    EXPECT_FALSE(battery.isBatteryMonitoringEnabled());
    app.enterForeground();
    EXPECT_TRUE(battery.isBatteryMonitoringEnabled());
    app.becomeActive();
    app.enterBackground();
    EXPECT_FALSE(battery.isBatteryMonitoringEnabled());
}

TEST_F(AppShellTest, VaultIdleTimerLocksAfterTheSetTimeWithoutTouches) {
    secondRun();
    auto& d = launch();
    double idle = 30;
    int willLock = 0;
    d.vault.canAutoLock = [] { return true; };
    d.vault.autoLockTime = [&] { return idle; };
    d.vault.willLock = [&] { ++willLock; };
    d.setHasEnterPictureSafe(true);
    ASSERT_TRUE(DataManager::addAppPassword("master1"));  // the keeper was opened inside the vault
    touch(ui::TouchPhase::Began);
    touch(ui::TouchPhase::Ended);
    fnd::Clock::advance(29);
    touch(ui::TouchPhase::Began);  // a new touch cancels the pending lock
    touch(ui::TouchPhase::Ended);
    fnd::Clock::advance(29);
    EXPECT_TRUE(d.hasEnterPictureSafe());
    EXPECT_TRUE(DataManager::getAppPassword());
    fnd::Clock::advance(1);
    EXPECT_FALSE(d.hasEnterPictureSafe());
    EXPECT_EQ(willLock, 1);
    EXPECT_FALSE(DataManager::getAppPassword());  // the idle lock forgets the keeper's password too

    // An idle time of 0: touches schedule nothing; entering the background still locks.
    idle = 0;
    d.setHasEnterPictureSafe(true);
    touch(ui::TouchPhase::Ended);
    fnd::Clock::advance(3600);
    EXPECT_TRUE(d.hasEnterPictureSafe());
    ui::Application::sharedApplication().enterBackground();
    EXPECT_FALSE(d.hasEnterPictureSafe());
}

TEST_F(AppShellTest, TheVaultDataLayerAnswersTheShell) {
    secondRun();
    auto& d = launch();
    auto& vault = SafeBoxDataProvider::sharedSafeBoxDataProvider();
    // Every start makes sure of the default album.
    ASSERT_EQ(vault.hasDefaulDirectoryWithFileType(SafeBoxFileType::kPicture)->size(), 1u);
    EXPECT_EQ(d.vault.autoLockTime(), 90);
    EXPECT_TRUE(d.vault.canAutoLock());
    vault.setCanAutoLock(false);
    EXPECT_FALSE(d.vault.canAutoLock());

    // Locking lets the home screen prompt again, and after the third entry warning it starts the
    // periodic prompt's clock.
    vault.setCanShowUninstallAlert(false);
    vault.setEnterAppWarningTimes(2);
    d.vault.willLock();
    EXPECT_TRUE(vault.canShowUninstallAlert());
    EXPECT_FALSE(vault.getTimeOfLastPrompt());
    vault.setEnterAppWarningTimes(3);
    d.vault.willLock();
    EXPECT_EQ(vault.getTimeOfLastPrompt(), fnd::Clock::now());
}

TEST_F(AppShellTest, KeeperReturnsToItsStartAfterItsIdleTimeAndAShakeCancels) {
    secondRun();
    auto& d = launch();
    auto nav = d.rootNavigationController();
    ASSERT_NE(nav, nullptr);
    auto start = std::make_shared<ui::ViewController>();
    nav->pushViewController(start, false);
    int cleared = 0;
    d.keeper.isStartScreen = [start](const ui::ViewController& vc) { return &vc == start.get(); };
    d.keeper.canReturn = [] { return true; };
    d.keeper.idleTime = [] { return 60.0; };
    d.keeper.clearInputPwd = [&] { ++cleared; };
    touch(ui::TouchPhase::Ended);
    fnd::Clock::advance(30);
    ui::Event shake;  // no touches: counts as a beginning touch
    shake.type = ui::EventType::Motion;
    shake.subtype = ui::EventSubtype::MotionShake;
    ui::Application::sharedApplication().sendEvent(shake);
    fnd::Clock::advance(120);
    EXPECT_EQ(nav->viewControllers().size(), 2u);
    touch(ui::TouchPhase::Ended);
    fnd::Clock::advance(60);
    EXPECT_EQ(nav->viewControllers().size(), 1u);
    EXPECT_EQ(cleared, 1);
}

TEST_F(AppShellTest, TheKeepersStoreAnswersItsHooks) {
    secondRun();
    auto& d = launch();
    DataManager& keeper = DataManager::sharedDataManager();
    EXPECT_EQ(d.keeper.idleTime(), 60.0);
    EXPECT_TRUE(d.keeper.canReturn());
    ASSERT_TRUE(keeper.updateAppPwdUpdateStatus(1));  // a change is being finished
    EXPECT_FALSE(d.keeper.canReturn());
    ASSERT_TRUE(DataManager::addAppPassword("master1"));
    // The keeper's start screen, second on the app's stack, leaves with the background.
    auto start = std::make_shared<PCStartViewController>();
    EXPECT_TRUE(d.keeper.isStartScreen(*start));
    EXPECT_FALSE(d.keeper.isStartScreen(ui::ViewController()));
    auto nav = d.rootNavigationController();
    nav->pushViewController(start, false);
    ui::Application::sharedApplication().enterBackground();
    EXPECT_FALSE(DataManager::getAppPassword());
    EXPECT_EQ(nav->viewControllers().size(), 1u);
}

TEST_F(AppShellTest, DiskAndContactsReminders) {
    secondRun();
    auto& d = launch();
    struct Case {
        std::uint64_t freeBytes, total;
        int badge;
    } cases[] = {{10, 100, 1}, {11, 100, 0}, {0, 0, 0}, {5, 100, 1}};
    for (auto& c : cases) {
        d.diskReminder(c.freeBytes, c.total);
        EXPECT_EQ(d.badgeDiskScan(), c.badge) << c.freeBytes << "/" << c.total;
    }
    // Within 15 days of the last reminder nothing new is scheduled.
    d.setBadgeDiskScan(0);
    d.diskReminder(5, 100);
    EXPECT_EQ(d.badgeDiskScan(), 0);
    fnd::Clock::advance(1296000);
    d.diskReminder(5, 100);
    EXPECT_EQ(d.badgeDiskScan(), 1);

    Configuration::setInt(12, "KeyContactsNumberBackup");
    d.contactsReminder(1);  // one new person: no reminder
    EXPECT_EQ(d.badgeContactsBackup(), 0);
    d.contactsReminder(2);
    EXPECT_EQ(d.badgeContactsBackup(), 1);
    d.setBadgeContactsBackup(0);
    fnd::Clock::advance(604799);
    d.contactsReminder(2);
    EXPECT_EQ(d.badgeContactsBackup(), 0);
    fnd::Clock::advance(1);
    d.contactsReminder(2);
    EXPECT_EQ(d.badgeContactsBackup(), 1);
}

TEST_F(AppShellTest, NotificationTapsOnlyWhileInactive) {
    secondRun();
    auto& d = launch();
    auto nav = d.rootNavigationController();
    nav->pushViewController(std::make_shared<ui::ViewController>(), false);
    auto& app = ui::Application::sharedApplication();
    fnd::LocalNotification n;
    n.userInfo = fnd::Value(fnd::Dictionary{{"key", "BackupAddressBook"}});
    d.didReceiveLocalNotification(app, n);  // active: nothing happens
    EXPECT_EQ(nav->viewControllers().size(), 2u);
    app.enterBackground();
    app.enterForeground();
    fnd::LocalNotification noKey;
    noKey.userInfo = fnd::Value(fnd::Dictionary{{"key", 7}});
    d.didReceiveLocalNotification(app, noKey);
    EXPECT_EQ(nav->viewControllers().size(), 2u);
    d.didReceiveLocalNotification(app, n);
    // Back at the home panel, which opens the backup home over itself.
    ASSERT_EQ(nav->viewControllers().size(), 2u);
    EXPECT_EQ(nav->topViewController()->className(), "ContactsViewController");
}

// What a killed run left half done is put right at the next launch, before the app reads anything:
// temporary files of three kinds of atomic writer, and a picture converted in place.
TEST_F(AppShellTest, LaunchPutsRightWhatAKilledRunLeft) {
    setFreeSpaceProbe([]() -> std::optional<std::uint64_t> { return std::uint64_t(10) << 30; });
    const std::string docs = fnd::Sandbox::documents(), key = "k3y";
    fnd::Data picture(3000), video(20000);
    for (std::size_t i = 0; i < picture.size(); ++i) picture[i] = std::uint8_t(i * 7);
    for (std::size_t i = 0; i < video.size(); ++i) video[i] = std::uint8_t(i * 13);
    ASSERT_TRUE(fnd::FileManager::writeFile(docs + "/pic.jpg", picture));
    ASSERT_EQ(AudioEncodeFile::convertAudioData(video, docs + "/v.mov", key, 2), 0);
    ASSERT_TRUE(fnd::FileManager::writeFile(docs + "/notes.txt", std::string_view("notes")));

    ASSERT_NE(kill_test::runKilledAt("head-in-place.tail-synced",
                                     [&] { encryptFileHeadInPlace((docs + "/pic.jpg").c_str(), key); }),
              0);
    ASSERT_NE(kill_test::runKilledAt("container-decipher.before-rename",
                                     [&] { AudioEncodeFile::audioConvertorWithPath(docs + "/v.mov", docs + "/out.mov", key, 2); }),
              0);
    ASSERT_NE(kill_test::runKilledAt("gzip.before-rename",
                                     [&] { GZipUtils::GZipCompressFile(docs + "/notes.txt", docs + "/notes.gz"); }),
              0);
    ASSERT_NE(kill_test::runKilledAt("atomic-write.before-rename",
                                     [&] { fnd::FileManager::writeFile(docs + "/notes.txt", std::string_view("new")); }),
              0);
    auto leftovers = [] {
        std::vector<std::string> out;
        for (const auto& e : std::filesystem::recursive_directory_iterator(fnd::Sandbox::root()))
            if (e.path().filename().string().find(".tmp-") != std::string::npos ||
                e.path().filename().string().find(".part-") != std::string::npos || e.path().extension() == ".intent")
                out.push_back(e.path().filename().string());
        return out;
    };
    ASSERT_EQ(leftovers().size(), 4u);

    launch();
    EXPECT_TRUE(leftovers().empty()) << leftovers().front();
    int code = 0;
    EXPECT_EQ(readHeadFile(docs + "/pic.jpg", key, &code), picture);
    EXPECT_EQ(fnd::FileManager::readText(docs + "/notes.txt"), "notes");
    EXPECT_FALSE(fnd::FileManager::fileExists(docs + "/out.mov"));
    setFreeSpaceProbe({});
}

// A settings file that cannot be read is no new phone: it is set aside, the user is told, and the
// advisor's caches stay; a change that cannot be saved later is told too.
TEST_F(AppShellTest, ASettingsFileThatCannotBeReadIsSetAsideAndTold) {
    const std::string folder = fnd::Sandbox::library() + "/Configuration";
    ASSERT_TRUE(fnd::FileManager::createDirectory(folder));
    ASSERT_TRUE(fnd::FileManager::writeFile(folder + "/Config.plist", std::string_view("<?xml version=\"1.0\"?><plist><dict><key>K")));
    ASSERT_TRUE(fnd::FileManager::createDirectory(fnd::Sandbox::library() + "/RecommendApp"));
    fnd::Sandbox::setRoot(fnd::Sandbox::root());  // the settings are read afresh
    launch();
    driver.wait(0.5);
    auto told = popups::alert(tr("settings set aside"));
    ASSERT_TRUE(told);
    ASSERT_TRUE(driver.shot(fnd::Sandbox::tmp() + "/settings-set-aside.png"));
    EXPECT_TRUE(driver.checkScreen()) << driver.lastError();
    EXPECT_EQ(fnd::FileManager::readText(folder + "/Config1.plist").value_or(""), "<?xml version=\"1.0\"?><plist><dict><key>K");
    EXPECT_TRUE(fnd::FileManager::isDirectory(fnd::Sandbox::library() + "/RecommendApp"));
    ASSERT_TRUE(driver.pressAlertButton(tr("知道了")));

    // The folder taken by a file: no change can be written, and each failure is told once the
    // alert before it is gone.
    ASSERT_TRUE(fnd::FileManager::removeItem(folder));
    ASSERT_TRUE(fnd::FileManager::writeFile(folder, std::string_view("not a folder")));
    Configuration::setObject(true, "KeyNeverSaved");
    driver.wait(0.5);
    EXPECT_TRUE(popups::alert(tr("settings save failed")));
    EXPECT_TRUE(Configuration::objectForKey("KeyNeverSaved").isNull());
    fnd::FileManager::removeItem(folder);
}

// Settings that do not read make no new installation. A file there that cannot be read now (its
// first read failing, or every one) makes no first run of the build at all: the app goes straight
// in and the file stays as it was. A damaged one, set aside, asks again through the introduction
// for what it held. Neither cancels the reminders the phone holds nor puts the factory copy in
// place of the nuisance-number list that was downloaded, neither of which the file held.
TEST_F(AppShellTest, SettingsThatDoNotReadResetNothingElse) {
    struct Case {
        const char* what;
        std::optional<bool> everyReadFails;  // none: the file is damaged
        bool introduction;
    };
    const Case cases[] = {{"its first read failing", false, false}, {"every read failing", true, false}, {"damaged", std::nullopt, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fnd::Sandbox::setRoot(fnd::Sandbox::makeTemporaryRoot("settings"));
        secondRun();
        Configuration::setObject(false, "KeySoundOpen");
        if (!c.everyReadFails) {
            ASSERT_TRUE(fnd::FileManager::writeFile(Configuration::filePath(), std::string_view("<?xml version=\"1.0\"?><plist><dict><key>K")));
        }
        const auto before = fnd::FileManager::readFile(Configuration::filePath());
        fnd::Sandbox::setRoot(fnd::Sandbox::root());  // the next launch
        LocalNotificationSchedule::scheduleSafeboxNotification(true);
        const std::string spamList = CISettings::sharedSettings().filePathForLocalSpamList();
        ASSERT_TRUE(fnd::FileManager::createDirectory(fnd::path::deletingLastComponent(spamList)));
        ASSERT_TRUE(fnd::FileManager::writeFile(spamList, std::string_view("downloaded")));
        if (c.everyReadFails) {
            ASSERT_TRUE(fnd::setReadFault(Configuration::filePath(), *c.everyReadFails));
        }
        auto& d = launch();
        driver.wait(0.5);
        fnd::clearReadFault();
        EXPECT_EQ(driver.expect(tr("Agree")), c.introduction);
        EXPECT_EQ(d.isRunning(), !c.introduction);
        EXPECT_TRUE(LocalNotificationSchedule::isHaveLocalNotificationType("UsePhotoSafeBox1"));
        EXPECT_TRUE(LocalNotificationSchedule::isHaveLocalNotificationType("UsePhotoSafeBox2"));
        EXPECT_EQ(fnd::FileManager::readText(spamList), "downloaded");
        EXPECT_EQ(fnd::FileManager::readFile(c.introduction ? Configuration::setAsidePath() : Configuration::filePath()), before);
        ui::PopupView::dismissAllSilently();
    }
}

// Saves that keep failing are told once, not once each: the same alert never comes twice in a row.
// Once a save has worked, the next failure is told again.
TEST_F(AppShellTest, SettingsSavesThatKeepFailingAreToldOnce) {
    const std::string folder = fnd::Sandbox::library() + "/Configuration";
    launch();
    driver.wait(0.5);
    auto toldAfter = [&](const std::function<void()>& saves) {
        saves();
        driver.wait(0.5);
        const bool told = popups::alert(tr("settings save failed")) != nullptr;
        if (told) {
            EXPECT_TRUE(driver.pressAlertButton(tr("知道了")));
        }
        driver.wait(0.5);
        return told;
    };
    auto folderTaken = [&](bool taken) {
        fnd::FileManager::removeItem(folder);
        if (taken) {
            ASSERT_TRUE(fnd::FileManager::writeFile(folder, std::string_view("not a folder")));
        }
    };
    folderTaken(true);
    EXPECT_TRUE(toldAfter([] {
        Configuration::setObject(true, "KeyA");
        Configuration::setObject(true, "KeyB");
    }));
    EXPECT_EQ(popups::alert(tr("settings save failed")), nullptr) << "a second alert for the second save";
    EXPECT_FALSE(toldAfter([] { Configuration::setObject(true, "KeyC"); })) << "the failure told just before is told again";
    folderTaken(false);
    Configuration::setObject(true, "KeyD");
    ASSERT_EQ(Configuration::objectForKey("KeyD"), fnd::Value(true)) << "a save with room failed";
    folderTaken(true);
    EXPECT_TRUE(toldAfter([] { Configuration::setObject(true, "KeyE"); }));
    fnd::FileManager::removeItem(folder);
}

// The scan itself: a copy planted in the heap, on the stack and in static data is found once in
// each, as is one lying across or at the start of the overlap between two of the scan's 1 MiB
// chunks, and none is found once they are wiped.
char plantedInData[64];
[[gnu::noinline]] std::vector<int> copiesWithOneOnTheStack(std::initializer_list<std::string_view> secrets) {
    volatile char stack[32] = {};
    const std::string_view secret = *secrets.begin();
    for (std::size_t i = 0; i < secret.size(); ++i) stack[i] = secret[i];
    std::vector<int> found = copiesInMemory(secrets);
    for (auto& c : stack) c = 0;
    return found;
}
TEST(MemoryScan, FindsACopyInTheHeapOnTheStackAndInStaticData) {
    constexpr std::string_view secret = "pl4nt3d-c0py";
    // The short secret is the long one's end: a runtime that saves vector registers on the stack
    // (lazy binding, a sanitizer's own calls) can leave there the first bytes the last copy moved,
    // which is no planted copy.
    const std::string_view tail = secret.substr(secret.size() - 5);
    ASSERT_EQ(copiesInMemory(secret), 0);
    std::memcpy(plantedInData, secret.data(), secret.size());
    const auto heap = std::make_unique<char[]>(64);
    std::memcpy(heap.get() + 7, secret.data(), secret.size());
    // A mapping of its own between two inaccessible pages, so that the chunks start where it does.
    constexpr std::size_t kPage = 4096, kMiB = 1 << 20, kWide = 3 * kMiB;
    auto* fenced = static_cast<char*>(::mmap(nullptr, kWide + 2 * kPage, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0));
    ASSERT_NE(fenced, MAP_FAILED);
    char* own = fenced + kPage;
    ASSERT_EQ(::mprotect(own, kWide, PROT_READ | PROT_WRITE), 0);
    const std::size_t overlap = secret.size() - 1;
    // Chunk k starts at k * (1 MiB - overlap): across the end of the first, at the start of the
    // third, and one whose short end lies at the start of the fourth, inside the third's end.
    for (std::size_t at : {kMiB - 4, 2 * (kMiB - overlap), 3 * (kMiB - overlap) - 7})
        std::memcpy(own + at, secret.data(), secret.size());
    EXPECT_EQ(copiesWithOneOnTheStack({secret, tail}), (std::vector<int>{6, 6}));
    explicit_bzero(plantedInData, sizeof plantedInData);
    explicit_bzero(heap.get(), 64);
    explicit_bzero(own, kWide);
    EXPECT_EQ(copiesInMemory({secret, tail}), (std::vector<int>{0, 0}));
    ::munmap(fenced, kWide + 2 * kPage);
}

// The keeper's master password in the process's own memory: once the keeper locks or is left, by a
// step back with the list's first-visit guide up, by the app going to the background or by the vault's
// idle lock, no writable byte of the process holds the typed password any more.
TEST_F(AppShellTest, NoCopyOfTheKeepersPasswordStaysInMemoryAfterAnyWayOut) {
    secondRun();
    launch();
    auto& app = ui::Application::sharedApplication();
    allowLocation();
    enterVault(true, kVaultPassword);
    if (HasFatalFailure()) return;
    enterKeeper(true, kMaster);
    if (HasFatalFailure()) return;
    // The scan finds what the keeper holds while it is open, so a count of none below means none.
    EXPECT_GE(copiesInMemory(kMaster), 1);
    // The list's first-visit guide covers the screen: a step back pops the keeper from outside it.
    ASSERT_TRUE(driver.back()) << driver.lastError();
    EXPECT_EQ(keeperCopiesAfter("back with the guide up", kMaster), 0);

    enterKeeper(false, kMaster);
    if (HasFatalFailure()) return;
    app.enterBackground();
    EXPECT_EQ(keeperCopiesAfter("background", kMaster), 0);
    app.enterForeground();
    app.becomeActive();
    driver.wait(2);

    enterVault(false, kVaultPassword);
    if (HasFatalFailure()) return;
    enterKeeper(false, kMaster);
    if (HasFatalFailure()) return;
    // No touch for a long while: the vault locks and takes the keeper with it.
    driver.wait(900);
    EXPECT_FALSE(driver.expect(tr("Add account")));
    EXPECT_EQ(keeperCopiesAfter("idle lock", kMaster), 0);
}

// A changed password, the vault's and then the keeper's, in the process's own memory: while the
// change's confirmation is up the keeper holds its new password as the key it works with (the
// vault holds none), and nothing else is left of either; once the vault or keeper is left, by
// the way back, by the idle lock or by the background, neither the old nor the new password stays.
TEST_F(AppShellTest, NoCopyOfAChangedPasswordStaysInMemoryAfterAnyWayOut) {
    secondRun();
    launch();
    auto& app = ui::Application::sharedApplication();
    allowLocation();
    // Each way out follows a change of its own, so each old password is the one before it.
    constexpr const char* kVault[] = {"v4u1ta", "v4u1tb", "v4u1tc", "v4u1td"};
    constexpr const char* kKeeper[] = {"k33pa9", "k33pb9", "k33pc9", "k33pd9"};
    enum class WayOut { Back, IdleLock, Background };
    const struct {
        WayOut way;
        const char* name;
    } waysOut[] = {{WayOut::Back, "back"}, {WayOut::IdleLock, "300 s untouched"}, {WayOut::Background, "background and foreground"}};
    auto leave = [&](WayOut way) {
        switch (way) {
        case WayOut::Back: break;
        case WayOut::IdleLock: driver.wait(300); break;
        case WayOut::Background:
            app.enterBackground();
            driver.wait(1);
            app.enterForeground();
            app.becomeActive();
            break;
        }
        fnd::DispatchQueue::drain(10);
        driver.wait(2);
    };

    // Up to the first screen of the i-th change, from wherever the way out before it left the app.
    auto toVaultChange = [&](int i) {
        if (i == 0) enterVault(true, kVault[0]);
        else enterVault(false, kVault[i]);
        if (HasFatalFailure()) return;
        ASSERT_TRUE(driver.tap("设置")) << driver.lastError();
        driver.wait(1);
        ASSERT_TRUE(driver.tap(ui::Point{160, 106})) << driver.lastError();  // its row, below a title of the same text
    };
    auto toKeeperChange = [&](int i) {
        if (i == 0 || waysOut[i - 1].way != WayOut::Back) enterVault(false, kVault[3]);
        if (HasFatalFailure()) return;
        enterKeeper(i == 0, kKeeper[i]);
        if (HasFatalFailure()) return;
        if (i == 0) {
            ASSERT_TRUE(driver.tap(ui::Point{160, 300})) << driver.lastError();  // the list's first-visit guide goes
        }
        ASSERT_TRUE(driver.tap(tr("Setting"))) << driver.lastError();
        driver.wait(1);
        ASSERT_TRUE(driver.tap(tr("Change password"))) << driver.lastError();
    };
    const struct {
        const char* what;
        const char* const* passwords;
        std::function<void(int)> toChange;
        int newWhileUp;  // the keeper's own key
    } changes[] = {{"vault", kVault, toVaultChange, 0}, {"keeper", kKeeper, toKeeperChange, 1}};

    for (const auto& change : changes) {
        for (int i = 0; i < 3; ++i) {
            SCOPED_TRACE(std::string(change.what) + ", " + waysOut[i].name);
            const char* old = change.passwords[i];
            const char* fresh = change.passwords[i + 1];
            change.toChange(i);
            if (HasFatalFailure()) return;
            driver.wait(1);
            changePassword(old, tr("Confirm"), fresh);
            if (HasFatalFailure()) return;
            EXPECT_EQ(copiesInMemory({old, fresh}), (std::vector<int>{0, change.newWhileUp})) << "confirmation up";
            if (waysOut[i].way == WayOut::Back) {
                ASSERT_TRUE(driver.tap(tr("I remember it"))) << driver.lastError();  // back to the vault's or keeper's list
                driver.wait(1);
                ASSERT_TRUE(driver.back()) << driver.lastError() << driver.tree();  // and out of it
            }
            leave(waysOut[i].way);
            EXPECT_FALSE(driver.expect(tr("I remember it")));
            EXPECT_FALSE(DataManager::sharedDataManager().hasPasswordInMemory());
            EXPECT_EQ(copiesInMemory({old, fresh}), (std::vector<int>{0, 0})) << "left";
        }
    }
}
