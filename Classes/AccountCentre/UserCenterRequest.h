#pragma once
// The account service's client: ten operations, each a signed GET of "intf.php" under the
// ServerURL of UserCenterServer.plist, answered with a JSON object. Every operation blocks its
// thread until the reply or the 15-second time-out (never call one on the main thread) and returns
// the reply dictionary, or nothing when no reply came, the HTTP status was not 2xx or the body was
// not a JSON object. A reply with a non-zero "errno" is returned as it is: the caller decides.
//
// Password arguments are the MD5 of the typed password as 32 hexadecimal digits; the field cipher
// lower-cases them (and the login's whole "username=...&password=..." text) before enciphering.
// Requests go through the shared cookie store, which keeps the session the service sets.
#include <optional>
#include <string>
#include <string_view>

#include "AccountCentre/String+URL.h"
#include "Foundation/Value.h"

using UCReply = std::optional<fnd::Value>;  // a dictionary

class UserCenterRequest {
public:
    static constexpr double kTimeout = 15.0;

    static UCReply loginSyncWithUser(const std::string& user, const std::string& password);
    static UCReply registerSyncWithUser(const std::string& user, const std::string& password,
                                        const std::optional<std::string>& smsCode);
    static UCReply activateAndRegisterSyncWithUser(const std::string& user, const std::string& password,
                                                   const std::optional<std::string>& newUser,
                                                   const std::optional<std::string>& smsCode);
    static UCReply activateSyncWithOldUser(const std::string& oldUser, const std::string& oldPwd,
                                           const std::string& newUser, const std::string& newPwd,
                                           const std::optional<std::string>& smsCode, const std::string& zucUser,
                                           const std::string& zucPwd);
    // The account type is the screens' own and is not sent.
    static UCReply resetPasswordSyncWithUser(const std::string& user, const std::string& newPwd, bool autoLogin,
                                             const std::optional<std::string>& smsCode, int accountType);
    static UCReply changePasswordSyncWithUser(const std::string& user, const std::string& oldPwd,
                                              const std::string& newPwd);
    // condition: 0 activation and binding, 1 password reset, 2 registration.
    static UCReply requestSmsCodeSyncWithUser(const std::string& user, int condition);
    static UCReply requestCaptchaSync();
    // The user comes from the session the service set at login.
    static UCReply modifyUserNameWithUser(const std::string& user);
    static UCReply getAccountStatusSyncWithUser(const std::string& user);

    static UCReply sendSyncRequestWithURL(const std::string& url);
};

// The parameters every request of method n (1 to 10) starts from: entry "0" of
// UserCenterUrlParas.plist in UserCenterResources.bundle with entry "n" over it, "method", "v"
// followed by the app's version and "mid" the device id.
UCParams UCParamsForMethod(int method);
// ServerURL + "intf.php?" + the signed query.
std::string UCURLWithParams(const UCParams& params);
// The field cipher: the lower-cased text's UTF-8 bytes under DES-CBC with PKCS#7 padding, the
// field key serving as key and IV, in Base64. Empty when the field key is not usable.
std::string UCEncryptField(std::string_view text);
// The field key of the bundle settings; never logged or shown.
std::string UCFieldKey();
