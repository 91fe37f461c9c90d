#pragma once
// How the objects of one model version become objects of another.
#include <memory>
#include <string>
#include <vector>

#include "Foundation/Value.h"
#include "Store/Error.h"
#include "Store/ManagedObjectModel.h"

namespace store {

// A destination attribute and the source attribute its value comes from (none: left to a policy
// or the default).
struct PropertyMapping {
    std::string name;
    std::string valueExpression;  // the source key, or empty
};

struct EntityMapping {
    // The phone's mapping type codes.
    enum class Type : int { Undefined = 0, Custom = 1, Add = 2, Remove = 3, Copy = 4, Transform = 5 };
    std::string name;
    Type mappingType = Type::Undefined;
    std::string sourceEntityName, destinationEntityName;
    fnd::Data sourceEntityVersionHash, destinationEntityVersionHash;
    std::string sourceExpression;  // which source objects: all of the source entity
    std::string entityMigrationPolicyClassName;  // empty: the default policy
    std::vector<PropertyMapping> attributeMappings;
    std::vector<PropertyMapping> relationshipMappings;
};

class MappingModel {
public:
    std::vector<EntityMapping> entityMappings;

    // Same-named entities map onto each other; same-named attributes are copied, new ones take
    // their default and missing ones are dropped. Null with the error when an attribute changes to
    // a type its values cannot convert to, or a required attribute without default is added.
    static std::shared_ptr<MappingModel> inferredMappingModel(const ManagedObjectModel& source, const ManagedObjectModel& destination,
                                                              Error* error = nullptr);
};

}  // namespace store
