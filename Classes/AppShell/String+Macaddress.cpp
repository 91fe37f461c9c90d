#include "String+Macaddress.h"

#include "SysUtils.h"

// One reading of the interface table serves both the device utilities and this helper.
std::optional<std::string> getMacAddress() { return SysUtils::localMacAddress(); }
