#pragma once
// The application bundle: its Resources folder (fnd::Sandbox::bundle()), the information
// dictionary Info.plist, the bundle settings file Settings.plist (keys, salts and server
// addresses the client carries), resources by name and the string tables.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "Foundation/Value.h"

namespace fnd {

class Bundle {
public:
    static Bundle& main();

    std::string path() const;
    // Path of "name.ext" (or "name" when ext is empty) in the bundle; empty when missing.
    std::string pathForResource(std::string_view name, std::string_view ext = {}) const;

    Value infoDictionary() const;
    Value objectForInfoDictionaryKey(std::string_view key) const;
    std::string bundleVersion() const;       // CFBundleVersion
    std::string shortVersionString() const;  // CFBundleShortVersionString

    // A value of the bundle settings file; null when absent.
    Value setting(std::string_view key) const;
    std::string settingString(std::string_view key) const;

    // The localised text of a key from Localizable.strings (or another table); the key when the
    // table has none. Such a key would stand on screen as it is, so it is reported like a missing
    // picture: counted (missingTexts) and handed once to the missing-text handler.
    std::string localizedString(std::string_view key, std::string_view table = "Localizable") const;

    // Keys looked up without a text since the last reset or since the sandbox began (a new
    // sandbox clears them): sorted, each once. A finished screen leaves this empty; the walks
    // check it.
    static std::vector<std::string> missingTexts();
    // Counts a key looked up without a text in another table (the system's own, say) with these.
    static void reportMissingText(std::string_view key);
    static void resetMissingTexts();
    // Called once for each key the process looks up without a text (the simulator names it on
    // standard error); null removes the handler.
    static void setMissingTextHandler(std::function<void(const std::string& key)> handler);

    // Drops cached files (after the bundle folder changed or a test rewrote one).
    void reload();
};

// Shorthand for Bundle::main().localizedString(key).
std::string localizedString(std::string_view key);

// Parses the phone's string-table text: "key" = "value"; lines, comments, \" \\ \n \t \Uxxxx
// escapes. Unparsable input gives an empty table.
Dictionary parseStringTable(std::string_view text);

}  // namespace fnd
