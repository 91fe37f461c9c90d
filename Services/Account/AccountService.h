#pragma once
// Loopback stand-in of the account service: GET /intf.php with the signed query of the account
// client, answered with a JSON object {"errno": code, "errmsg": text, ...}. Ten methods:
// UserIntf.login, CommonAccount.register, .mobileActiveAndReg, .mobileActiveAndBind,
// .findAccountPwd, .modifyAccountPwd, .sendSmsCode, .getCaptcha, UserIntf.modifyUserName and
// CommonAccount.getAccountStatus. It knows central accounts (a user name, automatic "VeltoU..."
// until the user sets one, an e-mail address and a secure phone) and legacy phone-number accounts
// that are activated by moving them to a central account or binding them to one. Codes: 0; 1000
// and 1004 a legacy account's login (1004: a central account already uses its phone); 1401 a text
// message code was sent less than a minute ago; 5009 wrong account or password; 5025 ten wrong
// passwords within 24 hours lock the account for the rest of that time; the others below with a
// Chinese "errmsg". Logins, registrations and activations set a session cookie (30 days) that the
// backup service accepts. GET /findpwd/ is the reset page of the web site.
//
// Accounts, sessions and codes live in the CloudStore file, shared with the backup service. Time
// is the process clock (virtual in scripted simulator runs).
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Account/CloudStore.h"
#include "Account/TextMessages.h"
#include "Kit/FailNext.h"
#include "Kit/LoopbackService.h"

namespace svc {

class AccountService : public LoopbackService {
public:
    enum Code : int {
        kOK = 0,
        kUnknownMethod = 1,
        kBadSignature = 2,
        kBadParameter = 3,
        kNotLoggedIn = 1001,
        kBadPhone = 1101,
        kPhoneRegistered = 1102,
        kPhoneHasLegacy = 1103,
        kNoAccount = 1104,
        kBadSmsCode = 1201,
        kBadUserName = 1301,
        kUserNameTaken = 1302,
        kLegacyNotActivated = 1000,
        kLegacyPhoneTaken = 1004,
        kSmsCodeAlreadySent = 1401,
        kWrongPassword = 5009,
        kLocked = 5025,
    };
    static constexpr double kSessionSeconds = 30 * 86400.0;
    static constexpr double kSmsCodeSeconds = 600;
    static constexpr double kSmsResendSeconds = 60;
    static constexpr int kWrongPasswordsToLock = 10;

    // The store file is opened (made when missing) at once; ready() tells whether it could be.
    explicit AccountService(const std::string& storePath);
    ~AccountService() override;
    bool ready() const { return ready_; }
    CloudStore& store() { return store_; }

    // Text messages the service sends (codes, new passwords), in order. The listener hears each
    // as it goes out, on the service's thread.
    std::vector<TextMessage> messages() const { return sms_.messages(); }
    void setMessageListener(std::function<void(const TextMessage&)> listener) { sms_.setListener(std::move(listener)); }
    TextMessages& textMessages() { return sms_; }

    // Accounts made outside the requests; the password as typed. False when the name or phone is
    // taken or not valid.
    bool addLegacyAccount(const std::string& phone, const std::string& password);
    bool addCentralAccount(const std::string& name, const std::string& password, const std::string& phone,
                           const std::string& email = {});

    void failNext(Failure f) { fail_.set(f); }

    // The service's own reading of a request query: the decoded parameters and whether the
    // signature checks out. Nothing for a query it cannot read (a broken escape, a pair without
    // "=", a key twice).
    struct Query {
        std::map<std::string, std::string> params;
        bool signatureValid = false;
    };
    static std::optional<Query> decode(std::string_view rawQuery);
    // A field of the field cipher, deciphered; nothing when it is not one.
    static std::optional<std::string> decipherField(std::string_view base64);

private:
    struct Outcome;
    Reply answer(const RecordedRequest& r);
    Outcome handle(const std::string& method, const std::map<std::string, std::string>& p, const RecordedRequest& r);
    Outcome login(const std::map<std::string, std::string>& p);
    Outcome registerAccount(const std::map<std::string, std::string>& p);
    Outcome activateAndRegister(const std::map<std::string, std::string>& p);
    Outcome activateAndBind(const std::map<std::string, std::string>& p);
    Outcome resetPassword(const std::map<std::string, std::string>& p);
    Outcome changePassword(const std::map<std::string, std::string>& p);
    Outcome sendSmsCode(const std::map<std::string, std::string>& p);
    Outcome modifyUserName(const std::map<std::string, std::string>& p, const RecordedRequest& r);
    Outcome accountStatus(const std::map<std::string, std::string>& p);
    // True and the code consumed when it is the one last sent to the phone for the purpose.
    bool takeSmsCode(const std::string& phone, int condition, const std::string& code);

    CloudStore store_;
    bool ready_ = false;
    TextMessages sms_;
    FailNext fail_;
};

}  // namespace svc
