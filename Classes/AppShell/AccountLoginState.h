#pragma once
// The account login state: what the account centre's screens write after a login, registration,
// activation or reset, and what the backup client, the home panel and the application start read.
// Its keys live in the settings store (Configuration); the login tries left per account live in
// the standard user defaults. Every reader and writer of these keys goes through here.
#include <cstdint>
#include <string>
#include <string_view>

#include "Foundation/Value.h"

class AccountLoginState {
public:
    static constexpr const char* kLoginAccount = "KeyLoginAccount";        // the account name
    static constexpr const char* kLoginPassWord = "KeyLoginPassWord";      // lower-case MD5 of the password
    static constexpr const char* kLoginRetCode = "KeyLoginRetCode";        // the last login's "errno"
    static constexpr const char* kAutoLogin = "KeyAutoLogin";              // "1" or "0"
    static constexpr const char* kNotActivated = "KeyNotActivated";        // a legacy account, not activated
    static constexpr const char* kNotActivatedDate = "KeyNotActivatedDate";
    static constexpr const char* kNotSetUserDate = "KeyNotSetUserDate";
    static constexpr const char* kShouldShowPassword = "KeyShouldShowPassword";

    // The integer value of a reply's number or decimal text ("errno" comes as either).
    static std::int64_t integerValue(const fnd::Value& value);

    static bool hasAccount();
    static std::string account();       // empty when none
    static std::string passwordHash();  // empty when none
    // Logged in: the last login's code is stored and reads 0 or 1000.
    static bool hadLogin();
    // The backup service is spoken to with the legacy account's name and password while the key
    // is stored, whatever its value.
    static bool usesLegacyCredentials();

    // The session is gone (logout, or the backup service's code 3): the code, the password and
    // the legacy and user-name reminders go; the account name and the auto-login choice stay.
    static void logout();
    // At the start of the app: without auto-login the password and the code are forgotten.
    static void forgetUnlessAutoLogin();

    // The standard user-defaults key of the login tries left for an account.
    static std::string triesLeftKey(std::string_view account);
};
