/*
 * Small helpers that normalise names, digests and login ways, and that read and write the login
 * state through Configuration and the standard user defaults.
 */
#include "AccountCentre/UCAccount.h"

#include "AppShell/AccountLoginState.h"
#include "AppShell/Configuration.h"
#include "AppShell/String+MD5.h"
#include "Foundation/Clock.h"
#include "Foundation/Text.h"
#include "Foundation/UserDefaults.h"

namespace ucaccount {

// The name is upper-cased before the test, so "veltou12" and "VeltoU12" both match.
bool isAutomaticUserName(std::string_view name) { return fnd::text::hasPrefix(fnd::text::toUpper(name), "VELTOU"); }

std::string md5Lower(std::string_view text) { return fnd::text::toLower(md5String(text)); }

std::string loginWays(const std::vector<std::string>& ways) {
    std::vector<std::string> given;
    // Empty entries are dropped before joining, so no stray "/" appears: {"138", "", "a@b"} gives
    // "138/a@b".
    for (const std::string& way : ways)
        if (!way.empty()) given.push_back(way);
    return fnd::text::join(given, "/");
}

void storeRetCode(const fnd::Value& reply) {
    const fnd::Value& code = reply["errno"];
    Configuration::setObject(code.isNull() ? fnd::Value(0) : code, AccountLoginState::kLoginRetCode);
}

void storeNow(std::string_view key) { Configuration::setObject(fnd::Value(fnd::Clock::now()), key); }

std::optional<std::string> triesLeft(std::string_view account) {
    const fnd::Value v = fnd::UserDefaults::standard().objectForKey(AccountLoginState::triesLeftKey(account));
    if (v.isNull()) return std::nullopt;
    // A count stored as a number is turned into text, so callers get one form whichever way it was
    // saved.
    return v.isString() ? v.asString() : std::to_string(AccountLoginState::integerValue(v));
}

void setTriesLeft(std::string_view account, std::string_view tries) {
    fnd::UserDefaults::standard().setObject(fnd::Value(std::string(tries)), AccountLoginState::triesLeftKey(account));
}

}  // namespace ucaccount
