#pragma once
// The device care tools' texts: the string table DeviceCare.strings of the bundle, which holds every
// key these screens look up (some keys, such as "Setting", other screens look up in the default
// table with texts of their own).
#include <string>
#include <string_view>

std::string deviceCareText(std::string_view key);
