#pragma once
// The standard user defaults: a property list under Library/Preferences, written through. A file
// that is there but cannot be read now (the disk fails the read, no right to it) is not written
// over: the values set meanwhile live in memory, and synchronize() answers false.
#include <cstdint>
#include <string>
#include <string_view>

#include "Foundation/Value.h"

namespace fnd {

class UserDefaults {
public:
    static UserDefaults& standard();

    Value objectForKey(std::string_view key) const;
    std::string stringForKey(std::string_view key) const;  // empty unless a text is stored
    bool boolForKey(std::string_view key) const;           // NO when absent
    std::int64_t integerForKey(std::string_view key) const;
    double doubleForKey(std::string_view key) const;
    void setObject(const Value& value, std::string_view key);
    void setBool(bool value, std::string_view key) { setObject(Value(value), key); }
    void setInteger(std::int64_t value, std::string_view key) { setObject(Value(value), key); }
    void removeObjectForKey(std::string_view key);
    bool synchronize();  // writes are through already; true when the file is current

    std::string filePath() const;

    UserDefaults();
    ~UserDefaults();
    UserDefaults(const UserDefaults&) = delete;
    UserDefaults& operator=(const UserDefaults&) = delete;

private:
    struct Impl;
    Impl* impl_;
};

}  // namespace fnd
