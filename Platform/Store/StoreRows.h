#pragma once
// Internal: rows as they travel between a context and its store, or between two stores.
#include <algorithm>
#include <cstdint>
#include <utility>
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
    // The same as pairs of temporary and permanent key, by temporary key: a reference to an object
    // inserted in the same save is resolved without a table of its own.
    std::vector<std::pair<std::int64_t, std::int64_t>> keyOfTemporary;

    void resolveTemporaryKeys(const std::vector<std::int64_t>& temporaryKeys) {
        keyOfTemporary.clear();
        keyOfTemporary.reserve(temporaryKeys.size());
        for (std::size_t i = 0; i < temporaryKeys.size(); ++i) keyOfTemporary.emplace_back(temporaryKeys[i], insertedKeys[i]);
        // A context hands out temporary keys in ascending order, so this is sorted already.
        if (!std::is_sorted(keyOfTemporary.begin(), keyOfTemporary.end())) std::sort(keyOfTemporary.begin(), keyOfTemporary.end());
    }
    // 0 for a key of no object of the batch.
    std::int64_t permanentKey(std::int64_t temporaryKey) const {
        auto it = std::lower_bound(keyOfTemporary.begin(), keyOfTemporary.end(), std::pair<std::int64_t, std::int64_t>(temporaryKey, INT64_MIN));
        return it != keyOfTemporary.end() && it->first == temporaryKey ? it->second : 0;
    }
};

// A migration's move of one entity's rows from another store file without making objects of them:
// each destination attribute takes the source attribute paired with it (source slot, destination
// slot), or its default where that is null or there is none. For pairs of one stored type.
struct RowCopy {
    const EntityDescription* source = nullptr;
    const EntityDescription* destination = nullptr;
    std::vector<std::pair<int, int>> slots;
    std::int64_t rows = 0;  // how many the source holds: many into an empty table build its indexes after them
};

}  // namespace store
