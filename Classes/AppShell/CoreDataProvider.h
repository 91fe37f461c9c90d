#pragma once
// Base of the app's versioned object stores: one SQLite store file in the Library folder, opened
// with the model of its own version when it is older than the app's, the decision whether to
// migrate, a numbered backup of a store that is set aside, and saves that report failure by the
// notification "SaveChangesError".
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "Foundation/Value.h"
#include "Store/Context.h"
#include "Store/MappingModel.h"
#include "Store/MigrationManager.h"

// The class behind an entity of an assembled model: its attribute table for a model version.
class CoreDataEntityClass {
public:
    virtual ~CoreDataEntityClass() = default;
    // [names, type codes, defaults by name]; any other element count means the entity does not
    // exist in that version.
    virtual fnd::Array getPropertiesTypesAndDefaultValuesWithVersion(std::int64_t version) const = 0;
    // Attribute mappings of a custom migration into that version.
    virtual std::vector<store::PropertyMapping> getPropertiesMapWithVersion(std::int64_t) const { return {}; }
};

class CoreDataProvider {
public:
    CoreDataProvider();
    virtual ~CoreDataProvider();
    CoreDataProvider(const CoreDataProvider&) = delete;
    CoreDataProvider& operator=(const CoreDataProvider&) = delete;

    // Entity classes are looked up by entity name when a model is assembled.
    static void registerEntityClass(const std::string& name, std::shared_ptr<const CoreDataEntityClass> cls);
    static std::shared_ptr<const CoreDataEntityClass> entityClassNamed(const std::string& name);

    virtual std::string getDataFilePath();
    virtual std::string getBakFilePath();
    bool saveChanges();
    bool insertNewObjectWithCreateBlock(const std::function<void()>& block);
    bool updateObjectWithUpdateBlock(const std::function<void()>& block);
    template <class Block>
    auto fetchObjectsWithRequestBlock(Block&& block) -> decltype(block()) {
        auto context = managedObjectContext();
        if (context) context->lock();
        struct Unlock {
            store::Context* c;
            ~Unlock() { if (c) c->unlock(); }
        } unlock{context.get()};
        return block();
    }
    void removeObjectWithBlock(const std::function<void()>& block);
    std::optional<std::vector<store::ObjectPtr>> fetchArrayWithRequest(const store::FetchRequest& request);

    std::shared_ptr<store::Context> managedObjectContext();
    virtual store::ModelPtr managedObjectModel();
    store::CoordinatorPtr persistentStoreCoordinator();

    // Moves the store and its journals aside under the next numbered name: 0, or 2 when they stay
    // (a store that opens is moved too; one that does not open and is not damaged never is).
    int backupCorruptedFile();
    // The store is there and intact but cannot be written (the file, or the folder its journals are
    // made in): it opens no context, yet it is no damaged store, and nothing may set it aside or act
    // on what it seems to lack.
    bool storeIsReadOnly();
    // Why the store does not open (None: it opens). Only a damaged store (SQLite calls it corrupt,
    // it is no store or a folder stands in its place, or no model of this app fits it) may be set
    // aside. Any other is whole as far as anyone knows and stays as it is, to be tried again
    // later: one that cannot be written (storeIsReadOnly), one the disk has no room to read (SQLite
    // needs room beside a store to read it), or one that cannot be read now for another reason (an
    // I/O error, a lock held elsewhere, no memory). Opens the store when it is not open.
    enum class StoreTrouble { None, Damaged, ReadOnly, NoRoom, CannotReadNow };
    StoreTrouble storeTrouble();
    bool storeIsDamaged() { return storeTrouble() == StoreTrouble::Damaged; }
    // The next free numbered name beside a store file ("Data.sqlite" -> "Data3.sqlite" when
    // "Data2.sqlite" is the highest in use), and the move that takes the store's journals along.
    static std::string numberedBackupPath(const std::string& storePath);
    static bool moveStoreFiles(const std::string& from, const std::string& to);
    virtual int resetAllData();
    virtual void startMigrationWithMetaData(const fnd::Dictionary& metadata, store::MigrationProgressObserver* observer);
    virtual store::ModelPtr getLastestModel();
    virtual int checkFileVersion();
    void startMigrationWithMigrationObserver(store::MigrationProgressObserver* observer);
    virtual store::ModelPtr getStoreModelWithMeta(const fnd::Dictionary& metadata);
    store::ModelPtr getStoreModelWithVersionHashes(const fnd::Value& hashes, const fnd::Value& identifiers);
    std::optional<std::vector<store::EntityDescription>> getEntitiesWithModelVersionHashes(const fnd::Value& hashes,
                                                                                          const fnd::Value& identifiers);
    store::ModelPtr getNormalStoreModelWithVersionHashes(const fnd::Value& hashes, const fnd::Value& identifiers,
                                                         const fnd::Dictionary& withoutItems);
    std::optional<std::vector<store::EntityDescription>> getNormalEntitiesWithModelVersionHashes(const fnd::Value& hashes,
                                                                                                const fnd::Value& identifiers,
                                                                                                const fnd::Dictionary& withoutItems);
    std::vector<store::EntityMapping> getEntityMappingWithMigrationPolicys(const std::map<std::string, std::string>& policies,
                                                                          const store::MappingModel& inferredMap,
                                                                          const fnd::Value& destVersionIdentifier);
    std::optional<std::vector<store::AttributeDescription>> arrayAttributesWithNames(const fnd::Array& names,
                                                                                   const fnd::Array& attributeTypes,
                                                                                   const fnd::Dictionary& defaultValues);
    virtual std::string getDestDataBaseFilePath();
    // "1.2" gives 12, "1.10" gives 110; the first identifier counts; none gives 0.
    static std::int64_t getVersionWithVersionIdentifiers(const fnd::Value& identifiers);

    // The migration the subclasses run, on a serial queue labelled "migration": source to
    // destination model into getDestDataBaseFilePath, then the old store is kept at
    // previousStorePath and the migrated one takes its place. Progress goes to the observer on the
    // queue; the end, whatever happened (also when no mapping could be made), is posted as
    // "FinishedDatabaseUpgrade" on the main thread after `reopen` ran on the queue.
    struct MigrationPlan {
        store::ModelPtr sourceModel;
        store::ModelPtr destinationModel;
        std::map<std::string, std::string> policies;  // entity name -> policy class name
        std::string previousStorePath;
        std::function<void()> afterMigration;  // on the queue, after a successful migration, before the swap
        std::function<void()> reopen;          // on the queue, at the end
    };
    void runMigration(MigrationPlan plan, store::MigrationProgressObserver* observer);
    void stopMigration();
    void removeMigrationObserver(store::MigrationProgressObserver* observer);
    std::shared_ptr<store::MigrationManager> migrationManager() const;
    bool isMigrating() const;
    virtual void postFinishUpgradeDataMessage();

    // Drops the context, the coordinator (closing the file) and the model.
    void releaseStack();

protected:
    store::ModelPtr _managedObjectModel;
    std::shared_ptr<store::Context> _managedObjectContext;
    store::CoordinatorPtr _persistentStoreCoordinator;
    std::string _strFileName;
    std::string _strModelName;

private:
    // Lets go of the context and the coordinator (and the model, when asked), outside the stack's lock.
    void dropStack(bool model);

    mutable std::recursive_mutex stackLock_;
    store::Error openError_;  // why the store last failed to open; under stackLock_
    mutable std::mutex migrationLock_;
    std::condition_variable migrationEnded_;
    bool migrating_ = false;
    bool cancelRequested_ = false;
    std::shared_ptr<store::MigrationManager> migrationManager_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};
