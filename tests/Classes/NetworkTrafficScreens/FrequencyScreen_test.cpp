// The warning frequency screen over the warning manager's stored value.
#include <gtest/gtest.h>

#include "Foundation/UserDefaults.h"
#include "NetworkTrafficScreens/AlarmFrequencyViewController.h"
#include "NetworkTrafficScreens/NumSettingCell.h"
#include "NetworkTraffic/WarningMgr.h"
#include "TrafficScreen.h"
#include "UI/Label.h"
#include "UI/TableViewCell.h"
#include "support/Texts.h"

namespace {

// Runs the frequency list against the value the warning manager keeps, in both directions. One
// test writes the stored setting straight into the user defaults, opens the screen and reads back
// the checkmark. The other taps rows and asks the shared manager what was stored. Both go through
// the same standard defaults, so each case has to set or remove the key itself before the screen
// is opened.
class Frequency : public TrafficScreenTest {
protected:
    std::shared_ptr<AlarmFrequencyViewController> open() {
        auto f = std::make_shared<AlarmFrequencyViewController>();
        push(f);
        return f;
    }
    // The rows that carry the checkmark.
    static std::vector<int> ticked(AlarmFrequencyViewController& f) {
        std::vector<int> rows;
        // Asks the controller itself for all eight cells, so a row scrolled out of sight is
        // checked too and a second checkmark would show up in the result.
        for (int r = 0; r < 8; ++r)
            if (f.cellForRowAtIndexPath(f.myTableView(), ui::IndexPath::indexPathForRow(r, 0))->accessoryType() ==
                ui::TableViewCellAccessoryType::Checkmark)
                rows.push_back(r);
        return rows;
    }
};

TEST_F(Frequency, TheStoredValueIsTickedAndAnythingElseReadsAsOneDay) {
    struct Case {
        std::optional<int> stored;
        int row;
    } cases[] = {{std::nullopt, 0}, {3, 2}, {7, 6}, {100, 7}, {8, 0}, {0, 0}};
    // A stored 3 ticks row 2 and 100 ticks row 7, while 8 and 0 match no row and fall back to row
    // 0, as a missing key does.
    for (const auto& c : cases) {
        auto& defaults = fnd::UserDefaults::standard();
        if (c.stored) defaults.setInteger(*c.stored, ifdata::kNotificationFrequencyKey);
        else defaults.removeObjectForKey(ifdata::kNotificationFrequencyKey);
        auto f = open();
        EXPECT_EQ(ticked(*f), std::vector<int>{c.row}) << c.stored.value_or(-1);
        driver.back();
    }
}

TEST_F(Frequency, TappingARowStoresItsValueAndCloses) {
    auto f = open();
    EXPECT_TRUE(driver.expect(tr("Traffic Frequency")));
    ASSERT_TRUE(driver.tap("3天"));
    EXPECT_EQ(WarningMgr::sharedObject().notificationFrequency(), 3);
    EXPECT_EQ(topClass(), "ViewController");
    open();
    render();
    ASSERT_TRUE(driver.tap(tr("No alarm")));
    EXPECT_EQ(WarningMgr::sharedObject().notificationFrequency(), 100);
    EXPECT_EQ(topClass(), "ViewController");
    // The frequency's value row says so.
    auto valueRow = NumSettingCell::loadFromInterface("NumSettingCell");
    valueRow->setSectionType(1);
    valueRow->setCellType(2);
    EXPECT_EQ(valueRow->valueLabel().text(), "不提醒");
    // The bar's back button closes it too, storing nothing.
    open();
    ASSERT_TRUE(driver.tap(tr("  Back")));
    EXPECT_EQ(topClass(), "ViewController");
    EXPECT_EQ(WarningMgr::sharedObject().notificationFrequency(), 100);
}

}  // namespace
