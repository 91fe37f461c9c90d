#include "Store/ManagedObject.h"

#include "Store/Context.h"

namespace store {

ManagedObject::ManagedObject(const EntityDescription* entity, Context* context, ObjectID id)
    : entity_(entity), context_(context), id_(id), values_(entity->attributes().size()), related_(entity->relationships().size()) {}

ManagedObject::ManagedObject(const EntityDescription* entity, Context* context, ObjectID id, std::vector<fnd::Value> values)
    : entity_(entity), context_(context), id_(id), values_(std::move(values)), related_(entity->relationships().size()) {
    values_.resize(entity->attributes().size());
}

void ManagedObject::checkUse(const char* use, std::string_view key) const {
    if (!fnd::Confinement::isChecking()) return;
    const Context* c = context_;
    if (!c || c->isUsableHere()) return;
    fnd::Confinement::reportViolation(entity_->name() + "." + std::string(key) + " " + use + " on " +
                                      fnd::Confinement::current().description() + ", away from its context's owner, " +
                                      c->owner().description() + ", and without the context's lock");
}

const fnd::Value& ManagedObject::valueForKey(std::string_view key) const {
    checkUse("read", key);
    int slot = entity_->attributeSlot(key);
    return slot < 0 ? fnd::Value::null() : values_[std::size_t(slot)];
}

bool ManagedObject::setValue(const fnd::Value& value, std::string_view key) {
    int slot = entity_->attributeSlot(key);
    return slot >= 0 && setValueAtSlot(slot, value);
}

bool ManagedObject::setValueAtSlot(int slot, const fnd::Value& value) {
    if (slot < 0 || std::size_t(slot) >= values_.size() || state_ == State::Deleted) return false;
    checkUse("written", entity_->attributes()[std::size_t(slot)]->name);
    fnd::Value v;
    if (!coerceValue(value, entity_->attributes()[std::size_t(slot)]->type, v)) return false;
    values_[std::size_t(slot)] = std::move(v);
    markUpdated();
    return true;
}

void ManagedObject::markUpdated() {
    if (state_ == State::Clean && context_) context_->objectDidChange(this);
}

ObjectPtr ManagedObject::relatedObject(std::string_view key) const {
    checkUse("followed", key);
    int slot = entity_->relationshipSlot(key);
    if (slot < 0 || !context_ || related_[std::size_t(slot)].isNull()) return nullptr;
    ObjectPtr o = context_->existingObjectWithID(related_[std::size_t(slot)]);
    return o && !o->isDeleted() ? o : nullptr;
}

void ManagedObject::setRelatedID(int slot, const ObjectID& id) {
    related_[std::size_t(slot)] = id;
    markUpdated();
}

bool ManagedObject::setRelatedObject(const ObjectPtr& object, std::string_view key) {
    checkUse("set", key);
    int slot = entity_->relationshipSlot(key);
    if (slot < 0 || !context_ || state_ == State::Deleted) return false;
    const RelationshipDescription* rel = entity_->relationships()[std::size_t(slot)];
    if (rel->toMany) return false;
    const EntityDescription* dest = entity_->model()->entityNamed(rel->destinationEntity);
    if (object && (object->managedObjectContext() != context_ || !object->entity().isKindOfEntity(dest) || object->isDeleted()))
        return false;
    std::lock_guard g(context_->mutex_);
    const RelationshipDescription* inverse = dest ? dest->relationshipNamed(rel->inverseName) : nullptr;
    if (inverse && !inverse->toMany) {
        // One-to-one: both sides move together.
        if (ObjectPtr old = relatedObject(key)) {
            int s = old->entity().relationshipSlot(inverse->name);
            if (s >= 0 && old->related_[std::size_t(s)] == id_) old->setRelatedID(s, ObjectID());
        }
        if (object) {
            int s = object->entity().relationshipSlot(inverse->name);
            if (ObjectPtr previousOwner = object->relatedObject(inverse->name)) {
                int ps = previousOwner->entity().relationshipSlot(rel->name);
                if (ps >= 0 && previousOwner.get() != this) previousOwner->setRelatedID(ps, ObjectID());
            }
            if (s >= 0) object->setRelatedID(s, id_);
        }
    }
    setRelatedID(slot, object ? object->objectID() : ObjectID());
    return true;
}

std::vector<ObjectPtr> ManagedObject::relatedObjects(std::string_view key) const {
    checkUse("followed", key);
    const RelationshipDescription* rel = entity_->relationshipNamed(key);
    if (!rel || !rel->toMany || !context_) return {};
    FetchRequest r(rel->destinationEntity);
    r.predicate = Predicate::relationship(rel->inverseName, id_);
    auto found = context_->executeFetchRequest(r);
    return found ? *found : std::vector<ObjectPtr>{};
}

}  // namespace store
