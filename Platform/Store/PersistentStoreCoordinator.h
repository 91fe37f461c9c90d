#pragma once
// Opens store files for a model and serialises every context's access to them. One SQLite file
// per coordinator; contexts on several threads share it.
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "Foundation/Value.h"
#include "Store/Error.h"
#include "Store/FetchRequest.h"
#include "Store/ManagedObjectModel.h"
#include "Store/StoreRows.h"

namespace store {

inline constexpr const char* kSQLiteStoreType = "SQLite";

struct StoreOptions {
    bool migratePersistentStoresAutomatically = false;
    bool inferMappingModelAutomatically = false;
    bool readOnly = false;
    // How long a statement waits for another connection's lock before the operation fails.
    int busyTimeoutMilliseconds = 5000;
    // For a new file that becomes a store only once it is complete and synced by its last writer
    // (a migration's, synced by the metadata write that ends the migration): its rollback journal
    // stays in memory and its writes do not wait for the disk. A file that is thrown away when
    // anything fails needs no more.
    bool scratch = false;
};

// An open store file. Its operations other than the metadata ones are for contexts and run under
// the coordinator's lock.
class PersistentStore {
public:
    ~PersistentStore();
    PersistentStore(const PersistentStore&) = delete;
    PersistentStore& operator=(const PersistentStore&) = delete;

    const std::string& path() const;
    const std::string& type() const;
    const std::string& identifier() const;  // the store's UUID
    bool isReadOnly() const;

    // Row access for contexts.
    std::optional<std::vector<StoreRow>> fetchRows(const FetchRequest& request, const EntityDescription* entity,
                                                   bool applyWindow, Error* error);
    std::optional<std::int64_t> countRows(const FetchRequest& request, const EntityDescription* entity, Error* error);
    std::optional<std::vector<fnd::Dictionary>> fetchDictionaries(const FetchRequest& request,
                                                                  const EntityDescription* entity, Error* error);
    std::optional<StoreRow> fetchRow(const EntityDescription* rootOrKind, std::int64_t key, Error* error);
    // Writes the batch in one transaction; fills batch.insertedKeys. Nothing changes on failure.
    bool save(SaveBatch& batch, Error* error);
    // For a migration: copies rows straight from another store's file into this one, in one
    // transaction, each with a new key in the source's key order. Nothing changes on failure.
    bool copyRows(const PersistentStore& source, const std::vector<RowCopy>& copies, Error* error);

private:
    friend class PersistentStoreCoordinator;
    struct Impl;
    explicit PersistentStore(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
};

class PersistentStoreCoordinator {
public:
    explicit PersistentStoreCoordinator(ModelPtr model);
    ~PersistentStoreCoordinator();
    PersistentStoreCoordinator(const PersistentStoreCoordinator&) = delete;
    PersistentStoreCoordinator& operator=(const PersistentStoreCoordinator&) = delete;

    const ModelPtr& managedObjectModel() const { return model_; }

    // Opens (or creates) the store file. Fails cleanly, leaving the file as it was, when the file
    // or its folder cannot be written, the file is not a store, or the model does not fit it.
    PersistentStore* addPersistentStore(const std::string& type, const std::string& configuration,
                                        const std::string& path, const StoreOptions& options, Error* error);
    bool removePersistentStore(PersistentStore* store, Error* error = nullptr);
    PersistentStore* persistentStoreForPath(const std::string& path) const;
    const std::vector<std::unique_ptr<PersistentStore>>& persistentStores() const { return stores_; }

    // The open store's metadata; changes are written with the next save of any of its contexts.
    fnd::Dictionary metadataForPersistentStore(const PersistentStore* store) const;
    void setMetadata(const fnd::Dictionary& metadata, PersistentStore* store);

    // The metadata of a store file without opening it as a store. A missing file, a file that
    // is not a store, or one that cannot be read gives no metadata and the error. A store that
    // cannot be written (canWriteStore) is read without leaving any file beside it; when its -wal
    // cannot be read for want of a -shm that cannot be made there, the error is FileWriteNoPermission.
    static std::optional<fnd::Dictionary> metadataForPersistentStore(const std::string& type, const std::string& path,
                                                                     Error* error = nullptr);
    // Whether a store at `path` can be written: the file (when there is one) and the journals beside
    // it are writable, or the journals are the owner's to make so, and its folder takes new files,
    // as SQLite makes and removes the journals there.
    static bool canWriteStore(const std::string& path);
    static bool setMetadataForPersistentStore(const fnd::Dictionary& metadata, const std::string& type,
                                              const std::string& path, Error* error = nullptr);

    // Contexts run their store work under this lock.
    std::recursive_mutex& mutex() const { return mutex_; }

private:
    ModelPtr model_;
    std::vector<std::unique_ptr<PersistentStore>> stores_;
    mutable std::recursive_mutex mutex_;
};

using CoordinatorPtr = std::shared_ptr<PersistentStoreCoordinator>;

}  // namespace store
