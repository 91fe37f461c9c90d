/*
 * Opens the keeper's store and carries out the reads and writes on its accounts, categories and
 * settings row. Operations take the recursive lock_, ask context() for the main context and end in
 * commit(), which saves or rolls back, so a failed write leaves nothing pending for the next one.
 * The settings row is fetched once and kept in appInfos_ until a rollback, reset or migration
 * drops it. A migration sets upgrading_, which makes context() return null and so turns the
 * operations away until its reopen step clears the flag and calls initData() again.
 */
#include "PasswordKeeper/DataManager.h"

#include <algorithm>

#include "AppShell/Configuration.h"
#include "AppShell/String+LibPath.h"
#include "Foundation/Clock.h"
#include "Foundation/FileManager.h"
#include "Foundation/OwnerOnly.h"
#include "Foundation/Sandbox.h"
#include "PasswordKeeper/Data+Encryption.h"
#include "PasswordKeeper/IconData.h"
#include "PasswordKeeper/KeeperEntities.h"

namespace {

// These names are paths on disk: with one of them changed, files written under the old name would
// no longer be found.
constexpr const char* kFolder = ".PrivateDoucment";
constexpr const char* kStoreFile = "Vovaro.sqlite";
constexpr const char* kMigrationTarget = "Vovaro_bak.sqlite";
constexpr const char* kPreviousStore = ".Vovaro_.sqlite";
// Where the lockout start waits while the settings row has no place for it.
constexpr const char* kLockTimeSetting = "kPasswordKeeperLockKeyboardTime";

std::string storeFolder() { return fnd::path::join(libPath(), kFolder); }

store::StoreOptions openOptions() {
    store::StoreOptions o;
    o.migratePersistentStoresAutomatically = true;
    o.inferMappingModelAutomatically = true;
    return o;
}

// The journals go before the file: a kill between leaves the file, which the next start finds.
void removeStoreFiles(const std::string& path) {
    for (const char* suffix : {"-wal", "-shm", "-journal", ""})
        if (fnd::FileManager::fileExists(path + suffix)) fnd::FileManager::removeItem(path + suffix);
}

}  // namespace

// Null means either that the fetch failed or that there are no rows; a caller that must tell the
// two apart has to fetch for itself, as keptRow does.
store::ObjectPtr DataManager::lastRowOf(store::Context& c, const char* entity) {
    auto rows = c.executeFetchRequest(store::FetchRequest(entity));
    return rows && !rows->empty() ? rows->back() : nullptr;
}

std::optional<std::vector<store::ObjectPtr>> DataManager::accountsInListOrder(store::Context& c) {
    auto accounts = c.executeFetchRequest(store::FetchRequest(kUserInfoEntity));
    if (!accounts) return accounts;
    // Categories ascending, newest first, and for equal times the order they were stored: every
    // reading of the list, and so the re-encryption's saved position, agrees.
    std::stable_sort(accounts->begin(), accounts->end(), [](const store::ObjectPtr& a, const store::ObjectPtr& b) {
        // For example, accounts with (category, time) of (1, 5), (0, 3) and (0, 9) come out as (0,
        // 9), (0, 3), (1, 5). The primary key settles equal times, so the result does not depend
        // on the order the fetch returned.
        std::int64_t ca = a->valueForKey("categoryId").asInt(), cb = b->valueForKey("categoryId").asInt();
        if (ca != cb) return ca < cb;
        double ta = a->valueForKey("timeStamp").asDate().secondsSinceReference;
        double tb = b->valueForKey("timeStamp").asDate().secondsSinceReference;
        if (ta != tb) return ta > tb;
        return a->objectID().primaryKey() < b->objectID().primaryKey();
    });
    return accounts;
}

// ---- the shared object ----

namespace {
// A new sandbox is another device: its store is opened anew on the next use.
fnd::PerSandbox<DataManager>& sharedKeeper() {
    // Allocated once and never deleted, so no destructor of the holder runs at process exit while
    // other threads may still use the keeper.
    static auto* shared = new fnd::PerSandbox<DataManager>;
    return *shared;
}
}  // namespace

DataManager& DataManager::sharedDataManager() {
    // The object has to be owned by a shared_ptr, because startMigrationWithMetaData calls
    // shared_from_this().
    return sharedKeeper().get([] { return std::make_shared<DataManager>(); });
}

std::shared_ptr<DataManager> DataManager::existingDataManager() { return sharedKeeper().existing(); }

DataManager::DataManager() {
    // The names, the entity classes and the folder are set up before initData(), the first call
    // here that asks for the store.
    _strFileName = kStoreFile;
    _strModelName = kKeeperModelName;
    registerKeeperEntityClasses();
    fnd::FileManager::createDirectory(storeFolder(), true);
    fnd::makeOwnerOnly(storeFolder());  // as an earlier build may have left it
    std::lock_guard g(lock_);
    initData();
    auto c = context();
    if (!c || checkFileVersion() != 0) return;  // an older store gets its seed data when migrated
    removePlainPreviousStore();
    // The flag is saved together with the categories, so a start whose seeding did not save tries
    // again here the next time.
    if (!hasAddedPredefinedData()) addPredefinedDataIntoSource(true, nullptr);
    // Categories that cannot be read now are not written over.
    auto categories = getAllCategoryInfos();
    // A store with five categories or fewer gets its set rewritten from the icon list; six or more
    // are left as they are.
    if (!categories || categories->size() > 5) return;
    if (writeCategories(*c)) commit(c);
}

DataManager::~DataManager() {
    // Asks a running re-encryption pass to stop, then has the password in memory overwritten.
    cancel_ = true;
    clearInputPwd();
}

// The gate for the whole class: while a migration runs there is no main context, and callers treat
// null as a store that cannot be used now.
std::shared_ptr<store::Context> DataManager::context() { return upgrading_ ? nullptr : managedObjectContext(); }

bool DataManager::isCurrentModel() {
    auto c = context();
    const store::EntityDescription* e =
        c ? c->persistentStoreCoordinator()->managedObjectModel()->entityNamed(kUserInfoEntity) : nullptr;
    // The model is recognised by the attribute that holds the enciphered account name, not by a
    // version number. Without a context the answer is false, so callers then write no accounts.
    return e && e->attributeNamed("dataAccount");
}

bool DataManager::commit(const std::shared_ptr<store::Context>& c) {
    // A null context counts as a failed write, so callers can pass context() straight in.
    if (!c) return false;
    if (saveChanges()) return true;
    rollback(c);
    return false;
}

// Kept rows that no longer belong to c afterwards are let go, so that the next keptRow() fetches
// or creates them again instead of handing out a dead row. c must not be null.
void DataManager::rollback(const std::shared_ptr<store::Context>& c) {
    c->rollback();
    // A row that was new and unsaved is gone with the rest.
    if (appPwd_ && appPwd_->managedObjectContext() != c.get()) appPwd_.reset();
    if (appInfos_ && appInfos_->managedObjectContext() != c.get()) appInfos_.reset();
}

// ---- files and model ----

std::string DataManager::getDataFilePath() { return fnd::path::join(storeFolder(), kStoreFile); }

std::string DataManager::getDestDataBaseFilePath() { return fnd::path::join(storeFolder(), kMigrationTarget); }

std::string DataManager::previousStorePath() { return fnd::path::join(storeFolder(), kPreviousStore); }

std::uint64_t DataManager::fileSize() { return fnd::FileManager::fileSize(fnd::path::join(storeFolder(), kStoreFile)); }

store::ModelPtr DataManager::getLastestModel() { return keeperModelOfVersion(kKeeperCurrentVersion); }

// Stores before 1.1.1 held account names and notes in plain text. The copy a migration keeps of one
// goes as soon as the migrated store is open and readable: at the end of the migration, or at the
// next start when a kill came between the swap and the removal.
void DataManager::removePlainPreviousStore() {
    auto c = context();
    // The copy goes only once the store in use has proved itself: its settings row is loaded, it
    // has the current model and its accounts can be counted. A negative count means the fetch
    // failed.
    if (!c || !appInfos_ || !isCurrentModel() || c->countForFetchRequest(store::FetchRequest(kUserInfoEntity)) < 0) return;
    const std::string previous = previousStorePath();
    // Only a copy that names version 111 or higher is kept. One whose metadata cannot be read, or
    // carries no version identifiers, is removed like an older one.
    if (fnd::FileManager::fileExists(previous))
        if (auto metadata = store::PersistentStoreCoordinator::metadataForPersistentStore(store::kSQLiteStoreType, previous)) {
            auto ids = metadata->find(store::kStoreModelVersionIdentifiersKey);
            if (ids != metadata->end() && getVersionWithVersionIdentifiers(ids->second) >= 111) return;
        }
    removeStoreFiles(previous);
}

int DataManager::resetAllData() {
    std::lock_guard g(lock_);
    if (storeIsReadOnly()) return 2;  // intact, only unwritable: nothing to set aside
    // The kept rows belong to the store about to be set aside, so they are let go before its files
    // are moved.
    appPwd_.reset();
    appInfos_.reset();
    if (backupCorruptedFile() != 0) return 2;
    initData();
    if (context() && !hasAddedPredefinedData()) addPredefinedDataIntoSource(true, nullptr);
    // initData() has fetched or created both rows by now if the new store works, so their presence
    // is the test of success.
    return appPwd_ && appInfos_ ? 0 : 2;
}

std::shared_ptr<store::Context> DataManager::getNewManagedObjectContext() {
    // A context made now would sit on a store that the migration is about to replace.
    if (upgrading_) return nullptr;
    auto coordinator = persistentStoreCoordinator();
    return coordinator ? std::make_shared<store::Context>(coordinator) : nullptr;
}

void DataManager::initData() {
    std::lock_guard g(lock_);
    // Cleared first because keptRow() returns a row it already holds without fetching; the lock
    // time comes last because it needs the settings row.
    appPwd_.reset();
    appInfos_.reset();
    appPwd_ = getAppPwd();
    appInfos_ = getAppInfos();
    adoptLockTimeFromSettings();
}

// ---- seed data ----

bool DataManager::writeCategories(store::Context& c) {
    // A second set beside categories there but unread would list each twice.
    auto old = c.executeFetchRequest(store::FetchRequest(kCategoryInfosEntity));
    if (!old) return false;
    // Nothing is saved here: the deletions and the new rows wait for the caller's save, so the old
    // set goes only together with the arrival of the new one.
    for (const auto& o : *old) c.deleteObject(o);
    fnd::Array icons = IconData::sharedIconData().getIconData();
    for (std::size_t i = 0; i < icons.size(); ++i) {
        store::ObjectPtr category = c.insertNewObject(kCategoryInfosEntity);
        if (!category) {
            // Takes back the deletions as well, so a failed insert leaves the old categories in
            // place.
            c.rollback();
            return false;
        }
        category->setValue(icons[i]["imgName"], "imgName");
        category->setValue(icons[i]["imgID"], "categoryName");
        // The id is the place in the icon list, so the third icon gets 2; reordering that list
        // would renumber the categories.
        category->setValue(fnd::Value(std::int64_t(i)), "categoryId");
    }
    return true;
}

namespace {
// The seeded flag is not set here. addPredefinedDataIntoSource sets it once the categories are
// written, so a new row alone does not count as seeded.
void fillNewSettingsRow(store::ManagedObject& row) {
    row.setValue(fnd::Value(60.0), "autoLockScreen");
    row.setValue(fnd::Value(0), "maxWrongInputTime");
    row.setValue(fnd::Value(0), "wrongInputTime");
    row.setValue(fnd::Value(true), "openSound");
    row.setValue(fnd::Value(false), "pressListButton");
    row.setValue(fnd::Value(false), "pressDetailButton");
    row.setValue(fnd::Value(true), "update");
    row.setValue(fnd::Value("0"), "version");
}
}  // namespace

bool DataManager::addPredefinedDataIntoSource(bool openStore, const store::ModelPtr& model) {
    std::lock_guard g(lock_);
    if (openStore) {
        auto c = context();
        // Fetched before the categories are written: getAppInfos() may have to create the row and
        // save it, and that save would otherwise carry the categories along without the flag.
        store::ObjectPtr row = getAppInfos();
        if (!c || !row || !writeCategories(*c)) return false;
        // Goes into the same save as the categories, so the store ends with both or with neither.
        row->setValue(fnd::Value(true), "hasAddedPredefinedData");
        return commit(c);
    }
    if (!model) return false;
    // The migration's target needs a coordinator and context of its own, since context() returns
    // nothing while upgrading_ is set.
    auto coordinator = std::make_shared<store::PersistentStoreCoordinator>(model);
    if (!coordinator->addPersistentStore(store::kSQLiteStoreType, "", getDestDataBaseFilePath(), openOptions(), nullptr))
        return false;
    store::Context c(coordinator);
    if (!writeCategories(c)) return false;
    store::ObjectPtr row = lastRowOf(c, kAppInfosEntity);
    // A settings row already in the target keeps its values and only gains the flag below; the
    // defaults go to a new row alone.
    if (!row && (row = c.insertNewObject(kAppInfosEntity))) fillNewSettingsRow(*row);
    if (!row) return false;
    row->setValue(fnd::Value(true), "hasAddedPredefinedData");
    // Saved directly, because commit() and the kept rows concern the main context only.
    return c.save();
}

bool DataManager::upgradePredefineDataWithSourceModel(const store::ModelPtr&, const store::ModelPtr& dest) {
    return addPredefinedDataIntoSource(false, dest);
}

// ---- migration ----

void DataManager::startMigrationWithMetaData(const fnd::Dictionary& metadata, store::MigrationProgressObserver* observer) {
    std::lock_guard g(lock_);
    // A second call while a migration runs does nothing, and its observer is not used.
    if (upgrading_) return;
    // Set before the stack is released, so that from here on context() opens nothing behind the
    // migration's back.
    upgrading_ = true;
    appPwd_.reset();
    appInfos_.reset();
    releaseStack();

    // The policy works on its own copy of the key: the keeper may forget the password (leaving
    // for the background) while the migration runs.
    std::shared_ptr<const std::string> key;
    if (auto pwd = passwordInMemory()) {
        // The last holder to let go of the key overwrites its bytes before freeing them. The
        // const_cast is valid because the string itself was created non-const.
        key.reset(new std::string(*pwd), [](const std::string* k) {
            wipeSecret(*const_cast<std::string*>(k));
            delete k;
        });
        // The copy taken from memory is no longer needed once the shared key exists.
        wipeSecret(*pwd);
    }
    store::EntityMigrationPolicy::registerPolicyClass(kUserInfoMigrationPolicy,
                                                      [key] { return std::make_unique<UserInfoToUserInfoMigrationPolicy>(key); });

    MigrationPlan plan;
    plan.sourceModel = getStoreModelWithMeta(metadata);
    plan.destinationModel = getLastestModel();
    plan.policies = {{kUserInfoEntity, kUserInfoMigrationPolicy}};
    plan.previousStorePath = previousStorePath();
    // Both steps hold the store object, so it outlives the migration however it is let go.
    auto self = shared_from_this();
    // Seeds the target file through addPredefinedDataIntoSource(false, ...), which does not go
    // through context() and so works while the gate is closed.
    plan.afterMigration = [self, source = plan.sourceModel, dest = plan.destinationModel] {
        self->upgradePredefineDataWithSourceModel(source, dest);
    };
    plan.reopen = [self] {
        // Registering the policy again without a key drops the one captured above; its bytes are
        // wiped when the last policy holding it is gone.
        store::EntityMigrationPolicy::registerPolicyClass(kUserInfoMigrationPolicy,
                                                          [] { return std::make_unique<UserInfoToUserInfoMigrationPolicy>(nullptr); });
        std::lock_guard g(self->lock_);
        // Has to come before initData(): with the flag still set, context() would return null and
        // no row would be loaded.
        self->upgrading_ = false;
        // The main context's kept rows are read and set here, on the migration's queue: under the
        // context's lock, as every use of its rows away from the main thread.
        auto c = self->context();
        if (c) c->lock();
        self->initData();
        // Follows initData() because it does nothing until appInfos_ is loaded.
        self->removePlainPreviousStore();
        if (c) c->unlock();
    };
    runMigration(std::move(plan), observer);
}

// ---- accounts ----

bool DataManager::fillAccount(const store::ObjectPtr& account, const fnd::Dictionary& info, const std::string& key) {
    // A field missing from the dictionary reads as null, the same as one that is there with a null
    // value.
    auto field = [&](const char* name) -> const fnd::Value& {
        auto it = info.find(name);
        return it == info.end() ? fnd::Value::null() : it->second;
    };
    // Null stays null and is not enciphered. A value that is not a string, or one that cannot be
    // enciphered, fails the whole account.
    auto cipher = [&](const char* name, fnd::Value& out) {
        const fnd::Value& v = field(name);
        if (v.isNull()) {
            out = fnd::Value();
            return true;
        }
        if (!v.isString()) return false;
        auto c = encryptWithAlgorithmType(bytesOf(v.asString()), kCipherType3DES, key);
        if (!c) return false;
        out = fnd::Value(std::move(*c));
        return true;
    };
    fnd::Value dataAccount, dataUserNotes, password;
    // All three values are enciphered before the account is touched, so a failure here has changed
    // none of its attributes.
    if (!cipher("Account", dataAccount) || !cipher("UserNotes", dataUserNotes) || !cipher("Password", password)) return false;
    account->setValue(field("TypeName"), "typeName");
    account->setValue(field("Title"), "name");
    account->setValue(dataAccount, "dataAccount");
    account->setValue(field("IconName"), "iconName");
    account->setValue(field("PwdStrength"), "pwdStrength");
    account->setValue(dataUserNotes, "dataUserNotes");
    account->setValue(field("CategoryID"), "categoryId");
    // Unlike the other fields, which become null when missing, the password is kept when the
    // dictionary does not mention it, so an edit can leave it out.
    if (info.count("Password")) account->setValue(password, "password");
    // Renewed on every edit too, which moves an edited account to the front of its category in the
    // list.
    account->setValue(fnd::Value(fnd::Clock::now()), "timeStamp");
    return true;
}

bool DataManager::saveUserInformation(const fnd::Dictionary& info) { return modifyUserInformation(info, store::ObjectID()); }

// While a change of the master password is unfinished its pass finds the accounts still under the
// old password by their place in the list: an account added, moved or removed would shift that
// place and leave an account under a password nobody knows any more.
bool DataManager::accountsMayMove() { return int(passwordRowValue("modifiedStatus").asInt()) != 1; }

bool DataManager::modifyUserInformation(const fnd::Dictionary& info, const store::ObjectID& objId) {
    std::lock_guard g(lock_);
    auto c = context();
    auto key = passwordInMemory();
    if (!c || !key || !isCurrentModel() || !accountsMayMove()) return false;
    store::ObjectPtr account = objId.isNull() ? c->insertNewObject(kUserInfoEntity) : getUserInformation(objId);
    bool ok = account && fillAccount(account, info, *key);
    // Wiped before the result is looked at, so both the failed and the saved path are covered.
    wipeSecret(*key);
    if (!ok) {
        // Drops the empty account just inserted, which a later save would otherwise store.
        rollback(c);
        return false;
    }
    return commit(c);
}

store::ObjectPtr DataManager::getUserInformation(const store::ObjectID& objId) {
    std::lock_guard g(lock_);
    auto c = context();
    store::ObjectPtr o = c && !objId.isNull() ? c->existingObjectWithID(objId) : nullptr;
    // An id that belongs to another entity, such as a category, gives null, so
    // deleteUserInformation cannot remove a row that is not an account.
    return o && o->entity().name() == kUserInfoEntity ? o : nullptr;
}

bool DataManager::deleteUserInformation(const store::ObjectID& objId) {
    std::lock_guard g(lock_);
    store::ObjectPtr account = getUserInformation(objId);
    if (!account || !accountsMayMove()) return false;
    auto c = context();
    c->deleteObject(account);
    return commit(c);
}

bool DataManager::eraseUserInformation(const std::vector<store::ObjectPtr>& objects) {
    std::lock_guard g(lock_);
    // The check for an unfinished password change is made here and not in removeAccounts, because
    // eraseAllUserAccounts has to get past it.
    return accountsMayMove() && removeAccounts(objects);
}

bool DataManager::removeAccounts(const std::vector<store::ObjectPtr>& objects) {
    std::lock_guard g(lock_);
    auto c = context();
    if (!c) return false;
    // One save covers all the deletions: if it fails, the rollback brings every account back.
    for (const auto& o : objects) c->deleteObject(o);
    return commit(c);
}

// Every account goes, so no place in the list is left to shift, even during a change.
bool DataManager::eraseAllUserAccounts() {
    std::lock_guard g(lock_);
    auto c = context();
    auto accounts = c ? c->executeFetchRequest(store::FetchRequest(kUserInfoEntity)) : std::nullopt;
    if (!accounts) return false;
    // Nothing to remove counts as success, whereas a failed fetch above does not.
    if (accounts->empty()) return true;
    return removeAccounts(*accounts);
}

std::optional<std::vector<store::ObjectPtr>> DataManager::getAllUserInformation() {
    std::lock_guard g(lock_);
    auto c = context();
    return c ? accountsInListOrder(*c) : std::nullopt;
}

int DataManager::getTotalUserInfos() {
    std::lock_guard g(lock_);
    auto c = context();
    std::int64_t n = c ? c->countForFetchRequest(store::FetchRequest(kUserInfoEntity)) : 0;
    // A failed count is reported as 0, so 0 does not prove that the store has no accounts.
    return n < 0 ? 0 : int(n);
}

int DataManager::getUserInfosCount(std::int64_t category) {
    std::lock_guard g(lock_);
    auto c = context();
    if (!c) return 0;
    store::FetchRequest r(kUserInfoEntity);
    r.predicate = store::Predicate::format("categoryId = %d", {fnd::Value(category)});
    std::int64_t n = r.predicate ? c->countForFetchRequest(r) : 0;
    return n < 0 ? 0 : int(n);
}

std::optional<std::vector<store::ObjectPtr>> DataManager::getAllCategoryInfos() {
    std::lock_guard g(lock_);
    auto c = context();
    // No value means the categories could not be read, while an empty list means there are none;
    // the constructor relies on the difference.
    if (!c) return std::nullopt;
    store::FetchRequest r(kCategoryInfosEntity);
    r.sortDescriptors = {{"categoryId", true}};
    return c->executeFetchRequest(r);
}

// ---- the settings row ----

store::ObjectPtr DataManager::getAppInfos() { return keptRow(appInfos_, kAppInfosEntity, fillNewSettingsRow); }

store::ObjectPtr DataManager::keptRow(store::ObjectPtr& kept, const char* entity, void (*fillNew)(store::ManagedObject&)) {
    std::lock_guard g(lock_);
    auto c = context();
    if (!c) return nullptr;
    // Checked after the context, so no row is handed out while a migration runs.
    if (kept) return kept;
    auto rows = c->executeFetchRequest(store::FetchRequest(entity));
    if (!rows) return nullptr;
    if (!rows->empty()) return kept = rows->back();
    // Without a fillNew the new row stays unsaved until a later commit, and a rollback before that
    // drops it.
    if (!(kept = c->insertNewObject(entity))) return nullptr;
    if (fillNew) {
        fillNew(*kept);
        // kept refers to the member itself, so when the rollback resets that member the return
        // below gives null.
        commit(c);  // a failed save drops the new row again
    }
    return kept;
}

fnd::Value DataManager::settingsValue(const char* key) {
    std::lock_guard g(lock_);
    store::ObjectPtr row = getAppInfos();
    return row ? row->valueForKey(key) : fnd::Value();
}

// Every setter below goes through here and saves at once. The save covers the whole main context,
// so other pending changes go with it.
bool DataManager::setSettingsValue(const char* key, const fnd::Value& value) {
    std::lock_guard g(lock_);
    store::ObjectPtr row = getAppInfos();
    if (!row || !row->setValue(value, key)) return false;
    return commit(context());
}

// The keys passed here and below are attribute names of the settings entity and have to match the
// model.
int DataManager::getWrongLoginPasswordTimes() { return int(settingsValue("wrongInputTime").asInt()); }
bool DataManager::updateWrongLoginPasswordTimes(int times) { return setSettingsValue("wrongInputTime", times); }
int DataManager::getMaxWrongLoginPasswordStatus() { return int(settingsValue("maxWrongInputTime").asInt()); }
bool DataManager::updateMaxWrongLoginPasswordStatus(int limit) { return setSettingsValue("maxWrongInputTime", limit); }
bool DataManager::getPressListGuideButtonStatus() { return settingsValue("pressListButton").asBool(); }
bool DataManager::updateappPressListGuideButtonStatus(bool pressed) { return setSettingsValue("pressListButton", pressed); }
bool DataManager::getPressDetailButtonStatus() { return settingsValue("pressDetailButton").asBool(); }
bool DataManager::updateappPressDetailButtonStatus(bool pressed) { return setSettingsValue("pressDetailButton", pressed); }
double DataManager::getAutoLockScreenTime() { return settingsValue("autoLockScreen").asDouble(); }
bool DataManager::updateappOpenSoundStatus(bool on) { return setSettingsValue("openSound", on); }
int DataManager::getAddedUserInfoCount() { return int(settingsValue("addedUserInfoCount").asInt()); }
bool DataManager::setAddedUserInfoCount(int count) { return setSettingsValue("addedUserInfoCount", count); }
bool DataManager::setPeriodicPrompt(bool on) { return setSettingsValue("periodicPrompt", on); }
bool DataManager::hasAddedPredefinedData() { return settingsValue("hasAddedPredefinedData").asBool(); }
bool DataManager::setHasAddedPredefinedData(bool added) { return setSettingsValue("hasAddedPredefinedData", added); }

std::optional<fnd::Date> DataManager::getTimeOfLastPrompt() {
    fnd::Value v = settingsValue("timeOfLastPrompt");
    // A row that is missing or holds no date gives no value; setting no date below stores null,
    // which reads back the same way.
    return v.isDate() ? std::optional(v.asDate()) : std::nullopt;
}

bool DataManager::setTimeOfLastPrompt(std::optional<fnd::Date> date) {
    return setSettingsValue("timeOfLastPrompt", date ? fnd::Value(*date) : fnd::Value());
}

std::optional<fnd::Date> DataManager::getLockKeyboardTime() {
    std::lock_guard g(lock_);
    store::ObjectPtr row = getAppInfos();
    if (!row) return std::nullopt;
    // The row is asked whether it has the attribute, and the setter makes the same test, so both
    // use the same place whichever model the store has.
    fnd::Value v = row->hasAttribute("lockKeyboardTime") ? row->valueForKey("lockKeyboardTime")
                                                          : Configuration::objectForKey(kLockTimeSetting);
    return v.isDate() ? std::optional(v.asDate()) : std::nullopt;
}

bool DataManager::setLockKeyboardTimeWithDate(std::optional<fnd::Date> date) {
    std::lock_guard g(lock_);
    store::ObjectPtr row = getAppInfos();
    if (!row) return false;
    if (row->hasAttribute("lockKeyboardTime")) return setSettingsValue("lockKeyboardTime", date ? fnd::Value(*date) : fnd::Value());
    // Without the attribute the lockout start goes to the app's settings, where no date means
    // removing the key.
    if (date) Configuration::setObject(fnd::Value(*date), kLockTimeSetting);
    else Configuration::removeObjectForKey(kLockTimeSetting);
    return true;
}

void DataManager::adoptLockTimeFromSettings() {
    if (!appInfos_ || !appInfos_->hasAttribute("lockKeyboardTime") || !Configuration::hasKey(kLockTimeSetting)) return;
    fnd::Value kept = Configuration::objectForKey(kLockTimeSetting);
    // A time already in the row wins: the one in the settings is then only removed.
    if (kept.isDate() && appInfos_->valueForKey("lockKeyboardTime").isNull()) {
        appInfos_->setValue(kept, "lockKeyboardTime");
        // The settings copy goes only after the row is saved; if the save fails it stays, and the
        // next initData() tries again.
        if (!commit(context())) return;
    }
    Configuration::removeObjectForKey(kLockTimeSetting);
}
