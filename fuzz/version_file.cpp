// The version file of the update offer, and the version texts compared from it.
#include "App/RZUserExperience.h"
#include "fuzz/FuzzTarget.h"

HALVERN_FUZZ_TARGET(version_file) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    auto file = RZUserExperience::parseVersionFile(text);
    RZUserExperience::compareVersions(file.version, "2.0.10");
    RZUserExperience::compareVersions(text, file.version);
    return 0;
}
