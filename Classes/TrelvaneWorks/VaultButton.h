#pragma once
// The vault bars' and panels' buttons: a bundle picture for the normal and the held state under a
// white title.
#include <memory>
#include <string>

#include "UI/Font.h"
#include "UI/Geometry.h"

namespace ui {
class Button;
}

std::shared_ptr<ui::Button> vaultButton(const ui::Rect& frame, const char* normalImage, const char* heldImage,
                                        const std::string& title, const ui::Font& font);
