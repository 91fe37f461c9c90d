#pragma once
// The system-wide notification centre that applications share: a notification is a bare name,
// without sender or contents, meant for other applications. Here no other application listens:
// posts are recorded, for tests and the simulator to see.
#include <string>
#include <vector>

namespace fnd {

class DarwinNotificationCenter {
public:
    static void post(const std::string& name);
    // Every name posted since the last clear, in order.
    static std::vector<std::string> posted();
    static void clearPosted();
};

}  // namespace fnd
