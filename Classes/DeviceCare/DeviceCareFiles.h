#pragma once
// The device care tools' files in the Library folder: the game's folder "BounceBall" (days played,
// winning records) and the disk scan's folder "DiskScan". A file that exists but does not read as
// what it should hold is moved aside (renamed with ".unreadable", numbered when that name is
// taken) before a new one takes its place, so a bad write or a damaged disk loses no record. One
// that cannot be read now (a read the disk fails, no right to it) is neither moved nor written
// over: it stays for a later launch.
#include <optional>
#include <string>

#include "Foundation/Value.h"

namespace devicecare {

// Library/BounceBall and Library/DiskScan; made (with any missing parent) when missing. The
// paths also when they cannot be made.
std::string bounceBallFolder();
std::string diskScanFolder();

struct PlistRead {
    std::optional<fnd::Value> value;  // the file's contents, when they read
    bool unreadable = false;          // the file exists but is no property list
    bool cannotReadNow = false;       // the file exists but cannot be read now
};
PlistRead readPlist(const std::string& path);

// Renames the file aside; false when it cannot.
bool setAside(const std::string& path);

// Writes the property list atomically.
bool writePlist(const std::string& path, const fnd::Value& value);

}  // namespace devicecare
