// The shell's traffic recorder calls: the earlier monitor's migration at start-up, samples on
// activation and in the background, the reminder pass's traffic step, and the home tile's figures.
#include <gtest/gtest.h>

#include <algorithm>

#include "AppShell/Configuration.h"
#include "App/HalvernAppDelegate.h"
#include "App/HalvernEventCatcher.h"
#include "App/main.h"
#include "App/PanelModuleWiring.h"
#include "AppShell/SysUtils.h"
#include "Device/LocationManager.h"
#include "Foundation/Bundle.h"
#include "Foundation/Calendar.h"
#include "Foundation/Clock.h"
#include "Foundation/DispatchQueue.h"
#include "Foundation/FileManager.h"
#include "Foundation/LocalNotification.h"
#include "Foundation/Sandbox.h"
#include "HomePanel/MainPanelFigures.h"
#include "HomePanel/MetroButton.h"
#include "NetworkTraffic/CoreData/CoreDataManager.h"
#include "NetworkTraffic/IFDataMgr.h"
#include "NetworkTraffic/IFDataStorage.h"
#include "NetworkTraffic/LocationMonitor.h"
#include "Store/Context.h"
#include "tools/traffic/LegacyTrafficFolder.h"
#include "UI/Driver.h"
#include "UI/PopupView.h"
#include "UI/Screen.h"

namespace {

constexpr std::int64_t MB = 1024 * 1024;

fnd::Date at(int year, int month, int day, int hour) {
    fnd::DateComponents c;
    c.year = year, c.month = month, c.day = day, c.hour = hour;
    return fnd::Calendar(*fnd::TimeZone::named("Asia/Shanghai")).dateFromComponents(c);
}

class TrafficShell : public testing::Test {
protected:
    void SetUp() override {
        fnd::TimeZone::setSystemTimeZone(*fnd::TimeZone::named("Asia/Shanghai"));
        fnd::TimeZone::setDefaultTimeZone(*fnd::TimeZone::named("Asia/Shanghai"));
        fnd::Clock::useVirtual(at(2014, 3, 20, 12));
        ui::Screen::mainScreen().configure({320, 480}, 2);
        ui::PopupView::dismissAllSilently();
        // The device's interfaces: one mobile-data interface of the test's own.
        SysUtils::Paths p = savedPaths;
        p.sys = fnd::path::join(fnd::Sandbox::tmp(), "sys");
        SysUtils::setPaths(p);
        setMobileCounter(0);
        Configuration::setObject(fnd::Bundle::main().bundleVersion(), "KeyFirstUseOrUpdateApp");
    }
    void TearDown() override {
        driver.reset();
        fnd::DispatchQueue::drain(10);
        ui::Application::main(std::make_shared<ui::Application>(), std::make_shared<ui::ApplicationDelegate>());
        SysUtils::setPaths(savedPaths);
        fnd::TimeZone::resetToMachineZone();
        fnd::Clock::useReal();
    }
    void setMobileCounter(std::uint64_t received) {
        const std::string dir = SysUtils::paths().sys + "/class/net/ww0/statistics";
        ASSERT_TRUE(fnd::FileManager::createDirectory(dir));
        ASSERT_TRUE(fnd::FileManager::writeFile(dir + "/rx_bytes", std::to_string(received) + "\n"));
        ASSERT_TRUE(fnd::FileManager::writeFile(dir + "/tx_bytes", std::string_view("0\n")));
    }
    LegacyTrafficFolderOptions legacy() const {
        LegacyTrafficFolderOptions o;
        o.library = fnd::Sandbox::library();
        o.planMB = 100;
        o.usedMB = 30;
        o.billingDay = 1;
        o.days = 10;  // the 11th to the 20th: this month's days
        o.lastDay = fnd::Clock::now();
        o.zone = fnd::TimeZone::systemTimeZone();
        return o;
    }
    HalvernAppDelegate& launch() {
        HalvernMain();
        settle();
        return *HalvernAppDelegate::shared();
    }
    void settle() {
        fnd::DispatchQueue::settleSerialQueues();
        driver.wait(0);
    }
    IFDataMgr& recorder() { return IFDataMgr::sharedObject(); }
    std::size_t samples() {
        store::Context c(IFDataStorage::persistentStoreCoordinator());
        return std::size_t(c.countForFetchRequest(store::FetchRequest(ifdata::kHistoryPrimary)));
    }
    // Days of the month the pending month-start reminders fire on.
    static std::vector<std::int64_t> monthStartReminderDays() {
        std::vector<std::int64_t> days;
        for (const auto& n : fnd::LocalNotificationRegistry::scheduled())
            if (n.userInfo["key"].asString("") == "local_at_yuejieri")
                days.push_back(fnd::Calendar::current().components(*n.fireDate).day);
        return days;
    }
    SysUtils::Paths savedPaths = SysUtils::paths();
    ui::Driver driver;
};

}  // namespace

TEST_F(TrafficShell, TheEarlierMonitorsSettingsAndMonthAreTakenOverOncePerBuild) {
    std::string error;
    auto o = legacy();
    o.billingDay = 5;
    o.backgroundMonitor = true;
    ASSERT_TRUE(writeLegacyTrafficFolder(o, &error)) << error;
    launch();
    EXPECT_EQ(recorder().contractDay(), 5);
    EXPECT_EQ(recorder().contractBytes(), 100 * MB);
    EXPECT_TRUE(recorder().realTimeMonitor());
    EXPECT_EQ(recorder().locationAccuracyLevel(), 2);
    // The day file's days lie in this billing month; the month still reads the old figure.
    EXPECT_EQ(recorder().trafficUsageThisMonth(0), 30 * MB);
    EXPECT_EQ(recorder().trafficUsageThisMonth(1), 0);
    EXPECT_EQ(monthStartReminderDays(), std::vector<std::int64_t>{5});
    EXPECT_EQ(Configuration::objectForKey("KeyHadMigratedToIFData"), fnd::Value(fnd::Bundle::main().bundleVersion()));
    CoreDataManager::sharedCoreDataManager().setManageObjectContext(CoreDataManager::openContext());
    EXPECT_FALSE(CoreDataManager::sharedCoreDataManager().getGlobal());  // taken over, then deleted

    // The same build starting again takes over nothing, even a settings row that turned up since.
    fnd::FileManager::removeItem(fnd::path::join(fnd::Sandbox::library(), "NetworkTraffic"));
    o.planMB = 700;
    ASSERT_TRUE(writeLegacyTrafficFolder(o, &error)) << error;
    ui::Application::main(std::make_shared<HalvernEventCatcher>(), std::make_shared<HalvernAppDelegate>());
    settle();
    EXPECT_EQ(recorder().contractBytes(), 100 * MB);
}

// A later build finds no settings row (the first build deleted it): the month-start reminder
// stays on the recorder's billing day instead of moving to the 1st.
TEST_F(TrafficShell, ALaterBuildKeepsTheMonthStartReminderOnTheBillingDay) {
    Configuration::setObject("1.9.9", "KeyHadMigratedToIFData");
    recorder().setContractDay(17);
    launch();
    EXPECT_EQ(monthStartReminderDays(), std::vector<std::int64_t>{17});
    EXPECT_EQ(Configuration::objectForKey("KeyHadMigratedToIFData"), fnd::Value(fnd::Bundle::main().bundleVersion()));
}

TEST_F(TrafficShell, OldSettingsWithoutAPlanOrWithANegativeUseAreTakenOverSoundly) {
    struct Case {
        const char* what;
        bool planSet;
        double usedMB;
        std::int64_t plan, month;
    } cases[] = {
        {"no plan set keeps the recorder's plan", false, 12.25, 64 * MB, std::int64_t(12.25 * MB)},
        {"a negative use is none", true, -3, 100 * MB, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new build, over what the earlier one left in its place.
        Configuration::removeObjectForKey("KeyHadMigratedToIFData");
        fnd::FileManager::removeItem(fnd::path::join(fnd::Sandbox::library(), "NetworkTraffic"));
        recorder().setContractBytes(64 * MB);
        auto o = legacy();
        o.planSet = c.planSet;
        o.usedMB = c.usedMB;
        std::string error;
        ASSERT_TRUE(writeLegacyTrafficFolder(o, &error)) << error;
        ui::Application::main(std::make_shared<HalvernEventCatcher>(), std::make_shared<HalvernAppDelegate>());
        settle();
        EXPECT_EQ(recorder().contractBytes(), c.plan);
        EXPECT_EQ(recorder().trafficUsageThisMonth(0), c.month);
    }
}

TEST_F(TrafficShell, ActivationAndBackgroundTakeSamplesOrStartMonitoring) {
    recorder().setRealTimeMonitor(false);
    launch();
    auto& app = ui::Application::sharedApplication();
    const std::size_t atStart = samples();
    setMobileCounter(10 * MB);
    app.enterBackground();
    settle();
    EXPECT_EQ(samples(), atStart + 1);
    app.becomeActive();
    settle();
    EXPECT_EQ(samples(), atStart + 2);
    EXPECT_EQ(recorder().trafficUsageToday(0), 10 * MB);

    // With real-time monitoring on, the background starts the location monitor instead.
    recorder().setRealTimeMonitor(true);
    dev::LocationManager::setAuthorizationStatus(dev::LocationAuthorizationStatus::Authorized);
    app.enterBackground();
    settle();
    EXPECT_TRUE(recorder().locationMonitor().isMonitoring());
    EXPECT_EQ(samples(), atStart + 2);
}

TEST_F(TrafficShell, TheReminderPassBadgesTheTrafficTileWhenAWarningIsPosted) {
    auto& d = launch();
    recorder().setContractBytes(10 * MB);
    recorder().adjustIFData(0, recorder().trafficUsageThisMonth(0), 10 * MB, 2);
    d.appLocationServiceStatus(3);
    EXPECT_EQ(d.badgeNetworkTraffic(), 1);
    EXPECT_EQ(ui::Application::sharedApplication().applicationIconBadgeNumber(), 1);
    d.setBadgeNetworkTraffic(0);
    d.appLocationServiceStatus(0);  // within the week: nothing new, the badge stays as it is
    EXPECT_EQ(d.badgeNetworkTraffic(), 0);
}

// Tile 1002 is the traffic monitor's: the share of the plan left, or what went over it.
TEST_F(TrafficShell, TheHomeTileReadsTheRecorder) {
    MainPanelModules::reset();
    wirePanelModules(MainPanelModules::shared());
    auto tile = std::make_shared<MetroButton>(ui::Rect(18, 198, 115, 100));
    tile->setTag(1002);
    tile->setTitleText("流量监控");
    recorder().setContractBytes(100 * MB);
    struct Case {
        std::int64_t used;
        const char* shown;
    } cases[] = {{30 * MB, "流量监控 70% 剩余"}, {40 * MB, "流量监控 60% 剩余"}, {120 * MB, "流量监控 20M 超出"}};
    for (const Case& c : cases) {
        recorder().adjustIFData(0, recorder().trafficUsageThisMonth(0), c.used, 2);
        MainPanelFigures::updateMetroButtonContent(*tile);
        EXPECT_EQ(tile->displayText(), c.shown);
    }
    MainPanelModules::reset();
}

// The recorder's files refuse writes during the takeover: its save fails, so the takeover is not
// marked done (the settings row stays, the build is not noted) and the next start takes the days
// over again.
TEST_F(TrafficShell, ATakeoverWhoseSaveFailsRunsAgainAtTheNextStart) {
    std::string error;
    ASSERT_TRUE(writeLegacyTrafficFolder(legacy(), &error)) << error;
    recorder();  // the store's files are open
    const std::string store = IFDataStorage::storePath();
    auto immutable = [&](bool on) {
        bool ok = true;
        for (const char* suffix : {"", "-wal"})
            ok = std::system(("chattr " + std::string(on ? "+i '" : "-i '") + store + suffix + "' 2>/dev/null").c_str()) == 0 && ok;
        return ok;
    };
    if (!immutable(true)) {
        immutable(false);
        GTEST_SKIP() << "no immutable files here";
    }
    launch();
    immutable(false);
    EXPECT_FALSE(Configuration::objectForKey("KeyHadMigratedToIFData").isString());
    CoreDataManager::sharedCoreDataManager().setManageObjectContext(CoreDataManager::openContext());
    EXPECT_TRUE(CoreDataManager::sharedCoreDataManager().getGlobal());

    ui::Application::main(std::make_shared<HalvernEventCatcher>(), std::make_shared<HalvernAppDelegate>());
    settle();
    EXPECT_EQ(Configuration::objectForKey("KeyHadMigratedToIFData"), fnd::Value(fnd::Bundle::main().bundleVersion()));
    CoreDataManager::sharedCoreDataManager().setManageObjectContext(CoreDataManager::openContext());
    EXPECT_FALSE(CoreDataManager::sharedCoreDataManager().getGlobal());
    EXPECT_GE(recorder().summariesForMonth(fnd::Clock::now()).size(), 10u);
    EXPECT_EQ(recorder().trafficUsageThisMonth(0), 30 * MB);
}
