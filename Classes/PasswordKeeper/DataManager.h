#pragma once
// The password keeper's store: "Vovaro.sqlite" in Library/.PrivateDoucment with its four model
// versions and their migration, the seed categories, the accounts, the settings row, the master
// password with the re-encryption pass that follows a change, and the strength scorer. One
// process-wide object; a new sandbox gets a new one.
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "AppShell/CoreDataProvider.h"

class DataManager : public CoreDataProvider, public std::enable_shared_from_this<DataManager> {
public:
    static DataManager& sharedDataManager();
    // The shared object when one is open, without opening one (and so without creating a store).
    static std::shared_ptr<DataManager> existingDataManager();

    // Opens (or creates) the store and writes the seed data of a current one. Use the shared object;
    // a second object on the same files is for tools.
    DataManager();
    ~DataManager() override;

    // ---- files and model ----
    std::string getDataFilePath() override;
    std::string getDestDataBaseFilePath() override;
    // The store as it was before the last migration. Kept only when it held names and notes
    // enciphered: a copy holding them in plain text goes once the migrated store opens.
    std::string previousStorePath();
    static std::uint64_t fileSize();
    store::ModelPtr getLastestModel() override;
    // Sets a damaged store aside (Vovaro1.sqlite, Vovaro2.sqlite, ...) and starts a new one:
    // 0 when the new store has both rows, 2 otherwise.
    int resetAllData() override;
    // A context of its own on the store's coordinator; none while there is no store.
    std::shared_ptr<store::Context> getNewManagedObjectContext();
    void initData();

    // ---- migration ----
    // Starts moving an older store into the current model on the "migration" queue and returns.
    // The master password in memory is taken at the start: a store whose accounts still hold plain
    // names and notes does not migrate without it. "FinishedDatabaseUpgrade" follows on the main
    // thread whatever happened.
    void startMigrationWithMetaData(const fnd::Dictionary& metadata, store::MigrationProgressObserver* observer) override;
    bool upgradePredefineDataWithSourceModel(const store::ModelPtr& source, const store::ModelPtr& dest);
    // The seed data (the bundle's categories, the seeded flag) into the open store, or into the
    // migration's destination file opened with `model`. Whether it saved.
    bool addPredefinedDataIntoSource(bool openStore, const store::ModelPtr& model);
    bool isUpgrading() const { return upgrading_; }

    // ---- accounts ----
    // The fields come as "TypeName", "Title", "Account", "IconName", "PwdStrength", "UserNotes",
    // "Password" and "CategoryID". Account name, password and notes are stored enciphered under the
    // master password in memory: without one, or on a store not yet migrated, nothing is written.
    // Every write answers whether it was saved. While a change of the master password is unfinished
    // (its pass stopped or failed) accounts are neither added, changed nor removed one by one.
    bool saveUserInformation(const fnd::Dictionary& info);
    // A null id adds a new account; an id whose object is gone changes nothing.
    bool modifyUserInformation(const fnd::Dictionary& info, const store::ObjectID& objId);
    store::ObjectPtr getUserInformation(const store::ObjectID& objId);
    bool deleteUserInformation(const store::ObjectID& objId);
    bool eraseUserInformation(const std::vector<store::ObjectPtr>& objects);
    bool eraseAllUserAccounts();
    // Categories ascending, newest first within one, then in the order they were stored; none
    // without a store.
    std::optional<std::vector<store::ObjectPtr>> getAllUserInformation();
    int getTotalUserInfos();
    int getUserInfosCount(std::int64_t category);
    std::optional<std::vector<store::ObjectPtr>> getAllCategoryInfos();

    // ---- the settings row ----
    store::ObjectPtr getAppInfos();
    int getWrongLoginPasswordTimes();
    bool updateWrongLoginPasswordTimes(int times);
    int getMaxWrongLoginPasswordStatus();
    bool updateMaxWrongLoginPasswordStatus(int limit);
    bool getPressListGuideButtonStatus();
    bool updateappPressListGuideButtonStatus(bool pressed);
    bool getPressDetailButtonStatus();
    bool updateappPressDetailButtonStatus(bool pressed);
    double getAutoLockScreenTime();
    bool updateappOpenSoundStatus(bool on);
    int getAddedUserInfoCount();
    bool setAddedUserInfoCount(int count);
    std::optional<fnd::Date> getTimeOfLastPrompt();
    bool setTimeOfLastPrompt(std::optional<fnd::Date> date);
    bool setPeriodicPrompt(bool on);
    bool hasAddedPredefinedData();
    bool setHasAddedPredefinedData(bool added);
    // The start of a 24-hour lockout. A store written before the row had this attribute keeps it in
    // the app's settings until it is migrated.
    std::optional<fnd::Date> getLockKeyboardTime();
    bool setLockKeyboardTimeWithDate(std::optional<fnd::Date> date);

    // ---- master password ----
    store::ObjectPtr getAppPwd();
    static bool existAppPassword();
    // Whether a master password is set; nothing when the store cannot be read now, so that a keeper
    // that holds one is never offered to set a new one over it.
    static std::optional<bool> hasAppPassword();
    static std::optional<std::string> getAppPassword();
    // Whether a master password is held in memory (without copying it).
    bool hasPasswordInMemory() const;
    // Sets the first master password and holds it in memory; whether it was saved.
    static bool addAppPassword(const std::string& password);
    static int getAppPasswordUpdateStatus();
    // Right when the text deciphers the verifier; it is then held in memory.
    bool isRightInputPassword(const std::string& typed);
    // Starts a change (the old password is the one in memory) in one save, or resumes an unfinished
    // one, and runs the re-encryption pass on a thread of its own. False when nothing started.
    bool updateAppPassword(const std::string& newPassword);
    // The pass: re-enciphers the accounts from the saved position, saving each with the position.
    // It stops after the account in hand when asked or when the password is forgotten; when it
    // cannot go on it posts kUpdateAllUserInfosFailed and changes nothing more.
    bool updateAllUserInfoPwd();
    void endUpdateUserInfos();
    void stopUpdateData() { cancel_ = true; }
    void canStartUpdate() { cancel_ = false; }
    // Forgets the password in memory, overwriting its bytes.
    void clearInputPwd();
    std::optional<fnd::Data> getAppPwdCurrentPwdWithInputPwd(const std::string& newPassword);
    std::optional<fnd::Data> getAppPwdCurrentEncryptedData();
    bool updateAppPwdCurrentEncryptedData(const fnd::Data& data);
    std::optional<fnd::Data> getAppPwdOldPwd();
    bool updateAppPwdOldPwd(const fnd::Data& data);
    bool removeAppPwdOldPwd();
    int getAppPwdModifiedNumber();
    bool updateAppPwdModifiedNumber(int number);
    int getAppPwdUpdateStatus();
    bool updateAppPwdUpdateStatus(int status);
    int getAppPwdWarningTimes();
    bool updateAppPwdWarningTimes(int times);
    // Told on the pass's thread after each account it saved, with the new position.
    void setUpdateStepObserver(std::function<void(int)> observer);

    static constexpr const char* kUpdateAllUserInfosDone = "kUpdateAllUserInfosDone";
    static constexpr const char* kUpdateAllUserInfosFailed = "kUpdateAllUserInfosFailed";

    // ---- strength scorer (pure functions of the text) ----
    static int passwordScoreOfPassword(std::string_view password);
    static int passwordStrengthOfPassword(std::string_view password);
    static int passwordStrengthWithScore(int score);
    static int getRepeatScoreWithPassword(std::string_view password);
    static int getContinousUpperLetterScoreWithPassword(std::string_view password);
    static int getContinousLowerLetterScoreWithPassword(std::string_view password);
    static int getContinousNumberScoreWithPassword(std::string_view password);
    static int getSequentialLetterScoreWithPassword(std::string_view password);
    static int getSequentialNumberScoreWithPassword(std::string_view password);
    static int passwordStrengthOfNumericPassword(std::string_view password);

private:
    std::shared_ptr<store::Context> context();
    bool isCurrentModel();
    void removePlainPreviousStore();
    bool accountsMayMove();
    bool removeAccounts(const std::vector<store::ObjectPtr>& objects);
    // Saves the main context; on failure its unsaved changes are dropped so they cannot ride
    // along with a later save.
    bool commit(const std::shared_ptr<store::Context>& c);
    void rollback(const std::shared_ptr<store::Context>& c);
    fnd::Value settingsValue(const char* key);
    bool setSettingsValue(const char* key, const fnd::Value& value);
    fnd::Value passwordRowValue(const char* key);
    bool setPasswordRowValue(const char* key, const fnd::Value& value);
    bool fillAccount(const store::ObjectPtr& account, const fnd::Dictionary& info, const std::string& key);
    // False, writing nothing, when the categories there cannot be read now.
    bool writeCategories(store::Context& c);
    void adoptLockTimeFromSettings();
    static store::ObjectPtr lastRowOf(store::Context& c, const char* entity);
    // The kept one-row entity: kept, else the last stored, else a new one (saved when filled); none
    // when the store cannot be read now (no second row is made beside one that is there unread).
    store::ObjectPtr keptRow(store::ObjectPtr& kept, const char* entity, void (*fillNew)(store::ManagedObject&));
    static std::optional<std::vector<store::ObjectPtr>> accountsInListOrder(store::Context& c);
    std::optional<std::string> passwordInMemory() const;
    void startPass();
    void setPasswordInMemory(const std::string& password);
    void reportPassFailure();

    std::recursive_mutex lock_;  // the kept rows and every operation on the main context
    store::ObjectPtr appPwd_, appInfos_;
    std::atomic<bool> upgrading_{false};
    std::atomic<bool> cancel_{false};
    mutable std::mutex pwdLock_;
    std::optional<std::string> strInputPwd_;
    std::mutex passLock_;
    bool passRunning_ = false, passAgain_ = false;
    std::mutex observerLock_;
    std::function<void(int)> stepObserver_;
};
