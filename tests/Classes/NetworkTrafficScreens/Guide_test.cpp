// The first-run guide: entries written at once, kept by "完成设置", undone by Skip, Back and the
// background; its rows with monitoring; the tip; the permission probe; the home panel's tile.
#include <gtest/gtest.h>

#include <cmath>

#include "Device/LocationManager.h"
#include "NetworkTrafficScreens/NetworkTrafficSettingGuideViewController.h"
#include "NetworkTrafficScreens/NumSettingCell.h"
#include "TrafficScreen.h"
#include "TrelvaneWorks/CustomPicker.h"
#include "TrelvaneWorks/CustomSwitch.h"
#include "UI/Application.h"
#include "UI/Label.h"
#include "UI/PickerView.h"
#include "support/Texts.h"

namespace {

// Drives the setup guide as a user would and checks which entries survive each way of leaving it.
// The fixture pushes the guide with a bare controller as its home screen and counts the calls to
// its callback. Entries reach the recorder at once, so each test reads the recorder before and
// after leaving. Figures to be restored must be set before the guide is opened, since the guide
// goes back to what it found then.
class Home : public ui::ViewController {
public:
    std::string className() const override { return "Home"; }
};

class Guide : public TrafficScreenTest {
protected:
    void TearDown() override {
        dev::LocationManager::resetSimulation();
        TrafficScreenTest::TearDown();
    }
    std::shared_ptr<NetworkTrafficSettingGuideViewController> open() {
        auto g = std::make_shared<NetworkTrafficSettingGuideViewController>();
        g->setNetworkTrafficCtrl(home);
        g->clearLowTrafficAlertFlags = [this] { ++flagsCleared; };
        push(g);
        return g;
    }
    // A value entered on a row, as the number entry hands it back.
    void enter(NetworkTrafficSettingGuideViewController& g, int row, const std::string& text) {
        // Selects the row by a direct call, then types into the number box. The text counts in
        // megabytes: "500" ends up as 500 * MB in the recorder.
        g.userDidSelect(ui::IndexPath::indexPathForRow(row, 0));
        confirmOnNumberBox(text);
        driver.wait(0.5);
        settle();
    }
    int rows(NetworkTrafficSettingGuideViewController& g) { return g.tableView().numberOfRowsInSection(0); }
    void allowLocation() {
        dev::LocationManager::setAuthorizationStatus(dev::LocationAuthorizationStatus::Authorized);
        dev::LocationManager::setCurrentLocation(dev::Location(39.9, 116.4));
    }

    std::shared_ptr<Home> home = std::make_shared<Home>();
    int flagsCleared = 0;
};

TEST_F(Guide, APlanAndFinishAreKeptAndTheHomeScreenComesOnTop) {
    auto g = open();
    EXPECT_TRUE(driver.expect("完成设置"));
    enter(*g, 0, "500");
    EXPECT_EQ(recorder().contractBytes(), 500 * MB);
    render();
    ASSERT_TRUE(driver.tap("完成设置"));
    settle();
    EXPECT_EQ(recorder().contractBytes(), 500 * MB);
    EXPECT_EQ(topClass(), "Home");
    // The three are the root, the guide and Home, so finishing pushes Home and does not replace
    // the guide.
    ASSERT_EQ(nav->viewControllers().size(), 3u);  // the guide stays below the home screen
    EXPECT_EQ(flagsCleared, 1);
    EXPECT_TRUE(g->shouldSaveData());
}

TEST_F(Guide, SkipOrBackPutThePlanFoundAtTheOpeningBack) {
    for (const char* way : {"skip", "back"}) {
        SCOPED_TRACE(way);
        // Each way starts from a plan of 0, so the second pass does not depend on the undo of the
        // first.
        recorder().setContractBytes(0);
        auto g = open();
        enter(*g, 0, "500");
        EXPECT_EQ(recorder().contractBytes(), 500 * MB);
        if (std::string(way) == "skip") {
            ASSERT_TRUE(driver.tap(fnd::localizedString("跳 过")));
            EXPECT_EQ(topClass(), "Home");
            // Skip leaves Home on top of the guide, so the stack is cleared here before the next
            // pass; Back has already popped the guide.
            nav->popToRootViewControllerAnimated(false);
        } else {
            ASSERT_TRUE(driver.back());
            EXPECT_EQ(topClass(), "ViewController");
        }
        settle();
        EXPECT_EQ(recorder().contractBytes(), 0);
        EXPECT_EQ(flagsCleared, 0);
    }
}

TEST_F(Guide, ThePercentageGoesBackInTheBackgroundWhileTheGuideStaysOpen) {
    // Location must be allowed before the guide opens, or the preference would not be in effect
    // and the two extra rows, the percentage among them, would be missing.
    allowLocation();
    recorder().setRealTimeMonitor(true);
    recorder().setWarningRate(80);
    auto g = open();
    ASSERT_EQ(rows(*g), 6);
    ASSERT_TRUE(g->picker());
    g->showWarningPointPicker();
    driver.wait(0.5);
    // The rows checked here fit steps of five that start at 5: row 15 is 5 + 15 * 5 = 80 percent,
    // and row 3 is 5 + 3 * 5 = 20.
    EXPECT_EQ(g->picker()->pickerView()->selectedRowInComponent(0), 15);
    g->picker()->pickerView()->selectRow(3, 0, false);
    g->_confirmWarningPointPicker();
    driver.wait(0.5);
    EXPECT_EQ(recorder().warningRate(), 20);
    ui::Application::sharedApplication().enterBackground();
    driver.wait(0);
    settle();
    EXPECT_EQ(recorder().warningRate(), 80);
    EXPECT_EQ(topClass(), "NetworkTrafficSettingGuideViewController");
    // Later entries are provisional again.
    enter(*g, 0, "100");
    ui::Application::sharedApplication().becomeActive();
    driver.back();
    settle();
    // Going to the background undid the percentage without ending the undo: the 100 MB entered
    // afterwards is taken back too when the guide closes.
    EXPECT_EQ(recorder().contractBytes(), 0);
}

TEST_F(Guide, MonitoringShowsTheWarningAndClearingRows) {
    allowLocation();
    recorder().setRealTimeMonitor(false);
    auto g = open();
    EXPECT_EQ(rows(*g), 4);
    ASSERT_TRUE(g->thresholdSwich());
    ASSERT_TRUE(driver.tap(*g->thresholdSwich()));
    EXPECT_TRUE(recorder().isRealtimeMonitoring());
    EXPECT_EQ(rows(*g), 6);
    EXPECT_TRUE(driver.expect(tr("Clear location")));
    ASSERT_TRUE(driver.tap(*g->thresholdSwich()));
    EXPECT_EQ(rows(*g), 4);
    EXPECT_FALSE(driver.expect(tr("Clear location")));
    // Leaving by Back puts monitoring as it was at the opening.
    ASSERT_TRUE(driver.tap(*g->thresholdSwich()));
    driver.back();
    EXPECT_FALSE(recorder().realTimeMonitor());
}

TEST_F(Guide, TheInformationButtonShowsTheTipAndItsButtonTakesItAway) {
    auto g = open();
    auto* info = g->tableView().cellForRowAtIndexPath(ui::IndexPath::indexPathForRow(3, 0))->contentView().viewWithTag(
        NetworkTrafficSettingGuideViewController::kInfoButtonTag);
    ASSERT_TRUE(info);
    ASSERT_TRUE(driver.tap(*info));
    EXPECT_TRUE(driver.expect("为什么要开启实时监控"));
    render();
    ASSERT_TRUE(driver.tap("知道了"));
    EXPECT_FALSE(driver.expect("为什么要开启实时监控"));
}

TEST_F(Guide, OpeningAsksForThePermissionAndTheFirstPlaceAfterConsentSetsTheAccuracy) {
    recorder().setLocationAccuracyLevel(1);
    auto g = open();
    ASSERT_TRUE(dev::LocationManager::authorizationRequestPending());
    // Consent comes before the first place, and the level has to move from the 1 set above to 2
    // once that place arrives.
    dev::LocationManager::answerAuthorizationRequest(true);
    dev::LocationManager::setCurrentLocation(dev::Location(39.9, 116.4));
    driver.wait(0);
    settle();
    EXPECT_EQ(recorder().locationAccuracyLevel(), 2);
}

}  // namespace
