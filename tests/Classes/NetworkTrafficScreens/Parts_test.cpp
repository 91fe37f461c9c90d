// The traffic screens' parts: the time gate, the rolling counter and the month chart.
#include <gtest/gtest.h>

#include "NetworkTrafficScreens/DigitBoard.h"
#include "NetworkTrafficScreens/ScatterPlotMaker.h"
#include "NetworkTrafficScreens/ThemeManager.h"
#include "ScreensTest.h"
#include "UI/ImageView.h"
#include "UI/Label.h"

namespace {

class Parts : public ScreensTest {
protected:
    // Seconds since boot read by the gate: the clock at `base` + t.
    void at(double t) { setNow(base.adding(t)); }
    fnd::Date base = RecorderTest::at(2023, 1, 16, 12);
};

// The strip of a digit unit shows the digit at its top when it rests.
int shownDigit(DigitBoard& b, int i) { return b.unitAtIndex(i)->valueForDisplay(); }

}  // namespace

TEST_F(Parts, GateOpensAtMostOncePerIntervalOfWholeSeconds) {
    TimeoutChecker gate;
    gate.setSecondsTimeout(3);
    struct Step {
        double t;
        bool open;
    } steps[] = {{0, true}, {1, false}, {2, false}, {3, true}, {4, false}, {6, true}, {9, true},
                 // the count going back keeps it shut until it passes the last opening again
                 {5, false}, {11, false}, {12, true}};
    for (const Step& s : steps) {
        at(s.t);
        EXPECT_EQ(gate.isTimeout(), s.open) << "at " << s.t;
    }

    TimeoutChecker off;
    off.setSecondsTimeout(0);
    EXPECT_FALSE(off.isTimeout());

    TimeoutChecker restarted;
    restarted.setSecondsTimeout(3);
    at(10);
    restarted.restartChecker();
    at(12);
    EXPECT_FALSE(restarted.isTimeout());
    at(13);
    EXPECT_TRUE(restarted.isTimeout());
}

TEST_F(Parts, ThemeStylesEveryGroupedPositionAlikeAndKnowsFourBackgrounds) {
    EXPECT_EQ(ThemeManager::tableViewGroupedCellBackgroundView(4)->image(), nullptr);
    for (int p = 0; p < 4; ++p) {
        auto v = ThemeManager::tableViewGroupedCellBackgroundView(p);
        ASSERT_NE(v->image(), nullptr);
        EXPECT_FALSE(v->image()->isPlaceholder()) << p;
    }
}

TEST_F(Parts, CounterRollsUpStepByStepCarriesAndJumpsDown) {
    DigitBoard board(3);
    board.setMaxValue(100);
    for (int i = 0; i < 3; ++i) ASSERT_NE(board.viewAtIndex(i), nullptr);
    EXPECT_EQ(board.viewAtIndex(3), nullptr);
    EXPECT_EQ(board.value(), 0);

    // 0 -> 42: 42 steps of 1/42 s on the ones digit, the tens digit carried four times.
    board.setValue(42);
    DigitUnit& ones = *board.unitAtIndex(2);
    DigitUnit& tens = *board.unitAtIndex(1);
    EXPECT_NEAR(ones.animationDurationPerDigit(), 1.0 / 42, 1e-6);
    EXPECT_TRUE(ones.busy());
    advance(0.5);
    EXPECT_TRUE(ones.busy());
    EXPECT_EQ(tens.value(), 2);
    advance(0.7);  // the roll (1 s), the overshoot's settling (0.1 s) and the last carry
    EXPECT_FALSE(ones.busy());
    EXPECT_EQ(board.value(), 42);
    EXPECT_EQ(tens.value(), 4);
    EXPECT_NEAR(tens.animationDurationPerDigit(), 0.2, 1e-6);
    EXPECT_EQ(board.unitAtIndex(0)->value(), 0);
    EXPECT_EQ(ones.strip()->frame().y(), 0);

    // Down: an immediate jump; over the maximum: the maximum; below 0: 0.
    board.setValue(10);
    EXPECT_FALSE(ones.busy());
    EXPECT_EQ(shownDigit(board, 0) * 100 + shownDigit(board, 1) * 10 + shownDigit(board, 2), 10);
    board.setValue(-5);
    EXPECT_EQ(board.value(), 0);

    board.setValue(99);
    advance(2);
    board.setValue(150);
    EXPECT_EQ(board.desiredValue(), 100);
    advance(2);
    EXPECT_EQ(shownDigit(board, 0) * 100 + shownDigit(board, 1) * 10 + shownDigit(board, 2), 100);
}

TEST_F(Parts, CounterRetriesARequestMadeWhileItRolls) {
    DigitBoard board(3);
    board.setMaxValue(100);
    board.viewAtIndex(0);
    board.setValue(40);
    board.setValue(43);  // the roll to 40 (1 s) still runs
    advance(0.5);
    EXPECT_LT(board.value(), 40);
    advance(0.55);  // the retry a second later starts 3 steps of 0.2 s
    EXPECT_NEAR(board.unitAtIndex(2)->animationDurationPerDigit(), 0.2, 1e-6);
    advance(1.0);
    EXPECT_EQ(board.value(), 43);
    EXPECT_FALSE(board.unitAtIndex(2)->busy());
}

namespace {

class MonthChart : public Parts {
protected:
    ScatterPlotMaker& chart = ScatterPlotMaker::sharedScatterPlotMaker();
    void SetUp() override {
        Parts::SetUp();
        chart.view()->setFrame(ui::Rect(10, 0, 310, 150));
        chart.setViewFrame(ui::Rect(10, 0, 310, 150));
        chart.setDataType(0);
        chart.setCurMonthWWAN(1);
        chart.setIsDetail(false);
        chart.setIsAnimation(false);
        chart.setWarningLineY(std::nullopt);
    }
    std::vector<std::string> yLabels() {
        std::vector<std::string> out;
        for (auto& l : chart.graph().yAxis().labels) out.push_back(l.text);
        return out;
    }
    void show(std::vector<double> days) {
        std::vector<DataMgr::PlotPoint> points;
        for (std::size_t d = 0; d < days.size(); ++d) points.push_back({int(d), days[d], int(d)});
        chart.setXAxisLab({"1", "5", "10", "15", "20", "25", "31"});
        chart.setDataSource(points);
        chart.plotDataMake();
        chart.setXAxisNum(7);
        chart.setYAxisNum(6);
        chart.reloadPlot();
    }
};

struct Titles : ScatterPlotMakerDelegate {
    std::vector<std::tuple<int, int, double>> seen;
    void refreshTitle(int m, int d, double u) override { seen.emplace_back(m, d, u); }
};

}  // namespace

TEST_F(MonthChart, ScaleFitsTheMonthAndTheCurrentMonthsWarningLine) {
    struct Case {
        std::vector<double> days;
        std::optional<double> warning;
        std::vector<std::string> labels;
        int step;
    } cases[] = {
        {{0}, std::nullopt, {"0MB", "2MB", "4MB", "6MB", "8MB", "10MB"}, 2},
        {{0, 3, 9.99}, std::nullopt, {"0MB", "2MB", "4MB", "6MB", "8MB", "10MB"}, 2},
        {{0, 3, 9}, 50.0, {"0MB", "12MB", "24MB", "36MB", "48MB", "60MB"}, 12},
        {{0, 0, 1500}, std::nullopt, {"0.0GB", "0.4GB", "0.8GB", "1.2GB", "1.6GB", "2.0GB"}, 409},
        // day 0 is never the smallest: a large first point leaves the bottom where the days put it
        {{5000, 30, 40}, std::nullopt, {"28MB", "32MB", "36MB", "40MB", "44MB", "48MB"}, 4},
    };
    for (auto& c : cases) {
        chart.setWarningLineY(c.warning);
        show(c.days);
        EXPECT_EQ(yLabels(), c.labels);
        EXPECT_EQ(chart.yAxisCell(), c.step);
    }
    // The warning line counts only for mobile data of the month now shown.
    chart.setCurMonthWWAN(2);
    chart.setWarningLineY(50.0);
    show({0, 3, 9});
    EXPECT_EQ(chart.yAxisCell(), 2);
}

// On a raised bottom, a value within one grid step of 0 stood above its place: every value is
// drawn between the scale's bottom (y 3) and top (y 53), as its labels say.
TEST_F(MonthChart, ValuesSitWhereTheLabelsPutThemAlsoOnARaisedBottom) {
    show({0, 5, 30});  // bottom 2, step 8: labels 2, 10, 18, 26, 34, 42
    ASSERT_EQ(yLabels().front(), "2MB");
    ASSERT_EQ(chart.yAxisCell(), 8);
    struct Case {
        double mb, y;
    } cases[] = {{2, 3}, {5, 3 + 3.0 / 40 * 50}, {10, 13}, {42, 53}};
    for (auto& c : cases) EXPECT_NEAR(chart.plotY(c.mb), c.y, 1e-9) << c.mb;
    const auto& drawn = chart.graph().plotWithIdentifier(ScatterPlotMaker::kDataLine)->points();
    EXPECT_NEAR(drawn[1].y, 3 + 3.0 / 40 * 50, 1e-9);

    // The warning line of 50 MB on a plain 0 to 60 scale: 50 / 12 x 10 + 3.
    chart.setWarningLineY(50.0);
    show({0, 3, 9});
    chart.showWarningLine();
    chart.reloadPlot();
    EXPECT_NEAR(chart.graph().plotWithIdentifier(ScatterPlotMaker::kWarningLine)->points()[0].y, 50.0 / 12 * 10 + 3, 1e-9);
}

TEST_F(MonthChart, CursorFollowsTheFingerAndComesBackToTodayPastTheLastDay) {
    auto titles = std::make_shared<Titles>();
    chart.setDelegate(titles);
    show({0, 1, 2, 3, 4, 5, 6, 7, 8, 9.5});  // days 0..9, today the 9th
    window->addSubview(chart.view());
    auto& space = chart.graph().defaultPlotSpace();

    chart.shouldHandlePointingDeviceDownEvent(space, {6.2, 20});  // the point of day 5
    EXPECT_EQ(chart.cursorLocation(), 6);
    ASSERT_FALSE(titles->seen.empty());
    EXPECT_EQ(titles->seen.back(), std::make_tuple(1, 5, 5.0));

    chart.shouldHandlePointingDeviceDraggedEvent(space, {20, 20});  // past the last day
    EXPECT_EQ(titles->seen.back(), std::make_tuple(1, 19, 0.0));
    chart.shouldHandlePointingDeviceUpEvent(space, {20, 20});
    EXPECT_EQ(chart.cursorLocation(), 10);
    EXPECT_EQ(titles->seen.back(), std::make_tuple(1, 9, 9.5));

    // In detail mode touches change nothing.
    chart.setIsDetail(true);
    const auto before = titles->seen.size();
    chart.shouldHandlePointingDeviceDownEvent(space, {3, 20});
    EXPECT_EQ(titles->seen.size(), before);
    EXPECT_EQ(chart.cursorLocation(), 10);
    chart.view()->removeFromSuperview();
}

TEST_F(MonthChart, WiFiNeverGetsAWarningLine) {
    chart.setDataType(1);
    chart.removeWarningLine();
    chart.setWarningLineY(50.0);
    chart.showWarningLine();
    EXPECT_EQ(chart.graph().plotWithIdentifier(ScatterPlotMaker::kWarningLine), nullptr);
    chart.setDataType(0);
}
