#pragma once
// The folder a benchmark program works in: made at first use, removed with everything in it when
// the program ends (a process bench/FreshProcess.h starts is given its paths and makes none).
#include <filesystem>
#include <string>

#include "Foundation/Sandbox.h"

namespace bench {

inline const std::string& temporaryFolder() {
    struct Folder {
        std::string path = fnd::Sandbox::makeTemporaryRoot("halvern-bench");
        ~Folder() {
            std::error_code ec;
            std::filesystem::remove_all(path, ec);
        }
    };
    static const Folder folder;
    return folder.path;
}

// A new empty folder inside it, for a benchmark that starts from nothing each time it is run.
inline std::string freshFolder() {
    static int made = 0;
    const std::string path = temporaryFolder() + "/" + std::to_string(++made);
    std::filesystem::create_directories(path);
    return path;
}

}  // namespace bench
