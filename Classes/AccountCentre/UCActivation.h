#pragma once
// What the activation form and the binding form share: the legacy account being activated, the
// binding of it to a central account and what a successful activation records and opens.
#include <memory>
#include <string>

#include "Foundation/Value.h"

namespace ui {
class View;
}
class UCWebServiceController;

namespace ucactivation {

// The condition of the text-message codes of activation and binding.
inline constexpr int kSmsCondition = 0;
// The header over the central account's rows.
inline constexpr double kBindHeaderHeight = 40;

struct LegacyAccount {
    std::string phoneNumber;  // validated at the phone step
    std::string oldUser;      // the legacy account's name (a phone number)
    std::string oldPwd;       // its password digest as the login keeps it
};

// The last login was answered 1004: the legacy account's phone is a central account's already,
// and activation may not be put off.
bool activationRequired();

// The header view over the central account's rows: a bold text of several lines 5 points down.
std::shared_ptr<ui::View> bindHeaderView(const std::string& text);

// Binds the legacy account to the central account named with its password. The first empty of
// code, name and password is told as a toast and nothing is sent.
void bind(UCWebServiceController& screen, const LegacyAccount& account, const std::string& smsCode,
          const std::string& centralName, const std::string& centralPassword);
// After the service accepted the activation: the login state becomes the validated phone's, the
// legacy markers and password go; a binding opens the done page, an activation the user name.
void activated(UCWebServiceController& screen, const LegacyAccount& account, const fnd::Value& reply, bool bound);

}  // namespace ucactivation
