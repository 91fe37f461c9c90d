#pragma once
// The phone's own texts, in the language the phone is set to: what its frameworks show around an
// app (controls, alerts, the screens the system lays over an app, the saved photos' name). Each is
// named by its English text, which is what it reads in English. Where one English text reads
// differently on two of the system's screens ("New Message" is 新邮件 in the mail composer and
// 新信息 in the message composer), its key names the screen before a bar: "Mail|New Message".
#include <string>
#include <string_view>

#include "Foundation/Value.h"

namespace fnd {

// The text in the phone's language; the English text itself (after any screen's name) without a
// table. A table that lacks the key is reported like a missing text of the app's own tables
// (Bundle::missingTexts).
std::string systemText(std::string_view key);

// The phone's language: its string table (key -> text), parsed from the phone's own file; an empty
// table is English. Process-wide.
void setSystemTexts(Dictionary table);

// Whether the phone speaks English (no table installed).
bool systemTextsAreEnglish();

}  // namespace fnd
