/*
 * Derives the device id from the link-level address when there is one, otherwise from a value kept
 * in the user defaults.
 */
#include "AccountCentre/String+UUID.h"

#include <mutex>

#include "AppShell/String+MD5.h"
#include "AppShell/String+Macaddress.h"
#include "Foundation/Text.h"
#include "Foundation/UserDefaults.h"
#include "Foundation/Uuid.h"

namespace {
constexpr const char* kStoredId = "AppVeltoContactUniqueIdentifier";
}

std::string getUuid() {
    if (auto mac = getMacAddress()) return md5String(*mac);
    static std::mutex lock;
    // Makes the read and the write one step, so two threads cannot each create and return a
    // different new id.
    std::lock_guard g(lock);
    auto& defaults = fnd::UserDefaults::standard();
    const fnd::Value stored = defaults.objectForKey(kStoredId);
    if (stored.isString() && fnd::text::utf16Length(stored.asString()) < 33) return stored.asString();
    const std::string id = md5String(stored.isString() ? stored.asString() : fnd::makeUuidString());
    defaults.setObject(fnd::Value(id), kStoredId);
    return id;
}
