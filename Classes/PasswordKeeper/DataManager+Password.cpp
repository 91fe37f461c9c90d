// The master password: setting, checking, holding and forgetting it, and changing it with the pass
// that re-enciphers every account.
#include "Foundation/DispatchQueue.h"
#include "Foundation/NotificationCenter.h"
#include "Foundation/Thread.h"
#include "PasswordKeeper/Data+Encryption.h"
#include "PasswordKeeper/DataManager.h"
#include "PasswordKeeper/KeeperEntities.h"
#include "ZadiviDav/Data/SafeBoxSettings.h"

namespace {

// Fixes the same cipher type as decipherText and reencipher, so what one writes the others can
// read.
std::optional<fnd::Data> encipher(std::string_view plain, const std::string& key) {
    return encryptWithAlgorithmType(bytesOf(plain), kCipherType3DES, key);
}

// The text a cipher deciphers to under the key; none when it does not.
std::optional<std::string> decipherText(const fnd::Value& cipher, const std::string& key) {
    if (!cipher.isData()) return std::nullopt;
    auto plain = decryptWithAlgorithmType(cipher.asData(), kCipherType3DES, key);
    if (!plain) return std::nullopt;
    std::string text(plain->begin(), plain->end());
    // Only the intermediate buffer is wiped here; the returned text is a second copy that the
    // caller has to wipe.
    wipeSecret(*plain);
    return text;
}

std::optional<fnd::Data> dataOf(const fnd::Value& v) {
    return v.isData() ? std::optional(v.asData()) : std::nullopt;
}

// Moves one field from the old key to the new one through plain bytes held only in memory. If
// either step fails the field is not written, so it keeps its former bytes.
void reencipher(store::ManagedObject& account, const char* field, const std::string& oldKey, const std::string& newKey) {
    const fnd::Value& v = account.valueForKey(field);
    if (!v.isData()) return;  // absent stays absent
    auto plain = decryptWithAlgorithmType(v.asData(), kCipherType3DES, oldKey);
    // A field that does not decipher under the old key keeps its bytes rather than vanish.
    if (!plain) return;
    auto cipher = encryptWithAlgorithmType(*plain, kCipherType3DES, newKey);
    wipeSecret(*plain);
    if (cipher) account.setValue(fnd::Value(std::move(*cipher)), field);
}

}  // namespace

// ---- the password in memory ----

std::optional<std::string> DataManager::passwordInMemory() const {
    // The caller gets a copy made under the lock, so it stays valid if the password is cleared
    // meanwhile, but it also has to be wiped separately.
    std::lock_guard g(pwdLock_);
    return strInputPwd_;
}

bool DataManager::hasPasswordInMemory() const {
    std::lock_guard g(pwdLock_);
    return strInputPwd_.has_value();
}

void DataManager::setPasswordInMemory(const std::string& password) {
    std::lock_guard g(pwdLock_);
    // Wiped before the assignment, which might move to a new buffer and leave the old password's
    // bytes in freed memory.
    if (strInputPwd_) wipeSecret(*strInputPwd_);
    strInputPwd_ = password;
}

void DataManager::clearInputPwd() {
    std::lock_guard g(pwdLock_);
    if (strInputPwd_) wipeSecret(*strInputPwd_);
    // The empty optional is also a signal: a running pass checks hasPasswordInMemory before each
    // account and stops.
    strInputPwd_.reset();
}

std::optional<std::string> DataManager::getAppPassword() { return sharedDataManager().passwordInMemory(); }

// ---- the master-password row ----

// A new row stays unsaved until the first password is set.
store::ObjectPtr DataManager::getAppPwd() { return keptRow(appPwd_, kAppPasswordEntity, nullptr); }

// Reads one column of the row after refreshing it from the store. A row with unsaved changes is
// not refreshed, as that would discard them. Without a row the result is an empty value.
fnd::Value DataManager::passwordRowValue(const char* key) {
    std::lock_guard g(lock_);
    store::ObjectPtr row = getAppPwd();
    if (!row) return {};
    // The pass writes the row through a context of its own.
    if (!row->hasChanges()) context()->refreshObject(row, false);
    return row->valueForKey(key);
}

// Sets one column and saves at once. False means there is no row, the value was refused or the
// save failed.
bool DataManager::setPasswordRowValue(const char* key, const fnd::Value& value) {
    std::lock_guard g(lock_);
    store::ObjectPtr row = getAppPwd();
    if (!row || !row->setValue(value, key)) return false;
    return commit(context());
}

bool DataManager::existAppPassword() { return sharedDataManager().passwordRowValue("currentEncryptedData").isData(); }

// Gives three answers: none when the row cannot be had, false when it holds no verifier yet, and
// true when it does.
std::optional<bool> DataManager::hasAppPassword() {
    DataManager& m = sharedDataManager();
    std::lock_guard g(m.lock_);
    if (!m.getAppPwd()) return std::nullopt;
    // passwordRowValue takes lock_ again on this thread, so lock_ has to be a recursive mutex.
    return m.passwordRowValue("currentEncryptedData").isData();
}

int DataManager::getAppPasswordUpdateStatus() { return sharedDataManager().getAppPwdUpdateStatus(); }

// Each getter below rereads the row and each setter saves by itself. Columns that must change
// together therefore go through a single commit instead, as in updateAppPassword.
std::optional<fnd::Data> DataManager::getAppPwdCurrentEncryptedData() { return dataOf(passwordRowValue("currentEncryptedData")); }
bool DataManager::updateAppPwdCurrentEncryptedData(const fnd::Data& d) { return setPasswordRowValue("currentEncryptedData", d); }
std::optional<fnd::Data> DataManager::getAppPwdOldPwd() { return dataOf(passwordRowValue("oldEncryptedData")); }
bool DataManager::updateAppPwdOldPwd(const fnd::Data& d) { return setPasswordRowValue("oldEncryptedData", d); }
bool DataManager::removeAppPwdOldPwd() { return setPasswordRowValue("oldEncryptedData", fnd::Value()); }
int DataManager::getAppPwdModifiedNumber() { return int(passwordRowValue("modified").asInt()); }
bool DataManager::updateAppPwdModifiedNumber(int n) { return setPasswordRowValue("modified", n); }
int DataManager::getAppPwdUpdateStatus() { return int(passwordRowValue("modifiedStatus").asInt()); }
bool DataManager::updateAppPwdUpdateStatus(int s) { return setPasswordRowValue("modifiedStatus", s); }
int DataManager::getAppPwdWarningTimes() { return int(passwordRowValue("warningtimes").asInt()); }
bool DataManager::updateAppPwdWarningTimes(int n) { return setPasswordRowValue("warningtimes", n); }

// Gives the current password enciphered under the new one, the same form updateAppPassword stores
// as oldEncryptedData. There is no result when no password is in memory.
std::optional<fnd::Data> DataManager::getAppPwdCurrentPwdWithInputPwd(const std::string& newPassword) {
    auto current = passwordInMemory();
    if (!current) return std::nullopt;
    auto cipher = encipher(*current, newPassword);
    wipeSecret(*current);
    return cipher;
}

// ---- setting and checking ----

bool DataManager::addAppPassword(const std::string& password) {
    DataManager& m = sharedDataManager();
    std::string verifier = safeBoxVerifierConstant();
    // The password itself is not stored. A fixed text enciphered under it is, and
    // isRightInputPassword later checks whether a typed password brings that text back.
    auto cipher = verifier.empty() ? std::nullopt : encipher(verifier, password);
    if (!cipher || !m.updateAppPwdCurrentEncryptedData(*cipher)) return false;
    // Follows the successful save, so memory does not take on a password that the row cannot
    // confirm.
    m.setPasswordInMemory(password);
    return true;
}

bool DataManager::isRightInputPassword(const std::string& typed) {
    std::string verifier = safeBoxVerifierConstant();
    auto plain = decipherText(passwordRowValue("currentEncryptedData"), typed);
    // Deciphering alone proves nothing, since a wrong key can by chance leave valid padding; the
    // text must also equal the constant.
    bool right = plain && !verifier.empty() && *plain == verifier;
    if (right) setPasswordInMemory(typed);
    return right;
}

// ---- changing ----

bool DataManager::updateAppPassword(const std::string& newPassword) {
    {
        // Held from the status check to the save, so that two changes cannot interleave, and
        // released before the pass starts. The password lock is taken inside this one, an order to
        // keep.
        std::lock_guard g(lock_);
        auto c = context();
        store::ObjectPtr row = getAppPwd();
        if (!c || !row) return false;
        if (!row->hasChanges()) c->refreshObject(row, false);
        // Status 1 marks an earlier change whose accounts are not all converted. Overwriting its
        // old password would leave those unreadable, so the row is left alone and the pass is
        // merely started again.
        if (row->valueForKey("modifiedStatus").asInt() != 1) {
            auto old = passwordInMemory();
            std::string verifier = safeBoxVerifierConstant();
            auto newVerifier = verifier.empty() ? std::nullopt : encipher(verifier, newPassword);
            auto oldCipher = old ? encipher(*old, newPassword) : std::nullopt;
            if (old) wipeSecret(*old);
            // Nothing has been written yet, so giving up here leaves the old password fully in
            // force. A missing old password ends here too, because the pass could not open the
            // accounts without it.
            if (!newVerifier || !oldCipher) return false;
            // One save: the new verifier never stands without the status and the old password
            // that let the pass finish the accounts still under the old one.
            row->setValue(fnd::Value(std::move(*oldCipher)), "oldEncryptedData");
            row->setValue(fnd::Value(std::move(*newVerifier)), "currentEncryptedData");
            row->setValue(fnd::Value(1), "modifiedStatus");
            row->setValue(fnd::Value(0), "modified");
            if (!commit(c)) return false;
            // Must precede startPass, because the pass takes its new key from memory.
            setPasswordInMemory(newPassword);
        }
    }
    startPass();
    return true;
}

void DataManager::startPass() {
    std::lock_guard g(passLock_);
    // A pass still running picks the request up when it ends, so two passes never share the rows.
    if (passRunning_) {
        passAgain_ = true;
        return;
    }
    passRunning_ = true;
    // The captured shared pointer keeps the manager alive until the thread ends.
    fnd::Thread::detachNewThread([self = shared_from_this()] {
        for (;;) {
            self->updateAllUserInfoPwd();
            // Testing passAgain_ and clearing passRunning_ under one lock leaves no gap: a late
            // request is either seen here or finds no pass running and starts a thread.
            std::lock_guard g(self->passLock_);
            if (!self->passAgain_) {
                self->passRunning_ = false;
                return;
            }
            // Requests are not counted: three made during one round lead to a single further
            // round.
            self->passAgain_ = false;
        }
    });
}

void DataManager::reportPassFailure() {
    // The pass runs on its own thread and observers are called on the posting thread, so the post
    // is moved to the main queue.
    fnd::DispatchQueue::main()->async([] { fnd::NotificationCenter::defaultCenter().post(kUpdateAllUserInfosFailed); });
}

// Converts the accounts one by one from the old key to the new, saving after each so that it can
// resume. True also covers a pass with nothing to do and one stopped part way; only
// endUpdateUserInfos marks the change complete.
bool DataManager::updateAllUserInfoPwd() {
    auto newKey = passwordInMemory();
    if (!newKey) return false;  // forgotten already: the next login resumes
    // Wipes a key on each way out. The guard is declared after the string it points to, so it is
    // destroyed first, while the string still exists.
    struct Wipe {
        std::string* s;
        ~Wipe() { if (s) wipeSecret(*s); }
    } wipeNew{&*newKey};

    // The pass works in a context of its own, so the main thread's reads and writes never see an
    // account half done.
    auto c = getNewManagedObjectContext();
    store::ObjectPtr row = c ? lastRowOf(*c, kAppPasswordEntity) : nullptr;
    if (!row) {
        reportPassFailure();
        return false;
    }
    if (row->valueForKey("modifiedStatus").asInt() != 1) return true;
    // The old password is stored enciphered under the new one, so knowing the new one is enough to
    // resume after a restart.
    auto oldKey = decipherText(row->valueForKey("oldEncryptedData"), *newKey);
    if (!oldKey) {
        reportPassFailure();
        return false;
    }
    Wipe wipeOld{&*oldKey};
    auto accounts = accountsInListOrder(*c);
    if (!accounts) {
        reportPassFailure();
        return false;
    }
    const std::int64_t count = std::int64_t(accounts->size());
    // Counts the accounts already converted, which is also the index of the next. With 3 of 5
    // done, work resumes at index 3; a stored 9 is cut to 5 and the loop is skipped. This relies
    // on accountsInListOrder giving the same order each time.
    std::int64_t i = std::clamp<std::int64_t>(row->valueForKey("modified").asInt(), 0, count);
    // Cancelling or forgetting the password takes effect between accounts, and the saved count
    // lets a later pass carry on.
    while (i < count && !cancel_ && hasPasswordInMemory()) {
        store::ManagedObject& account = *(*accounts)[std::size_t(i)];
        // An account without this attribute has only its password converted.
        if (account.hasAttribute("dataAccount")) {
            reencipher(account, "dataAccount", *oldKey, *newKey);
            reencipher(account, "dataUserNotes", *oldKey, *newKey);
        }
        reencipher(account, "password", *oldKey, *newKey);
        ++i;
        // The count goes into the same save as the account. Saved apart, an interruption between
        // the two could make the next pass repeat an account already under the new key or skip one
        // still under the old.
        row->setValue(fnd::Value(i), "modified");
        store::Error error;
        c->lock();
        bool saved = c->save(&error);
        c->unlock();
        if (!saved) {
            fnd::NotificationCenter::defaultCenter().post("SaveChangesError", &error);
            reportPassFailure();
            return false;
        }
        std::function<void(int)> observer;
        {
            std::lock_guard g(observerLock_);
            // Copied under the lock but called outside it, so the observer may itself call
            // setUpdateStepObserver without deadlock. It runs on the pass's thread.
            observer = stepObserver_;
        }
        if (observer) observer(int(i));
    }
    // A pass stopped early leaves the status at 1. With no accounts at all, i and count are both 0
    // and the change ends straight away.
    if (i >= count && !cancel_)
        fnd::DispatchQueue::main()->async([self = shared_from_this()] { self->endUpdateUserInfos(); });
    return true;
}

void DataManager::endUpdateUserInfos() {
    bool ended;
    {
        std::lock_guard g(lock_);
        auto c = context();
        store::ObjectPtr row = getAppPwd();
        if (!c || !row) return;
        if (!row->hasChanges()) c->refreshObject(row, false);
        // Makes a repeated call harmless: the second finds status 2 and returns without another
        // notification.
        if (row->valueForKey("modifiedStatus").asInt() != 1) return;  // ended already
        row->setValue(fnd::Value(2), "modifiedStatus");
        // The old password may go only now, when no account waits for it, and it goes in the same
        // commit as the status.
        row->setValue(fnd::Value(), "oldEncryptedData");
        ended = commit(c);
    }
    // Posted after the lock is released, so observers do not run while it is held.
    fnd::NotificationCenter::defaultCenter().post(ended ? kUpdateAllUserInfosDone : kUpdateAllUserInfosFailed);
}

// An empty function removes the observer, since the pass tests it before calling.
void DataManager::setUpdateStepObserver(std::function<void(int)> observer) {
    std::lock_guard g(observerLock_);
    stepObserver_ = std::move(observer);
}
