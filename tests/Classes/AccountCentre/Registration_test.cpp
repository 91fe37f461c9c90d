// Registration and the user name against the loopback account service: the checks of the first
// form in their order, the code step, the user-name rules, skipping, and the done page.
#include "AccountCentre/UCModifyUserNameController.h"
#include "AccountCentre/UCRegisterDoneController.h"
#include "AccountCentre/UCRegisterViewController.h"
#include "AccountScreens.h"

namespace accounttest {
namespace {

// Walks the registration screens as a user would, with the navigation stack as the thread between
// steps: a submit that succeeds pushes the next controller, and the tests fetch it with top<T>().
// The fixture's helpers build on each other, from pushing the first form, through filling and
// submitting it, to entering the code the service last sent. Nearly every result comes back
// through simulated time, so the waits matter: they let a toast leave before the next is read and
// carry the service past its one-minute limit on codes.
class Registration : public AccountScreens {
protected:
    UCRegisterViewController* firstForm() {
        auto form = std::make_shared<UCRegisterViewController>();
        // The screen the flow returns to when it ends. It has to be set before the flow starts,
        // because the code step takes it over from this form.
        form->setRetVc(root);
        push(form);
        // Callers get a plain pointer although the local shared_ptr ends here. The navigation
        // stack keeps the screen alive, so the pointer is good only while the form is on the
        // stack.
        return form.get();
    }
    // The first form filled and submitted; the toast it left, if any.
    std::string submitFirst(UCRegisterViewController& form, const std::string& phone, const std::string& password,
                            const std::string& confirmation) {
        // The same form is submitted several times by some tests, so each row is emptied first and
        // no text from the last round mixes with the new input.
        for (int row = 0; row < 3; ++row) field(form, {0, row}).setText("");
        fill(form, {0, 0}, phone);
        fill(form, {0, 1}, password);
        fill(form, {0, 2}, confirmation);
        submit(form);
        // The toast is read before the wait because it disappears by itself. The five seconds then
        // clear it, so that the next call cannot pick up this message as its own.
        const std::string message = toast(form);
        driver.wait(5);
        return message;
    }
    // Registered as 13800000000 up to the user-name screen.
    UCModifyUserNameController* registered() {
        UCRegisterViewController* form = firstForm();
        submitFirst(*form, "13800000000", "walk1234", "walk1234");
        auto* codeForm = top<UCRegisterViewController>();
        // Both steps are the same class, so finding the type on top is not enough: after a refused
        // first form it would be the first form again. The null result lets a test stop at its own
        // assertion.
        if (!codeForm || !codeForm->isCheckingSmsCodeStep()) return nullptr;
        fill(*codeForm, {0, 0}, lastCode("13800000000"));
        submit(*codeForm);
        return top<UCModifyUserNameController>();
    }
};

// The order of the checks shows in rows that break two rules. 123456 with 1234567 is both weak and
// unequal, and the answer is the mismatch; only when the confirmation is equal too does the
// weakness message appear.
TEST_F(Registration, TheFirstFormChecksNumberPasswordConfirmationAndWeaknessInThatOrder) {
    const std::string lengthMessage = fnd::localizedString("password error");
    const struct {
        const char* phone;
        const char* password;
        const char* confirmation;
        std::string message;
    } cases[] = {
        {"12800000000", "walk1234", "walk1234", UCText("phone number error")},
        {"16800000000", "walk1234", "walk1234", UCText("phone number error")},
        {"17800000000", "walk1234", "walk1234", UCText("phone number error")},
        {"19800000000", "walk1234", "walk1234", UCText("phone number error")},
        {"1380000000", "walk1234", "walk1234", UCText("phone number error")},
        {"13800000000", "abc12", "abc12", lengthMessage},
        {"13800000000", "中文abcdef", "中文abcdef", fnd::localizedString("password can not include chinese")},
        {"13800000000", "123456", "1234567", UCText("password not consistent")},
        {"13800000000", "123456", "123456", UCText("password is weak")},
    };
    UCRegisterViewController* form = firstForm();
    // Twelve digits go in and the first eleven stay, so the surplus digit is dropped at the end
    // and the number is not rejected as a whole.
    fill(*form, {0, 0}, "138000000001");
    EXPECT_EQ(field(*form, {0, 0}).text(), "13800000000") << "a twelfth digit cannot be typed";
    for (const auto& c : cases)
        EXPECT_EQ(submitFirst(*form, c.phone, c.password, c.confirmation), c.message) << c.phone << " " << c.password;
    // Zero requests after nine refusals proves that these checks run on the client, before the
    // service is asked for a code.
    EXPECT_EQ(account->requestCount(), 0u);
    EXPECT_EQ(top<UCRegisterViewController>(), form);
}

TEST_F(Registration, AWellFormedNumberGetsACodeAndTheCodeStepCarriesNumberAndDigest) {
    UCRegisterViewController* form = firstForm();
    EXPECT_EQ(submitFirst(*form, "13800000000", "walk1234", "walk1234"), "");
    auto* codeForm = top<UCRegisterViewController>();
    ASSERT_TRUE(codeForm && codeForm->isCheckingSmsCodeStep());
    EXPECT_EQ(codeForm->phoneNumber(), "13800000000");
    EXPECT_EQ(codeForm->pwd(), "44D182FDA0066B15FE9E10FAA0551C67") << "the upper-case digest of walk1234";
    EXPECT_EQ(codeForm->retVc(), root);

    // The retrieve button within a minute: the service's 1401 is a failure here.
    ui::View* retrieve = UCListViewController::cellAt(codeForm->stepView().tv(), {0, 0})->contentView().viewWithTag(
        UCStepViewController::kSmsCodeButtonTag);
    // The button is looked up by tag inside the first cell, so it must exist there before anything
    // can be tapped.
    ASSERT_TRUE(retrieve);
    // The first code went out a little over five seconds ago, the wait inside submitFirst, so this
    // tap falls within the service's minute.
    ASSERT_TRUE(driver.tap(*retrieve));
    driver.wait(0.5);
    EXPECT_EQ(toast(*codeForm), "验证码已发送，请稍候再试");
    // With the 5.5 seconds already waited this makes at least 65.5 since the first code, so the
    // next tap is allowed to send another.
    driver.wait(60);
    ASSERT_TRUE(driver.tap(*retrieve));
    driver.wait(0.5);
    EXPECT_EQ(toast(*codeForm), "已发送校验码到13800000000");

    // The first form within a minute of that: 1401 there opens the code step all the same.
    driver.wait(5);
    // Uncovers the first form, which stayed on the stack beneath the code step; that is why the
    // old form pointer can still be used below.
    nav->popViewControllerAnimated(false);
    driver.wait(1);
    EXPECT_EQ(submitFirst(*form, "13800000000", "walk1234", "walk1234"), "");
    EXPECT_TRUE(top<UCRegisterViewController>()->isCheckingSmsCodeStep());
}

TEST_F(Registration, TheCodeRegistersAndRecordsTheLoginState) {
    UCRegisterViewController* form = firstForm();
    submitFirst(*form, "13800000000", "walk1234", "walk1234");
    auto* codeForm = top<UCRegisterViewController>();
    // Submitted with the code row still empty, which is answered with a request for input and not
    // as a wrong code.
    submit(*codeForm);
    EXPECT_EQ(toast(*codeForm), UCText("please input sms code"));
    driver.wait(5);
    fill(*codeForm, {0, 0}, "000000");
    submit(*codeForm);
    EXPECT_EQ(toast(*codeForm), "验证码错误或已过期");
    field(*codeForm, {0, 0}).setText("");
    fill(*codeForm, {0, 0}, lastCode("13800000000"));
    submit(*codeForm);
    auto* nameScreen = top<UCModifyUserNameController>();
    ASSERT_TRUE(nameScreen);
    EXPECT_EQ(nameScreen->modifyUserType(), UCModifyUserNameController::kRegistration);
    // The login state is written as soon as the code is accepted, before a user name is chosen.
    // Until then the number serves as the login account, and the service also finds the account
    // under it as a name.
    EXPECT_EQ(setting(State::kLoginAccount), "13800000000");
    EXPECT_EQ(setting(State::kLoginRetCode), "0");
    EXPECT_EQ(setting(State::kAutoLogin), "1");
    EXPECT_NE(setting(State::kNotSetUserDate), "<none>");
    EXPECT_TRUE(account->store().centralByName("13800000000"));
}

// The limit is 14 units with an ideograph counted as two. Eight ideographs make 16 and fifteen
// letters make 15, both too long, while the seven ideographs accepted at the end make exactly 14.
// The other refused names are of legal length, so each reaches the rule it is meant for; veltou123
// shows that the reserved prefix is also caught in lower case.
TEST_F(Registration, UserNameRulesCountAnIdeographAsTwo) {
    UCModifyUserNameController* nameScreen = registered();
    ASSERT_TRUE(nameScreen);
    const std::string length = UCText("the length of username should be 2-14 (for chinese 1-7)");
    const struct {
        std::string name;
        std::string message;
    } refused[] = {
        {"", length},
        {"a", length},
        {"中文中文中文中文", length},
        {"abcdefghijklmno", length},
        {"123456", UCText("username can not be pure number")},
        {"veltou123", UCText("the prefix of username should not be VeltoU")},
        {"a-b", UCText("invalided characters in username")},
    };
    for (const auto& c : refused) {
        field(*nameScreen, {0, 0}).setText(c.name);
        submit(*nameScreen);
        EXPECT_EQ(toast(*nameScreen), c.message) << c.name;
        driver.wait(5);
    }
    EXPECT_EQ(top<UCModifyUserNameController>(), nameScreen);

    field(*nameScreen, {0, 0}).setText("中文中文中文中");
    submit(*nameScreen);
    auto* done = top<UCRegisterDoneController>();
    ASSERT_TRUE(done);
    EXPECT_EQ(done->registerType(), 1);
    // With a name chosen the statement joins number and name with a slash, and the type is 1; the
    // skipped case has type 0 and the number alone.
    EXPECT_EQ(done->statementContent(), "13800000000/中文中文中文中+Halvern新密码");
    EXPECT_EQ(setting(State::kLoginAccount), "中文中文中文中");
    // Setting the name removes the reminder date that registration had stored; skipping leaves it
    // in place.
    EXPECT_EQ(setting(State::kNotSetUserDate), "<none>");
}

TEST_F(Registration, SkippingTheNameLeavesTheReminderAndTheNumberAloneOnTheDonePage) {
    UCModifyUserNameController* nameScreen = registered();
    ASSERT_TRUE(nameScreen);
    ASSERT_TRUE(driver.tap(UCText("Jump")));
    driver.wait(1);
    auto* done = top<UCRegisterDoneController>();
    ASSERT_TRUE(done);
    EXPECT_EQ(done->registerType(), 0);
    EXPECT_TRUE(driver.expect("13800000000+Halvern新密码"));
    EXPECT_NE(setting(State::kNotSetUserDate), "<none>");
    ASSERT_TRUE(driver.tap(UCText("OK")));
    driver.wait(1);
    // One press leaves the form, the code step, the name screen and the done page together,
    // straight to the return screen.
    EXPECT_EQ(nav->topViewController(), root.get());
}

TEST_F(Registration, SettingTheNameOnItsOwnEndsWithAnAlertThatReturns) {
    signIn("judy");
    auto nameScreen = std::make_shared<UCModifyUserNameController>();
    nameScreen->setRetVc(root);
    push(nameScreen);
    // Outside registration the name screen is not part of a sequence, so its progress bar has no
    // steps and success is told by an alert in place of the done page.
    EXPECT_EQ(nameScreen->progressView().numberOfSteps(), 0u);
    fill(*nameScreen, {0, 0}, "judy_2");
    submit(*nameScreen);
    ASSERT_TRUE(popups::alert());
    EXPECT_EQ(popups::alert()->title(), UCText("Set user name successfully"));
    EXPECT_EQ(setting(State::kLoginAccount), "judy_2");
    ASSERT_TRUE(driver.pressAlertButton(UCText("OK")));
    driver.wait(1);
    EXPECT_EQ(nav->topViewController(), root.get());
}

TEST_F(Registration, WithoutAReturnScreenTheFlowEndsOnTheContactsScreen) {
    // Placed under the form without setRetVc being called, so the flow has to find this screen on
    // the stack by itself.
    auto contacts = push(std::make_shared<ContactsStub>());
    auto form = std::make_shared<UCRegisterViewController>();
    push(form);
    submitFirst(*form, "13800000000", "walk1234", "walk1234");
    auto* codeForm = top<UCRegisterViewController>();
    fill(*codeForm, {0, 0}, lastCode("13800000000"));
    submit(*codeForm);
    ASSERT_TRUE(driver.tap(UCText("Jump")));
    driver.wait(1);
    // The two leading spaces belong to the text key and must stay, or the lookup would ask for a
    // different string.
    ASSERT_TRUE(driver.tap(UCText("  Back")));
    driver.wait(1);
    EXPECT_EQ(nav->topViewController(), contacts.get());
}

}  // namespace
}  // namespace accounttest
