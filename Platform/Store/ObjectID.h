#pragma once
// The identity of a stored object: its entity, its key in the store, and whether the key is a
// temporary one given at insert time and replaced when the object is first saved.
#include <cstdint>
#include <functional>
#include <string>

namespace store {

class EntityDescription;
class PersistentStore;

class ObjectID {
public:
    ObjectID() = default;
    ObjectID(const EntityDescription* entity, const PersistentStore* store, std::int64_t key, bool temporary)
        : entity_(entity), store_(store), key_(key), temporary_(temporary) {}

    bool isNull() const { return entity_ == nullptr; }
    bool isTemporaryID() const { return temporary_; }
    const EntityDescription* entity() const { return entity_; }
    const std::string& entityName() const;
    const PersistentStore* persistentStore() const { return store_; }
    std::int64_t primaryKey() const { return key_; }  // the row key; a counter for temporary ids
    std::string description() const;

    bool operator==(const ObjectID& o) const {
        return key_ == o.key_ && temporary_ == o.temporary_ && sameTable(o) && store_ == o.store_;
    }
    bool operator!=(const ObjectID& o) const { return !(*this == o); }

private:
    bool sameTable(const ObjectID& o) const;
    const EntityDescription* entity_ = nullptr;
    const PersistentStore* store_ = nullptr;
    std::int64_t key_ = 0;
    bool temporary_ = false;
};

}  // namespace store
