/*
 * Describes the store's three entities in code, opens an SQLite store against that model and gives
 * guarded access to one shared context. Opening does not install anything: the context
 * openContext() returns must be passed to setManagedObjectContext() before rows can be fetched,
 * deleted or saved. Until then getGlobal() returns null and saving returns false. The mutex guards
 * the context pointer, and getGlobal() also holds it during its fetch.
 */
#include "NetworkTraffic/CoreData/CoreDataManager.h"

#include "Foundation/FileManager.h"
#include "Foundation/Sandbox.h"
#include "Store/Context.h"
#include "Store/ManagedObjectModel.h"
#include "Store/PersistentStoreCoordinator.h"

namespace {

// The strings given here are the keys under which a row's values are read, so code reading a row
// must use the same spelling, odd ones such as "isFistBoot" included.
store::ModelPtr makeModel() {
    using store::AttributeType;
    using store::EntityDescription;
    auto add = [](EntityDescription& e, const char* name, AttributeType type) { e.addAttribute({name, type}); };

    EntityDescription global(legacy::kGlobal);
    add(global, "yueJieRi", AttributeType::Integer32);
    add(global, "baoYueLiuLiang", AttributeType::Integer64);
    add(global, "isSetBaoYueLiuLiang", AttributeType::Boolean);
    add(global, "yiYongLiuLiang", AttributeType::Double);
    add(global, "shouldBgMonitor", AttributeType::Boolean);
    add(global, "yuJingZhi", AttributeType::Integer64);
    add(global, "wuChaZhi", AttributeType::Double);
    add(global, "customWuCha", AttributeType::Double);
    add(global, "isFistBoot", AttributeType::Boolean);
    add(global, "showLocalNotification", AttributeType::Boolean);
    add(global, "showLocalNotificationToYueJieRi", AttributeType::Date);
    add(global, "showLocalNotificationWhenYuJingZhi", AttributeType::Date);

    // One row per boot, mobile data and Wi-Fi, keyed by the boot moment in seconds since 1970.
    EntityDescription mobile(legacy::kSUMLn);
    add(mobile, "qiDongShiJian", AttributeType::Date);
    add(mobile, "ceShiShiJian", AttributeType::Date);
    add(mobile, "benCiKaiJiliuLiang", AttributeType::Float);
    add(mobile, "kaiJiTimeIntervalSince1970", AttributeType::Float);
    add(mobile, "wuCha", AttributeType::Float);

    EntityDescription wifi(legacy::kWiFiTraffic);
    add(wifi, "kaiJiShiJian", AttributeType::Date);
    add(wifi, "ceShiShiJian", AttributeType::Date);
    add(wifi, "shiYongLiuLiang", AttributeType::Float);
    add(wifi, "shiJianChuo", AttributeType::Float);
    add(wifi, "wuCha", AttributeType::Float);

    return std::make_shared<store::ManagedObjectModel>(std::vector<EntityDescription>{global, mobile, wifi},
                                                       std::vector<std::string>{"NetworkTraffic"});
}

}  // namespace

CoreDataManager& CoreDataManager::sharedCoreDataManager() {
    // The initialiser runs once, so a single reset hook is registered. It may keep the raw pointer
    // because the instance is never deleted; on a sandbox reset it drops the context, so the next
    // user must open and set one again.
    static CoreDataManager* shared = [] {
        auto* made = new CoreDataManager;
        fnd::Sandbox::addResetHook([made] { made->setManagedObjectContext(nullptr); });
        return made;
    }();
    return *shared;
}

store::ModelPtr CoreDataManager::managedObjectModel() {
    // Built on the first call and then shared, so every coordinator made by openContext() works
    // with the same model object.
    static store::ModelPtr model = makeModel();
    return model;
}

std::string CoreDataManager::storePath() {
    return fnd::path::join(fnd::path::join(fnd::Sandbox::library(), "NetworkTraffic"), "NetworkTraffic.sqlite");
}

std::shared_ptr<store::Context> CoreDataManager::openContext(const std::string& path) {
    const std::string folder = fnd::path::deletingLastComponent(path);
    if (!fnd::FileManager::isDirectory(folder) && !fnd::FileManager::createDirectory(folder, false)) return nullptr;
    auto coordinator = std::make_shared<store::PersistentStoreCoordinator>(managedObjectModel());
    store::StoreOptions options;
    options.migratePersistentStoresAutomatically = true;
    options.inferMappingModelAutomatically = true;
    // No error is asked for, so the caller learns only that opening failed, not why.
    if (!coordinator->addPersistentStore(store::kSQLiteStoreType, "", path, options, nullptr)) return nullptr;
    return std::make_shared<store::Context>(coordinator);
}

void CoreDataManager::setManagedObjectContext(std::shared_ptr<store::Context> context) {
    std::lock_guard g(lock_);
    context_ = std::move(context);
}

// Returns a shared pointer of the caller's own, so the context stays alive for the caller even if
// another one is set meanwhile.
std::shared_ptr<store::Context> CoreDataManager::managedObjectContext() const {
    std::lock_guard g(lock_);
    return context_;
}

CoreDataManager::Object CoreDataManager::getGlobal() {
    std::lock_guard g(lock_);
    // Reads context_ directly: managedObjectContext() would lock the same non-recursive mutex
    // again and hang.
    if (!context_) return nullptr;
    auto rows = context_->executeFetchRequest(store::FetchRequest(legacy::kGlobal));
    // A failed fetch gives null rows. The request names no sort order, so "last" means last in the
    // order the store returns.
    return rows && !rows->empty() ? rows->back() : nullptr;
}

// The save runs even when object is null, so other pending changes are written then too. Its
// result is dropped; a caller that must know calls saveChangesToCoreData() itself.
void CoreDataManager::cleanCoreDataObjects(const Object& object) {
    if (auto context = managedObjectContext(); context && object) context->deleteObject(object);
    saveChangesToCoreData();
}

bool CoreDataManager::saveChangesToCoreData() {
    auto context = managedObjectContext();
    if (!context) return false;
    // Having nothing to save counts as success, and save() is not called then.
    return !context->hasChanges() || context->save();
}
