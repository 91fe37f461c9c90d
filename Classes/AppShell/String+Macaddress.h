#pragma once
// The device's link-level (MAC) address.
#include <optional>
#include <string>

// The address of the device's network interface as six upper-case two-digit hexadecimal groups
// joined by ":"; null when the interface is missing or its address cannot be read.
std::optional<std::string> getMacAddress();

// Which interface stands for the phone's "en0": the one named, or when the name is empty the
// first (lowest index) interface that is not a loopback and has a non-zero six-byte address.
// Interfaces are read from Linux's /sys/class/net unless another folder of the same layout is
// given (tests). Each new sandbox starts again from the default.
void setMacAddressSource(const std::string& interfaceName, const std::string& netFolder = "/sys/class/net");
