#include "Foundation/CrashPoint.h"

#include <atomic>

namespace fnd {

namespace {
std::atomic<CrashPointHook> g_hook{nullptr};
}  // namespace

void setCrashPointHook(CrashPointHook hook) { g_hook.store(hook); }

void crashPoint(const char* step) {
    if (CrashPointHook hook = g_hook.load()) hook(step);
}

}  // namespace fnd
