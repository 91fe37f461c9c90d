// Alerts and action sheets: button indices, the order of delegate calls when pressed or dismissed
// from code, and the list of shown popups.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "UITest.h"
#include "UI/ActionSheet.h"
#include "UI/AlertView.h"
#include "UI/Button.h"
#include "UI/Driver.h"
#include "UI/Keyboard.h"
#include "UI/TextField.h"

using namespace ui;

namespace {

// Both delegate interfaces write to one log, so a test can compare the order of callbacks as well
// as their arguments. The strings are matched exactly by the checks below, and the "sheet " prefix
// keeps action sheet entries apart from alert ones. Popups get a plain pointer to this object, so
// each test declares it before the popup and it is destroyed after the test's own reference.
struct Calls : AlertViewDelegate, ActionSheetDelegate {
    std::vector<std::string> log;
    void alertViewClickedButtonAtIndex(AlertView&, int i) override { log.push_back("clicked " + std::to_string(i)); }
    void willPresentAlertView(AlertView&) override { log.push_back("willPresent"); }
    void didPresentAlertView(AlertView&) override { log.push_back("didPresent"); }
    void alertViewWillDismissWithButtonIndex(AlertView&, int i) override { log.push_back("willDismiss " + std::to_string(i)); }
    void alertViewDidDismissWithButtonIndex(AlertView&, int i) override { log.push_back("didDismiss " + std::to_string(i)); }
    void actionSheetClickedButtonAtIndex(ActionSheet&, int i) override { log.push_back("sheet clicked " + std::to_string(i)); }
    void didPresentActionSheet(ActionSheet&) override { log.push_back("sheet didPresent"); }
    void actionSheetDidDismissWithButtonIndex(ActionSheet&, int i) override {
        log.push_back("sheet didDismiss " + std::to_string(i));
    }
};

using AlertTest = UITest;

TEST_F(AlertTest, PressedThroughTheDriverCallsClickedThenDidDismiss) {
    Calls calls;
    Driver driver;
    // Leaves the waiting to the test, which reads the log straight after the tap, while didDismiss
    // is still outstanding.
    driver.settleTime = 0;
    auto alert = std::make_shared<AlertView>("错误!", "请先选择图片!", &calls, "Cancel", std::vector<std::string>{"OK"});
    // The cancel title takes index 0 and the other titles follow, so "OK" is button 1 and the log
    // below expects "clicked 1".
    EXPECT_EQ(alert->cancelButtonIndex(), 0);
    EXPECT_EQ(alert->firstOtherButtonIndex(), 1);
    alert->show();
    driver.wait(0.5);
    EXPECT_EQ(PopupView::shownPopups().size(), 1u);
    EXPECT_TRUE(driver.expect("请先选择图片!"));
    EXPECT_EQ(driver.alertButtons(), (std::vector<std::string>{"Cancel", "OK"}));
    // The alert's window is in front and takes the touches.
    EXPECT_TRUE(Application::sharedApplication().keyWindow() != window.get());

    ASSERT_TRUE(driver.tap("OK")) << driver.lastError();
    // The popup leaves the shown list as soon as willDismiss is logged; didDismiss arrives only
    // during the wait that follows.
    EXPECT_EQ(calls.log, (std::vector<std::string>{"willPresent", "didPresent", "clicked 1", "willDismiss 1"}));
    EXPECT_TRUE(PopupView::shownPopups().empty());
    driver.wait(0.3);
    EXPECT_EQ(calls.log.back(), "didDismiss 1");
    EXPECT_EQ(Application::sharedApplication().keyWindow(), window.get());
    EXPECT_FALSE(driver.expect("请先选择图片!"));
    // Pressing a title with no popup left to hold it must report failure.
    EXPECT_FALSE(driver.pressAlertButton("OK"));
}

TEST_F(AlertTest, DismissedFromCodeSkipsClicked) {
    Calls calls;
    auto alert = std::make_shared<AlertView>("Title", "", &calls, "Cancel");
    alert->show();
    // Passing false makes the dismissal complete inside the call: nothing waits before the check,
    // yet didDismiss must already be logged.
    alert->dismissWithClickedButtonIndex(alert->cancelButtonIndex(), false);
    // Dismissed before it finished appearing: it still says it appeared, and never says clicked.
    EXPECT_EQ(calls.log, (std::vector<std::string>{"willPresent", "didPresent", "willDismiss 0", "didDismiss 0"}));
    alert->dismissWithClickedButtonIndex(0, false);  // a second dismissal does nothing
    EXPECT_EQ(calls.log.size(), 4u);
}

TEST_F(AlertTest, ActionSheetOrdersDestructiveOthersCancel) {
    Calls calls;
    Driver driver;
    auto sheet = std::make_shared<ActionSheet>("", &calls, "取消", "用电子邮件发送",
                                               std::vector<std::string>{"推特信息", "信息", "打印"});
    // Indices run destructive, others, cancel: 0 for the destructive button, 1 to 3 for the three
    // others, then 1 + 3 = 4 for cancel.
    EXPECT_EQ(sheet->destructiveButtonIndex(), 0);
    EXPECT_EQ(sheet->firstOtherButtonIndex(), 1);
    EXPECT_EQ(sheet->cancelButtonIndex(), 4);
    sheet->showInView(window.get());
    driver.wait(0.5);
    // Bottom of the screen, cancel lowest.
    EXPECT_EQ(sheet->frame().maxY(), 480);
    EXPECT_GT(sheet->buttonAtIndex(4)->frame().y(), sheet->buttonAtIndex(3)->frame().y());
    // The title must match in full, since "推特信息" at index 1 also contains "信息". The second of the
    // others is 1 + 1 = 2. No wait follows, so with the default settleTime the dismissal has to be
    // finished when the press returns.
    ASSERT_TRUE(driver.pressAlertButton("信息")) << driver.lastError();
    EXPECT_EQ(calls.log, (std::vector<std::string>{"sheet didPresent", "sheet clicked 2", "sheet didDismiss 2"}));
}

TEST_F(AlertTest, LoginStyleTakesTypingInItsFields) {
    Calls calls;
    Driver driver;
    auto alert = std::make_shared<AlertView>("Sign in", "", &calls, "Cancel", std::vector<std::string>{"OK"});
    alert->setAlertViewStyle(AlertViewStyle::LoginAndPasswordInput);
    // Asserted because the lines below dereference this field; an index past the last field gives
    // null.
    ASSERT_NE(alert->textFieldAtIndex(1), nullptr);
    EXPECT_EQ(alert->textFieldAtIndex(2), nullptr);
    EXPECT_TRUE(alert->textFieldAtIndex(1)->isSecureTextEntry());
    alert->show();
    // Nothing is tapped first, so showing the alert must already have put focus in field 0.
    ASSERT_TRUE(driver.type("alice")) << driver.lastError();
    ASSERT_TRUE(driver.tap(*alert->textFieldAtIndex(1)));
    driver.type("pw");
    EXPECT_EQ(alert->textFieldAtIndex(0)->text(), "alice");
    EXPECT_EQ(alert->textFieldAtIndex(1)->text(), "pw");
    driver.pressAlertButton("OK");
    EXPECT_EQ(Responder::firstResponder(), nullptr);  // the fields went with the alert
}

// The keyboard lies over every window: an alert shown while it is up, or bringing it up for its own
// field, stands in the room above it, where its buttons can be pressed.
TEST_F(AlertTest, AnAlertStandsAboveTheKeyboardWithItsButtonsInReach) {
    const struct {
        const char* name;
        bool fieldBehind;
        AlertViewStyle style;
    } cases[] = {
        {"typing behind it", true, AlertViewStyle::Default},
        {"its own fields", false, AlertViewStyle::LoginAndPasswordInput},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Driver driver;
        auto field = std::make_shared<TextField>(Rect(10, 100, 300, 31));
        window->addSubview(field);
        if (c.fieldBehind) {
            // Focus is taken before the alert is shown, so the keyboard is already up. In the
            // other case this field stays unfocused and the keyboard has to come from the alert's
            // own fields.
            ASSERT_TRUE(field->becomeFirstResponder());
        }
        Calls calls;
        auto alert = std::make_shared<AlertView>("重命名失败", "录音名称不能为空。", &calls, "OK");
        alert->setAlertViewStyle(c.style);
        alert->show();
        driver.wait(0.5);
        // Without a visible keyboard the position checks below would prove nothing, so the test
        // stops here.
        ASSERT_TRUE(Keyboard::shared().isVisible());
        // y grows downwards: the alert's bottom edge may touch the keyboard's top but not pass it.
        EXPECT_LE(alert->frame().maxY(), Keyboard::shared().frame().y());
        EXPECT_GE(alert->frame().y(), 20);
        EXPECT_TRUE(driver.tap("OK")) << driver.lastError();
        // Only the click matters here, so the log is searched instead of compared whole. "OK" is
        // passed as the cancel title, hence index 0.
        EXPECT_NE(std::find(calls.log.begin(), calls.log.end(), "clicked 0"), calls.log.end());
        // The window and keyboard are shared between cases. A keyboard left up by the first case
        // would let the second pass its visibility check for the wrong reason.
        field->resignFirstResponder();
        field->removeFromSuperview();
        driver.wait(0.5);
    }
}

TEST_F(AlertTest, NewestPopupAnswersFirstAndOthersCanBeFoundInWindows) {
    Calls calls;
    // Both alerts carry the same button title, so pressing by title has to choose between them.
    auto first = std::make_shared<AlertView>("First", "", &calls, "OK");
    auto second = std::make_shared<AlertView>("Second", "", &calls, "OK");
    first->show();
    second->show();
    // Screens look for alerts by walking the windows' views.
    int found = 0;
    // The cast gives null for views that aren't alerts, so each alert adds one. Only direct
    // subviews are examined, so an alert must sit at the top level of its window to be found.
    for (auto& w : Application::sharedApplication().windows())
        for (auto& v : w->subviews()) found += dynamic_cast<AlertView*>(v.get()) != nullptr;
    EXPECT_EQ(found, 2);
    // One press reaches one popup: the later alert goes at once, without a wait, and the earlier
    // one stays up.
    ASSERT_TRUE(PopupView::pressButtonTitled("OK"));
    EXPECT_FALSE(second->isVisible());
    EXPECT_TRUE(first->isVisible());
    PopupView::dismissAllSilently();
    EXPECT_FALSE(first->isVisible());
}

}  // namespace
