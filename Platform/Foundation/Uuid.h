#pragma once
#include <string>

namespace fnd {
// A new random (version 4) UUID text in upper-case hexadecimal, as the phone's UUID texts are.
std::string makeUuidString();
}  // namespace fnd
