#include "Store/Context.h"

#include <algorithm>
#include <map>
#include <unordered_set>

#include "Store/ValueCompare.h"

namespace store {

namespace {
std::atomic<std::int64_t> gTemporaryKeys{0};
}

Context::Context(CoordinatorPtr coordinator, fnd::Confinement owner) : coordinator_(std::move(coordinator)), owner_(owner) {}

Context::~Context() { reset(); }

void Context::setPersistentStoreCoordinator(CoordinatorPtr c) {
    std::lock_guard g(mutex_);
    reset();
    coordinator_ = std::move(c);
}

PersistentStore* Context::store() const {
    return coordinator_ && !coordinator_->persistentStores().empty() ? coordinator_->persistentStores().front().get() : nullptr;
}

const EntityDescription* Context::entityNamed(std::string_view name, Error* error) const {
    const EntityDescription* e = coordinator_ && coordinator_->managedObjectModel() ? coordinator_->managedObjectModel()->entityNamed(name) : nullptr;
    if (!e) fail(error, ErrorCode::InvalidRequest, "no entity named " + std::string(name));
    return e;
}

ObjectPtr Context::insertNewObject(std::string_view entityName) {
    std::lock_guard g(mutex_);
    const EntityDescription* e = entityNamed(entityName, nullptr);
    if (!e || e->isAbstract()) return nullptr;
    auto o = std::make_shared<ManagedObject>(e, this, ObjectID(e, store(), ++gTemporaryKeys, true));
    const auto& attrs = e->attributes();
    for (std::size_t i = 0; i < attrs.size(); ++i)
        if (!attrs[i]->defaultValue.isNull()) coerceValue(attrs[i]->defaultValue, attrs[i]->type, o->values_[i]);
    o->state_ = ManagedObject::State::Inserted;
    inserted_.push_back(o);
    ++pendingInserted_;
    return o;
}

void Context::deleteObject(const ObjectPtr& o) {
    std::lock_guard g(mutex_);
    if (!o || o->context_ != this) return;
    switch (o->state_) {
        case ManagedObject::State::Inserted:
            o->state_ = ManagedObject::State::Deleted;
            o->context_ = nullptr;
            --pendingInserted_;
            break;
        case ManagedObject::State::Clean:
        case ManagedObject::State::Updated:
            o->state_ = ManagedObject::State::Deleted;
            deleted_.push_back(o);
            break;
        case ManagedObject::State::Deleted:
            break;
    }
}

void Context::objectDidChange(ManagedObject* o) {
    std::lock_guard g(mutex_);
    if (o->state_ != ManagedObject::State::Clean) return;
    o->state_ = ManagedObject::State::Updated;
    updated_.push_back(o->shared_from_this());
}

bool Context::hasChanges() const {
    std::lock_guard g(mutex_);
    if (pendingInserted_ > 0 || !deleted_.empty()) return true;
    return std::any_of(updated_.begin(), updated_.end(), [](const ObjectPtr& o) { return o->state_ == ManagedObject::State::Updated; });
}

std::vector<ObjectPtr> Context::insertedObjects() const {
    std::lock_guard g(mutex_);
    std::vector<ObjectPtr> out;
    for (const auto& o : inserted_)
        if (o->state_ == ManagedObject::State::Inserted) out.push_back(o);
    return out;
}

bool Context::validateForSave(Error* error) const {
    auto check = [&](const ObjectPtr& o, ManagedObject::State state) {
        if (o->state_ != state) return true;
        const auto& attrs = o->entity_->attributes();
        for (std::size_t i = 0; i < attrs.size(); ++i)
            if (!attrs[i]->optional && o->values_[i].isNull())
                return fail(error, ErrorCode::ValidationMissingMandatory, o->entity_->name() + "." + attrs[i]->name + " is required");
        return true;
    };
    for (const auto& o : inserted_)
        if (!check(o, ManagedObject::State::Inserted)) return false;
    for (const auto& o : updated_)
        if (!check(o, ManagedObject::State::Updated)) return false;
    return true;
}

bool Context::save(Error* error) {
    std::lock_guard g(mutex_);
    if (!hasChanges()) return true;
    PersistentStore* s = store();
    if (!s) return fail(error, ErrorCode::StoreSave, "the context has no store");
    if (!validateForSave(error)) return false;
    SaveBatch batch;
    batch.inserted.reserve(pendingInserted_);
    for (const auto& o : inserted_)
        if (o->state_ == ManagedObject::State::Inserted) batch.inserted.push_back(o.get());
    for (const auto& o : updated_)
        if (o->state_ == ManagedObject::State::Updated) batch.updated.push_back(o.get());
    for (const auto& o : deleted_)
        if (!o->id_.isTemporaryID()) batch.deleted.push_back(o.get());
    {
        std::lock_guard cg(coordinator_->mutex());
        if (!s->save(batch, error)) return false;
    }
    registry_.reserve(registry_.size() + batch.inserted.size());
    for (std::size_t i = 0; i < batch.inserted.size(); ++i) {
        ManagedObject* o = batch.inserted[i];
        o->id_ = ObjectID(o->entity_, s, batch.insertedKeys[i], false);
    }
    // A reference to an object saved with it takes that object's new key (the reference names the
    // object's own entity); one to an object that left the context is cleared.
    auto settle = [&](ManagedObject* o) {
        for (auto& r : o->related_)
            if (r.isTemporaryID()) {
                const std::int64_t key = batch.permanentKey(r.primaryKey());
                r = key ? ObjectID(r.entity(), s, key, false) : ObjectID();
            }
        o->state_ = ManagedObject::State::Clean;
    };
    for (const auto& o : inserted_) {
        if (o->state_ != ManagedObject::State::Inserted) continue;
        settle(o.get());
        registry_[RowKey{o->entity_->rootEntity(), o->id_.primaryKey()}] = o;
    }
    for (ManagedObject* o : batch.updated) settle(o);
    for (const auto& o : deleted_) {
        registry_.erase(RowKey{o->entity_->rootEntity(), o->id_.primaryKey()});
        o->context_ = nullptr;
    }
    inserted_.clear();
    updated_.clear();
    deleted_.clear();
    pendingInserted_ = 0;
    pruneRegistry();
    return true;
}

void Context::detach(ManagedObject* o) {
    if (o->context_ == this) o->context_ = nullptr;
}

void Context::reset() {
    std::lock_guard g(mutex_);
    for (auto& [k, w] : registry_)
        if (auto o = w.lock()) detach(o.get());
    for (auto* list : {&inserted_, &updated_, &deleted_})
        for (const auto& o : *list) detach(o.get());
    registry_.clear();
    inserted_.clear();
    updated_.clear();
    deleted_.clear();
    pendingInserted_ = 0;
}

void Context::rollback() {
    std::lock_guard g(mutex_);
    for (const auto& o : inserted_)
        if (o->state_ == ManagedObject::State::Inserted) {
            o->state_ = ManagedObject::State::Deleted;
            detach(o.get());
        }
    std::vector<ObjectPtr> stale;
    for (auto* list : {&updated_, &deleted_})
        for (const auto& o : *list)
            if (o->context_ == this && o->state_ != ManagedObject::State::Clean) {
                o->state_ = ManagedObject::State::Clean;
                stale.push_back(o);
            }
    inserted_.clear();
    updated_.clear();
    deleted_.clear();
    pendingInserted_ = 0;
    PersistentStore* s = store();
    for (const auto& o : stale) {
        std::optional<StoreRow> row;
        if (s) {
            std::lock_guard cg(coordinator_->mutex());
            row = s->fetchRow(o->entity_, o->id_.primaryKey(), nullptr);
        }
        if (row) {
            materialize(*row);
        } else {
            registry_.erase(RowKey{o->entity_->rootEntity(), o->id_.primaryKey()});
            detach(o.get());
        }
    }
}

void Context::pruneRegistry() {
    if (registry_.size() < registryPruneAt_) return;
    for (auto it = registry_.begin(); it != registry_.end();)
        it = it->second.expired() ? registry_.erase(it) : std::next(it);
    registryPruneAt_ = std::max<std::size_t>(1024, registry_.size() * 2);
}

ObjectPtr Context::materialize(StoreRow& row) {
    const ModelPtr& model = coordinator_->managedObjectModel();
    RowKey key{row.entity->rootEntity(), row.key};
    ObjectPtr o;
    auto it = registry_.find(key);
    if (it != registry_.end()) o = it->second.lock();
    if (o && o->hasChanges()) return o;  // unsaved changes win over the stored row
    if (!o) {
        o = std::make_shared<ManagedObject>(row.entity, this, ObjectID(row.entity, store(), row.key, false), std::move(row.values));
        registry_[key] = o;
    } else {
        o->values_ = std::move(row.values);
    }
    const auto& rels = row.entity->relationships();
    for (std::size_t i = 0; i < rels.size(); ++i) {
        std::int64_t k = i < row.related.size() ? row.related[i] : 0;
        o->related_[i] = k ? ObjectID(model->entityNamed(rels[i]->destinationEntity), store(), k, false) : ObjectID();
    }
    return o;
}

bool Context::hasPendingChangesFor(const EntityDescription* root) const {
    auto touches = [&](const std::vector<ObjectPtr>& list, ManagedObject::State state) {
        return std::any_of(list.begin(), list.end(), [&](const ObjectPtr& o) { return o->state_ == state && o->entity_->rootEntity() == root; });
    };
    return (pendingInserted_ && touches(inserted_, ManagedObject::State::Inserted)) || touches(updated_, ManagedObject::State::Updated) ||
           touches(deleted_, ManagedObject::State::Deleted);
}

std::size_t Context::changedOrDeletedCount(const EntityDescription* root) const {
    std::size_t n = 0;
    for (const auto& o : updated_) n += o->state_ == ManagedObject::State::Updated && o->entity_->rootEntity() == root;
    for (const auto& o : deleted_) n += o->state_ == ManagedObject::State::Deleted && o->entity_->rootEntity() == root;
    return n;
}

PersistentStore* Context::storeForRequest(const FetchRequest& r, const EntityDescription*& entity, Error* error) {
    entity = entityNamed(r.entityName, error);
    PersistentStore* s = store();
    if (!entity) return nullptr;
    if (!s) fail(error, ErrorCode::InvalidRequest, "the context has no store");
    return s;
}

std::optional<std::vector<ObjectPtr>> Context::executeFetchRequest(const FetchRequest& r, Error* error) {
    std::lock_guard g(mutex_);
    const EntityDescription* entity = nullptr;
    PersistentStore* s = storeForRequest(r, entity, error);
    if (!s) return std::nullopt;
    bool pending = hasPendingChangesFor(entity->rootEntity());
    // With changes pending, the window applies after they are merged in. Stored rows past the
    // window can only move into it when a changed or deleted row moves out, so a window widened
    // by their number still holds every row the merged window can take; a large table is never
    // read whole for a limited fetch.
    FetchRequest widened;
    const FetchRequest* storeRequest = &r;
    bool applyWindow = !pending;
    if (pending && r.fetchLimit) {
        widened = r;
        widened.fetchOffset = 0;
        widened.fetchLimit = r.fetchOffset + r.fetchLimit + changedOrDeletedCount(entity->rootEntity());
        storeRequest = &widened;
        applyWindow = true;
    }
    std::optional<std::vector<StoreRow>> rows;
    {
        std::lock_guard cg(coordinator_->mutex());
        rows = s->fetchRows(*storeRequest, entity, applyWindow, error);
    }
    if (!rows) return std::nullopt;
    std::vector<ObjectPtr> out;
    out.reserve(rows->size());
    for (auto& row : *rows) out.push_back(materialize(row));
    pruneRegistry();
    if (!pending) return out;

    // Merge the context's own changes: drop deleted objects, re-judge changed ones, add new ones.
    auto kindMatches = [&](const ManagedObject& o) { return r.includesSubentities ? o.entity_->isKindOfEntity(entity) : o.entity_ == entity; };
    auto matches = [&](const ManagedObject& o) { return kindMatches(o) && (!r.predicate || r.predicate->evaluate(o)); };
    std::vector<ObjectPtr> merged;
    std::unordered_set<const ManagedObject*> seen;
    for (auto& o : out) {
        if (o->state_ == ManagedObject::State::Deleted) continue;
        if (o->state_ == ManagedObject::State::Updated && !matches(*o)) continue;
        if (seen.insert(o.get()).second) merged.push_back(std::move(o));
    }
    for (const auto& o : updated_)
        if (o->state_ == ManagedObject::State::Updated && !seen.count(o.get()) && matches(*o) && seen.insert(o.get()).second) merged.push_back(o);
    for (const auto& o : inserted_)
        if (o->state_ == ManagedObject::State::Inserted && matches(*o)) merged.push_back(o);
    std::size_t from = std::min(r.fetchOffset, merged.size());
    std::size_t to = r.fetchLimit ? std::min(merged.size(), from + r.fetchLimit) : merged.size();
    if (!r.sortDescriptors.empty() && merged.size() > 1) {
        // The sort keys' slots, looked up once per entity; ties keep the merged order, and a
        // limited fetch orders only as far as its window reaches.
        std::map<const EntityDescription*, std::vector<int>> slots;
        struct Keyed {
            const ManagedObject* object;
            const std::vector<int>* slots;
            std::size_t position;
        };
        std::vector<Keyed> keyed;
        keyed.reserve(merged.size());
        for (std::size_t i = 0; i < merged.size(); ++i) {
            auto [it, made] = slots.try_emplace(merged[i]->entity_);
            if (made)
                for (const auto& d : r.sortDescriptors) it->second.push_back(merged[i]->entity_->attributeSlot(d.key));
            keyed.push_back({merged[i].get(), &it->second, i});
        }
        auto before = [&](const Keyed& a, const Keyed& b) {
            for (std::size_t k = 0; k < r.sortDescriptors.size(); ++k) {
                const int sa = (*a.slots)[k], sb = (*b.slots)[k];
                const fnd::Value& va = sa < 0 ? fnd::Value::null() : a.object->values_[std::size_t(sa)];
                const fnd::Value& vb = sb < 0 ? fnd::Value::null() : b.object->values_[std::size_t(sb)];
                const int c = compareStoredValues(va, vb);
                if (c != 0) return r.sortDescriptors[k].ascending ? c < 0 : c > 0;
            }
            return a.position < b.position;
        };
        if (to < keyed.size()) std::partial_sort(keyed.begin(), keyed.begin() + std::ptrdiff_t(to), keyed.end(), before);
        else std::sort(keyed.begin(), keyed.end(), before);
        std::vector<ObjectPtr> window;
        window.reserve(to - from);
        for (std::size_t i = from; i < to; ++i) window.push_back(merged[keyed[i].position]);
        return window;
    }
    return std::vector<ObjectPtr>(merged.begin() + std::ptrdiff_t(from), merged.begin() + std::ptrdiff_t(to));
}

std::optional<std::vector<fnd::Dictionary>> Context::executeDictionaryFetchRequest(const FetchRequest& r, Error* error) {
    std::lock_guard g(mutex_);
    const EntityDescription* entity = nullptr;
    PersistentStore* s = storeForRequest(r, entity, error);
    if (!s) return std::nullopt;
    std::lock_guard cg(coordinator_->mutex());
    return s->fetchDictionaries(r, entity, error);
}

std::int64_t Context::countForFetchRequest(const FetchRequest& r, Error* error) {
    std::lock_guard g(mutex_);
    const EntityDescription* entity = nullptr;
    PersistentStore* s = storeForRequest(r, entity, error);
    if (!s) return -1;
    if (hasPendingChangesFor(entity->rootEntity())) {
        auto objects = executeFetchRequest(r, error);
        return objects ? std::int64_t(objects->size()) : -1;
    }
    std::lock_guard cg(coordinator_->mutex());
    auto n = s->countRows(r, entity, error);
    return n ? *n : -1;
}

ObjectPtr Context::objectRegisteredForID(const ObjectID& id) const {
    std::lock_guard g(mutex_);
    if (id.isNull()) return nullptr;
    if (id.isTemporaryID()) {
        for (const auto& o : inserted_)
            if (o->id_ == id && o->state_ == ManagedObject::State::Inserted) return o;
        return nullptr;
    }
    auto it = registry_.find(RowKey{id.entity()->rootEntity(), id.primaryKey()});
    return it == registry_.end() ? nullptr : it->second.lock();
}

ObjectPtr Context::existingObjectWithID(const ObjectID& id, Error* error) {
    std::lock_guard g(mutex_);
    if (ObjectPtr o = objectRegisteredForID(id)) return o;
    PersistentStore* s = store();
    if (id.isNull() || id.isTemporaryID() || !s || id.persistentStore() != s) {
        fail(error, ErrorCode::InvalidRequest, "no object for " + id.description());
        return nullptr;
    }
    std::optional<StoreRow> row;
    {
        std::lock_guard cg(coordinator_->mutex());
        row = s->fetchRow(id.entity(), id.primaryKey(), error);
    }
    return row ? materialize(*row) : nullptr;
}

void Context::refreshObject(const ObjectPtr& o, bool mergeChanges) {
    std::lock_guard g(mutex_);
    if (!o || o->context_ != this || o->state_ == ManagedObject::State::Inserted || o->state_ == ManagedObject::State::Deleted) return;
    if (mergeChanges && o->state_ == ManagedObject::State::Updated) return;
    PersistentStore* s = store();
    if (!s) return;
    std::optional<StoreRow> row;
    {
        std::lock_guard cg(coordinator_->mutex());
        row = s->fetchRow(o->entity_, o->id_.primaryKey(), nullptr);
    }
    if (!row) return;
    o->state_ = ManagedObject::State::Clean;
    materialize(*row);
}

}  // namespace store
