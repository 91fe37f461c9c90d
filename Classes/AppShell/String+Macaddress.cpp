#include "AppShell/String+Macaddress.h"

#include "AppShell/SysUtils.h"

// One reading of the interface table serves both the device utilities and this helper.
std::optional<std::string> getMacAddress() { return SysUtils::localMacAddress(); }
