// The older account screens of the backup against the loopback backup service: the login's
// tries counter and auto-login switch, the fields' length limits, registration, a new password by
// text message and the password change, each with the checks that keep a request from being sent.
#include "ContactsBackup/ChangePasswordViewController.h"
#include "ContactsBackup/ContactsCustomTableViewCell.h"
#include "ContactsBackup/FetchPasswordViewController.h"
#include "ContactsBackup/HTTP.h"
#include "ContactsBackup/LoginViewController.h"
#include "ContactsBackup/RegistrationViewController.h"
#include "OlderScreens.h"
#include "TrelvaneWorks/CustomSwitchCell.h"
#include "UI/Switch.h"

namespace olderscreens {
namespace {

using State = AccountLoginState;
// Eleven digits, which just fills the phone fields, and a 139 prefix that the registration form
// accepts, unlike the 129 number among its refused rows.
const std::string kOlderPhone = "13900000001";

// Shared steps for the account screens: an account with the password "oldpass" to start from, a
// login through the visible button, and the reading and answering of an alert.
class OlderAccount : public OlderScreens {
protected:
    void registerPhone() { registerLegacy(kOlderPhone, "oldpass"); }
    std::shared_ptr<LoginViewController> openLogin() { return push(std::make_shared<LoginViewController>()); }
    // The fields are set directly, not typed into; the limits on typing have their own test. The
    // second's wait lets the service's reply arrive before the caller looks at the result.
    void logIn(LoginViewController& screen, const std::string& phone, const std::string& password) {
        screen.phoneNumber().setText(phone);
        screen.password().setText(password);
        ASSERT_TRUE(driver.tap(olderText("Log   In"))) << driver.lastError();
        driver.wait(1);
    }
    // The newest alert's message and buttons, after which it is answered with `button`.
    std::string answer(const std::string& button, std::vector<std::string>* buttons = nullptr) {
        auto alert = popups::alert();
        // A missing alert then shows up as a readable mismatch in the caller's comparison, not as
        // a null dereference.
        if (!alert) return "<no alert>";
        // The buttons are collected while the alert is still up, before one of them is pressed.
        if (buttons) *buttons = popups::buttonsOf(*alert);
        EXPECT_TRUE(driver.pressAlertButton(button)) << driver.lastError();
        return alert->message();
    }
};

// Eleven wrong passwords in a row on one screen, then the right one. The first leaves 8 tries, the
// eighth 1 and the ninth 0; the tenth and eleventh find the account locked and the counter stays
// at 0.
TEST_F(OlderAccount, WrongPasswordsCountTheTriesDownToZeroAndALoginSetsNineAgain) {
    registerPhone();
    const std::string forgotten = olderText(
        "If you have forgotten your password, click reset password, the new password will be sent text messages to "
        "your registered mobile phone number.");
    const std::string nineTimes = olderText(
        "You have the wrong password 9 times Then error 1, this account will be locked within 24 hours We recommend "
        "that you reset the password or contact Customer Service Velto");
    const std::string locked = olderText("wrong password more than ten times");
    // The order matters: the loop presses the first button, which here is "try again" and keeps
    // the login screen open for the next attempt. The locked alert has only its OK.
    const std::vector<std::string> offer = {olderText("try again"), olderText("ResetPassword")};
    const std::vector<std::string> plain = {olderText("OK")};
    // The rows hold references to the strings and button lists above, so those must be named
    // locals that live as long as the table.
    const struct {
        const std::string& message;
        const std::vector<std::string>& buttons;
        const char* left;
    } expected[] = {
        {forgotten, offer, "8"}, {forgotten, offer, "7"}, {forgotten, offer, "6"}, {forgotten, offer, "5"},
        {forgotten, offer, "4"}, {forgotten, offer, "3"}, {forgotten, offer, "2"}, {forgotten, offer, "1"},
        {nineTimes, offer, "0"}, {locked, plain, "0"},   {locked, plain, "0"},
    };
    auto screen = openLogin();
    int attempt = 0;
    for (const auto& e : expected) {
        SCOPED_TRACE("wrong password " + std::to_string(++attempt));
        logIn(*screen, kOlderPhone, "wrong1");
        std::vector<std::string> buttons;
        EXPECT_EQ(answer(e.buttons[0], &buttons), e.message);
        EXPECT_EQ(buttons, e.buttons);
        // The counter is compared as text, and it is read under the phone number that was tried.
        EXPECT_EQ(tries(kOlderPhone), e.left);
    }
    // No failed attempt may leave a password in the settings.
    EXPECT_EQ(setting(State::kLoginPassWord), "<none>");
    EXPECT_FALSE(overlayShown());

    // The right password still gets through with the counter at 0, because the login is put to the
    // service and not refused on the device's count alone.
    logIn(*screen, kOlderPhone, "oldpass");
    EXPECT_EQ(nav->topViewController(), home.get()) << "a login without a return screen goes to the backup home";
    EXPECT_EQ(tries(kOlderPhone), "9");
    EXPECT_EQ(setting(State::kLoginAccount), kOlderPhone);
    // The settings hold the digest of the password, not the text that was typed.
    EXPECT_EQ(setting(State::kLoginPassWord), backupolder::passwordDigest("oldpass"));
}

TEST_F(OlderAccount, TheResetChoiceOpensTheFetchScreenWithTheTypedPhone) {
    registerPhone();
    auto screen = openLogin();
    logIn(*screen, kOlderPhone, "wrong1");
    // The alert's message is ignored here, as the test of the tries counter checks it; only the
    // choice of button matters.
    answer(olderText("ResetPassword"));
    driver.wait(1);
    auto* fetch = top<FetchPasswordViewController>();
    ASSERT_TRUE(fetch);
    // The phone is carried over from the login form, so it need not be typed again.
    EXPECT_EQ(fetch->phoneNumber().text(), kOlderPhone);
}

TEST_F(OlderAccount, TheSwitchFollowsTheStoredChoiceAndALoginStoresIt) {
    // With nothing stored the switch starts on, and merely opening the screen writes "1". A stored
    // "0" or "1" is shown and left as it is.
    const struct {
        std::optional<std::string> stored;
        bool on;
        const char* storedAfterOpening;
    } cases[] = {{std::nullopt, true, "1"}, {"0", false, "0"}, {"1", true, "1"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored.value_or("absent"));
        // Every row sets its own starting state, because opening the screen in the row before has
        // already written a value.
        if (c.stored)
            Configuration::setObject(fnd::Value(*c.stored), State::kAutoLogin);
        else
            Configuration::removeObjectForKey(State::kAutoLogin);
        auto screen = openLogin();
        EXPECT_EQ(screen->autoLoginSwitch().uiSwitch().isOn(), c.on);
        EXPECT_EQ(setting(State::kAutoLogin), c.storedAfterOpening);
        // Leaves the screen so that the next row opens a new one, which reads the setting afresh.
        nav->popToViewController(home.get(), false);
        driver.wait(1);
    }

    registerPhone();
    auto screen = openLogin();
    window->layoutIfNeeded();  // the form's rows are placed
    ASSERT_TRUE(driver.tap(screen->autoLoginSwitch().uiSwitch())) << driver.lastError();
    // The last row left "1" stored, so this screen opened with the switch on and a single tap
    // turns it off.
    EXPECT_FALSE(screen->autoLoginSwitch().uiSwitch().isOn());
    logIn(*screen, kOlderPhone, "oldpass");
    EXPECT_EQ(setting(State::kAutoLogin), "0");
}

TEST_F(OlderAccount, FieldsTakeNoMoreThanTheirLimit) {
    // Thirteen digits against a limit of 11, so "13900000001" remains. The password below has 23
    // characters; a limit of 20 keeps "abcdefghij0123456789".
    const std::string digits = "1390000000123";
    const std::string longPassword = "abcdefghij0123456789xyz";
    auto login = openLogin();
    auto registration = push(std::make_shared<RegistrationViewController>());
    auto fetch = push(std::make_shared<FetchPasswordViewController>());
    auto change = push(std::make_shared<ChangePasswordViewController>());
    // The rows refer to the text fields themselves, so all four screens are opened first and held
    // by the locals above while the loop runs.
    const struct {
        const char* field;
        ui::TextField& target;
        const std::string& typed;
        std::size_t kept;
    } cases[] = {
        {"login phone", login->phoneNumber(), digits, 11},
        // A password registration accepts (up to 20) can be typed where it is asked for again.
        {"login password", login->password(), longPassword, 20},
        {"registration password", registration->password(), longPassword, longPassword.size()},
        {"fetch phone", fetch->phoneNumber(), digits, 11},
        {"old password", change->oldpassword(), longPassword, 20},
        {"new password", change->password(), longPassword, 20},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.field);
        // Emptied first, so the result consists of typed text alone. The field must then take the
        // focus, since typing goes to the first responder.
        c.target.setText("");
        ASSERT_TRUE(c.target.becomeFirstResponder());
        EXPECT_TRUE(driver.type(c.typed)) << driver.lastError();
        // Characters past the limit are dropped from the end and the earlier ones stay.
        EXPECT_EQ(c.target.text(), c.typed.substr(0, c.kept));
    }
}

TEST_F(OlderAccount, RegistrationChecksItsFormThenRegistersAndLogsIn) {
    auto screen = push(std::make_shared<RegistrationViewController>());
    // Each row breaks one rule: a 129 number, a space in the password, a password of five
    // characters, and two entries that differ. "abc 123" has seven characters like the accepted
    // "secret1", so its space is what fails.
    const struct {
        const char* phone;
        const char* password;
        const char* confirm;
        const char* toast;
    } refused[] = {
        {"12900000001", "secret1", "secret1", "phone number error"},
        {"13900000001", "abc 123", "abc 123", "password error"},
        {"13900000001", "abc12", "abc12", "password error"},
        {"13900000001", "secret1", "secret2", "password not consistent"},
    };
    for (const auto& r : refused) {
        SCOPED_TRACE(std::string(r.password) + "/" + r.confirm);
        screen->phoneNumber().setText(r.phone);
        screen->password().setText(r.password);
        screen->confirm().setText(r.confirm);
        ASSERT_TRUE(driver.tap(olderText("Re   gister")));
        driver.wait(1);
        EXPECT_EQ(toastText(screen->customAlertView()), olderText(r.toast));
    }
    // The last three rows used this very number, so an account under it would mean that a refused
    // form had been sent.
    EXPECT_FALSE(backup->store().legacyByPhone(kOlderPhone)) << "a refused form sends nothing";

    // The phone field still holds the valid number of the last refused row, so only the two
    // password fields need new text.
    screen->password().setText("secret1");
    screen->confirm().setText("secret1");
    // The driver's own settling pause is turned off so that the check half a second after the tap
    // falls between the success text and the login that follows it. It is put back once that login
    // is through.
    driver.settleTime = 0;
    ASSERT_TRUE(driver.tap(olderText("Re   gister")));
    driver.wait(0.5);
    EXPECT_TRUE(driver.expect(olderText("Registation Sccessed")));
    EXPECT_EQ(setting(State::kLoginPassWord), "<none>") << "the login follows a second later";
    driver.wait(1);
    driver.settleTime = 0.5;
    EXPECT_EQ(nav->topViewController(), home.get());
    EXPECT_EQ(setting(State::kLoginAccount), kOlderPhone);
    EXPECT_EQ(setting(State::kLoginPassWord), backupolder::passwordDigest("secret1"));
    EXPECT_EQ(setting(State::kAutoLogin), "1");
    // The account must exist before its password is read. The service then has to hold the same
    // digest that the device stored.
    ASSERT_TRUE(backup->store().legacyByPhone(kOlderPhone));
    EXPECT_EQ(backup->store().legacyByPhone(kOlderPhone)->password, backupolder::passwordDigest("secret1"));

    // The same phone again: the service's refusal.
    screen = push(std::make_shared<RegistrationViewController>());
    screen->phoneNumber().setText(kOlderPhone);
    screen->password().setText("secret1");
    screen->confirm().setText("secret1");
    ASSERT_TRUE(driver.tap(olderText("Re   gister")));
    driver.wait(1);
    // The wording comes from the service, so the test asks only that some text is shown and, next,
    // that the form stays open.
    EXPECT_FALSE(toastText(screen->customAlertView()).empty());
    EXPECT_EQ(nav->topViewController(), screen.get());
}

TEST_F(OlderAccount, TheFetchScreenHasTheServiceTextANewPassword) {
    registerPhone();
    auto screen = push(std::make_shared<FetchPasswordViewController>());
    EXPECT_TRUE(screen->phoneNumber().isFirstResponder());
    // Seven digits are too few: the form reports it and no text message goes out.
    screen->phoneNumber().setText("1390000");
    ASSERT_TRUE(driver.tap(olderText("ResetPassword")));
    driver.wait(1);
    EXPECT_EQ(toastText(screen->customAlertView()), olderText("Please enter a correct phone number"));
    EXPECT_TRUE(backup->textMessages().messages().empty());

    screen->phoneNumber().setText(kOlderPhone);
    ASSERT_TRUE(driver.tap(olderText("ResetPassword")));
    driver.wait(1);
    EXPECT_EQ(toastText(screen->customAlertView()), olderText("message has been sended"));
    // Exactly one message, so the refused attempt before it really sent nothing.
    ASSERT_EQ(backup->textMessages().messages().size(), 1u);
    EXPECT_EQ(backup->textMessages().messages()[0].phone, kOlderPhone);

    // Set right before the tap because it applies to the next request, which then gets no answer.
    // The screen must report a network error and take its waiting overlay down again.
    backup->failNext({svc::Failure::Kind::NoReply});
    ASSERT_TRUE(driver.tap(olderText("ResetPassword")));
    driver.wait(1);
    EXPECT_EQ(toastText(screen->customAlertView()), olderText("network error"));
    EXPECT_FALSE(overlayShown());
}

TEST_F(OlderAccount, APasswordChangeKeepsTheNewDigestAndReturnsHome) {
    registerPhone();
    auto screen = push(std::make_shared<ChangePasswordViewController>());
    // Fills in all three fields and submits. A failed assertion in here leaves only the lambda,
    // not the test around it.
    auto fill = [&](const char* old, const char* fresh, const char* again) {
        screen->oldpassword().setText(old);
        screen->password().setText(fresh);
        screen->confirm().setText(again);
        ASSERT_TRUE(driver.tap(olderText("submit new password")));
        driver.wait(1);
    };
    // No account is stored during these rows, yet the first two get the form's own messages, so
    // the fields are checked before the login is. Only the third, with a valid form, reaches "not
    // login yet".
    const struct {
        const char* old;
        const char* fresh;
        const char* again;
        const char* toast;
    } refused[] = {
        {"oldpass", "new pass", "new pass", "password error"},
        {"oldpass", "newpass1", "newpass2", "password not consistent"},
        {"oldpass", "newpass1", "newpass1", "not login yet"},
    };
    for (const auto& r : refused) {
        SCOPED_TRACE(r.toast);
        fill(r.old, r.fresh, r.again);
        EXPECT_EQ(toastText(screen->customAlertView()), olderText(r.toast));
    }

    // The stored account name is enough to count as logged in; no password is stored with it. The
    // next attempt therefore gets as far as the service, which refuses the wrong old password.
    Configuration::setObject(fnd::Value(kOlderPhone), State::kLoginAccount);
    fill("wrongpw", "newpass1", "newpass1");
    EXPECT_FALSE(toastText(screen->customAlertView()).empty()) << "the service's refusal";
    EXPECT_EQ(nav->topViewController(), screen.get());

    fill("oldpass", "newpass1", "newpass1");
    // The return to the home screen comes some time after the success, so the second waited in the
    // helper is not relied on alone.
    driver.wait(2);
    EXPECT_EQ(nav->topViewController(), home.get());
    EXPECT_EQ(setting(State::kLoginPassWord), backupolder::passwordDigest("newpass1"));
    // Logs in directly with the new digest, which proves that the service took the change and not
    // just the device's settings.
    EXPECT_EQ(HTTP::loginWithUser(kOlderPhone, backupolder::passwordDigest("newpass1"))->retcode, 0);
}

TEST_F(OlderAccount, TheBottomRowOfThePasswordChangeReadsUpright) {
    auto screen = push(std::make_shared<ChangePasswordViewController>());
    // Rows count from 0, so this is the third and last, the one for confirming the password.
    ContactsCustomTableViewCell& bottom = screen->row(2);
    // Flipped twice, the title stands upright on the screen, in the lower half of its row.
    const ui::Rect title = bottom.titleLabel().convertRectToView(bottom.titleLabel().bounds(), nullptr);
    // Both rectangles are converted to the same outer coordinates, flips included; only then can
    // their edges be compared.
    const ui::Rect row = bottom.convertRectToView(bottom.bounds(), nullptr);
    // The sum comes to 8, so the title begins 8 points below the top of its row. The tolerance
    // absorbs rounding in the conversions.
    EXPECT_NEAR(title.minY() - row.minY(), 45 - 6 - 31, 0.01);
    EXPECT_TRUE(driver.expect(olderText("password confirm")));
}

// Every form drawn at both heights passes the screen check and draws only bundle pictures.
class OlderAccountLook : public OlderAccount, public testing::WithParamInterface<int> {
protected:
    // Replaces the usual set-up so that the screens open at the height given as the test's
    // parameter.
    void SetUp() override { openAt(GetParam()); }
};

// Walks through the forms by the links a user would tap and checks each one on the way. The
// password change has no link on the login screen used here and is pushed directly.
TEST_P(OlderAccountLook, EveryFormPassesTheScreenCheck) {
    auto login = openLogin();
    look("login", GetParam());
    ASSERT_TRUE(driver.tap(olderText("new contact")));
    look("registration", GetParam());
    // The link to the fetch screen is on the login form, so registration has to be left first.
    nav->popToViewController(login.get(), false);
    driver.wait(1);
    ASSERT_TRUE(driver.tap(olderText("Bringing back password")));
    auto* fetch = top<FetchPasswordViewController>();
    ASSERT_TRUE(fetch);
    // The fetch screen takes the focus as it opens. Ending the edit and waiting a second gets the
    // keyboard out of the way before the form is checked.
    fetch->view()->endEditing(true);
    driver.wait(1);
    look("fetch", GetParam());
    push(std::make_shared<ChangePasswordViewController>());
    look("change", GetParam());
}

// The whole walk runs once per height, each as a test of its own.
INSTANTIATE_TEST_SUITE_P(Heights, OlderAccountLook, testing::Values(480, 568));

}  // namespace
}  // namespace olderscreens
