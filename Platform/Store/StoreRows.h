#pragma once
// Internal: rows as they travel between a context and its store.
#include <cstdint>
#include <vector>

#include "Foundation/Value.h"
#include "Store/ManagedObject.h"

namespace store {

struct StoreRow {
    const EntityDescription* entity = nullptr;
    std::int64_t key = 0;
    std::vector<fnd::Value> values;       // by attribute slot
    std::vector<std::int64_t> related;    // by relationship slot; 0: empty or to-many
};

// What a save hands to the store: objects to insert (keys already given), update and delete.
struct SaveBatch {
    std::vector<ManagedObject*> inserted, updated, deleted;
    // Keys of inserted objects, parallel to `inserted`.
    std::vector<std::int64_t> insertedKeys;
};

}  // namespace store
