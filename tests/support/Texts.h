#pragma once
// The text the app shows for a key of its string tables: tests name what they tap and expect by
// its key, whatever wording the table gives it.
#include <string>
#include <string_view>

#include "Foundation/Bundle.h"

inline std::string tr(std::string_view key) { return fnd::localizedString(key); }
