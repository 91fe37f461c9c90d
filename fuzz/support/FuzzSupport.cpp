/*
 * Keeps the fuzz targets by name, filled through registerTarget and read by target and
 * targetNames, and writes input to the sandbox's tmp folder for code that takes a path.
 */
#include <map>

#include "Foundation/FileManager.h"
#include "Foundation/Sandbox.h"
#include "fuzz/FuzzTarget.h"

namespace fuzz {

namespace {
std::map<std::string, Entry>& registry() {
    // Made on first use, so static initialisers in other files can register in any order.
    static std::map<std::string, Entry> targets;
    return targets;
}
}  // namespace

bool registerTarget(const char* name, Entry entry) {
    registry()[name] = entry;
    return true;
}

Entry target(const std::string& name) {
    auto it = registry().find(name);
    return it == registry().end() ? nullptr : it->second;
}

std::vector<std::string> targetNames() {
    std::vector<std::string> names;
    for (const auto& [name, entry] : registry()) names.push_back(name);
    return names;
}

std::string writeTemporary(const std::string& name, std::string_view bytes) {
    std::string path = fnd::path::join(fnd::Sandbox::tmp(), name);
    fnd::FileManager::writeFile(path, bytes, false);
    return path;
}

}  // namespace fuzz
