#pragma once
// The device's link-level (MAC) address.
#include <optional>
#include <string>

// The address of the interface that stands for the phone's "en0" (SysUtils::primaryInterface) as
// six upper-case two-digit hexadecimal groups joined by ":"; null when the interface is missing or
// its address cannot be read.
std::optional<std::string> getMacAddress();
