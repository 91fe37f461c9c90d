#pragma once
// What the account screens share in recording the account login state (AccountLoginState owns the
// keys) and in reading account names.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Foundation/Value.h"

namespace ucaccount {

// The service's automatic user names begin with "VeltoU", in any letter case.
bool isAutomaticUserName(std::string_view name);
// The password digest the backup service and the login keep: 32 lower-case hexadecimal digits.
std::string md5Lower(std::string_view text);

// The ways to log in that are not empty, joined by "/".
std::string loginWays(const std::vector<std::string>& ways);

// Stores the reply's "errno" as it came under KeyLoginRetCode. An accepted reply without one
// stores 0: without a code the backup would count the user as logged out.
void storeRetCode(const fnd::Value& reply);
// Puts the current moment under the key.
void storeNow(std::string_view key);

// The login tries the login screen still counts as left for an account ("0" to "9"), in the
// standard user defaults; nothing when never counted.
std::optional<std::string> triesLeft(std::string_view account);
void setTriesLeft(std::string_view account, std::string_view tries);
inline constexpr const char* kFullTries = "9";

}  // namespace ucaccount
