// The month history, the day detail and the usage map over recorded traffic.
#include <gtest/gtest.h>

#include "NetworkTrafficScreens/DailyDetailViewController.h"
#include "NetworkTraffic/IFUtil.h"
#include "Foundation/Calendar.h"
#include "NetworkTrafficScreens/DataUsageHistoryCell.h"
#include "NetworkTrafficScreens/DataUsageHistoryViewController.h"
#include "NetworkTrafficScreens/TrafficAmount.h"
#include "NetworkTrafficScreens/ThemeManager.h"
#include "NetworkTrafficScreens/ZDMapViewController.h"
#include "Foundation/NotificationCenter.h"
#include "TrafficScreen.h"
#include "UI/Button.h"
#include "UI/Label.h"
#include "UI/MapView.h"
#include "UI/ScrollView.h"
#include "support/Texts.h"
#include "Classes/NetworkTraffic/WallClockHours.h"

namespace {

// Checks the history, day and map screens by the texts, colours and alerts they show. The history
// tests record days and places first, then open the screen, which reads them. The day tests fill a
// detail controller by hand, so its rows can be tried without the recorder. Tests of the plain
// formatting and region functions need no screen at all. The last two tests switch the system time
// zone and book hours through the engine's own rounding. The clock, network status and system
// version are shared settings, so a test sets them before the step that depends on them.
const std::string kNoPlaces = "未查询到流量使用的位置信息，\n可能当天实时监控功能未开启，\n或地图数据已清空。";

class History : public TrafficScreenTest {
protected:
    std::shared_ptr<DataUsageHistoryViewController> open(int kind = 0) {
        auto h = std::make_shared<DataUsageHistoryViewController>();
        // The kind is set before the push, so the screen already has it when it loads: 0 shows
        // mobile traffic, 1 Wi-Fi.
        h->setDataType(kind);
        push(h);
        return h;
    }
    // The cell of table row r (newest day first): the one on screen, else one made for it.
    std::shared_ptr<DataUsageHistoryCell> cell(DataUsageHistoryViewController& h, int r) {
        auto& table = h.dataUsageHistoryTableView();
        const auto ip = ui::IndexPath::indexPathForRow(r, 0);
        // The table may hold no cell for a row outside the visible part, so the data source is
        // then asked for one. Labels can be read either way, but only a cell on screen can be
        // tapped.
        auto shown = table.cellForRowAtIndexPath(ip);
        return std::dynamic_pointer_cast<DataUsageHistoryCell>(shown ? shown : h.cellForRowAtIndexPath(table, ip));
    }
    static bool enabled(ui::Button& b) { return b.isUserInteractionEnabled() && b.alpha() == 1.0; }
    // Both signs must agree: a button that is dimmed but still takes touches is neither enabled
    // nor off, and fails either check.
    static bool off(ui::Button& b) { return !b.isUserInteractionEnabled() && b.alpha() == 0.3; }
};

// The steps lie at 10 KB and 1000 MB. 10 * 1024 bytes is 0.0098 MB and reads 0.01 MB; 1000 MB
// divided by 1024 is 0.977 and reads 0.98 GB, while 999 MB stays in megabytes. The size without
// its sign picks the unit, so -2000 MB becomes -1.95 GB. Zero is no small amount but 0.00 MB, and
// a small negative amount reads "< 10" without a sign.
TEST(TrafficAmount, SmallAmountsMegabytesAndGigabytesKeepingTheSign) {
    struct Case {
        std::int64_t bytes;
        const char* value;
        const char* unit;
    } cases[] = {
        {0, "0.00", "MB"},
        {5 * 1024, "< 10", "KB"},
        {1, "< 10", "KB"},
        {10 * 1024, "0.01", "MB"},
        {1048576000, "0.98", "GB"},
        {1048576000 - 1048576, "999.00", "MB"},
        {-600 * MB, "-600.00", "MB"},
        {-5 * 1024, "< 10", "KB"},
        {-2000 * MB, "-1.95", "GB"},
    };
    for (const auto& c : cases) {
        const auto t = trafficAmountText(c.bytes);
        EXPECT_EQ(t.value, c.value) << c.bytes;
        EXPECT_EQ(t.unit, c.unit) << c.bytes;
    }
}

TEST_F(History, NoEarlierMonthGivesOnePageWithBothArrowsOff) {
    recordDay(at(2023, 6, 3), 3 * MB);
    auto h = open();
    // This is how many months back the earliest data lies, so there is one page more than the
    // number says.
    EXPECT_EQ(h->monthsHaveData(), 0);
    EXPECT_EQ(h->plotScrollView().contentSize().width, 320);
    EXPECT_TRUE(off(h->leftBtn()));
    EXPECT_TRUE(off(h->rightBtn()));
    EXPECT_EQ(h->monthTitleLab().text(), "6月");
    // Days 1 to 3, newest first; the empty-month picture stays hidden.
    ASSERT_EQ(h->dataUsageHistoryTableView().numberOfRowsInSection(0), 3);
    EXPECT_EQ(cell(*h, 0)->dateDayLabel->text(), "3");
    EXPECT_EQ(cell(*h, 0)->usageLabel->text(), "3.00");
    // Row 2 is the 1st: a day without traffic before the last recorded one still gets a row, with
    // 0.00.
    EXPECT_EQ(cell(*h, 2)->usageLabel->text(), "0.00");
    EXPECT_TRUE(h->noDataRecordLabel().isHidden());
    render();
}

TEST_F(History, DataFiveMonthsBackGivesSixPagesAndTheArrowsStopAtBothEnds) {
    recordDay(at(2023, 1, 20), 7 * MB);
    recordDay(at(2023, 6, 9), 1 * MB);
    auto h = open();
    ASSERT_EQ(h->monthsHaveData(), 5);
    EXPECT_EQ(h->plotScrollView().contentSize().width, 6 * 320);
    // Pages are 320 wide and run from oldest to newest, so the screen opens at 5 * 320 on the
    // current month.
    EXPECT_EQ(h->plotScrollView().contentOffset().x, 5 * 320);
    EXPECT_TRUE(enabled(h->leftBtn()));
    EXPECT_TRUE(off(h->rightBtn()));
    // A finger drawn to the right across the strip pages back one month.
    ASSERT_TRUE(driver.swipe(ui::Point(60, 160), ui::Point(260, 160)));
    driver.wait(2);
    EXPECT_EQ(h->scrollPage(), 4);
    // With January on page 0 the month is the page plus one: page 4 is May.
    EXPECT_EQ(h->monthScroll(), 5);
    EXPECT_TRUE(enabled(h->rightBtn()));
    for (int i = 0; i < 7; ++i) h->plotLeftClick();  // more than there are pages
    EXPECT_EQ(h->scrollPage(), 0);
    EXPECT_EQ(h->monthScroll(), 1);
    EXPECT_TRUE(off(h->leftBtn()));
    EXPECT_TRUE(enabled(h->rightBtn()));
    // January's 31 days, the 20th with its use.
    ASSERT_EQ(h->dataUsageHistoryTableView().numberOfRowsInSection(0), 31);
    // Newest first in a month of 31 days, row 11 is day 31 - 11 = 20. A finished month lists all
    // its days, not just those up to the last use.
    EXPECT_EQ(cell(*h, 11)->dateDayLabel->text(), "20");
    EXPECT_EQ(cell(*h, 11)->usageLabel->text(), "7.00");
    EXPECT_EQ(cell(*h, 11)->dateLabel->text(), "1");
    h->plotRightClick();
    EXPECT_EQ(h->monthScroll(), 2);
    EXPECT_EQ(h->monthTitleLab().text(), "2月");
    // February holds nothing: no rows, and the empty-month picture shows.
    EXPECT_EQ(h->dataUsageHistoryTableView().numberOfRowsInSection(0), 0);
    EXPECT_FALSE(h->noDataRecordLabel().isHidden());
    // Four clicks lead from February on page 1 to June on page 5; the other two must change
    // nothing.
    for (int i = 0; i < 6; ++i) h->plotRightClick();
    EXPECT_EQ(h->scrollPage(), 5);
    EXPECT_EQ(h->monthScroll(), 6);
    EXPECT_TRUE(off(h->rightBtn()));
}

TEST_F(History, TheChartHoldsTheStripStillWhileItsCursorMoves) {
    auto h = open();
    auto& center = fnd::NotificationCenter::defaultCenter();
    center.post("KeyPlotScrollEnableNO");
    EXPECT_FALSE(h->plotScrollView().isScrollEnabled());
    center.post("KeyPlotScrollEnableYES");
    EXPECT_TRUE(h->plotScrollView().isScrollEnabled());
    driver.back();
    // The stack let go of the screen with Back, and this drops the test's own reference. The post
    // below then checks that the destroyed screen is no longer registered.
    h.reset();
    center.post("KeyPlotScrollEnableNO");  // no screen left to hear it
}

TEST_F(History, JanuaryPagesBackToDecemberOfThePreviousYearAlsoBySwiping) {
    setNow(at(2024, 1, 5, 12));
    recordDay(at(2023, 12, 24), 2 * MB);
    recordDay(at(2024, 1, 2), 1 * MB);
    auto h = open();
    ASSERT_EQ(h->monthsHaveData(), 1);
    // A swipe that comes to rest on page 0.
    h->plotScrollView().setContentOffset(ui::Point(0, 0));
    // The end of the swipe is reported by hand, as only the offset was set. This call makes the
    // screen take over the month of the page it rests on.
    h->scrollViewDidEndDecelerating(h->plotScrollView());
    EXPECT_EQ(h->monthScroll(), 12);
    ASSERT_EQ(h->dataUsageHistoryArray().size(), 31u);
    // The array runs oldest first, the opposite of the table, so index 23 is the 24th.
    EXPECT_EQ(h->dataUsageHistoryArray()[23].usage, 2 * MB);
    EXPECT_EQ(h->monthTitleLab().text(), "12月");
}

TEST_F(History, AMonthWithoutDataShowsTheEmptyMonthPicture) {
    auto h = open();
    EXPECT_EQ(h->dataUsageHistoryTableView().numberOfRowsInSection(0), 0);
    EXPECT_FALSE(h->noDataRecordLabel().isHidden());
    render();
}

TEST_F(History, AMobileDayAboveTheAverageOfDaysWithUseIsInTheWarningColour) {
    recordDay(at(2023, 6, 2), 1 * MB, 9 * MB);
    recordDay(at(2023, 6, 4), 5 * MB, 1 * MB);
    recordDay(at(2023, 6, 6), 3 * MB, 1 * MB);  // 9 MB over 3 days with use: 3 MB a day
    auto mobile = open(0);
    // The average is (1 + 5 + 3) / 3 = 3 MB. Days without use are left out of the divisor; over
    // all six days it would be 1.5 MB and the 6th would change colour as well.
    EXPECT_EQ(mobile->warningUsage(), 3 * MB);
    // The six rows end with the 1st, so row 2 is 6 - 2 = the 4th. Its 5 MB lies above the average,
    // while the 6th equals it and stays normal: the comparison is strict.
    EXPECT_EQ(cell(*mobile, 2)->usageLabel->textColor(), ThemeManager::warningColor());  // the 4th
    EXPECT_EQ(cell(*mobile, 0)->usageLabel->textColor(), ThemeManager::detailTextNormalColor());  // the 6th: 3 MB
    driver.back();
    // Wi-Fi keeps the cell's own colour whatever the use.
    auto wifi = open(1);
    const ui::Color own = DataUsageHistoryCell().usageLabel->textColor();
    // Row 4 is the 2nd. Its 9 MB lies well above the Wi-Fi average of 11 / 3 MB, so a colour rule
    // applied here by mistake would show.
    EXPECT_EQ(cell(*wifi, 4)->usageLabel->text(), "9.00");
    EXPECT_EQ(cell(*wifi, 4)->usageLabel->textColor(), own);
}

TEST_F(History, ADayWithoutPlacesShowsTheThreeLineMessageAndPushesNothing) {
    recordDay(at(2023, 6, 9), 1 * MB);
    auto h = open();
    ASSERT_TRUE(driver.tap(*cell(*h, 0)));
    auto alert = shownAlert();
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->message(), kNoPlaces);
    EXPECT_EQ(buttonsOf(*alert), std::vector<std::string>{"我知道了"});
    EXPECT_EQ(topClass(), "DataUsageHistoryViewController");
    // A lookup that finds no places must not mark the day as located.
    EXPECT_FALSE(h->dataUsageHistoryArray().back().hasLocation);
}

TEST_F(History, ADayWithPlacesOpensItsMapAndIsMarkedAsLocated) {
    recordDay(at(2023, 6, 9), 1 * MB);
    recordPlace(at(2023, 6, 9, 15), 39.9042, 116.4074, 3 * MB);
    auto h = open();
    // Places are already recorded, yet the mark is still off: it is set when the day is looked up
    // by a tap, not when the history loads.
    EXPECT_FALSE(h->dataUsageHistoryArray().back().hasLocation);
    ASSERT_TRUE(driver.tap(*cell(*h, 0)->locationBtn));
    ASSERT_EQ(topClass(), "ZDMapViewController");
    EXPECT_TRUE(driver.expect("流量地图"));
    // The cast has no check of its own; it relies on the class name asserted just above.
    auto* map = static_cast<ZDMapViewController*>(nav->topViewController());
    ASSERT_EQ(map->annotationArray().size(), 1u);
    // The pin carries the 3 MB booked at the place, not the 1 MB of the day's total.
    EXPECT_EQ(map->annotationArray()[0]->title(), "2G/3G: 3.00 MB");
    EXPECT_TRUE(h->dataUsageHistoryArray().back().hasLocation);
    render();
    // The mark is stored: a new history shows it at once.
    ASSERT_TRUE(driver.back());
    driver.back();
    EXPECT_TRUE(open()->dataUsageHistoryArray().back().hasLocation);
}

TEST_F(History, WithoutNetworkTheMapWaitsBehindTheAlertOfTheSystemVersion) {
    recordDay(at(2023, 6, 9), 1 * MB);
    recordPlace(at(2023, 6, 9, 15), 39.9, 116.4, 3 * MB);
    net::Reachability::setTestStatus(net::Reachability::NotReachable);
    auto h = open();
    ASSERT_TRUE(driver.tap(*cell(*h, 0)));
    ASSERT_TRUE(shownAlert());
    EXPECT_EQ(shownAlert()->title(), "请检查网络连接后重试");
    EXPECT_EQ(buttonsOf(*shownAlert()), std::vector<std::string>{"确定"});
    // The first alert has to be gone before the next taps, or the cell could not be reached and
    // shownAlert() might still return the old one.
    ASSERT_TRUE(driver.pressAlertButton(tr("OK")));

    dev::setSystemVersion("5.0");
    auto& app = ui::Application::sharedApplication();
    // The application keeps every opened address in one growing list, so the count is noted here
    // and just the tail is compared below.
    const std::size_t opened = app.openedURLs().size();
    for (const char* button : {"设置蜂窝数据", "设置无线局域网", "确定"}) {
        ASSERT_TRUE(driver.tap(*cell(*h, 0)));
        ASSERT_TRUE(shownAlert());
        EXPECT_EQ(shownAlert()->title(), "请检查网络连接");
        EXPECT_EQ(buttonsOf(*shownAlert()), (std::vector<std::string>{"确定", "设置蜂窝数据", "设置无线局域网"}));
        ASSERT_TRUE(driver.pressAlertButton(button));
    }
    // Three buttons were pressed but two addresses are expected, in the order of the presses: "确定"
    // opens nothing.
    EXPECT_EQ(std::vector<std::string>(app.openedURLs().begin() + long(opened), app.openedURLs().end()),
              (std::vector<std::string>{"prefs:root=General&path=Network", "prefs:root=WIFI"}));
    EXPECT_EQ(topClass(), "DataUsageHistoryViewController");
}

// Back from the map, only a row of today takes today's use.
TEST_F(History, BackFromTheMapRefreshesTodaysRowOnlyWhenTheNewestRowIsToday) {
    // Today has a row (June), or the newest row is yesterday's (July): each in a month of its own.
    struct Case {
        int month, today;
        std::int64_t newestAfter;
    } cases[] = {{6, 10, 6 * MB}, {7, 11, 2 * MB}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.month);
        setNow(at(2023, c.month, c.today, 12));
        recordDay(at(2023, c.month, 10), 2 * MB);
        recordPlace(at(2023, c.month, 10, 9), 31.2, 121.5, 1 * MB);
        auto h = open();
        ASSERT_TRUE(driver.tap(*cell(*h, 0)));
        ASSERT_EQ(topClass(), "ZDMapViewController");
        recordDay(at(2023, c.month, c.today), 4 * MB);  // used while the map was open
        ASSERT_TRUE(driver.back());
        ASSERT_EQ(topClass(), "DataUsageHistoryViewController");
        EXPECT_EQ(h->dataUsageHistoryArray().back().day, 10);
        EXPECT_EQ(h->dataUsageHistoryArray().back().usage, c.newestAfter);
        driver.back();
    }
}

class DayDetail : public TrafficScreenTest {
protected:
    std::shared_ptr<DailyDetailViewController> make() {
        auto d = std::make_shared<DailyDetailViewController>();
        d->showDate = at(2023, 6, 9);
        // Each hour holds its start, the mobile bytes and the Wi-Fi bytes. The 5 KB of mobile
        // traffic at 15:00 is there to reach the "< 10" text.
        d->dataArray = {{at(2023, 6, 9, 8), 2 * MB, 1 * MB}, {at(2023, 6, 9, 15), 5 * 1024, 3 * MB}};
        d->dayUsage = 2 * MB + 5 * 1024;
        return d;
    }
    std::vector<std::string> row(DailyDetailViewController& d, int r) {
        auto cell = d.cellForRowAtIndexPath(d.hourlyUsageTableView(), ui::IndexPath::indexPathForRow(r, 0));
        std::vector<std::string> texts;
        // Texts come in the order of the subviews, and empty labels are skipped, so an expected
        // row lists only what can be read: span, amount, unit.
        for (auto& v : cell->contentView().subviews())
            if (auto* l = dynamic_cast<ui::Label*>(v.get()); l && !l->text().empty()) texts.push_back(l->text());
        return texts;
    }
};

TEST_F(DayDetail, HoursTotalAndTheCalibrationInEitherPosition) {
    struct Case {
        // A justify of 0 gives no calibration row. Otherwise justifyFromValue decides its form:
        // the starting values 300 MB and 100 give a last row named "校准", while -1 gives a first
        // row with a time span.
        std::int64_t justify, from;
        int rows;
        int justifyRow;
        std::vector<std::string> justifyTexts;
    } cases[] = {
        {0, 0, 2, -1, {}},
        {-600 * MB, 300 * MB, 3, 2, {"校准", "-600.00", "MB"}},
        {-5 * 1024, 100, 3, 2, {"校准", "< 10", "KB"}},
        // Set outright at 14:35: the row covers the day up to 14:00 and comes first.
        {-600 * MB, -1, 3, 0, {"00:00 --- 14:00", "-600.00", "MB"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.justify);
        auto d = make();
        d->justify = c.justify;
        d->justifyFromValue = c.from;
        // Set in every case, but visible only in the last one, where 14:35 is cut back to the full
        // hour 14:00.
        d->justifyDate = at(2023, 6, 9, 14, 35);
        push(d);
        ASSERT_EQ(d->numberOfRowsInSection(d->hourlyUsageTableView(), 0), c.rows);
        if (c.justifyRow >= 0) {
            EXPECT_EQ(row(*d, c.justifyRow), c.justifyTexts);
        }
        // A calibration row at the top pushes the hours down by one.
        const int firstHour = c.justifyRow == 0 ? 1 : 0;
        EXPECT_EQ(row(*d, firstHour), (std::vector<std::string>{"08:00 --- 09:00", "2.00", "MB"}));
        EXPECT_EQ(row(*d, firstHour + 1), (std::vector<std::string>{"15:00 --- 16:00", "< 10", "KB"}));
        // The total is dayUsage alone: 2 MB and 5 KB is 2.005 MB and reads 2.00, and the
        // calibration of -600 MB does not enter it.
        EXPECT_EQ(d->dayUsageLabel().text(), "2.00");
        driver.back();
    }
}

TEST_F(DayDetail, WiFiHoursZeroTotalAndTheLocationButton) {
    auto d = make();
    d->dataType = 1;
    d->dayUsage = 0;
    d->hasLocation = true;
    d->locationList = {{3 * MB, 39.9, 116.4}};
    push(d);
    // The same hour holds 5 KB mobile and 3 MB Wi-Fi, so this text shows that the data type picks
    // the column.
    EXPECT_EQ(row(*d, 1), (std::vector<std::string>{"15:00 --- 16:00", "3.00", "MB"}));
    // The hours still hold traffic, so 0.00 shows that the screen displays the total it was given
    // and does not add up the rows.
    EXPECT_EQ(d->dayUsageLabel().text(), "0.00");
    EXPECT_EQ(d->dayUsageUnitLabel().text(), "MB");
    EXPECT_TRUE(driver.expect("6月9日详情"));
    render();
    ASSERT_TRUE(driver.tap(tr("Location")));
    ASSERT_EQ(topClass(), "ZDMapViewController");
    EXPECT_EQ(static_cast<ZDMapViewController*>(nav->topViewController())->annotationArray()[0]->title(),
              "WIFI: 3.00 MB");
    // The bar button went with the day screen.
    EXPECT_FALSE(driver.expect(tr("Location")));
}

TEST_F(DayDetail, NoPlacesOrNoNetworkShowTheirAlertsInstead) {
    auto d = make();
    push(d);
    d->clickLocation();
    ASSERT_TRUE(shownAlert());
    // hasLocation is still false and the list empty, so the message about places comes up while
    // the network plays no part yet.
    EXPECT_EQ(shownAlert()->message(), kNoPlaces);
    driver.pressAlertButton(tr("I understand"));
    d->hasLocation = true;
    d->locationList = {{3 * MB, 39.9, 116.4}};
    // Now the day has places, which leaves the missing network as the reason for the second alert.
    // The version must be set before the click, as it decides which buttons are offered.
    net::Reachability::setTestStatus(net::Reachability::NotReachable);
    dev::setSystemVersion("5.0");
    d->clickLocation();
    ASSERT_TRUE(shownAlert());
    EXPECT_EQ(buttonsOf(*shownAlert()), (std::vector<std::string>{"确定", "设置蜂窝数据", "设置无线局域网"}));
    // Here the settings buttons only close the alert.
    const std::size_t opened = ui::Application::sharedApplication().openedURLs().size();
    ASSERT_TRUE(driver.pressAlertButton(tr("Set WWAN")));
    EXPECT_EQ(ui::Application::sharedApplication().openedURLs().size(), opened);
    EXPECT_EQ(topClass(), "DailyDetailViewController");
}

// Pins have their own wording, unlike trafficAmountText: from 10 KB up to 1 MB they read in
// kilobytes with one decimal, so 10 * 1024 bytes is "10.0 KB" here but 0.01 MB in the lists.
// Exactly 1 MB already counts as megabytes.
TEST(UsageMap, PinTitlesByKindAndAmount) {
    struct Case {
        std::int64_t bytes;
        int kind;
        const char* title;
    } cases[] = {
        {5 * 1024, 0, "2G/3G: < 10KB"},
        {512 * 1024, 1, "WIFI: 512.0 KB"},
        {3 * MB, 0, "2G/3G: 3.00 MB"},
        {10 * 1024, 1, "WIFI: 10.0 KB"},
        {MB, 0, "2G/3G: 1.00 MB"},
    };
    for (const auto& c : cases) EXPECT_EQ(ZDMapViewController::titleForBytes(c.bytes, c.kind), c.title);
}

// The centre is the middle between the outermost pins, and each span is their spread times 1.1,
// but at least 0.005 degrees. Longitudes 116.3 and 116.5 give 0.2 * 1.1 = 0.22, while a spread of
// 0.001 gives 0.0011 and is raised to 0.005. The two axes are worked out separately.
TEST(UsageMap, TheRegionEnclosesThePinsWithEverySpanAtLeastAStreetWide) {
    auto pins = [](std::vector<std::pair<double, double>> at) {
        std::vector<std::shared_ptr<ui::MapAnnotation>> out;
        for (auto [lat, lon] : at) {
            struct P : ui::MapAnnotation {
                ui::LocationCoordinate2D c;
                ui::LocationCoordinate2D coordinate() const override { return c; }
            };
            auto p = std::make_shared<P>();
            p->c = {lat, lon};
            out.push_back(p);
        }
        return out;
    };
    struct Case {
        std::vector<std::pair<double, double>> at;
        double lat, lon, latSpan, lonSpan;
    } cases[] = {
        {{{39.9, 116.4}}, 39.9, 116.4, 0.005, 0.005},
        // East and west of each other: the longitudes keep their spread.
        {{{39.9, 116.3}, {39.9, 116.5}}, 39.9, 116.4, 0.005, 0.22},
        {{{30.0, 120.0}, {31.0, 120.001}}, 30.5, 120.0005, 1.1, 0.005},
        // Across the 180th meridian: almost the whole circle (no wrap).
        {{{0, 179.9}, {0, -179.9}}, 0, 0, 0.005, 359.8 * 1.1},
    };
    for (const auto& c : cases) {
        const auto r = ZDMapViewController::zoomOut(pins(c.at));
        EXPECT_NEAR(r.center.latitude, c.lat, 1e-9);
        EXPECT_NEAR(r.center.longitude, c.lon, 1e-9);
        EXPECT_NEAR(r.span.latitudeDelta, c.latSpan, 1e-9);
        EXPECT_NEAR(r.span.longitudeDelta, c.lonSpan, 1e-9);
    }
}

TEST_F(DayDetail, TheMapShowsGreenPinsThatDropInAndOpenTheirCallout) {
    auto map = std::make_shared<ZDMapViewController>();
    map->setDataType(0);
    map->setLocationList({});
    EXPECT_FALSE(map->mapView());  // an empty list makes no map
    map->setLocationList({{5 * 1024, 39.9042, 116.4074}, {3 * MB, 39.9050, 116.4080}});
    push(map);
    ASSERT_TRUE(map->mapView());
    EXPECT_EQ(map->mapView()->frame(), ui::Rect(0, 0, 320, 480 - 64));
    ASSERT_EQ(map->mapView()->annotations().size(), 2u);
    // Pin 1 is the one of 3 MB, which the callout text below has to match.
    auto pin = std::dynamic_pointer_cast<ui::PinAnnotationView>(map->mapView()->viewForAnnotation(*map->annotationArray()[1]));
    ASSERT_TRUE(pin);
    EXPECT_EQ(pin->pinColor, ui::PinAnnotationColor::Green);
    EXPECT_TRUE(pin->animatesDrop);
    EXPECT_EQ(pin->reuseIdentifier(), "Annotation");
    // The tap can only land if the pin lies inside the visible map, so this also shows that the
    // region was set around the pins.
    EXPECT_TRUE(map->mapView()->bounds().contains(pin->center()));
    ASSERT_TRUE(driver.tap(*pin));
    EXPECT_TRUE(driver.expect("2G/3G: 3.00 MB"));
    render();
}

}  // namespace

// Each hour row is labelled by the wall-clock span it holds, also where the clock moves by half
// an hour (Lord Howe Island) or skips or repeats a whole hour: the rows are those the traffic
// engine books into (one per hour start of IFUtil::dateByHour).
TEST_F(DayDetail, EachHourRowShowsTheWallClockSpanItHolds) {
    struct Case {
        const char* zone;
        int y, m, d;
        std::vector<std::string> labels;
    } cases[] = {
        {"Australia/Lord_Howe", 2024, 10, 6, {"00:00 --- 01:00", "01:00 --- 02:00", "02:30 --- 03:00", "03:00 --- 04:00"}},
        {"Australia/Lord_Howe", 2024, 4, 7,
         {"00:00 --- 01:00", "01:00 --- 02:00", "01:30 --- 02:00", "02:00 --- 03:00", "03:00 --- 04:00"}},
        {"America/New_York", 2024, 3, 10, {"00:00 --- 01:00", "01:00 --- 02:00", "03:00 --- 04:00", "04:00 --- 05:00"}},
        {"America/New_York", 2024, 11, 3,
         {"00:00 --- 01:00", "01:00 --- 02:00", "01:00 --- 02:00", "02:00 --- 03:00", "03:00 --- 04:00"}},
        {"Asia/Shanghai", 2024, 3, 10, {"00:00 --- 01:00", "01:00 --- 02:00", "02:00 --- 03:00", "03:00 --- 04:00"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.zone);
        const fnd::TimeZone zone = *fnd::TimeZone::named(c.zone);
        // Both zones are set before any hour is worked out, so that the engine's rounding and the
        // screen's labels follow the same clock.
        fnd::TimeZone::setSystemTimeZone(zone);
        fnd::TimeZone::setDefaultTimeZone(zone);
        fnd::DateComponents midnight;
        midnight.year = c.y, midnight.month = c.m, midnight.day = c.d;
        const fnd::Date from = fnd::Calendar(zone).dateFromComponents(midnight);
        auto d = make();
        d->showDate = from;
        d->dataArray.clear();
        // The extra second lets the walk include the minute exactly four hours after midnight. New
        // York in November needs it: with one hour repeated, that minute is 03:00 on the wall and
        // is the only one to open the fifth row.
        for (double s = 0; s < 4 * 3600 + 1; s += 60) {
            const fnd::Date hour = IFUtil::sharedObject().dateByHour(from.adding(s));
            // Minutes come in rising order, so comparing with the last entry is enough to get one
            // row per hour start. A repeated hour begins at a different instant and so keeps a row
            // of its own.
            if (d->dataArray.empty() || d->dataArray.back().date != hour) d->dataArray.push_back({hour, 1 * MB, 0});
        }
        push(d);
        std::vector<std::string> labels;
        // Reads as many rows as there are labels; most zones have one more row after them, opened
        // by the last minute of the walk.
        for (int r = 0; r < int(c.labels.size()); ++r) labels.push_back(row(*d, r).at(0));
        EXPECT_EQ(labels, c.labels);
        driver.back();
    }
}

// On days whose clocks change at full, half and quarter hours and at midnight, each row the
// engine books reads the wall-clock span Python's zoneinfo gives its stretch: from its first wall
// time to the last one the clock reached, so no two stretches read alike unless the clock showed
// the same span twice (New York's repeated 01:00 --- 02:00).
TEST_F(DayDetail, EachHourRowReadsTheSpanOfItsStretchAsPythonGivesIt) {
    wallclock::forEachChangeDay([&](const wallclock::Day& c, const wallclock::DayHours& p, std::size_t) {
        const fnd::TimeZone zone = *fnd::TimeZone::named(c.zone);
        fnd::TimeZone::setSystemTimeZone(zone);
        fnd::TimeZone::setDefaultTimeZone(zone);
        auto d = make();
        d->showDate = p.start;
        d->dataArray.clear();
        // Walks the whole day, however long the change makes it; the end is left out because it
        // already belongs to the next date.
        for (fnd::Date at = p.start; at < p.end; at = at.adding(60)) {
            const fnd::Date hour = IFUtil::sharedObject().dateByHour(at);
            if (d->dataArray.empty() || d->dataArray.back().date != hour) d->dataArray.push_back({hour, 1 * MB, 0});
        }
        std::vector<std::string> expected, labels;
        for (const wallclock::Hour& h : p.ofTheDay()) expected.push_back(h.label);
        push(d);
        // The table's own row count is used here, so a missing or surplus row fails the comparison
        // as well as a wrong label.
        for (int r = 0; r < d->numberOfRowsInSection(d->hourlyUsageTableView(), 0); ++r) labels.push_back(row(*d, r).at(0));
        EXPECT_EQ(labels, expected);
        driver.back();
    });
}
