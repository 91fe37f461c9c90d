#include "Store/MigrationManager.h"

#include <algorithm>
#include <cstdio>

#include "Foundation/CrashPoint.h"
#include "Foundation/FileManager.h"

namespace store {

// ---- inferred mapping ----

namespace {
bool convertible(AttributeType from, AttributeType to) {
    auto numeric = [](AttributeType t) {
        return t == AttributeType::Integer16 || t == AttributeType::Integer32 || t == AttributeType::Integer64 ||
               t == AttributeType::Double || t == AttributeType::Float || t == AttributeType::Boolean;
    };
    return from == to || (numeric(from) && numeric(to));
}
}  // namespace

std::shared_ptr<MappingModel> MappingModel::inferredMappingModel(const ManagedObjectModel& source, const ManagedObjectModel& destination,
                                                                 Error* error) {
    auto mapping = std::make_shared<MappingModel>();
    for (const auto& d : destination.entities()) {
        EntityMapping m;
        m.destinationEntityName = d->name();
        m.destinationEntityVersionHash = d->versionHash();
        const EntityDescription* s = source.entityNamed(d->name());
        if (!s) {
            m.name = "Add" + d->name();
            m.mappingType = EntityMapping::Type::Add;
            mapping->entityMappings.push_back(std::move(m));
            continue;
        }
        for (const auto* a : d->attributes()) {
            const AttributeDescription* sa = s->attributeNamed(a->name);
            if (sa && !convertible(sa->type, a->type)) {
                fail(error, ErrorCode::MigrationMissingMapping, "cannot infer a mapping: " + d->name() + "." + a->name + " changes type");
                return nullptr;
            }
            if (!sa && !a->optional && a->defaultValue.isNull()) {
                fail(error, ErrorCode::MigrationMissingMapping, "cannot infer a mapping: required " + d->name() + "." + a->name + " has no value");
                return nullptr;
            }
            m.attributeMappings.push_back(PropertyMapping{a->name, sa ? sa->name : std::string()});
        }
        for (const auto* r : d->relationships()) {
            const RelationshipDescription* sr = s->relationshipNamed(r->name);
            if (!r->toMany && sr && !sr->toMany) m.relationshipMappings.push_back(PropertyMapping{r->name, sr->name});
        }
        m.name = s->name() + "To" + d->name();
        m.mappingType = s->versionHash() == d->versionHash() ? EntityMapping::Type::Copy : EntityMapping::Type::Transform;
        m.sourceEntityName = s->name();
        m.sourceEntityVersionHash = s->versionHash();
        m.sourceExpression = "FETCH(" + s->name() + ")";
        mapping->entityMappings.push_back(std::move(m));
    }
    for (const auto& s : source.entities()) {
        if (destination.entityNamed(s->name())) continue;
        EntityMapping m;
        m.name = "Remove" + s->name();
        m.mappingType = EntityMapping::Type::Remove;
        m.sourceEntityName = s->name();
        m.sourceEntityVersionHash = s->versionHash();
        mapping->entityMappings.push_back(std::move(m));
    }
    return mapping;
}

// ---- policies ----

namespace {
std::mutex& registryLock() {
    static std::mutex m;
    return m;
}
std::map<std::string, EntityMigrationPolicy::Factory>& registry() {
    static std::map<std::string, EntityMigrationPolicy::Factory> r;
    return r;
}
}  // namespace

void EntityMigrationPolicy::registerPolicyClass(const std::string& className, Factory factory) {
    std::lock_guard g(registryLock());
    registry()[className] = std::move(factory);
}

std::unique_ptr<EntityMigrationPolicy> EntityMigrationPolicy::makePolicy(const std::string& className) {
    Factory f;
    {
        std::lock_guard g(registryLock());
        auto it = registry().find(className);
        if (it == registry().end()) return nullptr;
        f = it->second;
    }
    return f ? f() : nullptr;
}

bool EntityMigrationPolicy::createDestinationInstances(const ObjectPtr& source, const EntityMapping& mapping, MigrationManager& manager,
                                                       Error* error) {
    ObjectPtr dest = manager.destinationContext()->insertNewObject(mapping.destinationEntityName);
    if (!dest) return fail(error, ErrorCode::Migration, "cannot make a " + mapping.destinationEntityName);
    for (const auto& [from, to] : manager.attributeSlots(mapping, source->entity(), dest->entity())) {
        const fnd::Value& v = source->valueAtSlot(from);
        if (!v.isNull()) dest->setValueAtSlot(to, v);
    }
    manager.associateSourceInstance(source, dest, mapping);
    return true;
}

bool EntityMigrationPolicy::createRelationships(const ObjectPtr& destination, const EntityMapping& mapping, MigrationManager& manager,
                                                Error*) {
    if (mapping.relationshipMappings.empty()) return true;
    ObjectPtr source = manager.sourceInstanceForDestinationInstance(destination.get());
    if (!source) return true;
    for (const auto& rm : mapping.relationshipMappings) {
        if (rm.valueExpression.empty()) continue;
        ObjectPtr related = source->relatedObject(rm.valueExpression);
        if (!related) continue;
        auto targets = manager.destinationInstancesForSourceInstance(related.get());
        if (!targets.empty()) destination->setRelatedObject(targets.front(), rm.name);
    }
    return true;
}

// ---- manager ----

MigrationManager::MigrationManager(ModelPtr sourceModel, ModelPtr destinationModel)
    : sourceModel_(std::move(sourceModel)), destinationModel_(std::move(destinationModel)) {}

MigrationManager::~MigrationManager() = default;

void MigrationManager::addObserver(MigrationProgressObserver* observer) {
    std::lock_guard g(observersLock_);
    if (observer) observers_.push_back(observer);
}

void MigrationManager::removeObserver(MigrationProgressObserver* observer) {
    std::lock_guard g(observersLock_);
    std::erase(observers_, observer);
}

void MigrationManager::cancelMigration() { cancelled_ = true; }

void MigrationManager::report(float progress) {
    progress_ = progress;
    std::lock_guard g(observersLock_);
    auto copy = observers_;
    for (auto* o : copy) o->migrationProgressDidChange(*this, progress);
}

void MigrationManager::associateSourceInstance(const ObjectPtr& source, const ObjectPtr& destination, const EntityMapping&) {
    Destinations& d = forward_[source.get()];
    d.source = source;
    if (!d.first) d.first = destination;
    else d.more.push_back(destination);
    if (backwardMade_) backward_[destination.get()] = source;
}

const std::vector<std::pair<int, int>>& MigrationManager::attributeSlots(const EntityMapping& mapping, const EntityDescription& source,
                                                                        const EntityDescription& destination) {
    auto [it, made] = slots_.try_emplace(SlotKey{&mapping, &source, &destination});
    if (made)
        for (const auto& pm : mapping.attributeMappings) {
            if (pm.valueExpression.empty()) continue;
            const int from = source.attributeSlot(pm.valueExpression), to = destination.attributeSlot(pm.name);
            if (from >= 0 && to >= 0) it->second.emplace_back(from, to);
        }
    return it->second;
}

std::vector<ObjectPtr> MigrationManager::destinationInstancesForSourceInstance(const ManagedObject* source) const {
    std::vector<ObjectPtr> out;
    if (auto it = forward_.find(source); it != forward_.end()) it->second.forEach([&](const ObjectPtr& d) { out.push_back(d); });
    return out;
}

ObjectPtr MigrationManager::sourceInstanceForDestinationInstance(const ManagedObject* destination) {
    if (!backwardMade_) {
        backward_.reserve(forward_.size());
        for (const auto& entry : forward_) {
            const Destinations& made = entry.second;
            made.forEach([&](const ObjectPtr& d) { backward_[d.get()] = made.source; });
        }
        backwardMade_ = true;
    }
    auto it = backward_.find(destination);
    return it == backward_.end() ? nullptr : it->second;
}

namespace {
void removeStoreFiles(const std::string& path) {
    for (const char* suffix : {"", "-wal", "-shm", "-journal"}) {
        std::string p = path + suffix;
        if (fnd::FileManager::fileExists(p)) fnd::FileManager::removeItem(p);
    }
}

// Attribute types whose values are read and written back in one stored form.
int storedKind(AttributeType t) {
    switch (t) {
        case AttributeType::Integer16:
        case AttributeType::Integer32:
        case AttributeType::Integer64: return 1;
        case AttributeType::Boolean: return 2;
        case AttributeType::Double:
        case AttributeType::Float: return 3;
        case AttributeType::Date: return 4;
        case AttributeType::String: return 5;
        case AttributeType::Binary: return 6;
        case AttributeType::Undefined: break;
    }
    return 0;
}

// Whether what the default policy does for a mapping is a copy of columns, which the stores can
// do without making objects: no relationships on either side (nor, as every relationship has an
// inverse, any pointing at the entity), no value that changes its stored form, no destination
// attribute filled twice or required, and a destination that can have instances.
bool copiesColumns(const EntityMapping& m, const EntityDescription& source, const EntityDescription& destination,
                   const std::vector<std::pair<int, int>>& slots) {
    if (!m.relationshipMappings.empty() || !source.relationships().empty() || !destination.relationships().empty() ||
        destination.isAbstract())
        return false;
    const auto& to = destination.attributes();
    if (std::any_of(to.begin(), to.end(), [](const AttributeDescription* a) { return !a->optional; })) return false;
    std::vector<bool> filled(to.size());
    for (const auto& [s, d] : slots) {
        const int kind = storedKind(source.attributes()[std::size_t(s)]->type);
        if (filled[std::size_t(d)] || kind == 0 || kind != storedKind(to[std::size_t(d)]->type)) return false;
        filled[std::size_t(d)] = true;
    }
    return true;
}

}  // namespace

bool MigrationManager::migrateStore(const std::string& sourcePath, const std::string& sourceType, const StoreOptions& sourceOptions,
                                    const MappingModel& mapping, const std::string& destinationPath, const std::string& destinationType,
                                    const StoreOptions& destinationOptions, Error* error) {
    std::string temp = destinationPath + ".migrating";
    auto sourceCoordinator = std::make_shared<PersistentStoreCoordinator>(sourceModel_);
    auto destCoordinator = std::make_shared<PersistentStoreCoordinator>(destinationModel_);
    auto finish = [&](bool ok) {
        if (sourceContext_) sourceContext_->reset();
        if (destinationContext_) destinationContext_->reset();
        forward_.clear();
        backward_.clear();
        backwardMade_ = false;
        slots_.clear();
        sourceContext_.reset();
        destinationContext_.reset();
        sourceCoordinator.reset();
        destCoordinator.reset();  // closes the files
        if (!ok) removeStoreFiles(temp);
        return ok;
    };
    report(0);
    Error e;
    if (!sourceCoordinator->addPersistentStore(sourceType, "", sourcePath, sourceOptions, &e))
        return finish(fail(error, ErrorCode::Migration, "cannot open the source store: " + e.message));
    removeStoreFiles(temp);
    // The new file is synced once, by the metadata write below, before it takes the store's place.
    StoreOptions tempOptions = destinationOptions;
    tempOptions.scratch = true;
    if (!destCoordinator->addPersistentStore(destinationType, "", temp, tempOptions, &e))
        return finish(fail(error, ErrorCode::Migration, "cannot make the destination store: " + e.message));
    sourceContext_ = std::make_unique<Context>(sourceCoordinator);
    destinationContext_ = std::make_unique<Context>(destCoordinator);

    struct Step {
        const EntityMapping* mapping;
        std::unique_ptr<EntityMigrationPolicy> policy;
        std::vector<ObjectPtr> sources, made;
    };
    std::vector<Step> steps;
    // Rows whose mapping only copies values move between the files by SQL. A custom policy may ask
    // for the destinations of any source object, so with one in the mapping every row becomes an object.
    const bool defaultPoliciesOnly = std::all_of(mapping.entityMappings.begin(), mapping.entityMappings.end(),
                                                 [](const EntityMapping& m) { return m.entityMigrationPolicyClassName.empty(); });
    std::vector<RowCopy> copies;
    std::size_t copiedRows = 0;
    std::size_t total = 1;
    for (const auto& m : mapping.entityMappings) {
        if (m.mappingType == EntityMapping::Type::Add || m.mappingType == EntityMapping::Type::Remove) continue;
        const EntityDescription* s = sourceModel_->entityNamed(m.sourceEntityName);
        const EntityDescription* d = destinationModel_->entityNamed(m.destinationEntityName);
        if (!s || !d || (!m.sourceEntityVersionHash.empty() && m.sourceEntityVersionHash != s->versionHash()) ||
            (!m.destinationEntityVersionHash.empty() && m.destinationEntityVersionHash != d->versionHash()))
            return finish(fail(error, ErrorCode::MigrationMissingMapping, "mapping " + m.name + " does not fit the models"));
        if (const auto& slots = attributeSlots(m, *s, *d); defaultPoliciesOnly && copiesColumns(m, *s, *d, slots)) {
            FetchRequest r(m.sourceEntityName);
            r.includesSubentities = false;
            const std::int64_t rows = sourceContext_->countForFetchRequest(r, &e);
            if (rows < 0) return finish(fail(error, ErrorCode::Migration, "cannot read the source: " + e.message));
            copies.push_back(RowCopy{s, d, slots, rows});
            copiedRows += std::size_t(rows);
            total += 2 * std::size_t(rows);
            continue;
        }
        Step step{&m, m.entityMigrationPolicyClassName.empty() ? std::make_unique<EntityMigrationPolicy>()
                                                                 : EntityMigrationPolicy::makePolicy(m.entityMigrationPolicyClassName),
                  {}, {}};
        if (!step.policy) return finish(fail(error, ErrorCode::Migration, "unknown migration policy " + m.entityMigrationPolicyClassName));
        FetchRequest r(m.sourceEntityName);
        r.includesSubentities = false;
        auto found = sourceContext_->executeFetchRequest(r, &e);
        if (!found) return finish(fail(error, ErrorCode::Migration, "cannot read the source: " + e.message));
        step.sources = std::move(*found);
        total += 2 * step.sources.size();
        steps.push_back(std::move(step));
    }
    std::size_t sources = 0;
    for (const auto& step : steps) sources += step.sources.size();
    forward_.reserve(sources);
    backward_.reserve(sources);
    std::size_t done = 0;
    float reported = 0;
    auto advance = [&](std::size_t by = 1) {
        done += by;
        float p = float(done) / float(total);
        if (p - reported >= 0.01f) {
            reported = p;
            report(p);
        }
    };
    if (!copies.empty()) {
        if (cancelled_) return finish(fail(error, ErrorCode::MigrationCancelled, "the migration was cancelled"));
        if (!destCoordinator->persistentStores().front()->copyRows(*sourceCoordinator->persistentStores().front(), copies, &e))
            return finish(fail(error, ErrorCode::Migration, "cannot copy the source: " + e.message));
        advance(2 * copiedRows);
    }
    for (auto& step : steps) {
        for (const auto& source : step.sources) {
            if (cancelled_) return finish(fail(error, ErrorCode::MigrationCancelled, "the migration was cancelled"));
            if (!step.policy->createDestinationInstances(source, *step.mapping, *this, error)) return finish(false);
            if (auto it = forward_.find(source.get()); it != forward_.end())
                it->second.forEach([&](const ObjectPtr& d) { step.made.push_back(d); });
            advance();
        }
    }
    for (auto& step : steps) {
        for (const auto& dest : step.made) {
            if (cancelled_) return finish(fail(error, ErrorCode::MigrationCancelled, "the migration was cancelled"));
            if (!step.policy->createRelationships(dest, *step.mapping, *this, error)) return finish(false);
            advance();
        }
        for (std::size_t i = step.made.size(); i < step.sources.size(); ++i) advance();
    }
    // Keys the app keeps in the metadata (identifier counters and the like) move with the data.
    fnd::Dictionary custom = sourceCoordinator->metadataForPersistentStore(sourceCoordinator->persistentStores().front().get());
    if (cancelled_) return finish(fail(error, ErrorCode::MigrationCancelled, "the migration was cancelled"));
    if (!destinationContext_->save(&e)) return finish(fail(error, ErrorCode::Migration, "cannot save the destination: " + e.message));
    finish(true);
    // Written with the default durability: its closing checkpoint syncs the whole file.
    auto md = PersistentStoreCoordinator::metadataForPersistentStore(destinationType, temp, &e);
    if (md) {
        for (const auto& [k, v] : custom)
            if (!md->count(k)) (*md)[k] = v;
    }
    if (!md || !PersistentStoreCoordinator::setMetadataForPersistentStore(*md, destinationType, temp, &e)) {
        removeStoreFiles(temp);
        return fail(error, ErrorCode::Migration, "cannot finish the migrated store at " + destinationPath + ": " + e.message);
    }
    // A cancel that comes before the new file takes the destination's name still wins.
    if (cancelled_) {
        removeStoreFiles(temp);
        return fail(error, ErrorCode::MigrationCancelled, "the migration was cancelled");
    }
    fnd::crashPoint(fnd::kFileOperationStep);
    if (std::rename(temp.c_str(), destinationPath.c_str()) != 0) {
        removeStoreFiles(temp);
        return fail(error, ErrorCode::Migration, "cannot finish the migrated store at " + destinationPath + ": " + e.message);
    }
    report(1);
    return true;
}

}  // namespace store
