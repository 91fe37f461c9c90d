#pragma once
// How the advisor's records read a field of a feed reply: an integer field takes a JSON number or
// a decimal text (clamped to 32 bits), a text field a JSON text or the decimal form of a number;
// anything else (null, a truth value, a list, an object) reads as 0 or an empty text.
#include <cstdint>
#include <string>
#include <string_view>

#include "Foundation/Value.h"

namespace advisor {

std::int32_t intField(const fnd::Value& object, std::string_view key);
std::string textField(const fnd::Value& object, std::string_view key);
// The integer value of a text (the phone's intValue): leading digits, 0 when none, clamped.
std::int32_t intOfText(std::string_view text);

}  // namespace advisor
