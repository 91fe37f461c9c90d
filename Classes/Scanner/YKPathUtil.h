#pragma once
// Where the scanner finds its resources and keeps its files.
#include <string>
#include <string_view>

class YKPathUtil {
public:
    // The application's main bundle folder.
    static std::string ZDBGetDefaultBundle();
    static std::string ZDBPathForBundleResource(std::string_view name);
    // A file of the scanner's own bundle, "Barcode.bundle", inside the main bundle.
    static std::string ZDBPathForPrivateBundleResource(std::string_view name);
    static std::string ZDBPathForDocumentsResource(std::string_view name);
    static std::string ZDBPathForCachesResource(std::string_view name);
    static std::string ZDBPathForLibraryResource(std::string_view name);
};

// A text of the scanner's string table.
std::string YKText(std::string_view key);
