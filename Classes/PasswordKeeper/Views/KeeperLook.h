#pragma once
// What the keeper's screens share: texts from the string table (the key is the fallback), the
// keeper's face and colours, its pictures (cached by name, or read by file name on every use) and
// the buttons its bars and forms repeat.
#include <cstdint>
#include <memory>
#include <string>

#include "UI/Color.h"
#include "UI/Font.h"
#include "UI/Geometry.h"

class DataManager;
namespace fnd {
class Value;
}
namespace store {
class ManagedObject;
}
namespace ui {
class Button;
class Image;
}  // namespace ui

namespace keeper {

// The keeper's store (the shared one).
DataManager& store();

std::string text(const char* key);
// "STHeitiSC-Medium", the keeper's face.
ui::Font heiti(double size);

// Read from the bundle by file name on every use; null when the bundle has no such picture.
std::shared_ptr<ui::Image> fileImage(const std::string& name);
std::shared_ptr<const ui::Image> stretchedFile(const std::string& name, int leftCap, int topCap);
std::shared_ptr<const ui::Image> stretchedNamed(const std::string& name, int leftCap, int topCap);

// An enciphered field of an account as text, deciphered under the master password in memory; empty
// when absent, without a password in memory, or when it does not decipher.
std::string decipheredField(const fnd::Value& field);
// Whether every enciphered field the account has deciphers under the master password in memory:
// while a change is unfinished, the accounts still under the old password do not.
bool readsUnderPasswordInMemory(const std::shared_ptr<store::ManagedObject>& account);
// A text attribute of a stored row; empty for a missing row or an attribute that holds no text.
std::string textOf(const std::shared_ptr<store::ManagedObject>& row, const char* key);
// The row's `categoryId`; 0 for a missing row.
std::int64_t categoryIdOf(const std::shared_ptr<store::ManagedObject>& row);

// How long a master password may be, in characters.
inline constexpr std::size_t kMasterPasswordMinLength = 6, kMasterPasswordMaxLength = 12;

// The orange of the warnings shown in a password field ((227, 134, 43) darkened to
// read at 4.5:1).
inline const ui::Color kWarningColor = ui::Color::rgb255(162, 95, 31);
// The green of the form's and the list's text buttons ((61, 169, 23), likewise).
inline const ui::Color kGreenTitle = ui::Color::rgb255(41, 114, 16);
inline const ui::Color kLineColor = ui::Color::rgb255(226, 230, 231);

// The bars' back button at (5, 7, 50, 29): "  Back" in white on the green back picture.
std::shared_ptr<ui::Button> barBackButton();
// A green bar button on the right of the bar, titled in white.
std::shared_ptr<ui::Button> barRightButton(const ui::Rect& frame, const std::string& title, const ui::Font& font);
// The pale form button: the held picture shows at rest and the resting one while held, its title
// green, grey while held.
std::shared_ptr<ui::Button> paleButton(const ui::Rect& frame, const std::string& title, const ui::Font& font);

}  // namespace keeper
