/*
 * Looks a key up in the main bundle's DeviceCare string table.
 */
#include "DeviceCare/DeviceCareText.h"

#include "Foundation/Bundle.h"

std::string deviceCareText(std::string_view key) { return fnd::Bundle::main().localizedString(key, "DeviceCare"); }
