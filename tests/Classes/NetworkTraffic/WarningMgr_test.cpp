// The quota-warning gate: one warning of a kind per chosen number of days.
#include <gtest/gtest.h>

#include "NetworkTraffic/WarningMgr.h"
#include "RecorderFixture.h"

namespace {

struct Screen : WarningMgrDelegate {
    std::vector<int> shown;
    bool answer = true;
    bool handleWarningNotification(int kind) override {
        shown.push_back(kind);
        return answer;
    }
};

class Warnings : public RecorderTest {
protected:
    void SetUp() override {
        RecorderTest::SetUp();
        setNow(at(2023, 6, 5, 9));  // a Monday
        recorder().setContractBytes(100 * MB);
        gate().setDelegate(screen);
    }
    WarningMgr& gate() { return WarningMgr::sharedObject(); }
    std::shared_ptr<Screen> screen = std::make_shared<Screen>();
};

}  // namespace

TEST_F(Warnings, MadeOnceItHearsTheRecordersWarnings) {
    EXPECT_EQ(recorder().warningDelegate().get(), &gate());
    useThisMonth(100 * MB);
    settle();
    EXPECT_EQ(screen->shown, std::vector<int>{2});
    EXPECT_EQ(gate().notificationContractDate(), fnd::Clock::now());
}

TEST_F(Warnings, AKindComesBackAfterTheChosenNumberOfDays) {
    gate().setNotificationFrequency(3);
    struct Step {
        fnd::Date now;
        int level;
        std::vector<int> shown;  // all shown so far
    } steps[] = {
        {at(2023, 6, 5, 9), 2, {2}},           // the first of a kind passes
        {at(2023, 6, 5, 10), 1, {2, 1}},       // the other kind has its own period
        {at(2023, 6, 7, 23), 2, {2, 1}},       // Wednesday 23:00: two days and 14 hours
        {at(2023, 6, 8, 9), 1, {2, 1}},        // Thursday 09:00 is not yet three days after 10:00
        {at(2023, 6, 8, 9), 2, {2, 1, 2}},     // Thursday 09:00: three days
        {at(2023, 6, 8, 10), 1, {2, 1, 2, 1}},
    };
    for (const Step& s : steps) {
        setNow(s.now);
        gate().trafficUsageWarning(s.level);
        EXPECT_EQ(screen->shown, s.shown) << s.now.unixTime();
    }
}

TEST_F(Warnings, NothingIsOfferedWhenSilencedNeverOrWithoutAQuota) {
    struct Case {
        const char* what;
        std::function<void(WarningMgr&)> set;
    } cases[] = {
        {"silenced", [](WarningMgr& g) { g.setNoNeedNotified(true); }},
        {"frequency never", [](WarningMgr& g) { g.setNotificationFrequency(WarningMgr::kNeverFrequency); }},
        {"no quota", [this](WarningMgr&) { recorder().setContractBytes(0); }},
    };
    for (const Case& c : cases) {
        gate().setNoNeedNotified(false);
        gate().setNotificationFrequency(1);
        recorder().setContractBytes(100 * MB);
        c.set(gate());
        gate().trafficUsageWarning(2);
        gate().trafficUsageWarning(1);
        EXPECT_TRUE(screen->shown.empty()) << c.what;
    }
    gate().setNotificationFrequency(8);
    EXPECT_EQ(gate().notificationFrequency(), 1);
}

TEST_F(Warnings, AUsedUpQuotaNeverFallsBackToTheRateWarning) {
    gate().setNotificationFrequency(7);
    gate().setNotificationContractDate(at(2023, 6, 4, 9));  // yesterday
    gate().trafficUsageWarning(2);
    EXPECT_TRUE(screen->shown.empty());
    EXPECT_FALSE(gate().notificationYujingDate());
}

TEST_F(Warnings, ANoticeNotShownIsOfferedAgainAtTheNextChange) {
    screen->answer = false;
    gate().trafficUsageWarning(1);
    EXPECT_FALSE(gate().notificationYujingDate());
    screen->answer = true;
    gate().trafficUsageWarning(1);
    EXPECT_EQ(screen->shown, (std::vector<int>{1, 1}));
    EXPECT_EQ(gate().notificationYujingDate(), fnd::Clock::now());
}

// A warning shown on the 20th, then the clock set back to the 5th: the stored date lies ahead.
// Its period starts again now instead of silencing the warning until the 23rd.
TEST_F(Warnings, AWarningDateAfterNowRestartsItsPeriodNow) {
    gate().setNotificationFrequency(3);
    gate().setNotificationContractDate(at(2023, 6, 20, 9));
    gate().trafficUsageWarning(2);
    EXPECT_TRUE(screen->shown.empty());
    EXPECT_EQ(gate().notificationContractDate(), at(2023, 6, 5, 9));
    setNow(at(2023, 6, 8, 9));
    gate().trafficUsageWarning(2);
    EXPECT_EQ(screen->shown, std::vector<int>{2});
}
