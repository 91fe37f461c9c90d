// The vault settings screen: the auto-lock chooser and its stored times, the lockout switch and
// its confirmation, the file order, and the password row without and with a password.
#include "AppShell/SBSwitch.h"
#include "Data/VaultTestSupport.h"
#include "UI/Driver.h"
#include "UI/Label.h"
#include "UI/NavigationController.h"
#include "UI/PopupView.h"
#include "UI/TableViewCell.h"
#include "VaultUITest.h"
#include "ZadiviDav/Controllers/PictureSafeSettingViewController.h"
#include "ZadiviDav/Data/SafeBoxDataProvider.h"
#include "ZadiviDav/Views/Settings/ZadiviDavSettingView.h"
#include "support/Texts.h"

namespace {

// Drives the vault's settings screen through taps, alert buttons and switch events, then checks
// both what the screen shows and what the shared data provider holds. The fixture puts a
// navigation controller in the test window, and each test calls open() to push a new settings
// screen on it. The provider is one shared object, so a value stored before open() is what the new
// screen has to show, and values carry over between the steps of a test.
SafeBoxDataProvider& vault() { return SafeBoxDataProvider::sharedSafeBoxDataProvider(); }

class VaultSettings : public VaultUITest {
protected:
    // The base class goes first because the window is used here. The plain root controller leaves
    // something to go back to when the settings screen is popped.
    void SetUp() override {
        VaultUITest::SetUp();
        nav = std::make_shared<ui::NavigationController>(std::make_shared<BasicViewController>());
        nav->setNavigationBarHidden(true, false);
        ui::setRootViewController(*window, nav);
    }
    // Runs even when an ASSERT has ended the test early, so a popup left open is dismissed before
    // the screen and its navigation controller are released.
    void TearDown() override {
        ui::PopupView::dismissAllSilently();
        screen.reset();
        nav.reset();
        VaultUITest::TearDown();
    }
    void open() {
        screen = std::make_shared<PictureSafeSettingViewController>();
        nav->pushViewController(screen, false);
        driver.wait(0);
    }
    // Needs open() first, since screen is null until then. A row without a cell gives "?", which
    // fails the comparison instead of dereferencing null.
    std::string detail(int section, int row) const {
        auto cell = screen->settingView().tableView().cellForRowAtIndexPath(ui::IndexPath::indexPathForRow(row, section));
        return cell ? cell->detailTextLabel()->text() : "?";
    }

    ui::Driver driver;
    std::shared_ptr<ui::NavigationController> nav;
    std::shared_ptr<PictureSafeSettingViewController> screen;
};

TEST_F(VaultSettings, AutoLockRowShowsTheStoredTimeAndTheChooserStoresTheChoice) {
    const struct {
        double stored;
        const char* shown;
        // The chooser row expected to be selected. The stored 30 matches no row of its own: it
        // shows as 60 seconds, row 0. A stored 0 means never, row 5.
        int row;
    } cases[] = {{90, "90秒", 1}, {30, "60秒", 0}, {0, "永不", 5}, {240, "4分钟", 4}};
    for (const auto& c : cases) {
        vault().setAutoLockTime(c.stored);
        open();
        EXPECT_EQ(detail(1, 0), c.shown) << c.stored;
        ASSERT_TRUE(driver.tap(tr("Auto lock screen")));
        EXPECT_EQ(screen->pickerView().selectedRowInComponent(0), c.row) << c.stored;
        EXPECT_FALSE(screen->dismissPicker().isHidden());
        ASSERT_TRUE(driver.back());
    }
    // The loop left 240 stored, so the 0 expected below can only come from choosing row 5.
    open();
    ASSERT_TRUE(driver.tap(tr("Auto lock screen")));
    screen->pickerView().selectRow(5, 0, false);
    screen->didSelectRow(screen->pickerView(), 5, 0);
    EXPECT_EQ(vault().getAutoLockTime(), 0);
    EXPECT_EQ(detail(1, 0), "永不");
    ASSERT_TRUE(driver.tap(screen->dismissPicker()));
    EXPECT_TRUE(screen->dismissPicker().isHidden());
    // A top edge at or beyond the view's height puts the picker wholly below the visible area.
    EXPECT_GE(screen->pickerView().frame().y(), screen->view()->bounds().height());
}

TEST_F(VaultSettings, LockoutSwitchAsksFirstAndStoresTheAnswer) {
    open();
    SBSwitch& sw = screen->settingView().swAntiViolence();
    // A maximum of 0 wrong passwords means the lockout is off.
    EXPECT_EQ(sw.isOn(), vault().getMaxWrongLoginPasswordTimes() != 0);
    const struct {
        const char* answer;
        int maximum;
        bool on;
    } cases[] = {{"确定", 10, true}, {"取消", 0, false}};
    for (const auto& c : cases) {
        // Each case starts from off. The first leaves 10 stored, so after the cancelled one that
        // must have become 0.
        sw.setOn(false);
        sw.setOn(true);
        sw.sendActionsForControlEvents(ui::ControlEventValueChanged);
        ASSERT_TRUE(driver.expect(tr("Anti-violence crack protection")));
        ASSERT_TRUE(driver.pressAlertButton(c.answer));
        EXPECT_EQ(vault().getMaxWrongLoginPasswordTimes(), c.maximum) << c.answer;
        EXPECT_EQ(sw.isOn(), c.on) << c.answer;
    }
    // Switched on and confirmed again, so that switching off has a stored maximum to clear.
    sw.setOn(true);
    sw.sendActionsForControlEvents(ui::ControlEventValueChanged);
    ASSERT_TRUE(driver.pressAlertButton(tr("OK")));
    sw.setOn(false);
    sw.sendActionsForControlEvents(ui::ControlEventValueChanged);  // off: no question
    EXPECT_TRUE(ui::PopupView::shownPopups().empty());
    EXPECT_EQ(vault().getMaxWrongLoginPasswordTimes(), 0);
}

TEST_F(VaultSettings, FileOrderFlipsAndPasswordRowNeedsAPassword) {
    open();
    // The starting order is read, not assumed; two taps must bring back both the stored order and
    // its text.
    const bool first = vault().isSortedByAscending();
    const std::string firstText = detail(2, 0);
    ASSERT_TRUE(driver.tap(tr("File Order")));
    EXPECT_NE(vault().isSortedByAscending(), first);
    EXPECT_NE(detail(2, 0), firstText);
    ASSERT_TRUE(driver.tap(tr("File Order")));
    EXPECT_EQ(vault().isSortedByAscending(), first);
    EXPECT_EQ(detail(2, 0), firstText);

    ASSERT_TRUE(driver.tap(tr("Modify password")));
    EXPECT_EQ(nav->viewControllers().size(), 2u);  // no vault password yet: nothing opens
    ASSERT_TRUE(driver.tap(tr("Change Password Question")));
    // Root, settings and the question screen make three; the password row above left it at two.
    ASSERT_EQ(nav->viewControllers().size(), 3u);
    EXPECT_EQ(nav->viewControllers().back()->className(), "SBSafeQuestionController");
}

}  // namespace
