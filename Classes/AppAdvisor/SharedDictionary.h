#pragma once
// One process-wide dictionary: the details screen marks there which applications' details it has
// cached in this run ("detail<id>" = "1").
#include <map>
#include <memory>
#include <mutex>
#include <string>

class SharedDictionary {
public:
    using Dictionary = std::map<std::string, std::string>;
    // Made on first use, under a lock.
    static std::shared_ptr<Dictionary> getSharedDictionary();
    // A later getSharedDictionary makes a new one.
    static void releaseDictionary();
};
