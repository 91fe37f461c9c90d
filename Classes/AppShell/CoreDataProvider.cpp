#include "AppShell/CoreDataProvider.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <utility>

#include "AppShell/String+LibPath.h"
#include "Foundation/CrashPoint.h"
#include "Foundation/DispatchQueue.h"
#include "Foundation/FileManager.h"
#include "Foundation/NotificationCenter.h"
#include "Foundation/Text.h"
#include "Store/ModelBundle.h"
#include "Store/PersistentStoreCoordinator.h"

namespace {
std::mutex& classLock() {
    static std::mutex m;
    return m;
}

std::map<std::string, std::shared_ptr<const CoreDataEntityClass>>& classes() {
    static std::map<std::string, std::shared_ptr<const CoreDataEntityClass>> c;
    return c;
}

store::StoreOptions openOptions() {
    store::StoreOptions o;
    o.migratePersistentStoresAutomatically = true;
    o.inferMappingModelAutomatically = true;
    return o;
}

void removeStoreFiles(const std::string& path) {
    for (const char* suffix : {"", "-wal", "-shm"})
        if (fnd::FileManager::fileExists(path + suffix)) fnd::FileManager::removeItem(path + suffix);
}

// Puts a migrated store in the old one's place so that the store path names a whole store at every
// moment: the old store first gets its second name (a hard link, or a copy), then the new file is
// renamed over the store path in one step. Both stores are closed by now; a journal with content
// beside either would belong to the wrong database after the swap, so none is accepted.
bool replaceStoreKeepingPrevious(const std::string& migrated, const std::string& store, const std::string& previous) {
    for (const std::string& p : {store, migrated})
        if (fnd::FileManager::fileSize(p + "-wal") > 0) return false;
    removeStoreFiles(previous);
    std::error_code ec;
    fnd::crashPoint(fnd::kFileOperationStep);
    std::filesystem::create_hard_link(store, previous, ec);
    if (ec && !fnd::FileManager::copyItem(store, previous)) return false;
    fnd::crashPoint(fnd::kFileOperationStep);
    if (std::rename(migrated.c_str(), store.c_str()) != 0) return false;
    // The store's own index of its (empty) journal is rebuilt when it is opened next.
    if (fnd::FileManager::fileExists(migrated + "-shm")) fnd::FileManager::removeItem(migrated + "-shm");
    return true;
}
}  // namespace

CoreDataProvider::CoreDataProvider() = default;

CoreDataProvider::~CoreDataProvider() {
    *alive_ = false;
    std::unique_lock g(migrationLock_);
    cancelRequested_ = true;
    if (migrationManager_) migrationManager_->cancelMigration();
    migrationEnded_.wait(g, [&] { return !migrating_; });
}

void CoreDataProvider::registerEntityClass(const std::string& name, std::shared_ptr<const CoreDataEntityClass> cls) {
    std::lock_guard g(classLock());
    classes()[name] = std::move(cls);
}

std::shared_ptr<const CoreDataEntityClass> CoreDataProvider::entityClassNamed(const std::string& name) {
    std::lock_guard g(classLock());
    auto it = classes().find(name);
    return it == classes().end() ? nullptr : it->second;
}

std::string CoreDataProvider::getDataFilePath() { return fnd::path::join(libPath(), _strFileName); }

// A store and the journal files SQLite keeps beside it travel together.
// The journals go first, and a journal that stays stops the move: one left beside the store's name
// would be played into the new store made there.
bool CoreDataProvider::moveStoreFiles(const std::string& from, const std::string& to) {
    for (const char* suffix : {"-wal", "-shm", "-journal"})
        if (fnd::FileManager::fileExists(from + suffix) && !fnd::FileManager::moveItem(from + suffix, to + suffix)) return false;
    return fnd::FileManager::moveItem(from, to);
}

std::string CoreDataProvider::getBakFilePath() { return numberedBackupPath(getDataFilePath()); }

std::string CoreDataProvider::numberedBackupPath(const std::string& path) {
    std::string folder = fnd::path::deletingLastComponent(path);
    std::string file = fnd::path::lastComponent(path);
    std::string base = fnd::path::deletingExtension(file);
    std::string ext = fnd::path::extension(file);
    std::int64_t highest = 0;
    for (const std::string& name : fnd::FileManager::contentsOfDirectory(folder)) {
        if (fnd::path::deletingExtension(name) == base) continue;
        std::string rest = name;
        if (!base.empty())
            for (std::size_t at; (at = rest.find(base)) != std::string::npos;) rest.erase(at, base.size());
        highest = std::max(highest, fnd::text::integerValue(rest));
    }
    std::int64_t next = highest == INT64_MAX ? highest : highest + 1;
    return fnd::path::join(folder, base + std::to_string(next) + "." + ext);
}

bool CoreDataProvider::saveChanges() {
    auto context = managedObjectContext();
    if (!context) return false;
    if (!context->hasChanges()) return true;
    store::Error error;
    context->lock();
    bool saved = context->save(&error);
    context->unlock();
    if (saved) return true;
    fnd::NotificationCenter::defaultCenter().post("SaveChangesError", &error);
    return false;
}

bool CoreDataProvider::insertNewObjectWithCreateBlock(const std::function<void()>& block) {
    fetchObjectsWithRequestBlock([&] {
        if (block) block();
        return 0;
    });
    return saveChanges();
}

bool CoreDataProvider::updateObjectWithUpdateBlock(const std::function<void()>& block) { return insertNewObjectWithCreateBlock(block); }

void CoreDataProvider::removeObjectWithBlock(const std::function<void()>& block) { insertNewObjectWithCreateBlock(block); }

std::optional<std::vector<store::ObjectPtr>> CoreDataProvider::fetchArrayWithRequest(const store::FetchRequest& request) {
    auto context = managedObjectContext();
    if (!context) return std::nullopt;
    return context->executeFetchRequest(request);
}

std::shared_ptr<store::Context> CoreDataProvider::managedObjectContext() {
    std::lock_guard g(stackLock_);
    if (_managedObjectContext) return _managedObjectContext;
    auto coordinator = persistentStoreCoordinator();
    if (!coordinator) return nullptr;
    // The screens read its objects on the main thread, wherever the context happens to be made (a
    // migration reopens the store on its queue); other threads use them under the context's lock.
    _managedObjectContext = std::make_shared<store::Context>(coordinator, fnd::Confinement::mainThread());
    return _managedObjectContext;
}

store::ModelPtr CoreDataProvider::managedObjectModel() {
    std::lock_guard g(stackLock_);
    if (!_managedObjectModel) _managedObjectModel = store::ModelBundle::currentModel(_strModelName);
    return _managedObjectModel;
}

store::CoordinatorPtr CoreDataProvider::persistentStoreCoordinator() {
    std::lock_guard g(stackLock_);
    if (_persistentStoreCoordinator) return _persistentStoreCoordinator;
    const std::string path = getDataFilePath();
    auto failed = [this](store::ErrorCode code, std::string why) {
        openError_ = {code, std::move(why)};
        return nullptr;
    };
    store::Error error;
    if (fnd::FileManager::fileExists(path) && !store::PersistentStoreCoordinator::canWriteStore(path)) {
        // It is looked at all the same: a damaged store stays damaged whatever its rights.
        if (store::PersistentStoreCoordinator::metadataForPersistentStore(store::kSQLiteStoreType, path, &error) ||
            error.code == store::ErrorCode::FileWriteNoPermission)
            return failed(store::ErrorCode::FileWriteNoPermission, "cannot write " + path);
        openError_ = std::move(error);
        return nullptr;
    }
    auto metadata = store::PersistentStoreCoordinator::metadataForPersistentStore(store::kSQLiteStoreType, path, &error);
    // A store whose model could not be read now is not opened on the latest model, which it may not
    // fit: that would take an older store for a damaged one.
    if (!metadata && error && !error.meansDamage() && error.code != store::ErrorCode::FileNoSuchFile) {
        openError_ = std::move(error);
        return nullptr;
    }
    store::ModelPtr model = managedObjectModel();
    if (metadata && (!model || !model->isConfigurationCompatibleWithStoreMetadata(*metadata))) {
        if (const int version = checkFileVersion(); version != 1)
            return version == 3 ? failed(store::ErrorCode::StoreOpen, "cannot read the version of " + path)
                                : failed(store::ErrorCode::StoreIncompatibleModel, "no migration to this version from " + path);
        // An older store stays on the model of its own version until it is migrated.
        _managedObjectModel = getStoreModelWithMeta(*metadata);
        model = _managedObjectModel;
    }
    if (!model) return failed(store::ErrorCode::StoreIncompatibleModel, "no model fits " + path);
    auto coordinator = std::make_shared<store::PersistentStoreCoordinator>(model);
    if (!coordinator->addPersistentStore(store::kSQLiteStoreType, "", path, openOptions(), &error)) {
        openError_ = std::move(error);
        return nullptr;
    }
    openError_ = {};
    _persistentStoreCoordinator = coordinator;
    return _persistentStoreCoordinator;
}

void CoreDataProvider::releaseStack() { dropStack(true); }

void CoreDataProvider::dropStack(bool model) {
    std::shared_ptr<store::Context> context;
    store::CoordinatorPtr coordinator;
    {
        std::lock_guard g(stackLock_);
        context = std::exchange(_managedObjectContext, nullptr);
        coordinator = std::exchange(_persistentStoreCoordinator, nullptr);
        if (model) _managedObjectModel.reset();
    }
    // They go here, outside the stack's lock: a context takes its own lock as it goes, and a save
    // made under the context's lock asks for the stack.
}

int CoreDataProvider::backupCorruptedFile() {
    // A store that does not open for a reason that says nothing of what it holds (it cannot be
    // written, or not read at this moment) stays where it is for a later try.
    if (!persistentStoreCoordinator() && !storeIsDamaged()) return 2;
    // The file is closed first: a store moved aside must not be written through an old connection.
    dropStack(false);
    std::lock_guard g(stackLock_);
    return moveStoreFiles(getDataFilePath(), getBakFilePath()) ? 0 : 2;
}

bool CoreDataProvider::storeIsReadOnly() {
    const std::string path = getDataFilePath();
    // A store whose folder takes no new file cannot be written either: SQLite cannot make its journals.
    if (!fnd::FileManager::fileExists(path) || store::PersistentStoreCoordinator::canWriteStore(path)) return false;
    // Intact as far as can be seen: it reads, or it cannot even be looked at for want of the right
    // to write beside it (a -wal read needs a -shm there).
    store::Error error;
    return store::PersistentStoreCoordinator::metadataForPersistentStore(store::kSQLiteStoreType, path, &error).has_value() ||
           error.code == store::ErrorCode::FileWriteNoPermission;
}

CoreDataProvider::StoreTrouble CoreDataProvider::storeTrouble() {
    // A read that failed may pass: the store is tried again at once before it is said to be
    // unreadable.
    for (int tries = 0;; ++tries) {
        if (persistentStoreCoordinator()) return StoreTrouble::None;
        if (storeIsReadOnly()) return StoreTrouble::ReadOnly;
        std::lock_guard g(stackLock_);
        if (openError_.meansDamage()) return StoreTrouble::Damaged;
        if (openError_.code == store::ErrorCode::FileWriteOutOfSpace) return StoreTrouble::NoRoom;
        if (tries == 2) return StoreTrouble::CannotReadNow;
    }
}

int CoreDataProvider::resetAllData() { return backupCorruptedFile(); }

void CoreDataProvider::startMigrationWithMetaData(const fnd::Dictionary&, store::MigrationProgressObserver*) {}

store::ModelPtr CoreDataProvider::getLastestModel() { return nullptr; }

int CoreDataProvider::checkFileVersion() {
    store::Error error;
    auto metadata = store::PersistentStoreCoordinator::metadataForPersistentStore(store::kSQLiteStoreType, getDataFilePath(), &error);
    if (error) return 3;
    if (!metadata) return 0;
    store::ModelPtr latest = getLastestModel();
    if (latest && latest->isConfigurationCompatibleWithStoreMetadata(*metadata)) return 0;
    std::int64_t l = latest ? getVersionWithVersionIdentifiers(fnd::Value(latest->versionIdentifiersValue())) : 0;
    auto ids = metadata->find(store::kStoreModelVersionIdentifiersKey);
    std::int64_t s = getVersionWithVersionIdentifiers(ids == metadata->end() ? fnd::Value() : ids->second);
    return l > s ? 1 : 2;
}

void CoreDataProvider::startMigrationWithMigrationObserver(store::MigrationProgressObserver* observer) {
    auto metadata = store::PersistentStoreCoordinator::metadataForPersistentStore(store::kSQLiteStoreType, getDataFilePath());
    startMigrationWithMetaData(metadata ? *metadata : fnd::Dictionary(), observer);
}

store::ModelPtr CoreDataProvider::getStoreModelWithMeta(const fnd::Dictionary& metadata) {
    auto hashes = metadata.find(store::kStoreModelVersionHashesKey);
    auto ids = metadata.find(store::kStoreModelVersionIdentifiersKey);
    return getStoreModelWithVersionHashes(hashes == metadata.end() ? fnd::Value() : hashes->second,
                                          ids == metadata.end() ? fnd::Value() : ids->second);
}

store::ModelPtr CoreDataProvider::getStoreModelWithVersionHashes(const fnd::Value& hashes, const fnd::Value& identifiers) {
    return getNormalStoreModelWithVersionHashes(hashes, identifiers, {});
}

std::optional<std::vector<store::EntityDescription>> CoreDataProvider::getEntitiesWithModelVersionHashes(const fnd::Value& hashes,
                                                                                                        const fnd::Value& identifiers) {
    return getNormalEntitiesWithModelVersionHashes(hashes, identifiers, {});
}

store::ModelPtr CoreDataProvider::getNormalStoreModelWithVersionHashes(const fnd::Value& hashes, const fnd::Value& identifiers,
                                                                       const fnd::Dictionary& withoutItems) {
    auto entities = getNormalEntitiesWithModelVersionHashes(hashes, identifiers, withoutItems);
    if (!entities) return nullptr;
    std::vector<std::string> ids;
    for (const auto& v : identifiers.asArray())
        if (v.isString()) ids.push_back(v.asString());
    return std::make_shared<store::ManagedObjectModel>(std::move(*entities), std::move(ids));
}

std::optional<std::vector<store::EntityDescription>> CoreDataProvider::getNormalEntitiesWithModelVersionHashes(
    const fnd::Value& hashes, const fnd::Value& identifiers, const fnd::Dictionary& withoutItems) {
    if (!hashes.isDictionary()) return std::nullopt;
    const std::int64_t version = getVersionWithVersionIdentifiers(identifiers);
    std::vector<store::EntityDescription> entities;
    for (const auto& [name, hash] : hashes.asDictionary()) {
        if (withoutItems.count(name)) continue;
        auto cls = entityClassNamed(name);
        if (!cls) continue;
        fnd::Array table = cls->getPropertiesTypesAndDefaultValuesWithVersion(version);
        if (table.size() != 3) continue;
        store::EntityDescription entity(name);
        entity.setManagedObjectClassName(name);
        if (auto attributes = arrayAttributesWithNames(table[0].asArray(), table[1].asArray(), table[2].asDictionary()))
            for (auto& a : *attributes) entity.addAttribute(std::move(a));
        entities.push_back(std::move(entity));
    }
    if (entities.empty()) return std::nullopt;
    return entities;
}

std::vector<store::EntityMapping> CoreDataProvider::getEntityMappingWithMigrationPolicys(const std::map<std::string, std::string>& policies,
                                                                                        const store::MappingModel& inferredMap,
                                                                                        const fnd::Value& destVersionIdentifier) {
    std::vector<store::EntityMapping> result;
    const std::int64_t destVersion = getVersionWithVersionIdentifiers(destVersionIdentifier);
    for (const auto& inferred : inferredMap.entityMappings) {
        auto policy = policies.find(inferred.sourceEntityName);
        if (inferred.sourceEntityName.empty() || policy == policies.end()) {
            result.push_back(inferred);
            continue;
        }
        store::EntityMapping m;
        m.name = inferred.name;
        m.mappingType = store::EntityMapping::Type::Custom;
        m.entityMigrationPolicyClassName = policy->second;
        m.sourceEntityName = inferred.sourceEntityName;
        m.sourceEntityVersionHash = inferred.sourceEntityVersionHash;
        m.sourceExpression = inferred.sourceExpression;
        m.destinationEntityName = inferred.sourceEntityName;
        // The hash of the destination entity itself, so the mapping fits the entity it migrates.
        store::ModelPtr dest = getLastestModel();
        if (!dest || !dest->entityNamed(m.destinationEntityName)) dest = managedObjectModel();
        if (const store::EntityDescription* e = dest ? dest->entityNamed(m.destinationEntityName) : nullptr)
            m.destinationEntityVersionHash = e->versionHash();
        if (auto cls = entityClassNamed(m.sourceEntityName)) m.attributeMappings = cls->getPropertiesMapWithVersion(destVersion);
        result.push_back(std::move(m));
    }
    return result;
}

std::optional<std::vector<store::AttributeDescription>> CoreDataProvider::arrayAttributesWithNames(const fnd::Array& names,
                                                                                                 const fnd::Array& attributeTypes,
                                                                                                 const fnd::Dictionary& defaultValues) {
    if (names.size() != attributeTypes.size()) return std::nullopt;
    std::vector<store::AttributeDescription> attributes;
    for (std::size_t i = 0; i < names.size(); ++i) {
        store::AttributeDescription a;
        a.name = names[i].asString("");
        a.type = static_cast<store::AttributeType>(attributeTypes[i].asInt());
        a.optional = true;
        auto d = defaultValues.find(a.name);
        if (d != defaultValues.end()) a.defaultValue = d->second;
        attributes.push_back(std::move(a));
    }
    return attributes;
}

std::string CoreDataProvider::getDestDataBaseFilePath() {
    return fnd::path::join(fnd::path::deletingLastComponent(getDataFilePath()), "bak.sqlite");
}

std::int64_t CoreDataProvider::getVersionWithVersionIdentifiers(const fnd::Value& identifiers) {
    const fnd::Array& ids = identifiers.asArray();
    if (ids.empty()) return 0;
    std::string first = ids[0].asString("");
    first.erase(std::remove(first.begin(), first.end(), '.'), first.end());
    return fnd::text::integerValue(first);
}

// ---- migration ----

void CoreDataProvider::runMigration(MigrationPlan plan, store::MigrationProgressObserver* observer) {
    {
        std::lock_guard g(migrationLock_);
        migrating_ = true;
        cancelRequested_ = false;
    }
    const std::string storePath = getDataFilePath();
    const std::string destPath = getDestDataBaseFilePath();
    std::weak_ptr<bool> alive = alive_;
    auto queue = fnd::DispatchQueue::create("migration");
    queue->async([this, plan = std::move(plan), observer, storePath, destPath, alive] {
        store::StoreOptions options;
        options.migratePersistentStoresAutomatically = true;
        options.inferMappingModelAutomatically = false;
        std::shared_ptr<store::MappingModel> inferred;
        if (plan.sourceModel && plan.destinationModel)
            inferred = store::MappingModel::inferredMappingModel(*plan.sourceModel, *plan.destinationModel);
        if (inferred) {
            store::MappingModel mapping;
            mapping.entityMappings = plan.policies.empty()
                                         ? inferred->entityMappings
                                         : getEntityMappingWithMigrationPolicys(plan.policies, *inferred,
                                                                                fnd::Value(plan.destinationModel->versionIdentifiersValue()));
            auto manager = std::make_shared<store::MigrationManager>(plan.sourceModel, plan.destinationModel);
            bool cancelled;
            {
                std::lock_guard g(migrationLock_);
                migrationManager_ = manager;
                cancelled = cancelRequested_;
            }
            if (cancelled) manager->cancelMigration();
            removeStoreFiles(destPath);
            if (observer) manager->addObserver(observer);
            bool ok = manager->migrateStore(storePath, store::kSQLiteStoreType, options, mapping, destPath, store::kSQLiteStoreType, options);
            if (ok && plan.afterMigration) plan.afterMigration();
            if (ok && fnd::FileManager::fileExists(destPath) && !plan.previousStorePath.empty())
                replaceStoreKeepingPrevious(destPath, storePath, plan.previousStorePath);
            if (observer) manager->removeObserver(observer);
            std::lock_guard g(migrationLock_);
            migrationManager_.reset();
        }
        // Whatever happened, including no usable mapping, the store reopens and the end is told,
        // so a screen waiting for it never hangs.
        if (plan.reopen) plan.reopen();
        fnd::DispatchQueue::main()->async([this, alive] {
            if (alive.lock()) postFinishUpgradeDataMessage();
        });
        std::lock_guard g(migrationLock_);
        migrating_ = false;
        migrationEnded_.notify_all();
    });
}

void CoreDataProvider::stopMigration() {
    std::lock_guard g(migrationLock_);
    if (!migrating_) return;
    cancelRequested_ = true;
    if (migrationManager_) migrationManager_->cancelMigration();
}

void CoreDataProvider::removeMigrationObserver(store::MigrationProgressObserver* observer) {
    std::lock_guard g(migrationLock_);
    if (migrationManager_) migrationManager_->removeObserver(observer);
}

std::shared_ptr<store::MigrationManager> CoreDataProvider::migrationManager() const {
    std::lock_guard g(migrationLock_);
    return migrationManager_;
}

bool CoreDataProvider::isMigrating() const {
    std::lock_guard g(migrationLock_);
    return migrating_;
}

void CoreDataProvider::postFinishUpgradeDataMessage() { fnd::NotificationCenter::defaultCenter().post("FinishedDatabaseUpgrade"); }
