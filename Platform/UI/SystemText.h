#pragma once
// The phone's own texts: its controls, its alerts and the screens the system shows over an app
// (camera, photo picker, movie player, keyboard, status bar), in the language the phone is set to.
// Each is named by its English text, which is what it reads in English. Where a text stands on a
// button a script may name, the English one stays on as its accessibility label, so that a script
// reads the same whatever the phone's language.
#include <string>
#include <string_view>

#include "Foundation/Value.h"

namespace ui {

class View;

// The text in the phone's language; the English text itself without a table. A table that lacks
// the text is reported like a missing text of the app's own tables (fnd::Bundle::missingTexts).
std::string systemText(std::string_view english);

// The phone's language: its string table (English text -> text), parsed from the phone's own file;
// an empty table is English. Process-wide.
void setSystemTexts(fnd::Dictionary table);

// Whether the phone speaks English (no table installed).
bool systemTextsAreEnglish();

// Labels `view` with the English text when its own text is in another language, so that a script
// finds it by either.
void labelInEnglish(View& view, std::string_view english);

}  // namespace ui
