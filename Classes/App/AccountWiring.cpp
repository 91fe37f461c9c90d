/*
 * Points the account centre's legacy password change at the backup service's client and turns its
 * response into a reply dictionary of "errno" and "errmsg"; no response gives no reply.
 */
#include "App/AccountWiring.h"

#include "AccountCentre/UCChangePasswordController.h"
#include "ContactsBackup/HTTP.h"

void wireAccountCentre() {
    UCChangePasswordController::legacyPasswordChange() = [](const std::string& user, const std::string& oldPass,
                                                            const std::string& newPass) -> UCReply {
        auto response = HTTP::changePasswardWithUser(user, oldPass, newPass);
        if (!response) return std::nullopt;
        return fnd::Value(fnd::Dictionary{{"errno", fnd::Value(response->retcode)}, {"errmsg", fnd::Value(response->desc)}});
    };
}
