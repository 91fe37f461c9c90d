/*
 * Builds the traffic store's entity model in code and opens the SQLite file under it. Opening goes
 * through up to two attempts: the normal one, then either a new file after a damaged one was moved
 * aside, or a read-only opening of a file that stayed in place. The model and the coordinator live
 * in one mutex-guarded record, and contexts are made over that coordinator. A sandbox reset drops
 * the coordinator but keeps the model.
 */
#include "NetworkTraffic/IFDataStorage.h"

#include <cstdio>
#include <mutex>

#include "AppShell/CoreDataProvider.h"
#include "Foundation/FileManager.h"
#include "Foundation/Sandbox.h"
#include "Store/Context.h"
#include "Store/ManagedObjectModel.h"
#include "Store/PersistentStoreCoordinator.h"

namespace {

using store::AttributeType;

struct Shared {
    // Guards both pointers below; it is not recursive, so no function may call another that locks
    // it while holding it.
    std::mutex mutex;
    store::ModelPtr model;
    store::CoordinatorPtr coordinator;
};

Shared& shared() {
    // Made once and never deleted, so the raw pointer kept by the reset hook stays valid for the
    // life of the process.
    static Shared* s = [] {
        auto* made = new Shared;
        fnd::Sandbox::addResetHook([made] {
            std::lock_guard lock(made->mutex);
            // The store path lies under the sandbox's library folder, so the next caller has to
            // open the file at the new path. The model depends on no path and stays.
            made->coordinator.reset();
        });
        return made;
    }();
    return *s;
}

void attribute(store::EntityDescription& e, const char* name, AttributeType type, bool indexedByEntity = false) {
    store::AttributeDescription a{name, type};
    a.indexedByEntity = indexedByEntity;
    e.addAttribute(a);
}

// Abstract entities carry what their children share: a SUM_DAILY row has its date and location
// flags from SUM and its four byte counters from IF_DATA. Existing files are opened under this
// model too, so a change here has to be one that the migration options in addStore can bridge.
store::ModelPtr makeModel() {
    using store::EntityDescription;
    EntityDescription data("IF_DATA");
    data.setAbstract(true);
    for (const char* n : {"wwan_in", "wwan_out", "wifi_in", "wifi_out"}) attribute(data, n, AttributeType::Integer64);

    EntityDescription located("IF_DATA_AND_LOCATION", "IF_DATA");
    located.setAbstract(true);
    attribute(located, "latitude", AttributeType::Double);
    attribute(located, "longitude", AttributeType::Double);

    // Samples and sums share one table: the last sample is found by sequence, sums by date.
    EntityDescription sample(ifdata::kHistoryPrimary, "IF_DATA_AND_LOCATION");
    attribute(sample, "sequence", AttributeType::Integer64, true);
    attribute(sample, "date", AttributeType::Date, true);
    attribute(sample, "sec_since_boot", AttributeType::Integer64);
    for (const char* n : {"wwan_in_increment", "wwan_out_increment", "wifi_in_increment", "wifi_out_increment"})
        attribute(sample, n, AttributeType::Integer64);
    // One boot has many samples, each sample one boot. The two ends name each other as inverse, so
    // renaming one means changing the other, in BOOT below.
    sample.addRelationship({"boot", ifdata::kBoot, "if_data", false});

    EntityDescription boot(ifdata::kBoot);
    attribute(boot, "sequence", AttributeType::Integer64, true);
    attribute(boot, "date", AttributeType::Date);
    attribute(boot, "tv_sec", AttributeType::Integer64);
    boot.addRelationship({"if_data", ifdata::kHistoryPrimary, "boot", true});

    EntityDescription sum("SUM", "IF_DATA");
    sum.setAbstract(true);
    attribute(sum, "date", AttributeType::Date, true);
    attribute(sum, "has_wwan_location", AttributeType::Boolean);
    attribute(sum, "has_wifi_location", AttributeType::Boolean);
    // Declared between the abstract parents, so a daily, hourly or special sum can be linked to a
    // calibration of any of the four kinds.
    sum.addRelationship({"justify_wwan", "JUSTIFY", "sum_justify_wwan", false});
    sum.addRelationship({"justify_wifi", "JUSTIFY", "sum_justify_wifi", false});
    EntityDescription daily(ifdata::kSumDaily, "SUM"), hourly(ifdata::kSumHourly, "SUM"), special(ifdata::kSumSpecial, "SUM");
    attribute(special, "key", AttributeType::String, true);

    EntityDescription justify("JUSTIFY");
    justify.setAbstract(true);
    attribute(justify, "sequence", AttributeType::Integer64, true);
    attribute(justify, "date", AttributeType::Date);
    attribute(justify, "sec_since_boot", AttributeType::Integer64);
    for (const char* n : {"from_value", "to_value", "delta_value"}) attribute(justify, n, AttributeType::Integer64);
    justify.addRelationship({"sum_justify_wwan", "SUM", "justify_wwan", false});
    justify.addRelationship({"sum_justify_wifi", "SUM", "justify_wifi", false});

    std::vector<EntityDescription> entities{data, located, sample, boot, sum, daily, hourly, special, justify};
    // The four calibration kinds add no attributes; they differ only by entity name.
    for (const char* n : {ifdata::kJustifyDailyWWAN, ifdata::kJustifyDailyWiFi, ifdata::kJustifyMonthlyWWAN, ifdata::kJustifyMonthlyWiFi})
        entities.emplace_back(n, "JUSTIFY");
    return std::make_shared<store::ManagedObjectModel>(std::move(entities), std::vector<std::string>{"1"});
}

// A null result means the store was not added, and the reason is then in `error`.
store::PersistentStore* addStore(const store::CoordinatorPtr& c, const std::string& path, store::Error* error,
                                 bool readOnly = false) {
    store::StoreOptions options;
    options.migratePersistentStoresAutomatically = true;
    options.inferMappingModelAutomatically = true;
    options.readOnly = readOnly;
    return c->addPersistentStore(store::kSQLiteStoreType, "", path, options, error);
}

}  // namespace

store::ModelPtr IFDataStorage::managedObjectModel() {
    Shared& s = shared();
    std::lock_guard lock(s.mutex);
    if (!s.model) s.model = makeModel();
    return s.model;
}

// Worked out on every call, so it follows a change of sandbox.
std::string IFDataStorage::storePath() { return fnd::path::join(fnd::Sandbox::library(), "IFData.sqlite"); }

store::CoordinatorPtr IFDataStorage::persistentStoreCoordinator() {
    // Fetched before the lock is taken: managedObjectModel() locks the same mutex and would
    // deadlock inside it.
    store::ModelPtr model = managedObjectModel();
    Shared& s = shared();
    // Held through the whole opening, so two workers arriving together cannot both open or move
    // the file; the second waits and gets the first one's coordinator.
    std::lock_guard lock(s.mutex);
    if (s.coordinator) return s.coordinator;
    const std::string path = storePath();
    auto coordinator = std::make_shared<store::PersistentStoreCoordinator>(model);
    store::Error error;
    if (!addStore(coordinator, path, &error)) {
        std::fprintf(stderr, "%s creat DB Unresolved error %s\n", __func__, error.description().c_str());
        // The traffic history is worth keeping for a look later, but not worth stopping the app:
        // a damaged file goes aside under the next free numbered name and the store starts anew.
        // One that cannot be opened now for another reason (an I/O error, a lock held elsewhere, no
        // memory or room) is whole as far as anyone knows: it stays, for the next launch.
        std::string aside = CoreDataProvider::numberedBackupPath(path);
        // The move comes last in the test, so it runs only for a damaged file that exists. If it
        // fails, control goes to the read-only branch, as it does for an undamaged file. With no
        // file at the path neither branch runs and the coordinator stays without a store.
        if (error.meansDamage() && fnd::FileManager::fileExists(path) && CoreDataProvider::moveStoreFiles(path, aside)) {
            std::fprintf(stderr, "%s: the store was moved to %s\n", __func__, aside.c_str());
            coordinator = std::make_shared<store::PersistentStoreCoordinator>(model);
            if (!addStore(coordinator, path, &error))
                std::fprintf(stderr, "%s creat DB Unresolved error %s\n", __func__, error.description().c_str());
        } else if (fnd::FileManager::fileExists(path)) {
            // A file the system will not let go of: what it holds is still shown if it can be read,
            // and nothing new is recorded into it.
            const std::string why = error.description();
            // This attempt reuses `error`, so the first reason was copied beforehand; the last
            // message prints both.
            coordinator = std::make_shared<store::PersistentStoreCoordinator>(model);
            if (addStore(coordinator, path, &error, true))
                std::fprintf(stderr, "%s: %s can be read but neither written nor moved aside (%s): traffic is not recorded\n",
                             __func__, path.c_str(), why.c_str());
            else
                std::fprintf(stderr, "%s: %s can be neither opened nor moved aside (%s; %s): traffic is not recorded\n",
                             __func__, path.c_str(), why.c_str(), error.description().c_str());
        }
    }
    // Kept even when no store could be added, so later calls do not try the file again until the
    // sandbox is reset or the app restarts.
    s.coordinator = coordinator;
    return coordinator;
}

// The first call may open the store file, and so may take longer than later ones.
std::shared_ptr<store::Context> IFDataStorage::newManagedObjectContext() {
    return std::make_shared<store::Context>(persistentStoreCoordinator());
}

// Until this has been called once, managedObjectContext() returns null. A caller that copied the
// earlier pointer keeps the old context.
void IFDataStorage::updateManagedObjectContext() { context_ = newManagedObjectContext(); }
