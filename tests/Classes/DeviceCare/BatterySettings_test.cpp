// The battery settings (quiet hours, the alert switch, the battery's age) and the care tips.
#include "DeviceCare/BatteryInfoView.h"
#include "DeviceCare/BatteryInfoViewController.h"
#include "DeviceCare/BatterySettingController.h"
#include "DeviceCare/ChargingLineView.h"
#include "DeviceCare/ChargingStageView.h"
#include "DeviceCare/CustomActionSheet.h"
#include "DeviceCare/CustomPickerView.h"
#include "Foundation/NotificationCenter.h"
#include "Foundation/UserDefaults.h"
#include "ScreenFixture.h"
#include "TrelvaneWorks/CustomPageControl.h"
#include "TrelvaneWorks/CustomSwitchCell.h"
#include "UI/Button.h"
#include "UI/ImageView.h"
#include "UI/Label.h"
#include "UI/Switch.h"
#include "UI/TextView.h"

namespace {

// Works on the stored configuration from both sides: tests store values before open() and read
// them back after using the controls or after pop(), since the quiet hours are written when the
// screen is left.
class Settings : public ScreenTest {
protected:
    std::shared_ptr<BatterySettingController> open() { return push(std::make_shared<BatterySettingController>()); }
    // Tells an absent key from a stored 0: an empty optional removes the key, so that a case
    // cannot inherit the value of the one before it.
    static void quietHours(std::optional<long> start, std::optional<long> end) {
        for (auto [key, value] : {std::pair{"KeyChargeTipFreeTimeStart", start}, std::pair{"KeyChargeTipFreeTimeEnd", end}}) {
            if (value)
                Configuration::setInt(std::int32_t(*value), key);
            else
                Configuration::removeObjectForKey(key);
        }
    }
};

// Seconds since midnight, the form in which the quiet hours are stored: hm(23, 30) is 82800 + 1800
// = 84600.
constexpr long hm(int h, int m) { return h * 3600L + m * 60L; }

}  // namespace

TEST_F(Settings, QuietHoursIncludeBothEndsAndMayCrossMidnight) {
    // A start later than the end means a window across midnight: 23:00 to 08:00 holds both 23:00
    // and 07:59. A start of 0 counts as midnight as long as the end is not 0 as well, so 0 to 60
    // is quiet at 00:01 and over at 00:02.
    struct Case {
        std::optional<long> start, end;
        const char* now;
        bool quiet;
    } cases[] = {
        {hm(23, 0), hm(8, 0), "07:59", true},    {hm(23, 0), hm(8, 0), "08:00", true},
        {hm(23, 0), hm(8, 0), "23:00", true},    {hm(23, 0), hm(8, 0), "08:01", false},
        {hm(23, 0), hm(8, 0), "22:59", false},   {hm(13, 0), hm(14, 0), "13:30", true},
        {hm(13, 0), hm(14, 0), "12:59", false},  {hm(13, 0), hm(14, 0), "14:01", false},
        // No window stored, or both ends 0: the default 23:00 to 08:00.
        {0, 0, "23:30", true},                   {std::nullopt, std::nullopt, "03:00", true},
        {0, 0, "12:00", false},                  {0, 60, "00:01", true},
        {0, 60, "00:02", false},                 {std::nullopt, hm(1, 0), "00:30", true},
    };
    for (const Case& c : cases) {
        quietHours(c.start, c.end);
        // The 30 seconds show that whole minutes are compared: 08:00:30 still counts as quiet with
        // an end of 08:00.
        at((std::string("2024-05-06T") + c.now + ":30").c_str());
        EXPECT_EQ(BatterySettingController::isInTipFreeTime(0), c.quiet)
            << c.start.value_or(-1) << " to " << c.end.value_or(-1) << " at " << c.now;
    }
    quietHours(hm(23, 0), hm(8, 0));
    at("2024-05-06T22:00:00");
    // The argument is added to the present time: 22:00 plus 3600 s is 23:00, the first quiet
    // minute.
    EXPECT_TRUE(BatterySettingController::isInTipFreeTime(3600));  // asked for an hour on
}

TEST_F(Settings, WheelShowsTheWindowAndAnEndOnTheStartMovesOn) {
    // The start is the last minute of the day, so that moving the end one minute past it has to
    // wrap to midnight.
    quietHours(hm(23, 59), hm(7, 30));
    auto s = open();
    EXPECT_EQ(s->workingTimeLable().text(), "23:59 至 07:30");
    s->setTipFreeTime();
    driver.wait(1);
    EXPECT_TRUE(s->isPickerUp(s->datePicker()));
    EXPECT_FALSE(s->dismissButton().isHidden());
    // The row comes first and the wheel second. Turning the hour keeps the minutes, so 07:30
    // becomes 23:30.
    s->datePicker().userSelectRow(23, BatterySettingController::kEndHour);
    EXPECT_EQ(s->workingTimeLable().text(), "23:59 至 23:30");
    // An end of 23:59 would equal the start, so it moves on to 00:00 and not to 24:00.
    s->datePicker().userSelectRow(59, BatterySettingController::kEndMinute);  // on the start: one minute on
    EXPECT_EQ(s->workingTimeLable().text(), "23:59 至 00:00");
    s->dismissPicker();
    driver.wait(1);
    EXPECT_FALSE(s->isPickerUp(s->datePicker()));
    EXPECT_TRUE(s->dismissButton().isHidden());
    render();
    pop();
    EXPECT_EQ(Configuration::intForKey("KeyChargeTipFreeTimeStart"), hm(23, 59));
    // The wrapped end is stored as 0. With a start other than 0 this means midnight, not the
    // default window, which needs both ends to be 0.
    EXPECT_EQ(Configuration::intForKey("KeyChargeTipFreeTimeEnd"), 0);
}

TEST_F(Settings, LeavingWritesBothEndsEvenUnchanged) {
    quietHours(std::nullopt, std::nullopt);
    open();
    // Nothing is touched between opening and leaving, so the values stored are the defaults the
    // screen fell back on, now written out.
    pop();
    EXPECT_EQ(Configuration::intForKey("KeyChargeTipFreeTimeStart"), BatterySettingController::kDefaultStart);
    EXPECT_EQ(Configuration::intForKey("KeyChargeTipFreeTimeEnd"), BatterySettingController::kDefaultEnd);
}

TEST_F(Settings, AlertSwitchAndBatteryAge) {
    Configuration::setObject(fnd::Value("0"), "KeyChargeCompleteAlert");
    auto s = open();
    EXPECT_FALSE(s->tip().uiSwitch().isOn());
    EXPECT_EQ(Configuration::intForKey("KeyDeviceLifeSelectedRow"), 0);  // written when absent
    window->layoutIfNeeded();  // the rows as drawn
    ASSERT_TRUE(driver.tap(s->tip().uiSwitch()));
    // The switch is stored as the text "1" or "0", not as a boolean or a number, and is written at
    // each tap.
    EXPECT_EQ(Configuration::objectForKey("KeyChargeCompleteAlert"), fnd::Value("1"));
    ASSERT_TRUE(driver.tap(s->tip().uiSwitch()));
    EXPECT_EQ(Configuration::objectForKey("KeyChargeCompleteAlert"), fnd::Value("0"));

    int told = 0;
    // The observer captures a local counter by reference, so it has to be removed before the test
    // ends, as is done below.
    auto token = fnd::NotificationCenter::defaultCenter().addObserver(kUsedTimeHasSelectedNotification,
                                                                      [&](const fnd::Notification&) { ++told; });
    EXPECT_EQ(s->timeLabel().text(), "半年以内");
    s->setUseTime();
    driver.wait(1);
    // One turn of the wheel does three things at once: it posts the notification a single time,
    // stores the row and renames the label. No closing of the picker is needed.
    s->agePicker().userSelectRow(4, 0);
    EXPECT_EQ(told, 1);
    EXPECT_EQ(Configuration::intForKey("KeyDeviceLifeSelectedRow"), 4);
    EXPECT_EQ(s->timeLabel().text(), "两年到三年");
    fnd::NotificationCenter::defaultCenter().removeObserver(token);

    // A stored age outside the list names no age, and the wheel starts from the top.
    Configuration::setInt(-1, "KeyDeviceLifeSelectedRow");
    // Setting the configuration directly does not go through the wheel, so the label is refreshed
    // by hand here and the wheel after it.
    s->batteryHealthSelected();
    EXPECT_EQ(s->timeLabel().text(), "");
    s->agePicker().updateSelectedRow();
    EXPECT_EQ(s->agePicker().selectedRowInComponent(0), 0);
}

TEST_F(Settings, OlderAgeSheetKeepsItsOwnRow) {
    auto sheet = std::make_shared<CustomActionSheet>("电池已使用时间", "我知道了");
    // This sheet starts at row 2 when nothing is stored, unlike the settings screen, which writes
    // row 0.
    EXPECT_EQ(sheet->pickerView().selectedRowInComponent(0), 2);  // nothing stored yet
    EXPECT_EQ(sheet->listData().size(), 6u);
    sheet->pickerView().selectRow(5, 0, false);
    // Selecting the row in code is followed by the button call, which stores it. It goes to the
    // user defaults under its own key, so the age chosen on the settings screen stays untouched.
    sheet->actionSheetClickedButtonAtIndex(*sheet, 0);
    EXPECT_EQ(fnd::UserDefaults::standard().integerForKey("SelectedRow"), 5);
    EXPECT_FALSE(Configuration::hasKey("KeyDeviceLifeSelectedRow"));
}

TEST_F(Settings, TipsBreakTheirTextAndBuildPagesAsTheyComeNear) {
    // The tips hold a backslash followed by the letter n, two characters, and tipText turns each
    // such pair into a line break.
    EXPECT_EQ(BatteryInfoViewController::tipText("one\\ntwo\\n"), "one\ntwo\n");
    // A backslash before another letter, or as the last character, stays as it is; the last one
    // has no character after it to look at.
    EXPECT_EQ(BatteryInfoViewController::tipText("a\\b\\"), "a\\b\\");
    auto s = push(std::make_shared<BatteryInfoViewController>());
    const int count = int(s->tips().size());
    // The scrolling below expects page 4 to exist, so fewer than five tips would make that check
    // meaningless.
    ASSERT_GE(count, 5);
    // Lists the pages that exist as views by looking up their tags, counted from kPageTagBase, so
    // a page not built yet is simply left out.
    auto built = [&] {
        std::vector<int> pages;
        for (int k = 0; k < count; ++k)
            if (s->scrollView().viewWithTag(BatteryInfoViewController::kPageTagBase + k)) pages.push_back(k);
        return pages;
    };
    EXPECT_EQ(built(), std::vector<int>{0});
    auto* first = dynamic_cast<BatteryInfoView*>(s->scrollView().viewWithTag(BatteryInfoViewController::kPageTagBase));
    ASSERT_NE(first, nullptr);
    // The page shows text that has passed through tipText: it has real line breaks and no
    // backslash left over.
    EXPECT_NE(first->contextView().text().find('\n'), std::string::npos);
    EXPECT_EQ(first->contextView().text().find('\\'), std::string::npos);
    render();

    // Moving to page 3 builds everything up to its neighbour, page 4, including pages 1 and 2,
    // which were jumped over. Page 0 is kept.
    s->scrollView().setContentOffset(ui::Point(3 * BatteryInfoView::kWidth, 0));
    EXPECT_EQ(built(), (std::vector<int>{0, 1, 2, 3, 4}));
    // Setting the offset in code involves no finger and no slowing down, so the end of the
    // movement is reported by hand before the page control is checked.
    s->scrollViewDidEndDecelerating(s->scrollView());
    EXPECT_EQ(s->pageControl().currentPage(), 3);
    // Each page lies where its index puts it.
    for (int k : built()) EXPECT_EQ(s->scrollView().viewWithTag(BatteryInfoViewController::kPageTagBase + k)->frame().x(), k * BatteryInfoView::kWidth);
}

TEST_F(Settings, ViewsNothingOpensFollowTheCharge) {
    ChargingLineView line(ui::Rect(0, 0, 285, 44));
    line.normalChargingTime = 7;
    line.setBatteryLevel(0.5f);
    // Half of the first line's full width of 114. The second line stays hidden until the level
    // reaches 1.
    EXPECT_EQ(line.line(0).frame().width(), 57);
    EXPECT_TRUE(line.line(1).isHidden());
    line.setBatteryLevel(1.0f);
    EXPECT_EQ(line.line(0).frame().width(), 114);
    EXPECT_FALSE(line.line(1).isHidden());
    EXPECT_EQ(line.line(1).frame().width(), 39);  // 7 x 114 / 20 in whole numbers
    EXPECT_EQ(line.circle(1).image()->name().find("bg_chongdian_deng1"), 0u);

    struct Pressed : ChargingStageViewDelegate {
        std::vector<int> stages;
        void buttonAction(int stage) override { stages.push_back(stage); }
    } pressed;
    auto stages = std::make_shared<ChargingStageView>(ui::Rect(0, 0, 320, 80));
    stages->setButtonDelegate(&pressed);
    // The view has to be in the window for a tap at a point to find it.
    window->addSubview(stages);
    // x 270 lies in the last third of the 320 wide view, and stages count from 0, so stage 2 is
    // reported.
    ASSERT_TRUE(driver.tap(ui::Point(270, 40)));
    EXPECT_EQ(pressed.stages, std::vector<int>{2});
    // Takes the view out of the window before the local delegate it was given goes out of scope.
    stages->removeFromSuperview();
}
