/*
 * Joins resource and file names to the application's folders, and looks up the scanner's texts.
 * The functions only build path strings: none checks that the file exists or creates a folder.
 */
#include "Scanner/YKPathUtil.h"

#include "Foundation/Bundle.h"
#include "Foundation/Sandbox.h"

namespace {
// The folders are read anew each time: a test or the simulator may move the sandbox.
std::string under(const std::string& folder, std::string_view name) { return folder + "/" + std::string(name); }
}  // namespace

std::string YKPathUtil::ZDBGetDefaultBundle() { return fnd::Bundle::main().path(); }

std::string YKPathUtil::ZDBPathForBundleResource(std::string_view name) { return under(ZDBGetDefaultBundle(), name); }

std::string YKPathUtil::ZDBPathForPrivateBundleResource(std::string_view name) {
    // The name "yk_frame.png" becomes "Barcode.bundle/yk_frame.png" under the main bundle's
    // folder.
    return ZDBPathForBundleResource("Barcode.bundle/" + std::string(name));
}

std::string YKPathUtil::ZDBPathForDocumentsResource(std::string_view name) { return under(fnd::Sandbox::documents(), name); }

std::string YKPathUtil::ZDBPathForCachesResource(std::string_view name) {
    return under(fnd::Sandbox::caches(), name);
}

std::string YKPathUtil::ZDBPathForLibraryResource(std::string_view name) {
    return under(fnd::Sandbox::library(), name);
}

// Keys are looked up in the "Scanner" table, so a new text needs its entry there.
std::string YKText(std::string_view key) { return fnd::Bundle::main().localizedString(key, "Scanner"); }
