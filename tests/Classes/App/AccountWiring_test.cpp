// The account centre's legacy password change as the composition root wires it: through the backup
// client to the backup service, its answers in the account service's reply form.
#include <gtest/gtest.h>

#include "AccountCentre/UCChangePasswordController.h"
#include "App/AccountWiring.h"
#include "AppShell/AccountLoginState.h"
#include "support/CloudServices.h"

namespace {

class AccountWiring : public cloudtest::CloudServices {
protected:
    // The hook is static and would outlast the test, so it is cleared first, while the services
    // its function talks to are still up.
    void TearDown() override {
        UCChangePasswordController::legacyPasswordChange() = nullptr;
        CloudServices::TearDown();
    }
};

TEST_F(AccountWiring, ALegacyChangeReachesTheBackupServiceAndReadsAsTheAccountServicesReply) {
    wireAccountCentre();
    auto& change = UCChangePasswordController::legacyPasswordChange();
    ASSERT_TRUE(change);
    ASSERT_TRUE(account->addLegacyAccount("13900000009", "oldpass"));
    const std::string oldDigest = crypto::md5Hex(std::string_view("oldpass"), false);
    const std::string newDigest = crypto::md5Hex(std::string_view("fresh789"), false);

    // The new digest is passed as the old one, so the service refuses it. A refusal is still a
    // reply, with a code other than 0 and a message.
    UCReply refused = change("13900000009", newDigest, newDigest);
    ASSERT_TRUE(refused);
    EXPECT_NE(AccountLoginState::integerValue((*refused)["errno"]), 0);
    EXPECT_FALSE((*refused)["errmsg"].asString("").empty());

    UCReply done = change("13900000009", oldDigest, newDigest);
    ASSERT_TRUE(done);
    EXPECT_EQ(AccountLoginState::integerValue((*done)["errno"]), 0);
    // Read from the store itself, to show that the digest really changed and was not merely
    // reported as changed.
    EXPECT_EQ(account->store().legacyByPhone("13900000009")->password, newDigest);

    // No answer from the backup service gives an empty reply, which callers can tell from a
    // refusal.
    backup->failNext({svc::Failure::Kind::NoReply});
    EXPECT_FALSE(change("13900000009", newDigest, oldDigest));
}

}  // namespace
