#pragma once
// A process-wide dictionary of flags that background work and the screens share, such as
// "KeyFetchSchedulesStatus" while the calendar count runs. Each set, read and remove acts whole
// (a lock guards the dictionary), from any thread.
#include <mutex>
#include <string>
#include <string_view>

#include "Foundation/Value.h"

class GlobalDictionary {
public:
    static GlobalDictionary& instance();

    // The shared instance's operations. A null value is not stored; an absent key reads as null.
    static void setObject(fnd::Value value, std::string_view key) { instance().set(std::move(value), key); }
    static fnd::Value objectForKey(std::string_view key) { return instance().object(key); }
    static void removeObjectForKey(std::string_view key) { instance().remove(key); }

    // The same on this instance.
    void set(fnd::Value value, std::string_view key);
    fnd::Value object(std::string_view key) const;
    void remove(std::string_view key);

    GlobalDictionary(const GlobalDictionary&) = delete;
    GlobalDictionary& operator=(const GlobalDictionary&) = delete;

private:
    GlobalDictionary() = default;
    mutable std::mutex lock_;
    fnd::Dictionary dict_;
};
