#pragma once
// The app's compiled models by resource name: every version of a versioned model, built in code
// and registered once, as the bundle's model folders hold them on the phone.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Foundation/Value.h"
#include "Store/ManagedObjectModel.h"

namespace store {

class ModelBundle {
public:
    // Versions oldest first; the last one is the current version.
    using Builder = std::function<std::vector<ModelPtr>()>;
    static void registerModel(const std::string& name, Builder versions);

    // The current version; null for an unknown name.
    static ModelPtr currentModel(const std::string& name);
    // The version whose hashes fit the store metadata; null when none does.
    static ModelPtr modelForStoreMetadata(const std::string& name, const fnd::Dictionary& metadata);
    // All versions merged into one model (the phone's merged model of a bundle).
    static ModelPtr mergedModel(const std::string& name);
};

}  // namespace store
