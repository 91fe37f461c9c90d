// The login screen against the loopback account service: the login state it records, where a
// login leads, and the wrong-password counter per typed name.
#include "AccountCentre/CheckBoxButton.h"
#include "AccountCentre/UCAccount.h"
#include "AccountCentre/UCLoginViewController.h"
#include "AccountCentre/UCModifyUserNameController.h"
#include "AccountCentre/UCResetPasswordController.h"
#include "AccountCentre/UCStartActivateController.h"
#include "AccountScreens.h"
#include "Crypto/Digest.h"
#include "Foundation/Format.h"

namespace accounttest {
namespace {

// Logs in through the real screen and checks what each answer leaves behind: the stored login
// keys, the tries left for the typed name, and the screen, alert or toast that follows. A test
// prepares accounts, settings or a queued failure first, then calls open and logIn, since the
// service's reply decides everything after the tap. Failures are queued right before the login
// that should meet them. An alert has to be answered before the next attempt on the same screen.
class Login : public AccountScreens {
protected:
    std::shared_ptr<UCLoginViewController> screen;

    // Hides the base fixture's open(double), whose own SetUp still calls the base one. Calling it
    // again replaces the screen, which lets a loop start each round with a fresh form.
    void open() {
        screen = std::make_shared<UCLoginViewController>();
        screen->setRetVc(root);
        push(screen);
    }
    void logIn(const std::string& account, const std::string& password) {
        // Both fields are overwritten, so repeated attempts do not depend on what the screen
        // filled in or on the last try.
        field(screen->table(), {0, 0}).setText(account);
        field(screen->table(), {0, 1}).setText(password);
        ASSERT_TRUE(driver.tap(UCText("Log   In"))) << driver.lastError();
        driver.wait(1);
    }
    // The message of the shown alert, after which it is dismissed with `button`.
    std::string answerAlert(const std::string& button) {
        auto alert = popups::alert();
        // Returns a readable marker instead of stopping, so the caller's comparison fails with it
        // in the output.
        if (!alert) return "<no alert>";
        // The message is read before the button press takes the alert away.
        const std::string message = alert->message();
        EXPECT_TRUE(driver.pressAlertButton(button)) << driver.lastError();
        return message;
    }
};

TEST_F(Login, AFreshCounterCountsDownTheWrongPasswordsOfTheTypedName) {
    const std::string forgotten = UCText(
        "If you have forgotten your password, click reset password, the new password will be sent text messages to your "
        "registered mobile phone number.");
    const std::string format = UCText(
        "You have the wrong password %d times Then error %d, this account will be locked within 24 hours We recommend "
        "that you reset the password or contact Customer Service Velto");
    const std::string zero =
        UCText("You input wrong username or password and can try zero times, if you forget password, please reset it");
    const struct {
        std::string message;
        const char* left;
    } expected[] = {
        {forgotten, "8"}, {forgotten, "7"}, {forgotten, "6"}, {forgotten, "5"},
        {forgotten, "4"}, {forgotten, "3"}, {fnd::format(format, {7, 3}), "2"},
        {fnd::format(format, {8, 2}), "1"}, {fnd::format(format, {9, 1}), "0"},
        {zero, "0"}, {zero, "0"},
    };
    open();
    for (const auto& e : expected) {
        // The service answers "wrong password" every time; locking is its own business.
        account->failNext({svc::Failure::Kind::Code, 5009});
        logIn("Carol", "wrong1");
        EXPECT_EQ(answerAlert(UCText("try again")), e.message);
        EXPECT_EQ(tries("Carol"), e.left);
    }
    EXPECT_EQ(tries("carol"), "<none>") << "the counter is kept per name as typed";
    EXPECT_EQ(setting(State::kLoginAccount), "<none>") << "a failure records no login";
}

TEST_F(Login, TheLockedAnswerZeroesTheCounterWithoutTheResetChoice) {
    // Starting from 5 shows that the locked answer sets the count to 0 at once; an ordinary wrong
    // password would leave 4.
    ucaccount::setTriesLeft("dave", "5");
    open();
    account->failNext({svc::Failure::Kind::Code, 5025});
    logIn("dave", "wrong1");
    auto alert = popups::alert();
    ASSERT_TRUE(alert);
    EXPECT_EQ(popups::buttonsOf(*alert), std::vector<std::string>{UCText("OK")});
    EXPECT_EQ(tries("dave"), "0");
}

TEST_F(Login, TheResetChoiceOfTheWrongPasswordAlertOpensTheResetWithTheStoredAccount) {
    Configuration::setObject(fnd::Value("erin"), State::kLoginAccount);
    open();
    // The answer is forced, so the account need not exist in the service.
    account->failNext({svc::Failure::Kind::Code, 5009});
    logIn("erin", "wrong1");
    answerAlert(UCText("ResetPassword"));
    driver.wait(1);
    auto* reset = top<UCResetPasswordController>();
    ASSERT_TRUE(reset);
    EXPECT_EQ(reset->userName(), "erin");
    EXPECT_FALSE(reset->noAcceptMobile());
    // The reset inherits the login's return screen, so it can go back to the root when it is done.
    EXPECT_EQ(reset->retVc(), root);
}

TEST_F(Login, ANameOfItsOwnReturnsAndReplacesTheTypedAccount) {
    ASSERT_TRUE(account->addCentralAccount("frank", "secret1", "13800000001"));
    // An old reminder date and a lowered count are planted here, so that the checks below can see
    // the login clear the one and restore the other to 9.
    ucaccount::storeNow(State::kNotSetUserDate);
    ucaccount::setTriesLeft("13800000001", "2");
    open();
    logIn("13800000001", "secret1");
    EXPECT_EQ(nav->topViewController(), root.get());
    // The phone was typed, but the account's own user name is what gets stored.
    EXPECT_EQ(setting(State::kLoginAccount), "frank");
    EXPECT_EQ(setting(State::kLoginRetCode), "0");
    EXPECT_EQ(setting(State::kAutoLogin), "1") << "the box is checked when the key is absent";
    EXPECT_EQ(setting(State::kNotSetUserDate), "<none>");
    // A central login keeps no password digest, unlike a legacy one.
    EXPECT_EQ(setting(State::kLoginPassWord), "<none>");
    EXPECT_EQ(tries("13800000001"), "9");
}

TEST_F(Login, AnAccountWithoutANameOfItsOwnGoesToTheUserNameScreen) {
    // A registered phone account has only its automatic name, and no e-mail address.
    const struct {
        bool replyWithoutUser;
    } cases[] = {{false}, {true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.replyWithoutUser ? "no user record" : "automatic name");
        // Without this the date stored in the first round would satisfy the check in the second.
        Configuration::removeObjectForKey(State::kNotSetUserDate);
        if (c.replyWithoutUser) {
            // Code 0 is a success, but the forced reply carries no user record, so the screen has
            // no name to find.
            account->failNext({svc::Failure::Kind::Code, 0});
        } else {
            svc::CloudUser u;
            u.phone = "13800000002";
            u.password = crypto::md5Hex(std::string_view("secret1"), false);
            ASSERT_TRUE(account->store().addUser(u));
        }
        open();
        logIn("13800000002", "secret1");
        auto* nameScreen = top<UCModifyUserNameController>();
        ASSERT_TRUE(nameScreen);
        // The same screen also serves activation; here it must open in its stand-alone mode.
        EXPECT_EQ(nameScreen->modifyUserType(), UCModifyUserNameController::kSetOnItsOwn);
        EXPECT_EQ(nameScreen->retVc(), root);
        EXPECT_NE(setting(State::kNotSetUserDate), "<none>");
        // With no name to replace it, the account stays as it was typed.
        EXPECT_EQ(setting(State::kLoginAccount), "13800000002");
        nav->popToRootViewControllerAnimated(false);
        driver.wait(1);
    }
}

TEST_F(Login, AnAutomaticPrefixInAnyCaseWithAnEmailIsAcceptedButNotCopied) {
    ASSERT_TRUE(account->addCentralAccount("gina", "secret1", "13800000003", "gina@example.com"));
    // Works on a copy of the stored user and writes it back. The account was added just above, so
    // the lookup finds it.
    auto u = *account->store().centralByName("gina");
    // The prefix is in lower case, so the check for an automatic name must ignore case.
    u.username = "veltou77";
    ASSERT_TRUE(account->store().updateUser(u));
    open();
    logIn("gina@example.com", "secret1");
    // The e-mail address is what spares this user the name screen; an automatic name without one
    // leads there.
    EXPECT_EQ(nav->topViewController(), root.get());
    EXPECT_EQ(setting(State::kLoginAccount), "gina@example.com");
    EXPECT_EQ(setting(State::kNotSetUserDate), "<none>");
}

TEST_F(Login, ALegacyAccountKeepsItsDigestAndOpensTheTour) {
    const struct {
        bool phoneTaken;
        const char* code;
        double activateWidth;
    } cases[] = {{false, "1000", 145}, {true, "1004", 300}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        // Each round has its own phone, so the second is not affected by the account of the first.
        const std::string phone = c.phoneTaken ? "13900000004" : "13900000005";
        ASSERT_TRUE(account->addLegacyAccount(phone, "oldpass"));
        if (c.phoneTaken) {
            // A central account on the same phone is what turns the answer from 1000 into 1004.
            ASSERT_TRUE(account->addCentralAccount("hank", "secret1", phone));
        }
        open();
        logIn(phone, "oldpass");
        auto* tour = top<UCStartActivateController>();
        ASSERT_TRUE(tour);
        EXPECT_EQ(setting(State::kLoginRetCode), c.code);
        EXPECT_EQ(setting(State::kLoginPassWord), crypto::md5Hex(std::string_view("oldpass"), false));
        EXPECT_EQ(setting(State::kNotActivated), "1");
        EXPECT_NE(setting(State::kNotActivatedDate), "<none>");
        EXPECT_EQ(tour->oldUser(), phone);
        EXPECT_EQ(tour->activateButton().frame().width(), c.activateWidth);
        // Compares two truth values: the button to put activation off exists exactly when the
        // phone is free.
        EXPECT_EQ(tour->nextTimeButton() != nullptr, !c.phoneTaken);
        nav->popToRootViewControllerAnimated(false);
        driver.wait(1);
    }
}

TEST_F(Login, AnUncheckedAutoLoginBoxStoresZeroAndTheShowBoxRevealsWhileTyping) {
    ASSERT_TRUE(account->addCentralAccount("ivan", "secret1", "13800000006"));
    open();
    UCTextField& password = field(screen->table(), {0, 1});
    EXPECT_TRUE(password.isSecureTextEntry());
    ASSERT_TRUE(driver.tap(password));
    // Typed through the keyboard, not set, because the test is about the box being tapped in the
    // middle of typing.
    ASSERT_TRUE(driver.type("secret1"));
    ASSERT_TRUE(driver.tap(screen->showPasswordBox()));
    EXPECT_FALSE(password.isSecureTextEntry());
    EXPECT_TRUE(password.isFirstResponder()) << "the keyboard stays up";
    // This choice is stored at the tap, while the auto-login choice below waits for a login.
    EXPECT_EQ(setting(State::kShouldShowPassword), "1");
    ASSERT_TRUE(driver.tap(screen->autoLoginBox()));
    EXPECT_FALSE(screen->autoLoginBox().isChecked());
    EXPECT_EQ(setting(State::kAutoLogin), "<none>") << "the choice is saved only by a login";
    field(screen->table(), {0, 0}).setText("ivan");
    screen->loginNow();
    driver.wait(1);
    // An explicit 0 is needed, because an absent key counts as checked.
    EXPECT_EQ(setting(State::kAutoLogin), "0");
}

TEST_F(Login, EmptyFieldsAreToldAndNothingIsSent) {
    open();
    logIn("", "secret1");
    EXPECT_EQ(toast(*screen), UCText("please input account"));
    // Gives the first toast time to leave, so the second check reads its own message.
    driver.wait(5);
    logIn("kim", "");
    EXPECT_EQ(toast(*screen), UCText("please input Velto login password"));
    // Both refusals are made on the screen, before a request goes out.
    EXPECT_EQ(account->requestCount(), 0u);
}

TEST_F(Login, NoReplyAndOtherRefusalsAreToasts) {
    open();
    // No answer at all, as opposed to an answer with an error code, which is tried next.
    account->failNext({svc::Failure::Kind::NoReply});
    logIn("lee", "secret1");
    EXPECT_EQ(toast(*screen), UCText("network error"));
    driver.wait(5);
    account->failNext({svc::Failure::Kind::Code, 1104});
    logIn("lee", "secret1");
    EXPECT_EQ(toast(*screen), "账号不存在");
    // This refusal is not a wrong password, so no counter is started for the name.
    EXPECT_EQ(tries("lee"), "<none>");
}

// A success reply without "errno" (which the runner counts as 0) stores 0, so the backup counts
// the user as logged in; otherwise the code goes in as the reply gave it.
TEST(LoginState, TheReturnCodeIsStoredAsReceivedOrZero) {
    const struct {
        fnd::Value reply;
        fnd::Value stored;
    } cases[] = {
        {fnd::Value(fnd::Dictionary{}), fnd::Value(0)},
        {fnd::Value(fnd::Dictionary{{"errno", fnd::Value(1004)}}), fnd::Value(1004)},
        {fnd::Value(fnd::Dictionary{{"errno", fnd::Value("1000")}}), fnd::Value("1000")},
    };
    for (const auto& c : cases) {
        ucaccount::storeRetCode(c.reply);
        // Compares the stored values themselves, since setting() would show the number 1000 and
        // the text 1000 alike.
        EXPECT_EQ(Configuration::objectForKey(State::kLoginRetCode), c.stored);
    }
    // The last row left 1000 behind, so 0 is stored again before asking whether there was a login.
    ucaccount::storeRetCode(fnd::Value(fnd::Dictionary{}));
    EXPECT_TRUE(State::hadLogin());
}

}  // namespace
}  // namespace accounttest
