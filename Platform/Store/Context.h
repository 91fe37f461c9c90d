#pragma once
// A scratch pad of objects over a coordinator: inserts, changes and deletions stay in the context
// until a save writes them in one transaction. Fetches see the context's own unsaved changes.
// A context and its objects belong to one thread, or one serial queue: its owner. Another thread
// uses them only while it holds the context's lock (lock() lets several threads take turns); with
// a confinement handler set (tests), each use of an object elsewhere is reported.
#include <atomic>
#include <cstdint>
#include <memory>
#include <memory_resource>
#include <mutex>
#include <optional>
#include <string_view>
#include <thread>
#include <unordered_map>
#include <vector>

#include "Foundation/Confinement.h"
#include "Store/Error.h"
#include "Store/FetchRequest.h"
#include "Store/ManagedObject.h"
#include "Store/PersistentStoreCoordinator.h"

namespace store {

class Context {
public:
    explicit Context(CoordinatorPtr coordinator = nullptr, fnd::Confinement owner = fnd::Confinement::current());
    ~Context();
    Context(const Context&) = delete;
    Context& operator=(const Context&) = delete;

    const CoordinatorPtr& persistentStoreCoordinator() const { return coordinator_; }
    void setPersistentStoreCoordinator(CoordinatorPtr c);

    // A new object of the entity, with the model's defaults; null for an unknown or abstract entity.
    ObjectPtr insertNewObject(std::string_view entityName);
    void deleteObject(const ObjectPtr& object);

    bool hasChanges() const;
    std::vector<ObjectPtr> insertedObjects() const;
    bool save(Error* error = nullptr);
    // Forgets every object and unsaved change.
    void reset();
    // Drops every unsaved change and keeps the objects: inserted ones leave the context, changed
    // and deleted ones read their stored values again (one that is no longer stored leaves too).
    void rollback();
    // Drops an object's unsaved changes (unless merging) and reads it again from the store.
    void refreshObject(const ObjectPtr& object, bool mergeChanges);

    std::optional<std::vector<ObjectPtr>> executeFetchRequest(const FetchRequest& request, Error* error = nullptr);
    // Attribute values and aggregates as dictionaries, from the saved state of the store. Sums and
    // counts of no rows are 0; maxima and minima of no rows are null.
    std::optional<std::vector<fnd::Dictionary>> executeDictionaryFetchRequest(const FetchRequest& request,
                                                                              Error* error = nullptr);
    // -1 on error.
    std::int64_t countForFetchRequest(const FetchRequest& request, Error* error = nullptr);

    ObjectPtr objectRegisteredForID(const ObjectID& id) const;
    // The object, read from the store when the context does not hold it; null when it is gone.
    ObjectPtr existingObjectWithID(const ObjectID& id, Error* error = nullptr);

    void lock() { mutex_.lock(); }
    void unlock() { mutex_.unlock(); }
    bool tryLock() { return mutex_.try_lock(); }

    const fnd::Confinement& owner() const { return owner_; }
    // The calling code is the owner's, or holds the lock: the context's objects may be used here.
    bool isUsableHere() const { return mutex_.isHeldHere() || owner_.isCurrent(); }

private:
    friend class ManagedObject;
    // A recursive mutex that knows which thread holds it.
    class Mutex {
    public:
        void lock() {
            m_.lock();
            if (depth_++ == 0) holder_.store(std::this_thread::get_id(), std::memory_order_relaxed);
        }
        bool try_lock() {
            if (!m_.try_lock()) return false;
            if (depth_++ == 0) holder_.store(std::this_thread::get_id(), std::memory_order_relaxed);
            return true;
        }
        void unlock() {
            if (--depth_ == 0) holder_.store(std::thread::id(), std::memory_order_relaxed);
            m_.unlock();
        }
        // Relaxed is enough: a thread finds its own id here only while it holds the mutex, having
        // written it itself and cleared it before letting go.
        bool isHeldHere() const { return holder_.load(std::memory_order_relaxed) == std::this_thread::get_id(); }

    private:
        std::recursive_mutex m_;
        std::atomic<std::thread::id> holder_{};
        int depth_ = 0;  // under m_
    };
    struct RowKey {
        const EntityDescription* root;
        std::int64_t key;
        bool operator==(const RowKey& o) const { return root == o.root && key == o.key; }
    };
    struct RowKeyHash {
        std::size_t operator()(const RowKey& k) const { return std::hash<std::int64_t>()(k.key) ^ std::hash<const void*>()(k.root); }
    };

    PersistentStore* store() const;
    const EntityDescription* entityNamed(std::string_view name, Error* error) const;
    bool hasPendingChangesFor(const EntityDescription* root) const;
    std::size_t changedOrDeletedCount(const EntityDescription* root) const;
    // The store a fetch runs against and the request's entity; null (with the error set) when either is missing.
    PersistentStore* storeForRequest(const FetchRequest& r, const EntityDescription*& entity, Error* error);
    ObjectPtr materialize(StoreRow& row);
    void objectDidChange(ManagedObject* object);
    void detach(ManagedObject* object);
    void pruneRegistry();
    bool validateForSave(Error* error) const;

    CoordinatorPtr coordinator_;
    const fnd::Confinement owner_;
    mutable Mutex mutex_;
    // The registry's entries come from a pool of the context's own: a save or fetch of many rows
    // makes as many entries, each too small to be worth a call to the allocator.
    std::pmr::unsynchronized_pool_resource registryPool_;
    std::pmr::unordered_map<RowKey, std::weak_ptr<ManagedObject>, RowKeyHash> registry_{&registryPool_};
    std::size_t registryPruneAt_ = 1024;
    std::vector<ObjectPtr> inserted_, updated_, deleted_;
    std::size_t pendingInserted_ = 0;  // live entries of inserted_
};

}  // namespace store
