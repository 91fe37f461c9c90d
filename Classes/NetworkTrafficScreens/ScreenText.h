#pragma once
// The traffic screens' texts from the string tables. A screen's file says `using trafficscreens::L;`
// inside its anonymous namespace.
#include <string>

#include "Foundation/Bundle.h"

namespace trafficscreens {
inline std::string L(const char* key) { return fnd::localizedString(key); }
}  // namespace trafficscreens
