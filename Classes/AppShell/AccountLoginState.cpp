#include "AppShell/AccountLoginState.h"

#include "AppShell/Configuration.h"
#include "Foundation/Text.h"

std::int64_t AccountLoginState::integerValue(const fnd::Value& value) {
    if (value.isString()) return fnd::text::integerValue(value.asString());
    return value.asInt(0);
}

bool AccountLoginState::hasAccount() { return Configuration::hasKey(kLoginAccount); }

std::string AccountLoginState::account() { return Configuration::objectForKey(kLoginAccount).asString(""); }

std::string AccountLoginState::passwordHash() { return Configuration::objectForKey(kLoginPassWord).asString(""); }

bool AccountLoginState::hadLogin() {
    const fnd::Value code = Configuration::objectForKey(kLoginRetCode);
    if (code.isNull()) return false;
    const std::int64_t n = integerValue(code);
    return n == 0 || n == 1000;
}

bool AccountLoginState::usesLegacyCredentials() { return Configuration::hasKey(kNotActivated); }

void AccountLoginState::logout() {
    for (const char* key : {kLoginRetCode, kLoginPassWord, kNotSetUserDate, kNotActivatedDate, kNotActivated})
        Configuration::removeObjectForKey(key);
}

void AccountLoginState::forgetUnlessAutoLogin() {
    if (Configuration::objectForKey(kAutoLogin).asString("") != "0") return;
    Configuration::removeObjectForKey(kLoginPassWord);
    Configuration::removeObjectForKey(kLoginRetCode);
}

std::string AccountLoginState::triesLeftKey(std::string_view account) {
    return "login_error_time_" + std::string(account);
}
