/*
 * Supplies what the account centre's screens share: texts looked up in one string table, the
 * ordered step titles of registration and activation, and the action button on its stretched
 * image.
 */
#include "AccountCentre/UCLook.h"

#include "Foundation/Bundle.h"
#include "TrelvaneWorks/KitSupport.h"
#include "UI/Button.h"
#include "UI/Font.h"
#include "UI/Image.h"

std::string UCText(std::string_view key) { return fnd::Bundle::main().localizedString(key, "AccountCentre"); }

namespace uclook {

// Titles stand in step order and a screen's setStep value counts into them from zero: the
// user-name screen's setStep(1) points at "Modify Username".
std::vector<std::string> registrationSteps() {
    return {UCText("Validate handy"), UCText("Modify Username"), UCText("Register Done")};
}

std::vector<std::string> activationSteps() {
    return {UCText("Validate handy"), UCText("Confirm account info"), UCText("Done activate")};
}

std::shared_ptr<ui::Button> makeActionButton(const ui::Rect& frame, const std::string& title) {
    auto button = std::make_shared<ui::Button>(frame, ui::ButtonType::Custom);
    button->setBackgroundImage(kit::stretchable(ui::Image::imageNamed("backup_button_click.png"), 7, 0));
    button->setTitle(title);
    button->setTitleColor(kActionTitle);
    button->titleLabel().setFont(ui::Font::boldSystemFontOfSize(16));
    return button;
}

}  // namespace uclook
