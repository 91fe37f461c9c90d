// The usage-experience driver against loopback services: version file and upgrade offer, the
// 8-hour, 24-hour and daily gates, registration, and the statistics pass.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>

#include "AppShell/Configuration.h"
#include "AppShell/FeatureCount.h"
#include "App/RZUserExperience.h"
#include "AppShell/ServiceHosts.h"
#include "Device/LocationManager.h"
#include "Foundation/Bundle.h"
#include "Foundation/Clock.h"
#include "Foundation/DispatchQueue.h"
#include "Foundation/PropertyList.h"
#include "Foundation/RunLoop.h"
#include "Foundation/Sandbox.h"
#include "Kit/LoopbackService.h"
#include "NetworkTraffic/IFDataMgr.h"
#include "PasswordKeeper/DataManager.h"
#include "Statistics/StatisticsService.h"
#include "UI/AlertView.h"
#include "UI/Application.h"
#include "UI/PopupView.h"
#include "Update/UpdateService.h"

namespace {

// Runs RZUserExperience from a fixture that gives it three loopback servers, a virtual clock and
// this recorder as its delegate. A test sets its Configuration keys first, then calls send,
// msoftdl or the download's callback, and where a request is expected it waits for the server to
// have it and drains the queue before reading results. The recorder keeps the version pairs in
// arrival order, the offered version first. Popups, clock, bundle and service addresses are shared
// by the process, so TearDown puts them back.
struct Recorder : RZUserExperienceDelegate {
    std::vector<std::pair<std::string, std::string>> calls;
    void userExperience(RZUserExperience&, const std::string& n, const std::string& o) override { calls.emplace_back(n, o); }
};

class UserExperienceTest : public testing::Test {
protected:
    void SetUp() override {
        fnd::Clock::useVirtual(fnd::Date{400000000});
        ui::PopupView::dismissAllSilently();
        ASSERT_TRUE(update.start());
        ASSERT_TRUE(stats.start());
        ASSERT_TRUE(versions.start());
        ServiceHosts::setBaseURL(ServiceHosts::Service::Update, update.baseURL());
        ServiceHosts::setBaseURL(ServiceHosts::Service::Statistics, stats.baseURL());
        // The handler reads versionFile when a request comes in, so a test may change the text up
        // to the moment it starts the download.
        versions.on("GET", "/trelvane/ios/enterprise/QuorlEnterpriseVersion.ini",
                    [this](const svc::RecordedRequest&) { return svc::Reply::text(versionFile); });
    }
    void TearDown() override {
        // Queued work is finished first, while the service addresses still point at the loopback
        // servers; only then are the addresses, the clock and the bundle put back.
        fnd::DispatchQueue::drain(10);
        ui::PopupView::dismissAllSilently();
        ServiceHosts::setBaseURL(ServiceHosts::Service::Update, "");
        ServiceHosts::setBaseURL(ServiceHosts::Service::Statistics, "");
        fnd::Clock::useReal();
        fnd::Sandbox::setBundle(HALVERN_RESOURCES_DIR);
        fnd::Bundle::main().reload();
    }
    // The version file's host is a bundle setting: a bundle of the test's own names the loopback one.
    void useVersionHost() {
        std::string dir = fnd::Sandbox::tmp() + "/Bundle";
        std::filesystem::create_directories(dir);
        // Without an overwrite option copy_file throws when the target exists, so this helper
        // works once per temporary folder.
        std::filesystem::copy_file(std::string(HALVERN_RESOURCES_DIR) + "/Info.plist", dir + "/Info.plist");
        auto settings = *fnd::plist::readFile(std::string(HALVERN_RESOURCES_DIR) + "/Settings.plist");
        settings.set("VersionFileHost", versions.baseURL());
        ASSERT_TRUE(fnd::plist::writeXmlFile(dir + "/Settings.plist", settings));
        // The folder is switched before the reload, which then picks up the copied settings with
        // the new host. Both must be done before a download starts.
        fnd::Sandbox::setBundle(dir);
        fnd::Bundle::main().reload();
    }
    std::shared_ptr<RZUserExperience> make() {
        auto ux = std::make_shared<RZUserExperience>();
        ux->setDelegate(&recorder);
        return ux;
    }
    // Waits for the download and runs its answer on the main loop.
    void settle(std::size_t requests) {
        // A request that has reached the server is not yet an answer handled, hence the drain and
        // the run loop after it. The loop expects one delegate call per download; should its limit
        // of 5 run out, nothing fails here, so callers check the recorder's count themselves.
        ASSERT_TRUE(versions.waitForRequests(requests));
        fnd::DispatchQueue::drain(10);
        fnd::RunLoop::main().runUntil([&] { return recorder.calls.size() >= requests; }, 5);
    }
    svc::UpdateService update;
    svc::StatisticsService stats;
    svc::LoopbackService versions;
    std::string versionFile = "major=2\r\nminor=1\r\nbuild=0\r\nurl=http://dl.example/halvern\r\n";
    Recorder recorder;
};

}  // namespace

TEST(UserExperienceVersions, FileAndComparison) {
    auto f = RZUserExperience::parseVersionFile("url=http://x/y\r\nmajor=2\r\nminor=0\r\nbuild=10\r\njunk\r\n");
    EXPECT_EQ(f.version, "2.0.10");  // lines after "url=" still extend the record's text
    EXPECT_EQ(f.address, "http://x/y");
    EXPECT_FALSE(RZUserExperience::parseVersionFile("<html>error</html>").address);

    struct Case {
        const char *a, *b;
        int sign;
    } cases[] = {{"2.0.10", "2.1.0", -1}, {"2.1.0", "2.0.10", 1}, {"2.0.1", "2.0.1", 0}, {"2.1", "2.1.0", 0},
                 {"2.0.1", "2.0.1.1", -1}, {"10.0", "9.9.9", 1},  {"", "0", 0},          {"2.x", "2.0", 0}};
    for (auto& c : cases) {
        int r = RZUserExperience::compareVersions(c.a, c.b);
        // Only the sign of the result is promised: a return of 7 or of 1 both reduce to 1 here,
        // and a negative one to -1.
        EXPECT_EQ((r > 0) - (r < 0), c.sign) << c.a << " vs " << c.b;
    }
}

TEST_F(UserExperienceTest, NewerVersionIsOfferedAndConfirmOpensItsAddress) {
    // The bundle's host is not the loopback one: ask for the file directly, as the about screen does.
    auto ux = make();
    ux->connectionDidFinishLoading(versionFile);  // app 2.0.1 < 2.1.0
    ASSERT_EQ(recorder.calls.size(), 1u);
    // The delegate gets both versions with their dots removed, 2.1.0 as "210" and 2.0.1 as "201".
    EXPECT_EQ(recorder.calls[0], (std::pair<std::string, std::string>{"210", "201"}));
    auto popups = ui::PopupView::shownPopups();
    ASSERT_EQ(popups.size(), 1u);
    EXPECT_EQ(popups[0]->tag(), RZUserExperience::kUpgradeAlertTag);
    Configuration::setObject(true, "KeyJoinUserExperience");
    // The application's list of opened addresses may already hold entries from elsewhere, so the
    // press is judged by its growth of one and by the last entry.
    auto before = ui::Application::sharedApplication().openedURLs().size();
    ASSERT_TRUE(ui::PopupView::pressButtonTitled("确认"));
    auto& opened = ui::Application::sharedApplication().openedURLs();
    ASSERT_EQ(opened.size(), before + 1);
    EXPECT_EQ(opened.back(), "http://dl.example/halvern");
    EXPECT_EQ(FeatureCount::sharedFetureCount().counts()[FeatureCount::slotOf(6000)], 1);
}

TEST_F(UserExperienceTest, ManualCheckDownloadsTheFile) {
    useVersionHost();
    auto ux = make();
    ux->msoftdl();
    settle(1);
    ASSERT_EQ(recorder.calls.size(), 1u);
    EXPECT_EQ(recorder.calls[0].first, "210");
    EXPECT_EQ(ui::PopupView::shownPopups().size(), 1u);
    ASSERT_TRUE(ui::PopupView::pressButtonTitled("Cancel"));
    EXPECT_TRUE(ui::PopupView::shownPopups().empty());
}

TEST_F(UserExperienceTest, OlderOrPartWiseSmallerVersionIsNotOffered) {
    auto ux = make();
    ux->connectionDidFinishLoading("major=2\r\nminor=0\r\nbuild=0\r\nurl=http://dl.example/old\r\n");
    // 1.9.99 has a larger minor and build than the app's 2.0.1, but the major decides. Comparing
    // the dotless forms as numbers would offer it, since 1999 is above 201.
    ux->connectionDidFinishLoading("major=1\r\nminor=9\r\nbuild=99\r\nurl=http://dl.example/older\r\n");
    EXPECT_TRUE(ui::PopupView::shownPopups().empty());
    // The delegate hears of both files although neither is offered, and the stored record is that
    // of the later one.
    EXPECT_EQ(recorder.calls.size(), 2u);
    EXPECT_EQ((*ux->dictLatestVersion())["address"].asString(), "http://dl.example/older");
}

TEST_F(UserExperienceTest, SendRegistersOnceAndKeepsTheEightHourGate) {
    Configuration::setObject(false, "KeyAllowAutoCheckUpdate");  // no version file, still the update check
    auto ux = make();
    ux->send();
    // The first send makes two requests: a registration carrying user ID 0, whose answer stores
    // 1001 under KeyMupdateUserID, and the update check.
    ASSERT_TRUE(update.waitForRequests(2));
    fnd::DispatchQueue::drain(10);
    EXPECT_EQ(Configuration::intForKey("KeyMupdateUserID"), 1001);
    ASSERT_EQ(update.registrations().size(), 1u);
    EXPECT_EQ(update.registrations()[0].header.userID, 0);
    ASSERT_EQ(update.checks().size(), 1u);

    // 28799 seconds after the first check, one short of the gate, neither call may add to the two
    // requests.
    fnd::Clock::advance(8 * 3600 - 1);
    ux->send();
    ux->mupdate();  // the shared key postpones the 24-hour check as well
    fnd::DispatchQueue::drain(10);
    EXPECT_EQ(update.requestCount(), 2u);

    // Exactly 28800 seconds have now passed, so the gate opens at equality. With the user ID
    // stored only the check goes out, which makes three requests in all.
    fnd::Clock::advance(1);
    ux->send();
    ASSERT_TRUE(update.waitForRequests(3));
    fnd::DispatchQueue::drain(10);
    EXPECT_EQ(update.registrations().size(), 1u);  // registered already
    ASSERT_EQ(update.checks().size(), 2u);
    EXPECT_EQ(update.checks()[1].header.userID, 1001);
    EXPECT_EQ(versions.requestCount(), 0u);
}

TEST_F(UserExperienceTest, StatisticsOnlyForParticipantsAndOncePerDay) {
    Configuration::setObject(false, "KeyAllowAutoCheckUpdate");
    Configuration::setObject(false, "KeyJoinUserExperience");
    Configuration::setObject(true, "KeyBounceBallOpen");
    auto ux = make();
    ux->send();
    fnd::DispatchQueue::drain(10);
    EXPECT_EQ(stats.requestCount(), 0u);
    // A send by a non-participant must not write the time of the last upload, or the daily gate
    // would hold back the send made right after joining.
    EXPECT_FALSE(Configuration::hasKey("KeySyncFeatureCountTimeInterval"));

    Configuration::setObject(true, "KeyJoinUserExperience");
    ux->send();
    ASSERT_TRUE(stats.waitForRequests(1));
    fnd::DispatchQueue::drain(10);
    auto uploads = stats.uploads();
    ASSERT_EQ(uploads.size(), 1u);
    bool bounce = false;
    for (auto& [id, n] : uploads[0].entries) bounce |= id == 8022 && n == 1;
    EXPECT_TRUE(bounce);

    // One second short of a day: the count of uploads has to stay at one.
    fnd::Clock::advance(86399);
    ux->send();
    fnd::DispatchQueue::drain(10);
    EXPECT_EQ(stats.requestCount(), 1u);
}

TEST_F(UserExperienceTest, StatisticsCountTheKeepersPasswordAndAccountsByCategory) {
    Configuration::setObject(false, "KeyAllowAutoCheckUpdate");
    Configuration::setObject(true, "KeyJoinUserExperience");
    DataManager& keeper = DataManager::sharedDataManager();
    ASSERT_TRUE(DataManager::addAppPassword("master1"));
    for (std::int64_t category : {1, 1, 5}) {
        fnd::Dictionary account{{"Title", fnd::Value("t")}, {"Account", fnd::Value("a")}, {"CategoryID", fnd::Value(category)}};
        ASSERT_TRUE(keeper.saveUserInformation(account));
    }
    // The temporary pointer is released at the end of this statement, so the upload has to
    // complete without the caller holding the object.
    make()->send();
    ASSERT_TRUE(stats.waitForRequests(1));
    fnd::DispatchQueue::drain(10);
    auto uploads = stats.uploads();
    ASSERT_EQ(uploads.size(), 1u);
    // Indexing the map gives 0 for an ID that was not uploaded, so the check on 12002 accepts both
    // a zero entry and none. The IDs are no plain offset from the category: 0 goes to 12002 and 1
    // to 12001, while 5 goes to 12006.
    std::map<std::int32_t, std::int64_t> counted;
    for (auto& [id, n] : uploads[0].entries) counted[id] = n;
    EXPECT_EQ(counted[11008], 1);
    EXPECT_EQ(counted[12001], 2);  // category 1
    EXPECT_EQ(counted[12002], 0);  // category 0
    EXPECT_EQ(counted[12006], 1);  // category 5
    EXPECT_EQ(counted[12007], 3);  // all six
}

TEST_F(UserExperienceTest, StatisticsCountTheTrafficMonitorsMonitoringPlanAndUsedUpQuota) {
    using Status = dev::LocationAuthorizationStatus;
    Configuration::setObject(false, "KeyAllowAutoCheckUpdate");
    Configuration::setObject(true, "KeyJoinUserExperience");
    IFDataMgr& traffic = IFDataMgr::sharedObject();
    // Monitoring counts only with the permission granted and the switch on, so rows three and four
    // each lack one of them. A quota above 0 counts as a plan, and it is used up from equality on:
    // 50 of 100 MiB is not, 100 of 100 is. With no quota, 0 used of 0 does not count as used up.
    struct Case {
        Status permission;
        bool realTime;
        std::int64_t quota, used;
        std::int64_t monitoring, plan, usedUp;  // 14500, 7001, 7002
    } cases[] = {
        {Status::NotDetermined, true, 0, 0, 0, 0, 0},          // the permission is not decided yet
        {Status::Authorized, true, 100 << 20, 50 << 20, 1, 1, 0},
        {Status::Denied, true, 100 << 20, 100 << 20, 0, 1, 1},
        {Status::Authorized, false, 100 << 20, 120 << 20, 0, 1, 1},
    };
    auto ux = make();
    std::size_t uploads = 0;
    for (const Case& c : cases) {
        dev::LocationManager::setAuthorizationStatus(c.permission);
        traffic.setRealTimeMonitor(c.realTime);
        traffic.setContractBytes(c.quota);
        // The month's usage is read afresh for each row, because the row before has left its own
        // figure behind.
        traffic.adjustIFData(0, traffic.trafficUsageThisMonth(0), c.used, 2);
        ux->send();
        // The wait takes the total number of requests so far, hence the increment in each round.
        ASSERT_TRUE(stats.waitForRequests(++uploads));
        fnd::DispatchQueue::drain(10);
        std::map<std::int32_t, std::int64_t> counted;
        // The uploads are held in a named copy because the loop below refers to entries inside it;
        // a temporary in the loop's header could be destroyed before the first pass.
        const auto all = stats.uploads();
        for (auto& [id, n] : all.back().entries) counted[id] = n;
        EXPECT_EQ(counted[14500], c.monitoring) << uploads;
        EXPECT_EQ(counted[7001], c.plan) << uploads;
        EXPECT_EQ(counted[7002], c.usedUp) << uploads;
        // A full day lets the next row's send through the daily gate; without it no further upload
        // would come to wait for.
        fnd::Clock::advance(86400);
    }
}
