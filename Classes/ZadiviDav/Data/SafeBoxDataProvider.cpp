// The object, its store and migration, the identifier counters and the generic queries.
#include "ZadiviDav/Data/SafeBoxDataProvider.h"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <thread>

#include "Foundation/FileManager.h"
#include "Foundation/OwnerOnly.h"
#include "Foundation/Sandbox.h"
#include "Foundation/Uuid.h"
#include "Store/ModelBundle.h"
#include "ZadiviDav/Data/SafeBoxDataModel.h"
#include "ZadiviDav/Data/String+SafeBox.h"

namespace {

// The live store and its two companions share the core data folder. Migration writes the target
// name and keeps the old store under the previous name, so the three names must stay different.
constexpr const char* kStoreFileName = "SafeBox.sqlite";
constexpr const char* kMigrationTarget = ".SafeBoxBak.sqlite";
constexpr const char* kPreviousStore = ".SafeBoxBak_.sqlite";

store::PredicatePtr byDirId(std::int64_t dirId) {
    return store::Predicate::comparison("dirId", store::Predicate::Operator::Equal, fnd::Value(dirId));
}

}  // namespace

// The object is made once, on the heap, and is not deleted here, so the reset hook's pointer stays
// good. started_ is tested on each call, not just the first, because a sandbox reset clears it and
// the next caller must then run start() again.
SafeBoxDataProvider& SafeBoxDataProvider::sharedSafeBoxDataProvider() {
    static SafeBoxDataProvider* shared = [] {
        auto* p = new SafeBoxDataProvider;
        // A new sandbox is a new device: the store, the key and the flags start over there.
        fnd::Sandbox::addResetHook([p] { p->sandboxDidReset(); });
        return p;
    }();
    {
        // The lock makes a second thread wait until start() has finished instead of getting an
        // object whose folders and rows are half prepared.
        std::lock_guard guard(shared->storeMutex_);
        if (!shared->started_) shared->start();
    }
    return *shared;
}

SafeBoxDataProvider::SafeBoxDataProvider() {
    registerSafeBoxDataModel();
    _strFileName = kStoreFileName;
    _strModelName = kSafeBoxModelName;
}

void SafeBoxDataProvider::start() {
    // Set before the work below, while the caller holds the recursive store lock: if anything in
    // here asks for the shared object again on this thread, it gets past the started_ test instead
    // of starting over.
    started_ = true;
    for (const std::string& folder : {imageFolderPath(), imageFullScreenFolderPath(), imageThumbFolderPath(), mediaFolderPath(),
                                      videoFolderPath(), videoThumbFolderPath(), audioFolderPath(), noteFolderPath()})
        if (!fnd::FileManager::isDirectory(folder)) fnd::FileManager::createDirectory(folder);
    // The vault's folders are the owner's alone, also those an earlier build left open to others.
    fnd::makeOwnerOnly(safeBoxRootFolderPath());
    // Comes after the folders exist. If the store cannot be opened, initData returns quietly with
    // both cached rows empty, and start() still sets the flags below.
    initData();
    canAutoLock_ = true;
    canShowUninstallAlert_ = true;
    needNotRestart_ = false;
}

void SafeBoxDataProvider::sandboxDidReset() {
    // A migration still running belongs to the old sandbox: it is stopped and waited for, then
    // everything that came from the old files is dropped.
    stopMigration();
    while (isMigrating()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    // Taken after the wait, not before: the migration's reopen step locks this same mutex, so
    // waiting with it held could leave each side waiting for the other.
    std::lock_guard guard(storeMutex_);
    resetAllOldData();
    storeClosed_ = false;
    // Makes the next sharedSafeBoxDataProvider() call build the folders and open the store in the
    // new sandbox.
    started_ = false;
    reconciled_ = false;
    // Goes through the setter, not the field, so that a vault that was open is locked properly:
    // the old key is overwritten and the plain copies are cleared.
    setDefaultAudioName(std::nullopt);
    setNumberUid(std::nullopt);
}

// ---- Store ----

std::string SafeBoxDataProvider::getDataFilePath() {
    // Asking for the path also makes the folder, so a store can be created there at once. nextFid
    // looks up the open store by this same path, so both must keep getting it from here.
    const std::string folder = coreDataFolderPath();
    if (!fnd::FileManager::isDirectory(folder)) fnd::FileManager::createDirectory(folder);
    return fnd::path::join(folder, kStoreFileName);
}

std::string SafeBoxDataProvider::getDestDataBaseFilePath() { return fnd::path::join(coreDataFolderPath(), kMigrationTarget); }

int SafeBoxDataProvider::checkFileVersion() {
    // Any store on another model is migrated to this one, newer or not.
    const int version = CoreDataProvider::checkFileVersion();
    // The base class's 2 becomes 1, so callers see one "needs migration" code; 0, 1 and 3 pass
    // through unchanged.
    return version == 2 ? 1 : version;
}

store::ModelPtr SafeBoxDataProvider::getLastestModel() { return store::ModelBundle::currentModel(kSafeBoxModelName); }

store::ModelPtr SafeBoxDataProvider::getStoreModelWithMeta(const fnd::Dictionary& metadata) {
    return store::ModelBundle::modelForStoreMetadata(kSafeBoxModelName, metadata);
}

void SafeBoxDataProvider::startMigrationWithMetaData(const fnd::Dictionary& metadata, store::MigrationProgressObserver* observer) {
    // Taking the store lock waits for a running call (an import's add, say) to finish; from here
    // on calls find the store closed and answer their empty result.
    std::lock_guard guard(storeMutex_);
    // A second request returns without calling the observer or replacing the running plan. The
    // flag is read and set under one hold of the lock, so two callers cannot both get past it.
    if (storeClosed_) return;  // one migration at a time
    storeClosed_ = true;
    // Drops the cached rows and the store stack before the plan runs, so this object no longer
    // works on the file that is about to be replaced.
    resetAllOldData();
    MigrationPlan plan;
    plan.sourceModel = getStoreModelWithMeta(metadata);
    plan.destinationModel = getLastestModel();
    plan.previousStorePath = fnd::path::join(coreDataFolderPath(), kPreviousStore);
    plan.reopen = [this] {
        std::lock_guard reopenGuard(storeMutex_);
        // Must be cleared before initData: openContext answers null while the flag is set, and the
        // two rows would not be loaded. Holding the lock over both steps keeps other threads out
        // until the rows are there.
        storeClosed_ = false;
        initData();
    };
    runMigration(std::move(plan), observer);
}

// Loads the settings and bookkeeping rows into their caches, creating either one if the store has
// none. A row that fails leaves its cache empty, and a later singleRow call tries again.
void SafeBoxDataProvider::initData() {
    std::lock_guard guard(storeMutex_);
    auto context = openContext();
    if (!context) return;
    context->lock();
    singleRow(*context, "SettingInfos", settingInfo_);
    singleRow(*context, "ConfigInfos", configInfo_);
    context->unlock();
}

void SafeBoxDataProvider::resetAllOldData() {
    std::lock_guard guard(storeMutex_);
    // The rows are let go before the stack because they belong to its context.
    settingInfo_.reset();
    configInfo_.reset();
    releaseStack();
}

int SafeBoxDataProvider::resetAllData() {
    std::lock_guard guard(storeMutex_);
    if (storeClosed_ || storeIsReadOnly()) return 2;  // an intact store that cannot be written stays
    // The caches are emptied before the move. Should the move fail, its code is returned and the
    // store stays open for use; singleRow then fetches the rows again when asked.
    settingInfo_.reset();
    configInfo_.reset();
    const int moved = backupCorruptedFile();
    if (moved != 0) return moved;
    // The fresh store is made on the model of this release.
    releaseStack();
    initData();
    // The new store names none of the vault's files: the next login takes back those that are whole.
    reconciled_ = false;
    return 0;
}

void SafeBoxDataProvider::removeObject(const Object& object) { removeRows({object}); }

// The flag is tested first, so that managedObjectContext is not asked to open a store file in the
// middle of a migration.
std::shared_ptr<store::Context> SafeBoxDataProvider::openContext() {
    if (storeClosed_) return nullptr;
    return managedObjectContext();
}

// Asking may itself open the store. The lock is released on return, so the answer can be out of
// date by the time the caller uses it; work on the store should go through inStore, which checks
// and acts under one lock.
bool SafeBoxDataProvider::storeIsOpen() {
    std::lock_guard guard(storeMutex_);
    return openContext() != nullptr;
}

bool SafeBoxDataProvider::saveOrDiscard(store::Context& context, const Objects& inserted, const Objects& changed) {
    if (saveChanges()) return true;
    // A new row has no stored values to return to, so it is deleted from the context, provided it
    // is still unsaved. Changed rows are refreshed with false, which discards their pending values
    // instead of merging them.
    for (const auto& o : inserted)
        if (o && o->isInserted()) context.deleteObject(o);
    for (const auto& o : changed) context.refreshObject(o, false);
    return false;
}

// Rows that callers kept from before a migration or reset belong to another context. Comparing the
// context's address keeps them from being changed or deleted through the present one.
bool SafeBoxDataProvider::isCurrent(store::Context& context, const Object& object) const {
    return object && object->managedObjectContext() == &context && !object->isDeleted();
}

std::optional<SafeBoxDataProvider::Objects> SafeBoxDataProvider::fetch(store::Context& context, const std::string& entity,
                                                                      store::PredicatePtr predicate, const char* sortKey,
                                                                      bool ascending, std::size_t limit) {
    // An empty optional means the query failed, while an empty list means nothing matched;
    // singleRow depends on the difference. A null sortKey leaves the order open, and a limit of 0
    // sets no limit.
    store::FetchRequest request(entity);
    request.predicate = std::move(predicate);
    if (sortKey) request.sortDescriptors.push_back({sortKey, ascending});
    request.fetchLimit = limit;
    return context.executeFetchRequest(request);
}

// Rows that are null, already deleted or from another context are skipped, not treated as an
// error. With three rows of which one is stale, two are deleted and the answer is true; with all
// three stale nothing is saved and it is false.
bool SafeBoxDataProvider::removeRows(const Objects& rows) {
    return inStore(false, [&](store::Context& c) {
        Objects deleted;
        for (const auto& o : rows)
            if (isCurrent(c, o)) {
                c.deleteObject(o);
                deleted.push_back(o);
            }
        if (deleted.empty()) return false;
        if (saveChanges()) return true;
        // A refused save brings the rows back (every change is saved as it is made, so the
        // context holds no other), and no later save deletes what stayed.
        c.rollback();
        return false;
    });
}

// Tries the cache, then the store, then a new row. Callers hold the store lock and the context
// lock, since this may insert and save.
SafeBoxDataProvider::Object SafeBoxDataProvider::singleRow(store::Context& context, const char* entity, Object& cache) {
    if (isCurrent(context, cache)) return cache;
    cache.reset();
    auto rows = fetch(context, entity, nullptr, nullptr, true, 1);
    // A failed query must not lead to the insert below: the row may well exist, and a second one
    // would then stand beside it.
    if (!rows) return nullptr;
    if (!rows->empty()) return cache = rows->front();
    Object row = context.insertNewObject(entity);
    // The row is cached once it has been saved; saveOrDiscard has already taken a refused one out
    // of the context.
    if (!row || !saveOrDiscard(context, {row})) return nullptr;
    return cache = row;
}

// ---- The open vault ----

std::optional<std::string> SafeBoxDataProvider::defaultAudioName() const {
    std::lock_guard guard(keyMutex_);
    return defaultAudioName_;
}

// Going from a key to none locks the vault and clears the plain copies. Replacing one key with
// another, or setting none when none is held, leaves them alone.
void SafeBoxDataProvider::setDefaultAudioName(std::optional<std::string> key) {
    bool locked = false;
    {
        std::lock_guard guard(keyMutex_);
        locked = defaultAudioName_ && !key;
        // Overwrites the old key in its own buffer before the assignment, which could otherwise
        // release that memory with the characters still in it.
        if (defaultAudioName_) std::fill(defaultAudioName_->begin(), defaultAudioName_->end(), '\0');
        defaultAudioName_ = std::move(key);
    }
    // Done after keyMutex_ is released, so that deleting files does not hold up threads that only
    // want to read the key.
    if (locked) clearMediaFolder();
}

// Removes the folder whole and makes it again, which also takes any subfolders. Errors go into ec
// and are passed over, so one file that cannot be deleted does not stop the rest. In tmp a name
// must begin with the prefix: "trim.a" goes, "my.trim.a" stays.
void SafeBoxDataProvider::clearMediaFolder() {
    const std::string folder = mediaFolderPath();
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
    fnd::FileManager::createDirectory(folder);
    for (const std::string& name : fnd::FileManager::contentsOfDirectory(fnd::Sandbox::tmp()))
        for (const char* prefix : {"trim.", "capture.", "saving."})
            if (name.rfind(prefix, 0) == 0) std::filesystem::remove_all(fnd::path::join(fnd::Sandbox::tmp(), name), ec);
}

std::optional<std::uint16_t> SafeBoxDataProvider::numberUid() const {
    std::lock_guard guard(keyMutex_);
    return numberUid_;
}

void SafeBoxDataProvider::setNumberUid(std::optional<std::uint16_t> uid) {
    std::lock_guard guard(keyMutex_);
    numberUid_ = uid;
}

std::optional<std::string> SafeBoxDataProvider::keyCopy() const { return defaultAudioName(); }

// ---- Identifiers ----

std::uint64_t SafeBoxDataProvider::maxOf(store::Context& context, const std::string& entity, const char* key) {
    store::FetchRequest request(entity);
    // The store works out the maximum and returns it as one row under "max", so no items are
    // loaded.
    request.propertiesToFetch.push_back({"max", "max:", key, store::AttributeType::Integer64});
    auto rows = context.executeDictionaryFetchRequest(request);
    if (!rows || rows->empty()) return 0;
    auto it = rows->front().find("max");
    // A negative maximum is raised to 0 before the cast; -1 would otherwise turn into
    // 18446744073709551615.
    return it == rows->front().end() ? 0 : std::uint64_t(std::max<std::int64_t>(0, it->second.asInt()));
}

std::uint64_t SafeBoxDataProvider::maxExistingFidWithEntityName(const std::string& entity) {
    // Folders are numbered by dirId, other entities by fid. The answer 0 can mean no rows, a
    // failed query or no open store.
    return inStore(std::uint64_t(0), [&](store::Context& c) { return maxOf(c, entity, entity == "DirectoryInfos" ? "dirId" : "fid"); });
}

// Hands out the number kept in the store's metadata under keyName and puts the next one there.
// With 7 stored it returns 7 and stores 8, so a deleted item's number is not handed out again. The
// read and the write must happen under one hold of the store lock, or two imports could get the
// same number.
std::uint64_t SafeBoxDataProvider::nextFid(store::Context& context, const std::string& entity, const std::string& keyName) {
    // Used when there is no counter to read. If the highest picture is 12 and the highest video
    // 15, the next picture number is 16. Empty tables give 1, which keeps clear of the default
    // album's dirId 0.
    auto fallback = [&] {
        std::uint64_t highest = maxOf(context, entity, entity == "DirectoryInfos" ? "dirId" : "fid");
        // Pictures and videos draw from one counter, so without it both kinds count.
        if (keyName == "NextUnusedImageFid") highest = std::max(highest, maxOf(context, "VideoInfos", "fid"));
        return highest + 1;
    };
    const auto& coordinator = context.persistentStoreCoordinator();
    store::PersistentStore* s = coordinator ? coordinator->persistentStoreForPath(getDataFilePath()) : nullptr;
    // Without a store to hold the counter, the number comes from the rows alone and nothing is
    // recorded.
    if (!s) return fallback();
    fnd::Dictionary metadata = coordinator->metadataForPersistentStore(s);
    auto it = metadata.find(keyName);
    // An entry that is not an integer is treated like a missing one, and the write below replaces
    // it with a proper counter.
    const std::uint64_t next = it != metadata.end() && it->second.isInteger() ? std::uint64_t(it->second.asInt()) : fallback();
    metadata[keyName] = fnd::Value(static_cast<long long>(next + 1));
    coordinator->setMetadata(metadata, s);
    return next;
}

std::uint64_t SafeBoxDataProvider::nextFidWithEntityName(const std::string& entity, const std::string& keyName) {
    // 0 stands for no open store; numbering from the fallback starts at 1.
    return inStore(std::uint64_t(0), [&](store::Context& c) { return nextFid(c, entity, keyName); });
}

std::uint64_t SafeBoxDataProvider::nextImageFid() { return nextFidWithEntityName("PicInfos", "NextUnusedImageFid"); }
std::uint64_t SafeBoxDataProvider::nextAudioId() { return nextFidWithEntityName("AudioInfos", "NextUnusedAudioId"); }
std::uint64_t SafeBoxDataProvider::nextDirId() { return nextFidWithEntityName("DirectoryInfos", "NextUnusedDirId"); }
std::uint64_t SafeBoxDataProvider::nextNoteId() { return nextFidWithEntityName("NoteInfos", "NextUnusedNoteId"); }
// Looks at pictures alone, although videos share their counter, so the next number can be well
// above this one plus 1.
std::uint64_t SafeBoxDataProvider::maxExistingImageFid() { return maxExistingFidWithEntityName("PicInfos"); }
std::uint64_t SafeBoxDataProvider::maxExistingAudioId() { return maxExistingFidWithEntityName("AudioInfos"); }
std::uint64_t SafeBoxDataProvider::maxExistingDirId() { return maxExistingFidWithEntityName("DirectoryInfos"); }
std::uint64_t SafeBoxDataProvider::maxExistingNoteId() { return maxExistingFidWithEntityName("NoteInfos"); }

std::string SafeBoxDataProvider::getUniqueFileName() { return fnd::makeUuidString(); }

// ---- Generic queries ----

std::optional<SafeBoxDataProvider::Objects> SafeBoxDataProvider::getAllFileInfosWithEntityName(const std::string& entity,
                                                                                              std::int64_t dirId, bool ascending) {
    // Sorted by creation time. An empty optional means a closed store or a failed query, and an
    // empty list means a folder without items.
    return inStore(std::optional<Objects>(), [&](store::Context& c) { return fetch(c, entity, byDirId(dirId), "createTime", ascending); });
}

std::uint32_t SafeBoxDataProvider::count(const std::string& entity, store::PredicatePtr predicate) {
    return inStore(std::uint32_t(0), [&](store::Context& c) {
        store::FetchRequest request(entity);
        request.predicate = std::move(predicate);
        const std::int64_t n = c.countForFetchRequest(request);
        // A negative count marks a failed query and becomes 0. Larger counts stop at the type's
        // limit, so 5000000000 would give 4294967295 instead of wrapping round.
        return n < 0 ? 0u : std::uint32_t(std::min<std::int64_t>(n, UINT32_MAX));
    });
}

std::uint64_t SafeBoxDataProvider::sumOfFilesize(const std::string& entity, store::PredicatePtr predicate) {
    return inStore(std::uint64_t(0), [&](store::Context& c) {
        store::FetchRequest request(entity);
        request.predicate = std::move(predicate);
        // The store adds up the sizes and returns one row under "total". A closed store or a
        // failed query also gives 0, so 0 does not prove that there are no items.
        request.propertiesToFetch.push_back({"total", "sum:", "filesize", store::AttributeType::Integer64});
        auto rows = c.executeDictionaryFetchRequest(request);
        if (!rows || rows->empty()) return std::uint64_t(0);
        auto it = rows->front().find("total");
        return it == rows->front().end() ? 0 : std::uint64_t(it->second.asInt());
    });
}

// A null predicate sets no condition, so items of every folder are counted; the overload with
// dirId narrows the same query to one folder.
std::uint32_t SafeBoxDataProvider::getTotalFilesWithEntityName(const std::string& entity) { return count(entity, nullptr); }
std::uint32_t SafeBoxDataProvider::getTotalFilesWithEntityName(const std::string& entity, std::int64_t dirId) {
    return count(entity, byDirId(dirId));
}
std::uint64_t SafeBoxDataProvider::getTotalFileSizeWithEntityName(const std::string& entity) { return sumOfFilesize(entity, nullptr); }
std::uint64_t SafeBoxDataProvider::getTotalFileSizeWithEntityName(const std::string& entity, std::int64_t dirId) {
    return sumOfFilesize(entity, byDirId(dirId));
}
