// The traffic settings screen and the remaining-traffic query: values entered on the rows, the
// pickers, real-time monitoring, and the query's choices, code lookup and calibration.
#include <gtest/gtest.h>

#include <cmath>

#include "AppShell/Configuration.h"
#include "Foundation/LocalNotification.h"
#include "NetworkTraffic/DateUtil.h"
#include "NetworkTrafficScreens/NTSettingViewController.h"
#include "NetworkTrafficScreens/NumSettingCell.h"
#include "NetworkTrafficScreens/RemainMessageQueryController.h"
#include "ScreensTest.h"
#include "TrelvaneWorks/CustomPicker.h"
#include "TrelvaneWorks/CustomSwitch.h"
#include "UI/Label.h"
#include "UI/MessageComposeViewController.h"

namespace {

// Fixture of the settings tests and the base of Query below. It works the screen's own handlers
// instead of touches, and waits on the driver after each step that opens or closes something.
class Settings : public ScreensTest {
protected:
    std::shared_ptr<NTSettingViewController> open() {
        auto s = std::make_shared<NTSettingViewController>();
        push(s);
        return s;
    }
    // The pointer owns nothing, so read from it at once and fetch the row again after a change, as
    // the tests do. It is null when the cell at that place is of another class.
    static NumSettingCell* row(NTSettingViewController& s, int section, int r) {
        return dynamic_cast<NumSettingCell*>(s.settingsTableView().cellForRowAtIndexPath({section, r}).get());
    }
    // Enters a value on a row through its number entry, as its delegate receives it.
    void enter(NTSettingViewController& s, int r, const std::string& text) {
        // Only rows of section 0 are reached here. The wait that follows matters:
        // confirmOnNumberBox takes the newest alert, so the number box has to be up before it
        // looks. If it finds none, its ASSERT ends that helper alone and the test runs on.
        s.userDidSelect({0, r});
        driver.wait(0.5);
        confirmOnNumberBox(text);
        driver.wait(0.5);
    }
    // Megabytes become bytes with the fraction of a byte cut off, so today(12) records 12 * MB.
    void today(double mb) { recordDay(DateUtil::getDateForCurrentTimeZone(), std::int64_t(mb * MB)); }
};

}  // namespace

TEST_F(Settings, TheEntryStartsFromTheShownValueWithoutTrailingZeros) {
    // Only zeros of the fraction go, and the point with them when nothing is left behind it: 20.00
    // gives 20, while 120 keeps its zero and 1.05 its inner one.
    struct Case {
        std::string shown, start;
    } cases[] = {{"12.50", "12.5"}, {"3.00", "3"}, {"120", "120"}, {"1.05", "1.05"}, {"20.00", "20"}, {"0.50", "0.5"}, {"0", "0"}};
    for (auto& c : cases) EXPECT_EQ(numberEntryStartText(c.shown), c.start) << c.shown;
    // The way back, from entry to row. What rounds to nothing reads as a bare 0, as an empty entry
    // does; other values get two decimals. 2.005 must go up to 2.01, although the nearest double
    // lies just below it and a plain two-digit print would give 2.00.
    struct Shown {
        std::string entered, shown;
    } shown[] = {{"0.001", "0"}, {"", "0"}, {"1.5", "1.50"}, {"2.004", "2.00"}, {"2.005", "2.01"}, {"12345.67", "12345.67"}};
    for (auto& c : shown) EXPECT_EQ(numberEntryShownValue(c.entered), c.shown) << c.entered;
}

TEST_F(Settings, PlanOfZeroSwitchesWarningsOffAndAPlanSwitchesThemOn) {
    auto s = open();
    int posted = 0;
    // The observer counts posts through a reference to a local, so it has to be removed before the
    // test returns.
    auto token = fnd::NotificationCenter::defaultCenter().addObserver("NotSetContractNotificationShow",
                                                                      [&](const fnd::Notification&) { ++posted; });
    enter(*s, 0, "0");
    EXPECT_EQ(recorder().contractBytes(), 0);
    EXPECT_TRUE(WarningMgr::sharedObject().noNeedNotified());
    EXPECT_EQ(posted, 1);
    EXPECT_EQ(row(*s, 0, 0)->valueLabel().text(), "0.00");

    enter(*s, 0, "1.5");
    // 1.5 MB is 1572864 bytes; the plan is kept in bytes and shown in megabytes.
    EXPECT_EQ(recorder().contractBytes(), std::int64_t(std::floor(1.5 * 1048576)));
    EXPECT_FALSE(WarningMgr::sharedObject().noNeedNotified());
    EXPECT_EQ(row(*s, 0, 0)->valueLabel().text(), "1.50");
    // Still one: entering a real plan posts nothing further.
    EXPECT_EQ(posted, 1);
    fnd::NotificationCenter::defaultCenter().removeObserver(token);
}

TEST_F(Settings, MonthBelowTodayIsRefusedAndCalibratedToToday) {
    // Twelve megabytes today are the floor for the month, since the month includes today.
    today(12);
    auto s = open();
    enter(*s, 1, "10");
    auto alert = newestAlert();
    ASSERT_NE(alert, nullptr);
    EXPECT_EQ(alert->message(), "本月已用不能少于今日已用");
    // The refused 10 is not merely dropped: the month now stands at today's 12 MB.
    EXPECT_EQ(recorder().trafficUsageThisMonth(0), std::int64_t(12 * MB));
    enter(*s, 1, "30");
    // The entry is the month's whole total, not an addition: 30 on top of 12 still reads 30.
    EXPECT_EQ(recorder().trafficUsageThisMonth(0), std::int64_t(30 * MB));
}

TEST_F(Settings, BillingDayPickerStoresTheDayAndMovesTheNewMonthReminder) {
    auto s = open();
    s->_showPickerWithType(NTSettingViewController::kContractDayPicker);
    driver.wait(0.5);
    EXPECT_EQ(s->contractDayPicker().selectedRowInComponent(0), 0);
    // Rows count from 0 and days from 1, so row 14 is the 15th.
    s->contractDayPicker().selectRow(14, 0, false);
    s->clickConfirmContractDay();
    driver.wait(0.5);
    EXPECT_EQ(recorder().contractDay(), 15);
    EXPECT_EQ(row(*s, 0, 2)->valueLabel().text(), "15");
    // Without this flag the loop would pass silently if no new-month reminder were scheduled.
    bool found = false;
    for (auto& n : fnd::LocalNotificationRegistry::scheduled()) {
        if (n.userInfo["key"].asString(std::string()) != "local_at_yuejieri") continue;
        found = true;
        // Checked with ASSERT because the next line dereferences the date.
        ASSERT_TRUE(n.fireDate);
        EXPECT_EQ(DateUtil::getDayByDate(*n.fireDate), 15);
        EXPECT_EQ(n.repeatInterval, fnd::CalendarUnit::Month);
    }
    EXPECT_TRUE(found);
}

// The stored rate is not checked when it is written: the picker row stays within its 19 rows.
TEST_F(Settings, WarningPickerOpensOnTheRateRowWithinItsRows) {
    auto s = open();
    // Rows go in steps of five from 5%, so the row is rate / 5 - 1: 90 gives 17 and 95 gives 18.
    // Outside that, 200 would give 39 and is held at 18, while 3 and -40 would fall below 0 and
    // are held at 0.
    struct Case {
        int rate, row;
    } cases[] = {{90, 17}, {5, 0}, {95, 18}, {200, 18}, {3, 0}, {-40, 0}};
    for (auto& c : cases) {
        recorder().setWarningRate(c.rate);
        EXPECT_EQ(NTSettingViewController::warningRateRow(c.rate), c.row) << c.rate;
        s->_showPickerWithType(NTSettingViewController::kWarningRatePicker);
        driver.wait(0.5);
        // The same picker accessor serves the billing day and the warning rate; the type passed
        // when showing it decides which rows it holds.
        EXPECT_EQ(s->contractDayPicker().selectedRowInComponent(0), c.row) << c.rate;
        // Cancelled so that each case opens the picker afresh from the rate just stored.
        s->clickCancelContractDay();
        driver.wait(0.5);
    }
    s->_showPickerWithType(NTSettingViewController::kWarningRatePicker);
    driver.wait(0.5);
    s->contractDayPicker().selectRow(0, 0, false);
    s->clickConfirmContractDay();
    // The last case left -40 stored, so the 5 can only come from confirming row 0.
    EXPECT_EQ(recorder().warningRate(), 5);
}

TEST_F(Settings, TurningMonitoringOffRemovesThePercentageRow) {
    dev::LocationManager::setAuthorizationStatus(dev::LocationAuthorizationStatus::Authorized);
    auto s = open();
    ASSERT_NE(s->thresholdSwich(), nullptr);
    s->thresholdSwich()->setOn(true);
    s->adjustLocationSerivceSwitch();
    // Counted while the switch is on; below, only an upper bound is asked of it, whereas the count
    // after switching off must be exactly 1.
    const int rowsOn = s->settingsTableView().numberOfRowsInSection(1);
    s->thresholdSwich()->setOn(false);
    s->changeSwitch();
    EXPECT_FALSE(recorder().realTimeMonitor());
    EXPECT_EQ(s->settingsTableView().numberOfRowsInSection(1), 1);
    EXPECT_LE(rowsOn, 2);
    // The simulated authorization is static state and would carry over into later tests.
    dev::LocationManager::resetSimulation();
}

namespace {

class Query : public Settings {
protected:
    std::shared_ptr<RemainMessageQueryController> openQuery() {
        auto q = std::make_shared<RemainMessageQueryController>();
        push(q);
        return q;
    }
    // pickerRow says which choice is being made and must be set before the picker is shown; row is
    // the line picked inside it. Confirming goes through the controller, so its follow-up work
    // runs as well.
    void choose(RemainMessageQueryController& q, int pickerRow, int row) {
        q.setSelectedRow(pickerRow);
        q.showCustomPicker();
        driver.wait(0.5);
        q.picker().pickerView()->selectRow(row, 0, false);
        q._confirmWarningPointPicker();
        driver.wait(0.5);
    }
};

}  // namespace

TEST_F(Query, AConfirmationForgetsTheCodeAndNullIsAskedAgain) {
    // All five values are stored before the screen is opened, because it takes up its choices and
    // code from the configuration then.
    Configuration::setInt(3, "KeySendSMSProvince");
    Configuration::setInt(0, "KeySendSMSNetworkType");
    Configuration::setObject(fnd::Value("DGDD_Code"), "KeySendSMSQueryKey");
    Configuration::setObject(fnd::Value("CXLL"), "KeySendSMSQueryCode");
    Configuration::setObject(fnd::Value("10086"), "KeySendSMSQueryReciever");
    auto q = openQuery();
    EXPECT_EQ(q->queryCode(), "CXLL");
    ui::MessageComposeViewController::setCanSendText(true);
    q->sendSMSAction();  // both kept: the composer opens without a lookup
    driver.wait(1);
    ASSERT_NE(ui::MessageComposeViewController::current(), nullptr);
    EXPECT_EQ(ui::MessageComposeViewController::current()->body(), "CXLL");
    // The composer is finished before going on, so that it no longer covers the query screen.
    ui::MessageComposeViewController::current()->finishWithResult(ui::MessageComposeResult::Cancelled);
    driver.wait(1);

    choose(*q, 1, 1);  // China Unicom: its first brand, and the code forgotten
    EXPECT_EQ(q->queryKey(), "2G_Code");
    EXPECT_EQ(q->queryCode(), "");
    // The code is gone from the stored configuration too, not just from the controller, so
    // reopening the screen would not bring it back.
    EXPECT_TRUE(Configuration::objectForKey("KeySendSMSQueryCode").isNull());

    // A reply of "NULL" is kept but asked for again at the next send.
    q->queryMessageCodeFinished(fnd::Dictionary{{"traffic_code", fnd::Value("NULL")}, {"traffic_number", fnd::Value("10010")}});
    EXPECT_EQ(newestAlert()->message(), "此地区暂不支持发送短信查询");
    EXPECT_EQ(Configuration::objectForKey("KeySendSMSQueryCode").asString(std::string()), "NULL");
    q->sendSMSAction();
    // The indicator is what tells a running lookup from a composer opened at once; cancelling
    // takes it away again.
    EXPECT_NE(q->updateIndicator(), nullptr);  // looking it up again
    q->btnCancelExportClick();
    EXPECT_EQ(q->updateIndicator(), nullptr);
}

TEST_F(Query, StoredChoicesOutsideTheListsCountAsNone) {
    // Province and carrier are judged separately: 31 is dropped while carrier 0 beside it stays,
    // and -7 is dropped beside province 2. Carrier 3 is already past the end, and -1 is the mark
    // for none.
    struct Case {
        int province, carrier, keptProvince, keptCarrier;
    } cases[] = {{3, 2, 3, 2}, {-1, 1, -1, 1}, {31, 0, -1, 0}, {5000, 3, -1, -1}, {2, -7, 2, -1}};
    for (auto& c : cases) {
        Configuration::setInt(c.province, "KeySendSMSProvince");
        Configuration::setInt(c.carrier, "KeySendSMSNetworkType");
        RemainMessageQueryController q;
        EXPECT_EQ(q.selectedProvince(), c.keptProvince) << c.province;
        EXPECT_EQ(q.netWorkType(), c.keptCarrier) << c.carrier;
    }
    // A province that counts as none is asked for on send.
    Configuration::setInt(99, "KeySendSMSProvince");
    auto q = openQuery();
    auto cell = q->myTableView().cellForRowAtIndexPath({0, 0});
    EXPECT_EQ(cell->detailTextLabel()->text(), "未选择");
    // The last case left carrier -7 stored, so both choices count as none here, and the province
    // is the one asked for first.
    q->sendSMSAction();
    EXPECT_EQ(newestAlert()->message(), "请先选择归属地");
}

TEST_F(Query, EnteredMonthIsRoundedAndNeverBelowToday) {
    auto q = openQuery();
    q->userDidSelect();
    driver.wait(0.5);
    confirmOnNumberBox("0.001");
    driver.wait(0.5);
    auto cell = dynamic_cast<NumSettingCell*>(q->myTableView().cellForRowAtIndexPath({1, 0}).get());
    ASSERT_NE(cell, nullptr);
    // 0.001 MB would be 1048 bytes; a month of exactly 0 shows that the entry is rounded to two
    // decimals before it is stored.
    EXPECT_EQ(recorder().trafficUsageThisMonth(0), 0);

    today(3);
    q->userDidSelect();
    driver.wait(0.5);
    // The same entry, now below today's 3 MB, is refused and the month set to today's figure.
    confirmOnNumberBox("0.001");
    driver.wait(0.5);
    EXPECT_EQ(newestAlert()->message(), "本月已用不能少于今日已用");
    EXPECT_EQ(recorder().trafficUsageThisMonth(0), std::int64_t(3 * MB));
}

TEST_F(Settings, ValueRowsShowTheRecordersFigures) {
    recorder().setContractBytes(std::int64_t(1.5 * MB));
    recorder().setContractDay(9);
    recorder().setWarningRate(85);
    // The type alone does not settle a row: type 2 is the billing day in section 0 and the
    // reminder frequency in section 1. A frequency of 100 reads as no reminder and has no unit,
    // while 3 reads as 3 days.
    struct Case {
        int section, type, frequency;
        std::string name, value, unit;
    } cases[] = {
        {0, 0, 1, "套餐流量", "1.50", "MB"},
        {0, 2, 1, "结算日", "9", "日"},
        {0, 3, 1, "短信查询", "", ""},
        {1, 1, 1, "预警流量", "85", "%"},
        {1, 2, 100, "提醒频率", "不提醒", ""},
        {1, 2, 3, "提醒频率", "3", "天"},
        // a kind no row has changes nothing but the arrow
        {1, 0, 1, "", "0", ""},
    };
    for (auto& c : cases) {
        // Set before the cell is given its type, since the frequency row shows the manager's
        // value.
        WarningMgr::sharedObject().setNotificationFrequency(c.frequency);
        auto cell = NumSettingCell::loadFromInterface(c.section == 1 && c.type == 1 ? "NumSettingPercentCell" : "NumSettingCell");
        cell->setSectionType(c.section);
        cell->setCellType(c.type);
        EXPECT_EQ(cell->nameLabel().text(), c.name) << c.section << "/" << c.type;
        EXPECT_EQ(cell->valueLabel().text(), c.value) << c.section << "/" << c.type;
        EXPECT_EQ(cell->unitLabel().text(), c.unit) << c.section << "/" << c.type;
        EXPECT_NE(cell->accessoryView(), nullptr);
    }
    // An interface name that is not known gives no cell.
    EXPECT_EQ(NumSettingCell::loadFromInterface("Other"), nullptr);
}
