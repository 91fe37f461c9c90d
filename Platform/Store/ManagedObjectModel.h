#pragma once
// A model: the entities a store holds, with version identifiers and per-entity version hashes.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "Foundation/Value.h"
#include "Store/EntityDescription.h"
#include "Store/Error.h"

namespace store {

// Keys of a store's metadata dictionary that the store itself writes.
inline constexpr const char* kStoreModelVersionHashesKey = "StoreModelVersionHashes";
inline constexpr const char* kStoreModelVersionIdentifiersKey = "StoreModelVersionIdentifiers";
inline constexpr const char* kStoreTypeKey = "StoreType";
inline constexpr const char* kStoreUUIDKey = "StoreUUID";

class ManagedObjectModel {
public:
    ManagedObjectModel() = default;
    explicit ManagedObjectModel(std::vector<EntityDescription> entities, std::vector<std::string> versionIdentifiers = {});
    ManagedObjectModel(const ManagedObjectModel& o);
    ManagedObjectModel& operator=(const ManagedObjectModel& o);

    // Adding or replacing entities re-links the inheritance tree. A model in use by a store must
    // not change any more.
    void setEntities(std::vector<EntityDescription> entities);
    void addEntity(EntityDescription e);
    const std::vector<std::unique_ptr<EntityDescription>>& entities() const { return entities_; }
    const EntityDescription* entityNamed(std::string_view name) const;

    const std::vector<std::string>& versionIdentifiers() const { return versionIdentifiers_; }
    void setVersionIdentifiers(std::vector<std::string> ids) { versionIdentifiers_ = std::move(ids); }
    fnd::Array versionIdentifiersValue() const;

    // Entity name -> version hash (data), as a store's metadata keeps it.
    fnd::Dictionary entityVersionHashesByName() const;
    // Compatible when the metadata's hashes name exactly this model's entities with the same hashes.
    bool isConfigurationCompatibleWithStoreMetadata(const fnd::Dictionary& metadata) const;

    // Checks names (identifiers the store can use), parents, relationship targets and inverses.
    bool validate(Error* error) const;

    // The union of several models' entities (the phone's merged model).
    static std::shared_ptr<ManagedObjectModel> mergedModel(const std::vector<std::shared_ptr<ManagedObjectModel>>& models);

private:
    void link();
    std::vector<std::unique_ptr<EntityDescription>> entities_;
    std::vector<std::string> versionIdentifiers_;
    std::string linkError_;
};

using ModelPtr = std::shared_ptr<ManagedObjectModel>;

}  // namespace store
