#pragma once
// The phone's own texts on the kit's controls and on the screens the system shows over an app
// (camera, photo picker, composers, movie player, keyboard, status bar), in the language the phone
// is set to (Foundation/PhoneTexts.h). Where a text stands on a button a script may name, the
// English one stays on as its accessibility label, so that a script reads the same whatever the
// phone's language.
#include <string_view>

#include "Foundation/PhoneTexts.h"

namespace ui {

class View;

using fnd::setSystemTexts;
using fnd::systemText;
using fnd::systemTextsAreEnglish;

// Labels `view` with the English text when its own text is in another language, so that a script
// finds it by either.
void labelInEnglish(View& view, std::string_view english);

}  // namespace ui
