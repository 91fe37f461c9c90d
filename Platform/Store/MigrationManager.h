#pragma once
// Moves a store from a source model to a destination model into a new file: object by object
// through the mapping's policies, or, where a mapping only copies values, by SQL between the files.
// The source file is never changed; a failed or cancelled migration leaves no destination file.
#include <atomic>
#include <map>
#include <memory>
#include <memory_resource>
#include <mutex>
#include <string>
#include <tuple>
#include <unordered_map>
#include <vector>

#include "Store/Context.h"
#include "Store/EntityMigrationPolicy.h"
#include "Store/MappingModel.h"
#include "Store/PersistentStoreCoordinator.h"

namespace store {

class MigrationManager;

// Told the progress (0..1) on the thread that runs the migration.
class MigrationProgressObserver {
public:
    virtual ~MigrationProgressObserver() = default;
    virtual void migrationProgressDidChange(MigrationManager& manager, float progress) = 0;
};

class MigrationManager {
public:
    MigrationManager(ModelPtr sourceModel, ModelPtr destinationModel);
    ~MigrationManager();

    const ModelPtr& sourceModel() const { return sourceModel_; }
    const ModelPtr& destinationModel() const { return destinationModel_; }

    bool migrateStore(const std::string& sourcePath, const std::string& sourceType, const StoreOptions& sourceOptions,
                      const MappingModel& mapping, const std::string& destinationPath, const std::string& destinationType,
                      const StoreOptions& destinationOptions, Error* error = nullptr);

    float migrationProgress() const { return progress_.load(); }
    void addObserver(MigrationProgressObserver* observer);
    void removeObserver(MigrationProgressObserver* observer);
    // Safe from any thread; the running migration stops with ErrorCode::MigrationCancelled.
    void cancelMigration();

    // For policies, while a migration runs.
    Context* sourceContext() const { return sourceContext_.get(); }
    Context* destinationContext() const { return destinationContext_.get(); }
    void associateSourceInstance(const ObjectPtr& source, const ObjectPtr& destination, const EntityMapping& mapping);
    std::vector<ObjectPtr> destinationInstancesForSourceInstance(const ManagedObject* source) const;
    ObjectPtr sourceInstanceForDestinationInstance(const ManagedObject* destination);
    // The mapping's attribute pairs as slots (source, destination) of the two entities: those whose
    // source attribute and destination attribute both exist. Worked out once per entity pair.
    const std::vector<std::pair<int, int>>& attributeSlots(const EntityMapping& mapping, const EntityDescription& source,
                                                           const EntityDescription& destination);

private:
    void report(float progress);
    // The destinations made of a source: almost always one, kept without a list of its own.
    struct Destinations {
        ObjectPtr source;
        ObjectPtr first;
        std::vector<ObjectPtr> more;
        template <class F>
        void forEach(F&& f) const {
            if (first) f(first);
            for (const auto& d : more) f(d);
        }
    };

    ModelPtr sourceModel_, destinationModel_;
    std::atomic<float> progress_{0};
    std::atomic<bool> cancelled_{false};
    std::recursive_mutex observersLock_;
    std::vector<MigrationProgressObserver*> observers_;
    std::unique_ptr<Context> sourceContext_, destinationContext_;
    std::pmr::unsynchronized_pool_resource pool_;  // for the entries of the two tables
    std::pmr::unordered_map<const ManagedObject*, Destinations> forward_{&pool_};
    // Made from forward_ when first asked for (the default policy without relationships never asks).
    std::pmr::unordered_map<const ManagedObject*, ObjectPtr> backward_{&pool_};
    bool backwardMade_ = false;
    struct SlotKey {
        const EntityMapping* mapping;
        const EntityDescription *source, *destination;
        bool operator<(const SlotKey& o) const {
            return std::tie(mapping, source, destination) < std::tie(o.mapping, o.source, o.destination);
        }
    };
    std::map<SlotKey, std::vector<std::pair<int, int>>> slots_;
};

}  // namespace store
