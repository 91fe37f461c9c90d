// The sandbox of a fuzzing program: a temporary root of its own, removed when the program ends,
// and the project's bundle.
#include <cstdlib>
#include <filesystem>
#include <string>

#include "Foundation/Sandbox.h"

namespace {
std::string& root() {
    static std::string r;
    return r;
}
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    root() = fnd::Sandbox::makeTemporaryRoot("halvern-fuzz");
    fnd::Sandbox::setBundle(HALVERN_RESOURCES_DIR);
    fnd::Sandbox::setRoot(root());
    std::atexit([] {
        std::error_code ec;
        std::filesystem::remove_all(root(), ec);
    });
    return 0;
}
