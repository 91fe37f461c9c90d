/*
 * Supplies pieces shared by the vault's screens: one save-failure alert and the composed faces of
 * bar buttons. The alert is remembered through a weak pointer, so the screens showing it decide
 * how long it lives.
 */
#include "ZadiviDav/Controllers/VaultScreens.h"

#include "TrelvaneWorks/KitSupport.h"
#include "UI/AlertView.h"
#include "UI/Button.h"
#include "UI/Image.h"
#include "ZadiviDav/Data/Image+SafeBox.h"

namespace vaultscreens {

std::shared_ptr<ui::AlertView> saveChangesErrorAlert() {
    // Held by the screens that show it; a new one once none does.
    static std::weak_ptr<ui::AlertView> shared;
    // While one screen still holds the alert, a second caller gets that same object.
    if (auto alert = shared.lock()) return alert;
    auto alert = std::make_shared<ui::AlertView>(text("Warning"), text("Save change Error"), nullptr, text("OK"));
    shared = alert;
    return alert;
}

std::shared_ptr<ui::Image> buttonFace(const char* icon, const char* titleKey, ui::Size size) {
    return getButtionImageWithIcon(ui::Image::imageNamed(icon), text(titleKey), 15, ui::Color::whiteColor(), size);
}

void setBarButtonFace(ui::Button& button, const char* background, const char* icon, const char* titleKey,
                      bool disabledFace) {
    button.setBackgroundImage(kit::stretchable(ui::Image::imageNamed(background), 5, 0));
    // The face is composed at the button's current size, so set the frame before this call.
    const auto face = buttonFace(icon, titleKey, button.frame().size);
    button.setImage(face);
    button.setImage(disabledFace ? face : nullptr, ui::ControlStateDisabled);
    button.setAccessibilityLabel(text(titleKey));
}

}  // namespace vaultscreens
