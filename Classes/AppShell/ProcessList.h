#pragma once
// The running processes, read from the proc file system (SysUtils::paths().proc, so tests use
// fake files). The memory optimiser lists them by "Process Name".
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "Foundation/Value.h"

// One description per process, oldest process id first. A process that ends while the list is
// being read is left out rather than listed as an empty entry.
fnd::Array runningProcessDescriptions();
// The keys "Process Name", "Process PID Number", "Process Start Time", "Process Flags",
// "Process Flag Value", "Process Status", "Process Status Value", "Process System Priority",
// "Process Nice Value", "Process Parent PID", "Process Owner", "Process Arguments" and
// "Process Environment"; an empty dictionary when the process cannot be read.
fnd::Dictionary processDescription(int pid);
// The last path component of the process's executable; absent when it cannot be read (kernel
// threads, other users' processes).
std::optional<std::string> processExecutableName(int pid);
// Appends the process's arguments ("None" when it has none, "Not Available" when they cannot be
// read). Other processes' environments are private to them and are never read: `environment`
// is left as it is.
void processArgumentsAndEnvironment(int pid, std::vector<std::string>& arguments, std::vector<std::string>& environment);

namespace processlist_detail {
// The texts of the set bits of a flag word, lowest bit first; "No flags" for 0, "Unknown flag"
// when no set bit has a text.
std::vector<std::string> processFlagTexts(std::uint32_t flags);
}  // namespace processlist_detail
