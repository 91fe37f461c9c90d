#pragma once
// One object of a context: the values of its entity's attributes and its to-one references.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "Foundation/Value.h"
#include "Store/EntityDescription.h"
#include "Store/ObjectID.h"

namespace store {

class Context;
class ManagedObject;
using ObjectPtr = std::shared_ptr<ManagedObject>;

class ManagedObject : public std::enable_shared_from_this<ManagedObject> {
public:
    enum class State { Clean, Inserted, Updated, Deleted };

    ManagedObject(const EntityDescription* entity, Context* context, ObjectID id);
    // With its attribute values as read (one a slot).
    ManagedObject(const EntityDescription* entity, Context* context, ObjectID id, std::vector<fnd::Value> values);

    const EntityDescription& entity() const { return *entity_; }
    const ObjectID& objectID() const { return id_; }
    // Null once the object was deleted and saved, or its context reset or gone.
    Context* managedObjectContext() const { return context_; }
    bool isInserted() const { return state_ == State::Inserted; }
    bool isUpdated() const { return state_ == State::Updated; }
    bool isDeleted() const { return state_ == State::Deleted; }
    bool hasChanges() const { return state_ != State::Clean; }
    bool hasAttribute(std::string_view key) const { return entity_->attributeSlot(key) >= 0; }

    // Attribute values; null when unset or when the entity has no such attribute.
    const fnd::Value& valueForKey(std::string_view key) const;
    // Converts the value to the attribute's type; false for an unknown key or a value that does
    // not fit the type (nothing changes then).
    bool setValue(const fnd::Value& value, std::string_view key);

    // To-one relationships; null when empty or the object is gone.
    ObjectPtr relatedObject(std::string_view key) const;
    bool setRelatedObject(const ObjectPtr& object, std::string_view key);
    // To-many relationships, read through their inverse (the context's unsaved changes included).
    std::vector<ObjectPtr> relatedObjects(std::string_view key) const;

    // Slot access for the store and the migration (slots index entity().attributes()/relationships()).
    const fnd::Value& valueAtSlot(int slot) const { return values_[std::size_t(slot)]; }
    const ObjectID& relatedIDAtSlot(int slot) const { return related_[std::size_t(slot)]; }
    bool setValueAtSlot(int slot, const fnd::Value& value);

private:
    friend class Context;
    // Reports a use of the object away from its context's owner by a thread without the
    // context's lock (see Context), when a confinement handler is set.
    void checkUse(const char* use, std::string_view key) const;
    void markUpdated();
    void setRelatedID(int slot, const ObjectID& id);

    const EntityDescription* entity_;
    Context* context_;
    ObjectID id_;
    State state_ = State::Clean;
    std::vector<fnd::Value> values_;
    std::vector<ObjectID> related_;  // to-one slots; to-many slots stay null
};

}  // namespace store
