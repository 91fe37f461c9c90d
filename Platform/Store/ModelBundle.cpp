#include "Store/ModelBundle.h"

#include <map>
#include <mutex>

namespace store {

namespace {
struct Entry {
    ModelBundle::Builder builder;
    std::vector<ModelPtr> versions;
    bool built = false;
};

std::mutex& lock() {
    static std::mutex m;
    return m;
}

std::map<std::string, Entry>& entries() {
    static std::map<std::string, Entry> e;
    return e;
}

std::vector<ModelPtr> versionsOf(const std::string& name) {
    std::lock_guard g(lock());
    auto it = entries().find(name);
    if (it == entries().end()) return {};
    if (!it->second.built) {
        it->second.versions = it->second.builder ? it->second.builder() : std::vector<ModelPtr>{};
        it->second.built = true;
    }
    return it->second.versions;
}
}  // namespace

void ModelBundle::registerModel(const std::string& name, Builder versions) {
    std::lock_guard g(lock());
    entries()[name] = Entry{std::move(versions), {}, false};
}

ModelPtr ModelBundle::currentModel(const std::string& name) {
    auto v = versionsOf(name);
    return v.empty() ? nullptr : v.back();
}

ModelPtr ModelBundle::modelForStoreMetadata(const std::string& name, const fnd::Dictionary& metadata) {
    for (const auto& m : versionsOf(name))
        if (m && m->isConfigurationCompatibleWithStoreMetadata(metadata)) return m;
    return nullptr;
}

ModelPtr ModelBundle::mergedModel(const std::string& name) {
    auto v = versionsOf(name);
    return v.empty() ? nullptr : ManagedObjectModel::mergedModel(v);
}

}  // namespace store
