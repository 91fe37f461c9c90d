#pragma once
// What a migration does with each source object of an entity mapping. The default policy copies
// the mapped attributes and relationships; custom policies are registered by class name.
#include <functional>
#include <memory>
#include <string>

#include "Store/Error.h"
#include "Store/ManagedObject.h"
#include "Store/MappingModel.h"

namespace store {

class MigrationManager;

class EntityMigrationPolicy {
public:
    virtual ~EntityMigrationPolicy() = default;
    // Makes the destination object(s) for one source object and associates them with it.
    virtual bool createDestinationInstances(const ObjectPtr& source, const EntityMapping& mapping, MigrationManager& manager,
                                            Error* error);
    // Links a destination object's to-one relationships to the destinations of its source's.
    virtual bool createRelationships(const ObjectPtr& destination, const EntityMapping& mapping, MigrationManager& manager,
                                     Error* error);

    using Factory = std::function<std::unique_ptr<EntityMigrationPolicy>()>;
    static void registerPolicyClass(const std::string& className, Factory factory);
    // Null for a name nobody registered.
    static std::unique_ptr<EntityMigrationPolicy> makePolicy(const std::string& className);
};

}  // namespace store
