// Activation and binding against the loopback account service: the tour by the last login's code,
// the phone step's routes by the account status, the mode sheet, binding and activating.
#include "AccountCentre/UCActivateBindController.h"
#include "AccountCentre/UCActivateDoneController.h"
#include "AccountCentre/UCActivateViewController.h"
#include "AccountCentre/UCModifyUserNameController.h"
#include "AccountCentre/UCStartActivateController.h"
#include "AccountScreens.h"
#include "AccountCentre/UCAccount.h"
#include "Crypto/Digest.h"
#include "Foundation/Format.h"
#include "UI/ImageView.h"

namespace accounttest {
namespace {

// Drives the activation screens from a stored legacy login to their end: the tour opens the phone
// step, and the phone step leads either to the binding form or to its own step one, where a sheet
// picks the mode. The Activation tests first call legacyLogin, because the screens are judged
// against the stored login keys. The helpers then walk the stack with real taps, and the tests
// read the top screen, its fields and the settings left behind. The parameterised fixture at the
// end needs no login and measures only the tour's layout.
constexpr const char* kLegacyPhone = "13900000001";

class Activation : public AccountScreens {
protected:
    // A legacy account logged in as the login screen leaves it, with the code it answered.
    void legacyLogin(int code) {
        // A failed assertion here leaves only this helper, and the calling test runs on.
        ASSERT_TRUE(account->addLegacyAccount(kLegacyPhone, "oldpass"));
        Configuration::setObject(fnd::Value(kLegacyPhone), State::kLoginAccount);
        // The password is kept as its MD5 digest in hex, the same form tour() hands to the screen,
        // so both sides hold an equal value.
        Configuration::setObject(fnd::Value(crypto::md5Hex(std::string_view("oldpass"), false)), State::kLoginPassWord);
        Configuration::setObject(fnd::Value(code), State::kLoginRetCode);
        Configuration::setObject(fnd::Value("1"), State::kNotActivated);
        ucaccount::storeNow(State::kNotActivatedDate);
    }
    std::shared_ptr<UCStartActivateController> tour() {
        auto t = std::make_shared<UCStartActivateController>();
        t->setOldUser(kLegacyPhone);
        t->setOldPwd(crypto::md5Hex(std::string_view("oldpass"), false));
        // The return screen is the root, so a test that pushes another screen under the tour can
        // tell a return to the root from a pop of one screen.
        t->setRetVc(root);
        return push(t);
    }
    // From the tour through the phone step with the number, to the screen it opens.
    ui::ViewController* throughPhoneStep(const std::string& phone) {
        // The result is a raw pointer that the navigation stack keeps alive, so it is good only
        // until that screen is popped. The checks are EXPECT because gtest's ASSERT macros cannot
        // be used in a function that returns a value. A missing phone step gives null, which the
        // callers' dynamic_cast passes on to their own assertion.
        tour();
        EXPECT_TRUE(driver.tap(UCText("Activate now")));
        auto* step0 = top<UCActivateViewController>();
        if (!step0) return nullptr;
        // Sets the text outright instead of typing it, since the field may already hold the legacy
        // phone and typed characters would join it.
        field(*step0, {0, 0}).setText(phone);
        submit(*step0);
        return nav->topViewController();
    }
    void choose(const std::string& mode) {
        ASSERT_TRUE(driver.pressAlertButton(mode)) << driver.lastError();
        driver.wait(1);
    }
};

TEST_F(Activation, ThePhoneTakenCodeLeavesOnlyActivateNowAndItsReturnPopsOneScreen) {
    legacyLogin(1004);
    // This screen lies between the root and the tour. With code 1004 the return must land here,
    // although the tour's return screen is the root.
    auto before = push(std::make_shared<ui::ViewController>());
    auto t = tour();
    // With no second button beside it, the button takes 300 of the screen's 320 points.
    EXPECT_EQ(t->activateButton().frame().size, ui::Size(300, 36));
    EXPECT_FALSE(t->nextTimeButton());
    ASSERT_TRUE(driver.tap(UCText("Activate now")));
    auto* step0 = top<UCActivateViewController>();
    ASSERT_TRUE(step0);
    EXPECT_EQ(step0->stepView().lblIndicator().text(), fnd::format(UCText("You handy %@ has used by a Velto account"), {kLegacyPhone}));
    EXPECT_EQ(field(*step0, {0, 0}).text(), kLegacyPhone);
    EXPECT_FALSE(driver.expect(UCText("Next time")));
    // Pops the phone step first, so the Back tapped below is the tour's own.
    nav->popViewControllerAnimated(false);
    driver.wait(1);
    ASSERT_TRUE(driver.tap(UCText("  Back")));
    driver.wait(1);
    EXPECT_EQ(nav->topViewController(), before.get());
}

TEST_F(Activation, OtherwiseNextTimeAndTheReturnLeaveToTheReturnScreenAndChangeNothing) {
    legacyLogin(1000);
    for (const char* leave : {"Next time", "  Back"}) {
        // The extra screen makes the stack root, plain, tour. Ending at the root therefore proves
        // that the exit skipped a screen and did not just pop one.
        push(std::make_shared<ui::ViewController>());
        tour();
        ASSERT_TRUE(driver.tap(UCText(leave))) << leave;
        driver.wait(1);
        EXPECT_EQ(nav->topViewController(), root.get()) << leave;
    }
    // The phone step's own "Next time" asks first.
    tour();
    ASSERT_TRUE(driver.tap(UCText("Activate now")));
    ASSERT_TRUE(driver.tap(UCText("Next time")));
    // Cancel must keep the phone step open, and only the OK of the second question leaves it.
    ASSERT_TRUE(driver.pressAlertButton(UCText("Cancel")));
    EXPECT_TRUE(top<UCActivateViewController>());
    ASSERT_TRUE(driver.tap(UCText("Next time")));
    ASSERT_TRUE(driver.pressAlertButton(UCText("OK")));
    driver.wait(1);
    EXPECT_EQ(nav->topViewController(), root.get());
    // Putting activation off must leave the legacy login as it was, still marked as not activated.
    EXPECT_EQ(setting(State::kNotActivated), "1");
    EXPECT_EQ(setting(State::kLoginAccount), kLegacyPhone);
}

TEST_F(Activation, ACentralAccountOfThePhoneOpensTheBindingFormLockedOnItsBestName) {
    legacyLogin(1000);
    ASSERT_TRUE(account->addCentralAccount("kate", "katepass", "13900000002", "kate@example.com"));
    ASSERT_TRUE(account->addCentralAccount("liam", "liampass", "13900000003"));
    // This user is added straight to the store so that it has neither a user name nor an e-mail
    // address. The store takes the password as a digest.
    svc::CloudUser automatic;
    automatic.phone = "13900000004";
    automatic.password = crypto::md5Hex(std::string_view("autopass"), false);
    ASSERT_TRUE(account->store().addUser(automatic));
    const struct {
        const char* phone;
        const char* prefill;
    } cases[] = {{"13900000002", "kate@example.com"}, {"13900000003", "liam"}, {"13900000004", "13900000004"}};
    for (const auto& c : cases) {
        auto* bind = dynamic_cast<UCActivateBindController*>(throughPhoneStep(c.phone));
        ASSERT_TRUE(bind) << c.phone;
        UCTextField& name = field(*bind, {1, 0});
        EXPECT_EQ(name.text(), c.prefill);
        // The name is locked because it was derived from the phone just entered; the user supplies
        // only the code and the password.
        EXPECT_FALSE(name.isEnabled());
        EXPECT_EQ(bind->legacyAccount().phoneNumber, c.phone);
        // The phone entered and the legacy login are carried separately: the first changes with
        // each row while the old user stays the same.
        EXPECT_EQ(bind->legacyAccount().oldUser, kLegacyPhone);
        nav->popToRootViewControllerAnimated(false);
        driver.wait(61);  // a minute before the next code
    }
}

TEST_F(Activation, WithoutACentralAccountOrWithAFailedStatusTheFormOpensAtStepOne) {
    legacyLogin(1000);
    for (bool failedStatus : {false, true}) {
        SCOPED_TRACE(failedStatus ? "failed status" : "no central account");
        tour();
        ASSERT_TRUE(driver.tap(UCText("Activate now")));
        // Queued after the phone step is open and right before the submit, so that the failure
        // meets a request of the submit. The form must then open as if no central account had been
        // found.
        if (failedStatus) account->failNext({svc::Failure::Kind::Code, 3});
        submit(*top<UCActivateViewController>());
        auto* step1 = top<UCActivateViewController>();
        ASSERT_TRUE(step1 && step1->step() == 1);
        EXPECT_EQ(step1->legacyAccount().phoneNumber, kLegacyPhone);
        ASSERT_TRUE(popups::sheet()) << "the mode sheet opens at once";
        choose(UCText("Cancel"));
        EXPECT_EQ(step1->activateMode(), UCActivateViewController::kModeNone);
        // Without a mode there is nothing to submit, so the action button stays hidden until one
        // is chosen.
        EXPECT_TRUE(step1->stepView().btn().isHidden());
        nav->popToRootViewControllerAnimated(false);
        driver.wait(1);
    }
    // 1401, a code asked for within the minute, still opens step 1.
    tour();
    ASSERT_TRUE(driver.tap(UCText("Activate now")));
    submit(*top<UCActivateViewController>());
    EXPECT_EQ(top<UCActivateViewController>()->step(), 1u);
}

TEST_F(Activation, SwitchingModesRebuildsTheRowsAndKeepsTheTypedCode) {
    legacyLogin(1000);
    // The legacy phone has no central account here, so the phone step leads to step one and not to
    // the binding form.
    auto* step1 = dynamic_cast<UCActivateViewController*>(throughPhoneStep(kLegacyPhone));
    ASSERT_TRUE(step1);
    choose(UCText("Bind to Velto user"));
    ui::TableView& table = step1->stepView().tv();
    // Binding adds a second section for the account's name and password below the code and mode
    // rows.
    EXPECT_EQ(table.numberOfSections(), 2);
    EXPECT_EQ(table.frame().height(), 234);
    EXPECT_EQ(step1->stepView().btn().currentTitle(), UCText("login and bind Velto account"));
    EXPECT_EQ(step1->stepView().btn().frame().width(), 300);
    // Typed before the switch, so that the check after it shows the code surviving the rebuilt
    // rows.
    fill(*step1, {0, 0}, "123456");
    // The mode row's cover opens the sheet again.
    ui::View* cover = UCListViewController::cellAt(table, {0, 1})->contentView().viewWithTag(UCActivateViewController::kModeButtonTag);
    ASSERT_TRUE(cover);
    ASSERT_TRUE(driver.tap(*cover));
    choose(UCText("activate and register"));
    EXPECT_EQ(table.numberOfSections(), 1);
    EXPECT_EQ(field(*step1, {0, 0}).text(), "123456");
    EXPECT_EQ(field(*step1, {0, 1}).text(), UCText("activate and register"));
    EXPECT_EQ(step1->stepView().btn().currentTitle(), UCText("Activate Velto account in one step"));
    EXPECT_FALSE(step1->stepView().btn().isHidden());
}

TEST_F(Activation, BindingChecksItsFieldsThenMovesTheLoginToThePhone) {
    legacyLogin(1000);
    svc::CloudUser automatic;
    automatic.phone = "13900000004";
    automatic.email = "auto@example.com";
    automatic.password = crypto::md5Hex(std::string_view("autopass"), false);
    ASSERT_TRUE(account->store().addUser(automatic));
    auto* step1 = dynamic_cast<UCActivateViewController*>(throughPhoneStep(kLegacyPhone));
    ASSERT_TRUE(step1);
    choose(UCText("Bind to Velto user"));
    const struct {
        const char* code;
        const char* name;
        const char* password;
        std::string message;
    } refused[] = {
        {"", "auto@example.com", "autopass", UCText("please input sms code")},
        {"123456", "", "autopass", UCText("please input Velto user name")},
        {"123456", "auto@example.com", "", UCText("please input Velto login password")},
    };
    for (const auto& c : refused) {
        // All three fields are set again each time, or the gap left by the row before would still
        // be there.
        field(*step1, {0, 0}).setText(c.code);
        field(*step1, {1, 0}).setText(c.name);
        field(*step1, {1, 1}).setText(c.password);
        submit(*step1);
        EXPECT_EQ(toast(*step1), c.message);
        // Lets the toast go before the next submit, so that an old message is not read as the new
        // one.
        driver.wait(5);
    }
    // The real code is the one sent to the number given at the phone step.
    field(*step1, {0, 0}).setText(lastCode(kLegacyPhone));
    field(*step1, {1, 0}).setText("auto@example.com");
    field(*step1, {1, 1}).setText("autopass");
    submit(*step1);
    auto* done = top<UCActivateDoneController>();
    ASSERT_TRUE(done);
    // The bound account's name is automatic: only the phone and the e-mail address show.
    EXPECT_EQ(done->statementContent(), std::string(kLegacyPhone) + "/auto@example.com+Velto密码");
    // The account was named by its e-mail address, yet the login is stored under the phone.
    EXPECT_EQ(setting(State::kLoginAccount), kLegacyPhone);
    EXPECT_EQ(setting(State::kLoginRetCode), "0");
    // A finished binding drops what marked the login as legacy, the stored digest included.
    for (const char* gone : {State::kNotActivated, State::kNotActivatedDate, State::kLoginPassWord})
        EXPECT_EQ(setting(gone), "<none>") << gone;
}

TEST_F(Activation, ActivatingAndRegisteringLeadsThroughTheUserNameToTheOldPassword) {
    legacyLogin(1000);
    auto* step1 = dynamic_cast<UCActivateViewController*>(throughPhoneStep(kLegacyPhone));
    ASSERT_TRUE(step1);
    choose(UCText("activate and register"));
    fill(*step1, {0, 0}, lastCode(kLegacyPhone));
    submit(*step1);
    auto* nameScreen = top<UCModifyUserNameController>();
    ASSERT_TRUE(nameScreen);
    EXPECT_EQ(nameScreen->modifyUserType(), UCModifyUserNameController::kActivation);
    // The account is already activated when the name screen opens, so skipping the name loses
    // nothing but the name.
    EXPECT_EQ(setting(State::kNotActivated), "<none>");
    EXPECT_EQ(setting(State::kLoginAccount), kLegacyPhone);

    const struct {
        const char* name;
        int type;
        std::string content;
    } cases[] = {
        {"", UCActivateDoneController::kRegisteredWithoutName, std::string(kLegacyPhone) + "+Halvern原密码"},
        {"mona_3", UCActivateDoneController::kRegisteredWithName, std::string(kLegacyPhone) + "/mona_3+Halvern原密码"},
    };
    // Both rounds use the same name screen: popping the done screen uncovers it again, which keeps
    // the pointer valid. Skipping comes first, while no name has been set.
    for (const auto& c : cases) {
        // An empty name stands for skipping the step, which has its own button instead of the
        // submit.
        if (*c.name) {
            field(*nameScreen, {0, 0}).setText(c.name);
            submit(*nameScreen);
        } else {
            ASSERT_TRUE(driver.tap(UCText("Jump")));
            driver.wait(1);
        }
        auto* done = top<UCActivateDoneController>();
        ASSERT_TRUE(done);
        EXPECT_EQ(done->activateType(), c.type);
        EXPECT_EQ(done->statementContent(), c.content);
        nav->popViewControllerAnimated(false);
        driver.wait(1);
    }
    // Setting a name replaces the phone as the stored login; after the skipped round alone it
    // would still be the phone.
    EXPECT_EQ(setting(State::kLoginAccount), "mona_3");
}

}  // namespace
}  // namespace accounttest

namespace accounttest {
namespace {

class TourHeights : public AccountScreens, public testing::WithParamInterface<int> {
protected:
    // Opens once at the parameter's height instead of the base fixture's fixed 480.
    void SetUp() override { open(GetParam()); }
};

// The tour's seven pictures touch on the smaller screen; the 4-inch one spreads them from y 7.
TEST_P(TourHeights, ThePicturesStackFromTheTopWithTheTallScreensGaps) {
    auto tour = std::make_shared<UCStartActivateController>();
    push(tour);
    std::vector<double> tops;
    double previousBottom = 0;
    std::vector<double> gaps;
    // The gaps are measured in subview order, so they hold only while the pictures are added from
    // top to bottom.
    for (const auto& v : tour->view()->subviews()) {
        auto* picture = dynamic_cast<ui::ImageView*>(v.get());
        // Passes over other views and image views without an image. Searching backwards from
        // position 0 matches only at the start of the name, so this is a prefix test.
        if (!picture || !picture->image() || picture->image()->name().rfind("uc_activatestart_", 0) != 0) continue;
        // The first picture has nothing above it, so seven tops give six gaps.
        if (!tops.empty()) gaps.push_back(picture->frame().minY() - previousBottom);
        tops.push_back(picture->frame().minY());
        previousBottom = picture->frame().maxY();
    }
    // Must stop the test on a wrong count, since the first top is read next.
    ASSERT_EQ(tops.size(), 7u);
    if (GetParam() == 568) {
        EXPECT_EQ(tops[0], 7);
        // The gaps add up to 69, and with the 7 above the first picture to 76, within the 88
        // points that 568 has over 480.
        EXPECT_EQ(gaps, (std::vector<double>{6, 7, 21, 7, 21, 7}));
    } else {
        EXPECT_EQ(tops[0], 0);
        // The parentheses matter: they build six zeros, while braces would build the two values 6
        // and 0.
        EXPECT_EQ(gaps, std::vector<double>(6, 0));
    }
    // The last picture ends above the buttons' bar.
    EXPECT_LE(previousBottom, tour->activateButton().frame().minY() - 13);
}

// Runs the test once for each branch of the height check; without this line it would have no
// parameters to run with.
INSTANTIATE_TEST_SUITE_P(Screens, TourHeights, testing::Values(480, 568));

}  // namespace
}  // namespace accounttest
