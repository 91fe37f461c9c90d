/*
 * Finds or creates the tools' folders and reads, writes and moves aside property lists. readPlist
 * sorts failures into two flags, which tell a caller whether setAside is right before a new
 * writePlist.
 */
#include "DeviceCare/DeviceCareFiles.h"

#include <filesystem>

#include "AppShell/String+LibPath.h"
#include "Foundation/FileManager.h"
#include "Foundation/PropertyList.h"

namespace devicecare {

namespace {
std::string libraryFolder(const char* name) {
    const std::string folder = libPath() + "/" + name;
    if (!fnd::FileManager::fileExists(folder)) fnd::FileManager::createDirectory(folder, true);
    return folder;
}
}  // namespace

std::string bounceBallFolder() { return libraryFolder("BounceBall"); }
std::string diskScanFolder() { return libraryFolder("DiskScan"); }

// A missing file leaves the value empty and both flags false; after a failed read exactly one flag
// is true.
PlistRead readPlist(const std::string& path) {
    PlistRead r;
    if (!fnd::FileManager::fileExists(path)) return r;
    int error = 0;
    r.value = fnd::plist::readFile(path, &error);
    r.cannotReadNow = !r.value && fnd::FileManager::cannotReadNow(error);
    r.unreadable = !r.value && !r.cannotReadNow;
    return r;
}

bool setAside(const std::string& path) {
    std::error_code ec;
    std::string target = path + ".unreadable";
    // Looks for a free name, since a rename can replace an existing file: first ".unreadable",
    // then ".unreadable-2", ".unreadable-3" and so on.
    for (int n = 2; std::filesystem::exists(target, ec); ++n) target = path + ".unreadable-" + std::to_string(n);
    std::filesystem::rename(path, target, ec);
    return !ec;
}

bool writePlist(const std::string& path, const fnd::Value& value) { return fnd::plist::writeXmlFile(path, value); }

}  // namespace devicecare
