#pragma once
// The phone's system version text ("6.1.3"), which a few decisions depend on. Simulated; the
// simulator and tests choose it.
#include <string>

namespace dev {

std::string systemVersion();
void setSystemVersion(const std::string& version);
// The first piece before ".", read as an integer (0 when unreadable).
int systemMajorVersion();

}  // namespace dev
