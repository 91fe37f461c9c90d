#pragma once
// What the vault's screens all reach for: their texts and the vault's data layer. Each screen's file
// says `using namespace vaultscreens;` inside its own anonymous namespace.
#include <cstdint>
#include <memory>
#include <string>

#include "Foundation/Bundle.h"
#include "UI/Color.h"
#include "UI/Geometry.h"
#include "ZadiviDav/Data/SafeBoxDataProvider.h"

namespace ui {
class AlertView;
class Button;
class Image;
}

namespace vaultscreens {

inline std::string text(const char* key) { return fnd::localizedString(key); }
inline SafeBoxDataProvider& vaultData() { return SafeBoxDataProvider::sharedSafeBoxDataProvider(); }
// The credential store's user of the vault's own password, safety question and answer.
inline constexpr std::uint16_t kVaultUser = 2;
// The orange of the warnings under the password fields, (227, 134, 43) darkened to read at 4.5:1.
inline const ui::Color kWarningColor = ui::Color::rgb255(162, 95, 31);

// What the vault's store alerts say of its trouble (a string-table key): damaged, not to be
// written, short of room, or not to be read now.
inline const char* storeTroubleTextKey(CoreDataProvider::StoreTrouble trouble) {
    switch (trouble) {
        case CoreDataProvider::StoreTrouble::Damaged: return "Data of Zadividav is corrupted";
        case CoreDataProvider::StoreTrouble::ReadOnly: return "Data of Zadividav cannot be written";
        case CoreDataProvider::StoreTrouble::NoRoom: return "Data of Zadividav has no room";
        default: return "Data of Zadividav cannot be read now";
    }
}

// The alert that a save failed ("Save change Error"), one for the vault's container and the keeper
// inside it: both hear the same failed save, and the user is told once. Main thread only.
std::shared_ptr<ui::AlertView> saveChangesErrorAlert();

// A bar button's picture: the bundle icon beside its title (a string-table key) in white.
std::shared_ptr<ui::Image> buttonFace(const char* icon, const char* titleKey, ui::Size size);
// Dresses a bar button at its present size: the background stretched after 5 points, the face of
// the icon and title for the normal state (and the disabled one when asked), the title as its
// accessibility label.
void setBarButtonFace(ui::Button& button, const char* background, const char* icon, const char* titleKey,
                      bool disabledFace);

}  // namespace vaultscreens
