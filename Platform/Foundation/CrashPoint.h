#pragma once
// Named steps inside writers that change files in several steps. Kill tests stop a process dead at
// one of them to check what such a kill leaves behind; without a hook a step costs one atomic load.

namespace fnd {

// The step every change to a file passes just before it is made (a write, a rename, a removal, a
// sync): kill tests stop a writer at its N-th file operation by counting it.
inline constexpr const char* kFileOperationStep = "file-op";

using CrashPointHook = void (*)(const char* step);

// Installs (or, with null, removes) the hook every step calls.
void setCrashPointHook(CrashPointHook hook);
void crashPoint(const char* step);

}  // namespace fnd
