#pragma once
// What the account centre's screens share of their look: their texts (the AccountCentre string
// table), their colours and the wide action button with the green title.
//
// The colours keep the account centre's hues (grey and blue steps, green action titles, an orange
// content line), each dark enough that its text reads at 4.5:1 or better on what it is drawn over
// (white, the step arrows, the pale action button).
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "UI/Color.h"
#include "UI/Geometry.h"

namespace ui {
class Button;
}

// The localised text of an account-centre key; the key itself when the table has none.
std::string UCText(std::string_view key);

namespace uclook {

inline const ui::Color kStepTitle = ui::Color::rgb255(84, 96, 101);         // a step's title
inline const ui::Color kStepTitleCurrent = ui::Color::rgb255(23, 98, 140);  // the current step's
inline const ui::Color kIndicator = ui::Color::rgb255(88, 99, 104);         // the explanatory text
inline const ui::Color kActionTitle = ui::Color::rgb255(33, 118, 10);       // action-button titles
inline const ui::Color kContent = ui::Color::rgb255(190, 70, 0);            // the done page's content line
inline const ui::Color kRowTitle = ui::Color::rgb255(51, 52, 87);           // a form row's title
inline const ui::Color kLockedField = ui::Color::white(0.45);               // a prefilled, locked field

// The step titles of registration and of activation.
std::vector<std::string> registrationSteps();
std::vector<std::string> activationSteps();

// A button on "backup_button_click.png" (stretched from a left cap of 7) with a bold 16-point
// green title.
std::shared_ptr<ui::Button> makeActionButton(const ui::Rect& frame, const std::string& title);

}  // namespace uclook
