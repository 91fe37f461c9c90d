// Password reset and change against the loopback account service: which phone gets the code, the
// two step-0 screens' letter-case rules, the web page, what a reset records, and where a change
// goes and what it keeps.
#include "AccountCentre/UCAccount.h"
#include "AccountCentre/UCChangePasswordController.h"
#include "AccountCentre/UCResetPasswordController.h"
#include "AccountScreens.h"
#include "Crypto/Digest.h"
#include "Foundation/Format.h"
#include "TrelvaneWorks/AttributedLabel.h"
#include "TrelvaneWorks/Hud.h"
#include "UI/Application.h"

namespace accounttest {
namespace {

// Runs the reset and change screens end to end and compares three places afterwards: the screens,
// the stored login settings and the accounts held by the service. A reset starts by submitting a
// typed name at step 0; the service's answer decides whether step 1, a second step 0 or the web
// page follows. A change is a single screen whose path depends on the kind of account signed in:
// legacy accounts go through a replaceable function, the others through the account service. The
// helper here makes the lower-case digest in which passwords are stored and compared.
std::string md5(const std::string& text) { return crypto::md5Hex(std::string_view(text), false); }

class Reset : public AccountScreens {
protected:
    // Returns whichever reset screen is on top after the submit, which may be step 1 or still a
    // step 0, so callers check step() before going on. The pointer lasts only as long as the stack
    // holds the screen.
    UCResetPasswordController* start(const std::string& typed) {
        auto screen = std::make_shared<UCResetPasswordController>();
        screen->setRetVc(root);
        // The name is handed over before the push and nothing is typed afterwards, so the submit
        // below works with this text.
        screen->setUserName(typed);
        push(screen);
        submit(*screen);
        return top<UCResetPasswordController>();
    }
    // Step 1 filled and submitted.
    void setNewPassword(UCResetPasswordController& step1, const std::string& code, const std::string& password,
                        const std::string& confirmation) {
        for (int row = 0; row < 3; ++row) field(step1, {0, row}).setText("");
        field(step1, {0, 0}).setText(code);
        field(step1, {0, 1}).setText(password);
        field(step1, {0, 2}).setText(confirmation);
        // No wait follows, unlike in the registration helper: callers look at the toast or alert
        // at once and must let a toast leave before the next round.
        submit(step1);
    }
    // The list belongs to the shared application object and only its growth says something about a
    // test, so the sizes are compared before and after.
    std::vector<std::string> opened() const { return ui::Application::sharedApplication().openedURLs(); }
};

TEST_F(Reset, AnAutomaticallyNamedAccountGetsTheCodeAtTheTypedText) {
    // The user is put into the store by hand with a phone and no user name, which is what makes
    // the account an automatically named one.
    svc::CloudUser u;
    u.phone = "13800000000";
    u.password = md5("walk1234");
    ASSERT_TRUE(account->store().addUser(u));
    auto* step1 = start("13800000000");
    ASSERT_TRUE(step1 && step1->step() == 1);
    EXPECT_EQ(step1->phoneNumber(), "13800000000");
    EXPECT_EQ(step1->accountType(), 2);
    // Step 0 already notes that this account has no name of its own, before the password is reset.
    EXPECT_NE(setting(State::kNotSetUserDate), "<none>");
    setNewPassword(*step1, lastCode("13800000000"), "fresh789", "fresh789");
    ASSERT_TRUE(popups::alert(UCText("Reset password done")));
    EXPECT_EQ(setting(State::kLoginAccount), "13800000000");
    EXPECT_EQ(account->store().centralByPhone("13800000000")->password, md5("fresh789"));
    ASSERT_TRUE(driver.pressAlertButton(UCText("OK")));
    driver.wait(1);
    EXPECT_EQ(nav->topViewController(), root.get());
}

TEST_F(Reset, TheFirstStepZeroIgnoresLetterCaseAndTheSecondComparesExactly) {
    ASSERT_TRUE(account->addCentralAccount("nina", "secret1", "13800000005"));
    auto* step1 = start("NINA");
    ASSERT_TRUE(step1 && step1->step() == 1) << "accepted in other letter case";
    EXPECT_EQ(step1->phoneNumber(), "13800000005");
    nav->popToRootViewControllerAnimated(false);
    // A code has just gone to this phone, and the service refuses another within a minute, so the
    // next start would not get one without the wait.
    driver.wait(61);

    // Named by the phone, the account must be named by its user name on a second step-0 screen.
    start("13800000005");
    auto alert = popups::alert(UCText("In order for safety, please input your username/email"));
    ASSERT_TRUE(alert);
    ASSERT_TRUE(driver.pressAlertButton(UCText("OK")));
    driver.wait(1);
    auto* second = top<UCResetPasswordController>();
    ASSERT_TRUE(second && second->noAcceptMobile() && second->step() == 0);
    EXPECT_EQ(field(*second, {0, 0}).text(), "");
    EXPECT_EQ(field(*second, {0, 0}).placeholder(), UCText("Username/Email"));
    // Counted before the mismatched name, because the second step 0 already knows the account and
    // must refuse without asking the service again.
    const std::size_t before = account->requestCount();
    field(*second, {0, 0}).setText("NINA");
    submit(*second);
    EXPECT_EQ(toast(*second), fnd::format(UCText("Your input is not match the info of phone:%@"), {"13800000005"}));
    EXPECT_EQ(account->requestCount(), before);
    field(*second, {0, 0}).setText("nina");
    submit(*second);
    auto* finalStep = top<UCResetPasswordController>();
    ASSERT_TRUE(finalStep && finalStep->step() == 1);
    EXPECT_EQ(finalStep->userName(), "nina");
}

// All three counters start at 3. The reset knows the typed e-mail address and the phone that got
// the code, so those two go back to 9. The user name was not typed and keeps its 3, although it
// belongs to the same account.
TEST_F(Reset, ADoneResetFillsEveryCounterItNamesAndTheLoginAccount) {
    ASSERT_TRUE(account->addCentralAccount("olga", "secret1", "13800000006", "olga@example.com"));
    for (const char* name : {"13800000006", "olga@example.com", "olga"}) ucaccount::setTriesLeft(name, "3");
    auto* step1 = start("olga@example.com");
    ASSERT_TRUE(step1 && step1->step() == 1);
    setNewPassword(*step1, lastCode("13800000006"), "fresh789", "fresh789");
    ASSERT_TRUE(popups::alert(UCText("Reset password done")));
    EXPECT_EQ(setting(State::kLoginAccount), "olga@example.com");
    EXPECT_EQ(tries("13800000006"), "9");
    EXPECT_EQ(tries("olga@example.com"), "9");
    EXPECT_EQ(tries("olga"), "3");
    EXPECT_EQ(setting(State::kLoginRetCode), "0");
}

// The same reset is run twice, once with the service's own answer and once with 1004 forced. Both
// must end in the done alert, with the code received stored as the login result.
TEST_F(Reset, TheLegacyAnswersCountAsDoneAndKeepTheLowerCaseDigest) {
    ASSERT_TRUE(account->addLegacyAccount("13900000007", "oldpass"));
    const struct {
        bool forced1004;
        const char* code;
    } cases[] = {{false, "1000"}, {true, "1004"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        // Cleared in each round, so that the value found after step 0 was written in that round
        // and is not left over from the one before.
        Configuration::removeObjectForKey(State::kNotActivated);
        auto* step1 = start("13900000007");
        ASSERT_TRUE(step1 && step1->step() == 1);
        EXPECT_EQ(setting(State::kNotActivated), "1") << "the status found a legacy account not yet activated";
        // Armed only after step 0, whose own requests would otherwise use up the forced answer
        // before the reset is submitted.
        if (c.forced1004) account->failNext({svc::Failure::Kind::Code, 1004});
        setNewPassword(*step1, lastCode("13900000007"), "Fresh789", "Fresh789");
        ASSERT_TRUE(popups::alert(UCText("Reset password done")));
        EXPECT_EQ(setting(State::kLoginRetCode), c.code);
        // The backup service checks a legacy account's password by this lower-case digest.
        EXPECT_EQ(setting(State::kLoginPassWord), md5("Fresh789"));
        ASSERT_TRUE(driver.pressAlertButton(UCText("OK")));
        // The next round asks for a code to the same number, which the service allows again only
        // after a minute.
        driver.wait(61);
    }
    EXPECT_EQ(account->store().legacyByPhone("13900000007")->password, md5("Fresh789"));
}

// The code is checked first, and only for being present: "1" gets past it and lets the password
// rules answer. As in registration, 123456 with 1234567 is reported as a mismatch before its
// weakness is considered.
TEST_F(Reset, StepOneChecksItsFieldsInOrderAndItsRetrieveButtonTellsNothing) {
    ASSERT_TRUE(account->addCentralAccount("pete", "secret1", "13800000008"));
    auto* step1 = start("pete");
    ASSERT_TRUE(step1 && step1->step() == 1);
    const struct {
        const char* code;
        const char* password;
        const char* confirmation;
        std::string message;
    } refused[] = {
        {"", "fresh789", "fresh789", UCText("please input sms code")},
        {"1", "abc", "abc", fnd::localizedString("password error")},
        {"1", "123456", "1234567", UCText("password not consistent")},
        {"1", "123456", "123456", UCText("password is weak")},
    };
    for (const auto& c : refused) {
        setNewPassword(*step1, c.code, c.password, c.confirmation);
        EXPECT_EQ(toast(*step1), c.message) << c.password;
        driver.wait(5);
    }
    driver.wait(60);
    // Since the button gives no sign on the screen, the number of text messages sent by the
    // service is the proof that the tap worked.
    const std::size_t texts = account->messages().size();
    ui::View* retrieve = UCListViewController::cellAt(step1->stepView().tv(), {0, 0})->contentView().viewWithTag(
        UCStepViewController::kSmsCodeButtonTag);
    ASSERT_TRUE(retrieve);
    ASSERT_TRUE(driver.tap(*retrieve));
    driver.wait(1);
    EXPECT_EQ(account->messages().size(), texts + 1);
    EXPECT_EQ(toast(*step1), "");
    EXPECT_EQ(top<UCResetPasswordController>(), step1);
}

TEST_F(Reset, WithoutASecurePhoneTheWebPageIsOfferedAndTheLinkOpensItToo) {
    ASSERT_TRUE(account->addCentralAccount("ruth", "secret1", "13800000009"));
    // A copy of the stored user is edited and written back. The account is created with a phone
    // and loses it here, so the reset finds no number for a code.
    auto u = *account->store().centralByName("ruth");
    u.phone.clear();
    ASSERT_TRUE(account->store().updateUser(u));
    const std::string page = UCResetPasswordController::resetPageURL();
    EXPECT_EQ(page, "http://account.halvern.example/findpwd/");
    const std::size_t before = opened().size();
    auto* screen = start("ruth");
    auto alert = popups::alert();
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->message(), UCText("You can reset your password in website:") + page);
    ASSERT_TRUE(driver.pressAlertButton(UCText("Reset in website")));
    ASSERT_EQ(opened().size(), before + 1);
    EXPECT_EQ(opened().back(), page);

    AttributedLabel* link = screen->linkLabel();
    ASSERT_TRUE(link && link->links().size() == 1);
    // The link's start and length must cut exactly the address out of the label's text, without
    // the words before it.
    EXPECT_EQ(link->text().substr(link->links()[0].start, link->links()[0].length), page);
    // A link that wraps has one rectangle for each line, and the middle of each must open the
    // page. With two parts the total becomes before + 3: one opening from the alert and two from
    // the taps.
    for (const ui::Rect& part : link->rectsForLink(link->links()[0])) {
        // Converting to a null view gives window coordinates, the ones in which the driver taps.
        const ui::Rect onScreen = link->convertRectToView(part, nullptr);
        ASSERT_TRUE(driver.tap(ui::Point{onScreen.midX(), onScreen.midY()}));
        EXPECT_EQ(opened().back(), page);
    }
    EXPECT_EQ(opened().size(), before + 1 + link->rectsForLink(link->links()[0]).size());
    // Two points in from the label's top left corner lies the text before the link, so the count
    // must stay as it was.
    ASSERT_TRUE(driver.tap(ui::Point{link->convertRectToView(link->bounds(), nullptr).minX() + 2,
                                     link->convertRectToView(link->bounds(), nullptr).minY() + 2}));
    EXPECT_EQ(opened().size(), before + 1 + link->rectsForLink(link->links()[0]).size()) << "the lead text opens nothing";
}

class Change : public AccountScreens {
protected:
    // Held by the fixture and not just by the stack, so that a test can still read the toast and
    // the overlay after the screen has been left. Each call of change replaces it with a new
    // screen.
    std::shared_ptr<UCChangePasswordController> screen;
    void change(const std::string& old, const std::string& fresh, const std::string& confirmation) {
        screen = std::make_shared<UCChangePasswordController>();
        screen->setRetVc(root);
        push(screen);
        field(screen->table(), {0, 0}).setText(old);
        field(screen->table(), {0, 1}).setText(fresh);
        field(screen->table(), {0, 2}).setText(confirmation);
        // A failed assertion here ends only this helper; the calling test goes on with its next
        // line.
        ASSERT_TRUE(driver.tap(UCText("submit new password")));
        driver.wait(0.5);
    }
};

TEST_F(Change, ALegacyAccountChangesOnlyWithTheBackupServiceAndKeepsTheNewDigest) {
    signInLegacy("13900000008", "oldpass");
    std::vector<std::string> calls;
    // Swaps in a recorder for the backup service's call. It notes the three arguments, which shows
    // that both passwords arrive as digests and not as typed.
    UCChangePasswordController::legacyPasswordChange() = [&](const std::string& user, const std::string& o, const std::string& n) {
        calls.push_back(user + " " + o + " " + n);
        return UCReply(fnd::Value(fnd::Dictionary{{"errno", fnd::Value(0)}}));
    };
    const std::size_t before = account->requestCount();
    change("oldpass", "Fresh789", "Fresh789");
    EXPECT_EQ(calls, std::vector<std::string>{"13900000008 " + md5("oldpass") + " " + md5("Fresh789")});
    // An unchanged count shows that the account service took no part in the change.
    EXPECT_EQ(account->requestCount(), before);
    EXPECT_EQ(screen->hud()->textLabel()->text(), UCText("passward has been changed"));
    // The next backup speaks with the new digest, not the old one.
    EXPECT_EQ(setting(State::kLoginPassWord), md5("Fresh789"));
    driver.wait(0.25);  // a second and a quarter after the reply
    EXPECT_EQ(nav->topViewController(), screen.get()) << "the notice shows for 1.5 s";
    driver.wait(1);
    EXPECT_EQ(nav->topViewController(), root.get());
    EXPECT_TRUE(window->isUserInteractionEnabled());
}

// A non-zero code with an empty message gives the toast nothing to show, yet the overlay must
// still go, since it would otherwise block the window. The old digest stays stored, and the second
// tap reaching the function proves that the button works again.
TEST_F(Change, AFailedChangeWithoutAMessageHidesTheOverlayAndLeavesTheScreenUsable) {
    signInLegacy("13900000008", "oldpass");
    int calls = 0;
    UCChangePasswordController::legacyPasswordChange() = [&](const std::string&, const std::string&, const std::string&) {
        ++calls;
        return UCReply(fnd::Value(fnd::Dictionary{{"errno", fnd::Value(5)}, {"errmsg", fnd::Value("")}}));
    };
    change("oldpass", "Fresh789", "Fresh789");
    driver.wait(1);
    EXPECT_EQ(toast(*screen), "");
    EXPECT_EQ(screen->hud()->superview(), nullptr);
    EXPECT_EQ(setting(State::kLoginPassWord), md5("oldpass"));
    ASSERT_TRUE(driver.tap(UCText("submit new password")));
    EXPECT_EQ(calls, 2);
}

TEST_F(Change, AnActivatedAccountChangesWithTheAccountServiceAndStoresNothing) {
    signIn("quinn", "secret1", "13800000010");
    bool legacyCalled = false;
    UCChangePasswordController::legacyPasswordChange() = [&](const std::string&, const std::string&, const std::string&) {
        legacyCalled = true;
        return UCReply();
    };
    // Long enough to pass the screen's own checks, so it is the service that refuses the old
    // password and supplies the message.
    change("wrong99", "fresh789", "fresh789");
    EXPECT_EQ(toast(*screen), "账号或密码错误");
    nav->popViewControllerAnimated(false);
    driver.wait(5);
    change("secret1", "fresh789", "fresh789");
    // Outlasts the 1.5 s for which the success notice stays before the screen returns.
    driver.wait(2);
    EXPECT_EQ(nav->topViewController(), root.get());
    EXPECT_FALSE(legacyCalled);
    EXPECT_EQ(account->store().centralByName("quinn")->password, md5("fresh789"));
    // The legacy path keeps a new digest for later backups; this account has none stored before or
    // after the change.
    EXPECT_EQ(setting(State::kLoginPassWord), "<none>");
}

TEST_F(Change, TheChecksComeFirstAndNoReplyIsANetworkError) {
    signIn("ruby", "secret1", "13800000011");
    const struct {
        const char* old;
        const char* fresh;
        const char* confirmation;
        std::string message;
    } refused[] = {
        {"abc", "fresh789", "fresh789", fnd::localizedString("password error")},
        {"secret1", "中文密码abcd", "中文密码abcd", fnd::localizedString("password can not include chinese")},
        {"secret1", "fresh789", "fresh788", UCText("password not consistent")},
        {"secret1", "abc123", "abc123", UCText("password is weak")},
    };
    for (const auto& c : refused) {
        change(c.old, c.fresh, c.confirmation);
        EXPECT_EQ(toast(*screen), c.message) << c.fresh;
        // The helper pushes a new screen for each row, so the refused one is taken off first and
        // the screens do not pile up.
        nav->popViewControllerAnimated(false);
        driver.wait(5);
    }
    EXPECT_EQ(account->requestCount(), 1u) << "only the sign-in reached the service";
    // Set right before the change, after the rows that send nothing, so the missing reply falls on
    // the change request.
    account->failNext({svc::Failure::Kind::NoReply});
    change("secret1", "fresh789", "fresh789");
    driver.wait(1);
    EXPECT_EQ(toast(*screen), UCText("network error"));
    EXPECT_EQ(screen->hud()->superview(), nullptr);
}

}  // namespace
}  // namespace accounttest
