#pragma once
// Moves a store from a source model to a destination model, object by object, into a new file.
// The source file is never changed; a failed or cancelled migration leaves no destination file.
#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <string>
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
    ObjectPtr sourceInstanceForDestinationInstance(const ManagedObject* destination) const;

private:
    void report(float progress);

    ModelPtr sourceModel_, destinationModel_;
    std::atomic<float> progress_{0};
    std::atomic<bool> cancelled_{false};
    std::recursive_mutex observersLock_;
    std::vector<MigrationProgressObserver*> observers_;
    std::unique_ptr<Context> sourceContext_, destinationContext_;
    std::map<const ManagedObject*, std::vector<ObjectPtr>> forward_;
    std::map<const ManagedObject*, ObjectPtr> backward_;
};

}  // namespace store
