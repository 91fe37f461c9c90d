#pragma once
// What a fetch asks for: one entity (with its sub-entities unless told otherwise), a condition,
// an order, a window, or, for dictionary results, attribute values and aggregates.
#include <cstddef>
#include <string>
#include <vector>

#include "Store/EntityDescription.h"
#include "Store/Predicate.h"

namespace store {

struct SortDescriptor {
    std::string key;
    bool ascending = true;
};

// One column of a dictionary result: a key path, or a function over it ("sum:", "max:", "min:",
// "count:", "average:"), named `name` in the result and read as `resultType`.
struct ExpressionDescription {
    std::string name;
    std::string function;  // empty: the key path's own value
    std::string keyPath;
    AttributeType resultType = AttributeType::Undefined;  // Undefined: the attribute's own type
};

struct FetchRequest {
    FetchRequest() = default;
    explicit FetchRequest(std::string entity) : entityName(std::move(entity)) {}

    std::string entityName;
    PredicatePtr predicate;
    std::vector<SortDescriptor> sortDescriptors;
    std::size_t fetchLimit = 0;  // 0: no limit
    std::size_t fetchOffset = 0;
    bool includesSubentities = true;
    // For dictionary fetches only (Context::executeDictionaryFetchRequest).
    std::vector<ExpressionDescription> propertiesToFetch;
};

}  // namespace store
