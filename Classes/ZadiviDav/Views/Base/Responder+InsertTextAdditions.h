#pragma once
// Inserting text into an ordinary responder at its insertion point, as the keyboard would. The
// protected password field answers insertInputText itself.
#include <string>

namespace ui {
class Responder;
}

// False (and nothing happens) when the responder does not take text input.
bool insertInputText(ui::Responder& responder, const std::string& text);
