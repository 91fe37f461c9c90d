// A user's way through the account centre on both phone sizes, against the loopback account
// service: registration with a text-message code and a user name, logging out and in by that
// name, a legacy account's login leading through the tour to binding it to a central account,
// and a password reset from a plain first screen. Every form is drawn (the renders are kept in the
// build folder's screens/ for a person to look at) and none draws a placeholder.
#include <filesystem>

#include "AccountCentre/UCActivateBindController.h"
#include "AccountCentre/UCActivateViewController.h"
#include "AccountCentre/UCChangePasswordController.h"
#include "AccountCentre/UCLoginViewController.h"
#include "AccountCentre/UCModifyUserNameController.h"
#include "AccountCentre/UCRegisterViewController.h"
#include "AccountCentre/UCResetPasswordController.h"
#include "AccountCentre/UCStartActivateController.h"
#include "AccountScreens.h"
#include "UI/Button.h"

namespace accounttest {
namespace {

class AccountWalk : public AccountScreens, public testing::WithParamInterface<int> {
protected:
    void SetUp() override {
        open(GetParam());
        folder = std::string(HALVERN_BINARY_DIR) + "/screens";
        std::filesystem::create_directories(folder);
    }
    void shot(const std::string& name) {
        ASSERT_TRUE(driver.shot(folder + "/account-" + name + "-" + std::to_string(GetParam()) + ".png")) << driver.lastError();
    }
    std::shared_ptr<UCLoginViewController> login() {
        auto screen = std::make_shared<UCLoginViewController>();
        screen->setRetVc(root);
        return push(screen);
    }
    std::string folder;
};

TEST_P(AccountWalk, RegisterLogOutLogInBindALegacyAccountAndReset) {
    ASSERT_TRUE(account->addCentralAccount("bob", "bobpass1", "13900000002"));
    ASSERT_TRUE(account->addLegacyAccount("13900000001", "oldpass"));

    // Registration, from the login screen.
    auto loginScreen = login();
    shot("login");
    ASSERT_TRUE(driver.tap(UCText("new contact")));
    auto* phoneForm = top<UCRegisterViewController>();
    ASSERT_TRUE(phoneForm);
    shot("register");
    fill(*phoneForm, {0, 0}, "13800000000");
    fill(*phoneForm, {0, 1}, "walk1234");
    fill(*phoneForm, {0, 2}, "walk1234");
    submit(*phoneForm);
    auto* codeForm = top<UCRegisterViewController>();
    ASSERT_TRUE(codeForm && codeForm->isCheckingSmsCodeStep());
    shot("register-code");
    fill(*codeForm, {0, 0}, lastCode("13800000000"));
    submit(*codeForm);
    auto* nameForm = top<UCModifyUserNameController>();
    ASSERT_TRUE(nameForm);
    shot("register-name");
    fill(*nameForm, {0, 0}, "alice_1");
    submit(*nameForm);
    EXPECT_TRUE(driver.expect(UCText("Register done!")));
    EXPECT_TRUE(driver.expect("13800000000/alice_1+Halvern新密码"));
    shot("register-done");
    ASSERT_TRUE(driver.tap(UCText("OK")));
    driver.wait(1);
    EXPECT_EQ(nav->topViewController(), root.get());
    EXPECT_EQ(setting(State::kLoginAccount), "alice_1");

    // Out, and in again by the user name.
    State::logout();
    loginScreen = login();
    EXPECT_EQ(field(loginScreen->table(), {0, 0}).text(), "alice_1");
    fill(loginScreen->table(), {0, 1}, "walk1234");
    ASSERT_TRUE(driver.tap(UCText("Log   In")));
    driver.wait(1);
    EXPECT_EQ(nav->topViewController(), root.get());
    EXPECT_EQ(setting(State::kLoginRetCode), "0");

    // A legacy account: the tour, the phone step with a number a central account uses, binding.
    loginScreen = login();
    field(loginScreen->table(), {0, 0}).setText("");
    fill(loginScreen->table(), {0, 0}, "13900000001");
    fill(loginScreen->table(), {0, 1}, "oldpass");
    ASSERT_TRUE(driver.tap(UCText("Log   In")));
    driver.wait(1);
    ASSERT_TRUE(top<UCStartActivateController>());
    shot("tour");
    ASSERT_TRUE(driver.tap(UCText("Activate now")));
    auto* phoneStep = top<UCActivateViewController>();
    ASSERT_TRUE(phoneStep);
    shot("activate-phone");
    field(*phoneStep, {0, 0}).setText("");
    fill(*phoneStep, {0, 0}, "13900000002");
    submit(*phoneStep);
    auto* bindForm = top<UCActivateBindController>();
    ASSERT_TRUE(bindForm);
    shot("activate-bind");
    fill(*bindForm, {0, 0}, lastCode("13900000002"));
    fill(*bindForm, {1, 1}, "bobpass1");
    submit(*bindForm);
    EXPECT_TRUE(driver.expect(UCText("You have activated your account")));
    EXPECT_TRUE(driver.expect("13900000002/bob+Velto密码"));
    shot("activate-done");
    ASSERT_TRUE(driver.tap(UCText("OK")));
    driver.wait(1);
    EXPECT_EQ(nav->topViewController(), root.get());
    EXPECT_EQ(setting(State::kLoginAccount), "bob");
    EXPECT_EQ(setting(State::kNotActivated), "<none>");

    // A reset of alice_1's password from the plain first screen, then a login with the new one.
    auto reset = std::make_shared<UCResetPasswordController>();
    reset->setUserName("alice_1");
    reset->setRetVc(root);
    push(reset);
    shot("reset");
    submit(*reset);
    auto* resetForm = top<UCResetPasswordController>();
    ASSERT_TRUE(resetForm && resetForm->step() == 1);
    shot("reset-code");
    fill(*resetForm, {0, 0}, lastCode("13800000000"));
    fill(*resetForm, {0, 1}, "fresh789");
    fill(*resetForm, {0, 2}, "fresh789");
    submit(*resetForm);
    EXPECT_TRUE(driver.expect(UCText("Reset password done")));
    shot("reset-done");
    ASSERT_TRUE(driver.pressAlertButton(UCText("OK")));
    driver.wait(1);
    EXPECT_EQ(nav->topViewController(), root.get());

    loginScreen = login();
    EXPECT_EQ(field(loginScreen->table(), {0, 0}).text(), "alice_1");
    fill(loginScreen->table(), {0, 1}, "fresh789");
    ASSERT_TRUE(driver.tap(UCText("Log   In")));
    driver.wait(1);
    EXPECT_EQ(nav->topViewController(), root.get());
}

// The forms the walk above does not pass through, each drawn as a user meets it.
TEST_P(AccountWalk, EveryOtherFormDraws) {
    ASSERT_TRUE(account->addLegacyAccount("13900000001", "oldpass"));
    auto loginScreen = login();
    account->failNext({svc::Failure::Kind::Code, 5009});
    fill(loginScreen->table(), {0, 0}, "13900000001");
    fill(loginScreen->table(), {0, 1}, "wrong99");
    ASSERT_TRUE(driver.tap(UCText("Log   In")));
    driver.wait(1);
    shot("login-wrong-password");
    ASSERT_TRUE(driver.pressAlertButton(UCText("try again")));
    field(loginScreen->table(), {0, 1}).setText("");
    loginScreen->view()->endEditing(true);
    ASSERT_TRUE(driver.tap(UCText("Log   In")));
    driver.wait(0.75);
    shot("login-toast");

    // The activation form's second step, in each of its modes.
    Configuration::setObject(fnd::Value(1000), State::kLoginRetCode);
    auto step1 = std::make_shared<UCActivateViewController>();
    step1->setStep(1);
    step1->setPhoneNumber("13900000001");
    step1->setRetVc(root);
    push(step1);
    shot("activate-mode-sheet");
    ASSERT_TRUE(driver.pressAlertButton(UCText("Bind to Velto user")));
    shot("activate-mode-bind");
    step1->setActivateMode(UCActivateViewController::kModeActivate);
    driver.wait(1);
    shot("activate-mode-register");

    auto nameScreen = std::make_shared<UCModifyUserNameController>();
    nameScreen->setModifyUserType(UCModifyUserNameController::kActivation);
    push(nameScreen);
    shot("activate-name");
    auto ownName = std::make_shared<UCModifyUserNameController>();
    push(ownName);
    shot("set-name");

    auto second = std::make_shared<UCResetPasswordController>();
    second->setNoAcceptMobile(true);
    second->setPhoneNumber("13800000000");
    push(second);
    shot("reset-by-name");

    push(std::make_shared<UCChangePasswordController>());
    shot("change");
}

INSTANTIATE_TEST_SUITE_P(Heights, AccountWalk, testing::Values(480, 568));

}  // namespace
}  // namespace accounttest
