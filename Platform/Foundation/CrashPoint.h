#pragma once
// Named steps inside writers that change files in several steps. Kill tests stop a process dead at
// one of them to check what such a kill leaves behind; without a hook a step costs one atomic load.

namespace fnd {

using CrashPointHook = void (*)(const char* step);

// Installs (or, with null, removes) the hook every step calls.
void setCrashPointHook(CrashPointHook hook);
void crashPoint(const char* step);

}  // namespace fnd
