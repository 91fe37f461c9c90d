// The battery screen: its stage panel, the completion alert, the activity table and the views it
// draws with.
#include "DeviceCare/BatteryHealthy.h"
#include "DeviceCare/BatteryStatusView.h"
#include "DeviceCare/BatteryViewController.h"
#include "DeviceCare/ChargingIndicatorView.h"
#include "DeviceCare/BatterySettingController.h"
#include "ScreenFixture.h"
#include "UI/Button.h"
#include "UI/ImageView.h"
#include "UI/Label.h"

using dev::BatteryState;

namespace {

// Drives a real battery screen. Tests set the device's level and state before opening it, because
// what it shows at first depends on them, and then change the device or call the state machine's
// delegate methods directly.
class Screen : public ScreenTest {
protected:
    // Pushes a new controller on each call, so open() after pop() tests a fresh screen and not the
    // state kept by the previous one.
    std::shared_ptr<BatteryViewController> open() { return push(std::make_shared<BatteryViewController>()); }
    // The completion alert now shown, if any.
    static std::shared_ptr<ui::AlertView> completionAlert() { return popups::alert("电池已充满，可以拔下充电器了。"); }
    // Finds a row by its name because the list differs by platform, so a fixed index would not
    // hold. A missing name fails the test without stopping it, and the caller goes on with -1.
    int rowOf(const BatteryViewController& s, const char* name) {
        for (std::size_t i = 0; i < s.listData().size(); ++i)
            if (s.listData()[i]["Name"].asString(std::string()) == name) return int(i);
        ADD_FAILURE() << name << " is not a row";
        return -1;
    }
};

}  // namespace

TEST(BatteryStage, IndexOfEachStateAndLevel) {
    // An index of -1 means that no stage is lit; states 0, 1 and 6 give it whatever the times are.
    struct Case {
        int state;
        float level;
        double trickle, remaining;
        long index;
    } cases[] = {
        {2, 0.79f, 0, 0, 4},        {2, 0.5f, 0, 0, 3},         {2, 0.0f, 0, 0, 0},       {3, 0.85f, 0, 0, 2},
        {3, 0.80f, 0, 0, 1},        {3, 0.99f, 0, 0, 4},        {4, 1, 3600, 3600, 0},    {4, 1, 3600, 1800, 2},
        {5, 1, 3600, 0, 5},         {1, 0.5f, 3600, 0, -1},     {6, 1, 3600, 0, -1},      {0, 0.5f, 3600, 0, -1},
        // A trickle phase learned down to nothing is all done; indices stay within the panel.
        {4, 1, 0, 0, 5},            {4, 1, -200, 100, 5},       {4, 1, 3600, -500, 5},    {4, 1, 3600, 4400, -1},
        {3, 0.5f, 0, 0, -1},        {2, -1.0f, 0, 0, -1},
    };
    // In state 4 the index follows the time left: all 3600 s left gives 0, 1800 s gives 2, and
    // below zero gives 5. More left than the whole phase, 4400 of 3600, gives -1. In state 3 a
    // level of 0.80 already gives 1, while 0.5 lies below that stage and gives -1.
    for (const Case& c : cases)
        EXPECT_EQ(BatteryViewController::chargeStageIndex(c.state, c.level, c.trickle, c.remaining), c.index)
            << "state " << c.state << " at " << c.level << ", T " << c.trickle << ", R " << c.remaining;
}

TEST(BatteryStatus, DigitsOfTheTime) {
    // The digits are two for hours and two for minutes, with seconds dropped: 18420 s is 5 h 7
    // min, so 0 5 0 7. 359999 s is 99:59:59, the largest time four digits can hold, and a negative
    // time shows as zeros.
    struct Case {
        long seconds;
        std::array<int, 4> digits;
    } cases[] = {{0, {0, 0, 0, 0}}, {18420, {0, 5, 0, 7}}, {8100, {0, 2, 1, 5}}, {64800, {1, 8, 0, 0}},
                 {359999, {9, 9, 5, 9}}, {-60, {0, 0, 0, 0}}};
    for (const Case& c : cases) EXPECT_EQ(BatteryStatusView::predictDigits(c.seconds), c.digits) << c.seconds;
}

TEST_F(Screen, LevelFillsTheBatteryToTheNearestPercent) {
    BatteryStatusView v(ui::Rect(0, 0, 320, 147));
    // The fill grows upwards from a fixed bottom at y 119 and is 88 high when full. At 0.5 it is
    // 44 high, so its top is 119 - 44 = 75. A level of -1 draws like 0.
    struct Case {
        float level;
        const char* text;
        ui::Rect fill;
    } cases[] = {
        {0.5f, "50%", ui::Rect(44, 75, 62, 44)},   {0.53f, "53%", ui::Rect(44, 119 - 0.53 * 88, 62, 0.53f * 88)},
        {0.59f, "59%", ui::Rect(44, 119 - 0.59 * 88, 62, 0.59f * 88)}, {1.0f, "100%", ui::Rect(44, 31, 62, 88)},
        {-1.0f, "0%", ui::Rect(44, 119, 62, 0)},   {0.0f, "0%", ui::Rect(44, 119, 62, 0)},
    };
    for (const Case& c : cases) {
        v.setBatteryLevel(c.level);
        EXPECT_EQ(v.percent().text(), c.text) << c.level;
        const ui::Rect f = v.batteryFillView().frame();
        EXPECT_NEAR(f.y(), c.fill.y(), 1e-4) << c.level;
        EXPECT_NEAR(f.height(), c.fill.height(), 1e-4) << c.level;
        // A full battery has its own image, and anything below 1 uses the other one. Comparing
        // find() with 0 tests that the name begins with the text, whatever follows it.
        EXPECT_EQ(v.batteryFillView().image()->name().find(c.level >= 1 ? "inner_full_bg" : "dianchi_bg2"), 0u) << c.level;
    }
}

TEST_F(Screen, StagePanelLabelsAndArrows) {
    BatteryStatusView v(ui::Rect(0, 0, 320, 147));
    // Reads the three labels in one go and writes a hidden one as "-", so that a single comparison
    // checks both text and visibility.
    auto progress = [&] {
        std::vector<std::string> texts;
        for (int k = 0; k < 3; ++k) texts.push_back(v.progressLabel(k).isHidden() ? "-" : v.progressLabel(k).text());
        return texts;
    };
    // The stage in progress has its label hidden, the one before it reads done and the one after
    // it waiting.
    v.setChargingStatusLabels(1, false);
    EXPECT_EQ(progress(), (std::vector<std::string>{"已完成", "-", "等待中"}));
    v.setChargingStatusLabels(4, true);  // beyond the stages: nothing changes
    EXPECT_EQ(progress(), (std::vector<std::string>{"已完成", "-", "等待中"}));
    // 3 is the highest number that still changes the labels; with true it marks all three stages
    // done, which sets up the restart below.
    v.setChargingStatusLabels(3, true);
    EXPECT_EQ(progress(), (std::vector<std::string>{"已完成", "已完成", "已完成"}));
    // Charging starts over: a stage that was charging is waiting again, and says so.
    v.showCurrentChargeState(2, 3);
    EXPECT_EQ(progress(), (std::vector<std::string>{"-", "等待中", "等待中"}));
    EXPECT_EQ(v.stageLogo(1).image()->name().find("logo_normal_charging"), 0u);

    ChargingIndicatorView& first = v.indicator(0);
    // Passing true starts the glow at arrow 0 and shows the indicator.
    first.highLightOfArrowWithIndex(0, true);
    EXPECT_FALSE(first.isHidden());
    EXPECT_TRUE(first.isGlowRunning());
    // The name must begin with ChargeArrow. FinishedChargeArrow contains it too, but at position
    // 8, so a finished arrow would fail here.
    for (int i = 0; i < ChargingIndicatorView::kArrows; ++i)
        EXPECT_EQ(first.arrow(i).image()->name().find("ChargeArrow"), 0u) << i;
    advance(1.0);
    EXPECT_EQ(first.currentIndex(), 2);  // the glow moved on twice
    // Passing false stops the glow and leaves a fixed picture: arrow 2, before the index, is
    // finished, while arrow 3, at the index, is not yet.
    first.highLightOfArrowWithIndex(3, false);
    EXPECT_FALSE(first.isGlowRunning());
    EXPECT_EQ(first.arrow(2).image()->name().find("FinishedChargeArrow"), 0u);
    EXPECT_EQ(first.arrow(3).image()->name().find("ChargeArrow"), 0u);
    // -1 is also what chargeStageIndex gives when no stage applies, and here it hides the whole
    // indicator.
    first.highLightOfArrowWithIndex(-1, false);
    EXPECT_TRUE(first.isHidden());
}

TEST_F(Screen, ChargingShowsTheStagesAndTheTimeToFull) {
    device(50, BatteryState::Unplugged);
    model();
    auto s = open();
    EXPECT_FALSE(s->statusView().isCharging());
    EXPECT_EQ(s->statusView().remainChargeTime(), 9 * 3600);  // 0.5 x 18 h of use
    // The screen is already open, so this checks that a change of state reaches it without
    // reopening.
    device(50, BatteryState::Charging);
    EXPECT_TRUE(s->statusView().isCharging());
    EXPECT_EQ(s->statusView().remaintimeLbl().currentTitle(), "预计充满还需");
    // 8100 s is 2 h 15 min for the missing half of the charge.
    EXPECT_EQ(s->statusView().remainChargeTime(), 8100);
    // The frames and the alpha are checked after a wait because the change of layout takes time;
    // the title and the time above are there at once.
    driver.wait(0.5);
    EXPECT_EQ(s->statusView().frame().height(), BatteryViewController::kStatusChargingHeight);
    EXPECT_EQ(s->bottomTableView().frame().y(), BatteryViewController::kTableChargingTop);
    EXPECT_EQ(s->statusView().vImgChargingAnimate().alpha(), 1);
    EXPECT_TRUE(driver.expect("50%"));
    render();
    device(50, BatteryState::Unplugged);
    driver.wait(0.5);
    EXPECT_EQ(s->statusView().remaintimeLbl().currentTitle(), "预计可用时间");
    EXPECT_EQ(s->bottomTableView().frame().y(), BatteryViewController::kTableTop);
}

TEST_F(Screen, CompletionAlertsOncePerChargeOutsideQuietHours) {
    device(100, BatteryState::Charging);
    ChargeStateMachine& m = model();
    auto s = open();
    // Clears whatever opening at 100% may have put up, so that completionAlert() answers for the
    // calls below alone.
    ui::PopupView::dismissAllSilently();
    // Full from fast charging (a revision, or a start at full) is no completion.
    s->stateMachineChangeFromState(m, 2, 6, 1.0f, 0);
    EXPECT_EQ(completionAlert(), nullptr);
    EXPECT_FALSE(s->hasShowChargeCompleteAlert());
    s->stateMachineChangeFromState(m, 4, 6, 1.0f, 0);
    auto alert = completionAlert();
    ASSERT_NE(alert, nullptr);
    EXPECT_EQ(alert->title(), "温馨提示");
    EXPECT_EQ(popups::buttonsOf(*alert), std::vector<std::string>{"我知道了"});
    EXPECT_TRUE(s->hasShowChargeCompleteAlert());
    // Dismissing the alert does not reset the flag, so the same change from 4 to 6 stays silent
    // the second time.
    ui::PopupView::dismissAllSilently();
    s->stateMachineChangeFromState(m, 4, 6, 1.0f, 0);
    EXPECT_EQ(completionAlert(), nullptr);  // once per charge

    // A revision on return does not start a new charge; any charging or unplugged state does.
    s->stateMachineReviseToState(m, 4, 1.0f, 600);
    EXPECT_TRUE(s->hasShowChargeCompleteAlert());
    // Each pass leaves state 6, which clears the flag, and then completes again from 3, which
    // alerts just as completing from 4 does. The dismissal at the end keeps one pass's alert from
    // satisfying the next.
    for (int state : {1, 2, 3, 4}) {
        s->stateMachineChangeFromState(m, 6, state, 0.9f, 100);
        EXPECT_FALSE(s->hasShowChargeCompleteAlert()) << state;
        s->stateMachineChangeFromState(m, 3, 6, 1.0f, 0);
        EXPECT_NE(completionAlert(), nullptr) << state;
        ui::PopupView::dismissAllSilently();
    }

    // Neither with the switch off nor in the quiet hours; the screen still shows the charge done.
    struct Case {
        // Each case has one reason for silence: the first has the switch off at midday, the second
        // has it on at 23:30, inside the default window of 23:00 to 08:00.
        const char *alert, *now;
    } quiet[] = {{"0", "2024-05-06T12:00:00"}, {"1", "2024-05-06T23:30:00"}};
    for (const Case& c : quiet) {
        Configuration::setObject(fnd::Value(c.alert), "KeyChargeCompleteAlert");
        at(c.now);
        // Starting a new charge first clears the flag. Without this the silence could come from
        // the once-per-charge rule and the case would prove nothing.
        s->stateMachineChangeFromState(m, 6, 2, 0.5f, 8100);
        s->stateMachineChangeFromState(m, 4, 6, 1.0f, 0);
        EXPECT_EQ(completionAlert(), nullptr) << c.alert << " " << c.now;
        EXPECT_FALSE(s->statusView().isCharging());
    }
}

TEST_F(Screen, OpeningWhenFullAlertsAtOnceButNotAgainOnReturn) {
    device(100, BatteryState::Full);
    model();
    auto s = open();
    EXPECT_NE(completionAlert(), nullptr);
    ui::PopupView::dismissAllSilently();
    // Covers the battery screen with the settings, so that the pop() after it makes the same
    // screen appear a second time.
    s->settingsAction();
    driver.wait(1);
    pop();
    EXPECT_EQ(completionAlert(), nullptr);
    // The screen is the state machine's delegate again after the return. Once it is popped itself
    // the delegate is null, so the shared machine does not keep pointing at a screen that has
    // gone.
    EXPECT_EQ(ChargeStateMachine::sharedChargeStateMachine().delegate(), s.get());
    pop();
    EXPECT_EQ(ChargeStateMachine::sharedChargeStateMachine().delegate(), nullptr);
}

TEST_F(Screen, ActivitiesOfThisDeviceScaledByLevelAndAge) {
    device(50, BatteryState::Unplugged);
    model();
    struct Platform {
        const char* name;
        // A platform the list does not know, iPad9,9 here, gives an empty table and no error.
        std::size_t rows;
    } platforms[] = {{"iPhone4,1", 7}, {"iPhone5,2", 6}, {"iPad9,9", 0}};
    for (const Platform& p : platforms) {
        SysUtils::setPlatform(p.name);
        // Calling view() is enough to load the list, so these controllers are never pushed.
        auto s = std::make_shared<BatteryViewController>();
        s->view();
        EXPECT_EQ(s->listData().size(), p.rows) << p.name;
        EXPECT_EQ(s->bottomTableView().numberOfRowsInSection(0), int(p.rows)) << p.name;
    }
    // The loop ends on the platform without rows, where rowOf() would find nothing, so a known one
    // is set before opening.
    SysUtils::setPlatform("iPhone4,1");
    auto s = open();
    const int video = rowOf(*s, "VideoName");  // 10 hours on this device
    struct Age {
        int row;
        const char* text;
    } ages[] = {{4, "4小时00分钟"}, {0, "5小时00分钟"}, {-1, "5小时00分钟"}, {99, "5小时00分钟"}};
    // At 50% the 10 hours become 5, and age row 4 cuts them to 4, a factor of 0.8. Row 0 and rows
    // outside the list leave them whole. The last row stored, 99, stays in force, so the times
    // further down are not reduced by age either.
    for (const Age& a : ages) {
        Configuration::setInt(a.row, "KeyDeviceLifeSelectedRow");
        EXPECT_EQ(s->availableTimeStringAtIndex(video), a.text) << a.row;
    }
    EXPECT_EQ(s->availableTimeStringAtIndex(99), "0小时00分钟");
    device(53, BatteryState::Unplugged);
    poll();
    // 10 h x 0.53 is 5.2999997 h in single precision: whole minutes cut off, 5 h 17 min. The row
    // follows the level the picture shows.
    auto* cell = s->bottomTableView().cellForRowAtIndexPath({0, video}).get();
    ASSERT_NE(cell, nullptr);
    EXPECT_EQ(static_cast<ui::Label*>(cell->contentView().viewWithTag(BatteryViewController::kTimeTag))->text(), "5小时17分钟");
    // 31.8 h is one day and 7.8 h, and the part of an hour is cut off, not rounded.
    EXPECT_EQ(s->remainUseTime(), "1天7小时");  // 200 h stand-by x 0.53 x 0.3 = 31.8 h
    device(73, BatteryState::Unplugged);
    poll();
    // 0.38 h is 22.8 min, shown as 22.
    EXPECT_EQ(s->availableTimeStringAtIndex(rowOf(*s, "Internet3GName")), "4小时22分钟");  // 6 h x 0.73 = 4.38 h

    // With no level at all the times are those of an empty battery.
    ChargeStateMachine::setChargeLevel(-1);
    EXPECT_EQ(s->availableTimeStringAtIndex(video), "0小时00分钟");
}

TEST_F(Screen, PromotionShowsOnceWhileTheCompanionIsAbsent) {
    model();
    Configuration::setObject(fnd::Value(true), "KeyRecommendBattery");
    // A registered scheme stands for an installed companion. This first opening must leave the
    // stored flag alone, or the second one would have no promotion to show.
    ui::Application::sharedApplication().registerURLScheme("veltobattery");
    EXPECT_EQ(open()->promotion(), nullptr);
    pop();
    ui::Application::sharedApplication().unregisterURLScheme("veltobattery");
    auto s = open();
    ASSERT_NE(s->promotion(), nullptr);
    // The flag is cleared as soon as the promotion is shown, not when it is closed.
    EXPECT_FALSE(Configuration::objectForKey("KeyRecommendBattery").truth());
    render();
    ASSERT_TRUE(driver.tap("关闭"));
    driver.wait(4);
    EXPECT_EQ(s->promotion(), nullptr);
    pop();
    // The companion is still absent here, so it is the cleared flag that keeps the promotion away.
    EXPECT_EQ(open()->promotion(), nullptr);
}
