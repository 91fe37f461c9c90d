#pragma once
// The vault's data layer: one process-wide object over the vault store "SafeBox.sqlite" (model
// "SafeBoxData"), the vault's folder tree, the identifiers of new folders and items, the password,
// recovery question and file key over the credential store, the folders and the four kinds of
// item, and the two single rows of settings and bookkeeping.
//
// The vault is open exactly while defaultAudioName() holds the 8-character file key.
//
// Threads: the main thread and import blocks call it at the same time. Every call that touches
// the store holds the store lock for its whole fetch-change-save; a migration starts only when no
// such call runs, and while it runs the store is closed: calls answer their empty result (nil, 0,
// or code 32) until it has reopened.
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "AppShell/CoreDataProvider.h"
#include "Foundation/Value.h"
#include "Store/ManagedObject.h"

namespace ui {
class Image;
}

// Folder types, as `fileType` of DirectoryInfos.
namespace SafeBoxFileType {
constexpr int kPicture = 1;
constexpr int kVideo = 2;
constexpr int kAudio = 3;
constexpr int kNote = 4;
}  // namespace SafeBoxFileType

// The pictures' default album (dirId 0), made at every launch.
constexpr const char* kDefaultPictureAlbumName = "我的相册";

class SafeBoxDataProvider : public CoreDataProvider {
public:
    using Object = store::ObjectPtr;
    using Objects = std::vector<store::ObjectPtr>;

    // What the credential file says: nothing there, a password set, a file that exists but holds no
    // credential (damaged), or one that cannot be read now (a read the disk fails, no right to it).
    // Neither of the last two is ever written over: they are reported, and a later try reads again.
    enum class CredentialState { None, Set, Damaged, Unreadable };

    static SafeBoxDataProvider& sharedSafeBoxDataProvider();

    // ---- Object and store ----
    std::string getDataFilePath() override;         // creates ".coredata" when missing
    std::string getDestDataBaseFilePath() override;  // ".SafeBoxBak.sqlite" beside the store
    // 0 the store fits the current model, 1 it is on another model and needs migration, 3 its
    // metadata cannot be read (also before any store file exists).
    int checkFileVersion() override;
    store::ModelPtr getLastestModel() override;
    store::ModelPtr getStoreModelWithMeta(const fnd::Dictionary& metadata) override;
    // Waits until no store call runs, closes the store and migrates it on the queue "migration";
    // ".SafeBoxBak_.sqlite" keeps the previous store. "FinishedDatabaseUpgrade" follows in every
    // case, on the main thread, after the store reopened.
    void startMigrationWithMetaData(const fnd::Dictionary& metadata, store::MigrationProgressObserver* observer) override;
    void initData();
    void resetAllOldData();
    // Moves the store aside under the next numbered name and opens a fresh one: 0, or 2 when the
    // move failed (also while a migration runs).
    int resetAllData() override;
    void removeObject(const Object& object);

    // ---- The open vault ----
    std::optional<std::string> defaultAudioName() const;
    // Forgetting the key locks the vault: the plain copies made for playing and sending while it
    // was open go with it.
    void setDefaultAudioName(std::optional<std::string> key);
    // Empties the folder of plain copies (mediaFolderPath), leaving it in place, and removes the
    // plain copies the system's picker, camera and saved-photos writer leave in the app's tmp
    // folder ("trim.*", "capture.*", "saving.*"). Run at launch and whenever the vault locks.
    static void clearMediaFolder();

    // Makes the vault's files and its records agree after whatever cut work short or lost the
    // store: a record whose main file is gone is dropped (with what is left of its files); a
    // picture, video or recording that no record names is taken in when its main file is whole
    // under the key (pictures into the default album, videos and recordings into the folder their
    // screens list; a plain CAF is enciphered first, a missing or broken thumbnail or full-screen
    // copy made again), and only what does not decipher whole is removed. Containers are read
    // where they lie, so judging them needs no room; records of found files are saved a few
    // hundred at a time. Only files no record names cost more than one listing of each folder.
    // Needs the key; run once a process, at the first login, and again after the store was set
    // aside. False when something was left for a later login: the store could not be read or
    // written, a folder could not be made, or a file could not be read, its copy made or its
    // record saved (all such files stay as they are).
    bool reconcileFilesWithRecords();
    // How many pictures, videos and recordings the last of those passes left where they are for
    // want of room (the disk below the vault's reserve, or full): they wait, whole, for a login with
    // room to take them back.
    std::uint32_t filesWaitingForRoom() const { return filesWaitingForRoom_; }
    std::optional<std::uint16_t> numberUid() const;
    void setNumberUid(std::optional<std::uint16_t> uid);

    // ---- Identifiers and generic queries ----
    std::uint64_t maxExistingFidWithEntityName(const std::string& entity);
    std::uint64_t nextFidWithEntityName(const std::string& entity, const std::string& keyName);
    std::uint64_t nextImageFid();
    std::uint64_t nextAudioId();
    std::uint64_t nextDirId();
    std::uint64_t nextNoteId();
    std::uint64_t maxExistingImageFid();
    std::uint64_t maxExistingAudioId();
    std::uint64_t maxExistingDirId();
    std::uint64_t maxExistingNoteId();
    static std::string getUniqueFileName();
    std::optional<Objects> getAllFileInfosWithEntityName(const std::string& entity, std::int64_t dirId, bool ascending);
    std::uint32_t getTotalFilesWithEntityName(const std::string& entity);
    std::uint32_t getTotalFilesWithEntityName(const std::string& entity, std::int64_t dirId);
    std::uint64_t getTotalFileSizeWithEntityName(const std::string& entity);
    std::uint64_t getTotalFileSizeWithEntityName(const std::string& entity, std::int64_t dirId);

    // ---- Password, recovery question and file key (the argument `type` is the user type, 2) ----
    CredentialState credentialStateWithFormat(std::uint16_t type);
    bool isAudioFormat(std::uint16_t type);
    // Where no credential file is there (CredentialState::None): moves an old password row in, if
    // there is one; whether one was.
    bool moveLegacyCredential(std::uint16_t type);
    bool canPlayAudio(const std::string& password, std::uint16_t type);
    bool createAudio(const std::string& password, std::uint16_t type);
    bool reEncode(const std::string& password, std::uint16_t type);
    bool setAudioFileName(const std::string& question, const std::string& answer, std::uint16_t type);
    bool checkAudioFormatWithFile(const std::string& answer, std::uint16_t type);
    std::optional<std::string> getAudioFormatWithFile(std::uint16_t type);
    bool setAudioBitRateWithFile(std::uint16_t type);
    bool getAudioBitRateWithFile(std::uint16_t type);
    static std::string getSfbString();
    static fnd::Data getAudioFileName();

    // ---- Folders ----
    std::optional<Objects> getDirInfosWithDirName(const std::string& name, int fileType, bool caseInsensitive);
    int createDirectory(const std::string& name, int fileType);
    int createDefaultDirectory(const std::string& name, int fileType);
    std::optional<Objects> hasDefaulDirectoryWithFileType(int fileType);
    int changeDirectory(const Object& directory, const std::string& name);
    std::optional<Objects> getAllDirectoriesWithFileType(int fileType, bool ascending);
    std::optional<Objects> getAllDirectoriesWithFileType(int fileType, bool ascending, std::int64_t withoutDirId);
    std::uint32_t getTotalDirectoriesWithFileType(int fileType);
    void removeDirectory(const Object& directory);
    void removeDirectories(const Objects& directories);
    void removeAllFilesWithDirInfos(const Object& directory);
    void removeAllFilesWithArrayDirInfos(const Objects& directories);

    // ---- Pictures ----
    using ImagePtr = std::shared_ptr<const ui::Image>;
    Object addPic(const ImagePtr& image, const ImagePtr& thumbPic, std::optional<std::int64_t> dirId, int source, int* error);
    int addPic(const ImagePtr& image, const ImagePtr& thumbPic, std::optional<std::int64_t> dirId, int source);
    int addPicWithData(const std::optional<fnd::Data>& data, const std::optional<fnd::Data>& thumbPic,
                       std::optional<std::int64_t> dirId, int source);
    void changePics(const Objects& pictures, std::int64_t dirId);
    void changePic(const Object& picture, std::int64_t dirId);
    void removePic(const Object& picture);
    void removePics(const Objects& pictures);
    std::optional<Objects> getAllPicsWithDirId(std::int64_t dirId, bool ascending);
    std::optional<std::string> getLastestPicNameWithDirId(std::int64_t dirId);
    std::uint32_t getTotalPics();
    std::uint32_t getTotalPicsWithDirId(std::int64_t dirId);
    std::uint64_t getTotalSizeOfPics();
    std::uint64_t getTotalSizeOfPicsWithDirId(std::int64_t dirId);

    // ---- Videos ----
    int addVideoWithFilePath(const std::optional<std::string>& path, const std::optional<fnd::Data>& thumbPic,
                             std::optional<std::int64_t> dirId, int source, double duration,
                             const std::optional<std::string>& notes);
    void removeVideo(const Object& video);
    void removeVideos(const Objects& videos);
    std::optional<Objects> getAllVideosWithDirId(std::int64_t dirId, bool ascending);
    std::uint32_t getTotalVideos();
    std::uint32_t getTotalVideosWithDirId(std::int64_t dirId);
    std::uint64_t getTotalSizeOfVideos();
    std::uint64_t getTotalSizeOfVideosWithDirId(std::int64_t dirId);

    // ---- Recordings ----
    static std::string getAudioFilePath();
    // The outcome is the code only: 0, the container writer's code, or 32; the recording is
    // deleted on every failure.
    void addAudioWithFilePath(const std::string& path, std::optional<std::int64_t> dirId,
                              const std::optional<std::string>& title, const std::optional<std::string>& notes, int* error);
    int addAudioWithData(const std::optional<fnd::Data>& data, std::optional<std::int64_t> dirId,
                         const std::optional<std::string>& title, const std::optional<std::string>& notes);
    // A recording's new title, saved; false when the record is not in the open store or the save
    // failed (the old title stays then).
    bool setAudioTitle(const Object& audio, const std::string& title);
    // False when the record stays (its file is then kept too).
    bool removeAudio(const Object& audio);
    void removeAudios(const Objects& audios);
    std::optional<Objects> getAllAudiosWithDirId(std::int64_t dirId, bool ascending);
    std::uint32_t getTotalAudios();
    std::uint32_t getTotalAudiosWithDirId(std::int64_t dirId);
    std::uint64_t getTotalSizeOfAudios();
    std::uint64_t getTotalSizeOfAudiosWithDirId(std::int64_t dirId);

    // ---- Notes ----
    int addNoteWithString(const std::optional<std::string>& text, std::optional<std::int64_t> dirId,
                          const std::optional<std::string>& title);
    int modifyNoteInfo(const Object& note, const std::optional<std::string>& text, std::optional<std::int64_t> dirId,
                       const std::optional<std::string>& title);
    std::optional<std::string> getNoteContentWithNoteInfos(const Object& note);
    // False when the note stays: not in the open store, or the store did not save.
    bool removeNote(const Object& note);
    void removeNotes(const Objects& notes);
    std::optional<Objects> getAllNotesWithDirId(std::int64_t dirId, bool ascending);
    std::uint32_t getTotalNotes();
    std::uint32_t getTotalNotesWithDirId(std::int64_t dirId);
    std::uint64_t getTotalSizeOfNotes();
    std::uint64_t getTotalSizeOfNotesWithDirId(std::int64_t dirId);

    static std::string getThumbImageName(const std::string& path);
    static void removeFile(const std::string& path);

    // ---- Settings row ----
    Object getSettingInfo();
    Object getConfigInfo();
    float getAutoLockTime();
    void setAutoLockTime(double seconds);
    bool isSortedByAscending();
    void setSortedByAscending(bool ascending);
    bool isPhotoSortedByAscending();
    void setPhotoSortedByAscending(bool ascending);
    bool isAntiViolenceOpen();
    void setIsAntiViolence(bool on);
    int getMaxWrongLoginPasswordTimes();
    void updateMaxWrongLoginPasswordTimes(int times);
    int getWrongLoginPasswordTimes();
    void updateWrongLoginPasswordTimes(int times);
    fnd::Date getLockKeyboardTime();
    void setLockKeyboardTimeWithDate(std::optional<fnd::Date> date);
    bool canPerformLockKeyboardTime();
    bool getUserExperienceImprovement();
    void setUserExperienceImprovement(bool join);
    bool getAutoUpdate();
    void setAutoUpdate(bool on);
    int showAlertWhenLocationServiceOff();
    void setShowAlertWhenLocationServiceOff(int times);
    std::optional<std::string> getAppVersion();
    void setAppVersion(const std::string& version);
    bool getOpenSoundStatus();
    void setOpenSoundStatus(bool open);

    // ---- Bookkeeping row ----
    bool getFirstTimeImport();
    void setFirstTimeImport(bool first);
    bool getVideoFirstTimeImport();
    void setVideoFirstTimeImport(bool first);
    bool getInterruptOperation();
    void setInterruptOperation(bool interrupted);
    bool getVideoInterruptOperation();
    void setVideoInterruptOperation(bool interrupted);
    int getInterruptTotalImage();
    void setInterruptTotalImage(int total);
    int getInterruptExecutImage();
    void setInterruptExectuingImage(int done);
    int getInterruptTotalVideo();
    void setInterruptTotalVideo(int total);
    int getInterruptDoneVideo();
    void setInterruptDoneVideo(int done);
    std::optional<std::int64_t> getInterruptDirId();
    void setInterruptDirId(std::optional<std::int64_t> dirId);
    int getAddFileTimes();
    void setAddFileTimes(int times);
    int getEnterAppWarningTimes();
    void setEnterAppWarningTimes(int times);
    std::optional<fnd::Date> getTimeOfLastPrompt();
    void setTimeOfLastPrompt(std::optional<fnd::Date> date);
    int getPasswordErrTimes();
    void setPasswordErrTimes(int times);
    std::optional<fnd::Date> getLockInputDate();
    void setLockInputDate(const fnd::Data& enciphered);
    double getTimeIntervalInOneWeek();
    void setTimeIntervalInOneWeek(double seconds);
    int getTimesOfEnterPictureSafe();
    void setTimesOfEnterPictureSafe(int times);
    int getTimesOfCreatNewAlbums();
    void setTimesOfCreatNewAlbums(int times);

    // ---- In-memory flags ----
    bool canAutoLock() const { return canAutoLock_; }
    void setCanAutoLock(bool can) { canAutoLock_ = can; }
    bool canShowUninstallAlert() const { return canShowUninstallAlert_; }
    void setCanShowUninstallAlert(bool can) { canShowUninstallAlert_ = can; }
    bool needNotRestart() const { return needNotRestart_; }
    void setNeedNotRestart(bool need) { needNotRestart_ = need; }

private:
    SafeBoxDataProvider();
    void start();
    void sandboxDidReset();

    // The context of the open store, or null while a migration runs or the store cannot open.
    // Callers hold storeMutex_.
    std::shared_ptr<store::Context> openContext();
    // Runs body(context) holding the store lock and the context lock for the whole call; `none`
    // when there is no open store.
    template <class R, class Body>
    R inStore(R none, Body&& body) {
        std::lock_guard guard(storeMutex_);
        auto context = openContext();
        if (!context) return none;
        context->lock();
        struct Unlock {
            store::Context* c;
            ~Unlock() { c->unlock(); }
        } unlock{context.get()};
        return body(*context);
    }
    bool storeIsOpen();
    // Saves; a failed save takes the given new rows back out of the context and the given changed
    // rows back to their stored values, so that no later save stores what the caller was told
    // failed.
    bool saveOrDiscard(store::Context& context, const Objects& inserted = {}, const Objects& changed = {});
    // An object that belongs to the open context (not one from before a migration or reset).
    bool isCurrent(store::Context& context, const Object& object) const;
    std::optional<Objects> fetch(store::Context& context, const std::string& entity, store::PredicatePtr predicate,
                                 const char* sortKey = nullptr, bool ascending = true, std::size_t limit = 0);
    std::uint32_t count(const std::string& entity, store::PredicatePtr predicate);
    std::uint64_t sumOfFilesize(const std::string& entity, store::PredicatePtr predicate);
    std::uint64_t maxOf(store::Context& context, const std::string& entity, const char* key);
    std::uint64_t nextFid(store::Context& context, const std::string& entity, const std::string& keyName);
    Object singleRow(store::Context& context, const char* entity, Object& cache);
    // True when the rows were deleted and the store saved.
    bool removeRows(const Objects& rows);
    void setDirId(const Objects& rows, std::int64_t dirId);

    // Settings and bookkeeping fields: the value (null without a store, the row or the attribute),
    // and a write that saves (nothing without a store or when the row lacks the attribute).
    enum class Row { Setting, Config };
    fnd::Value rowValue(Row row, const char* key);
    void setRowValue(Row row, const char* key, fnd::Value value);
    bool rowHas(Row row, const char* key);

    // Credential helpers.
    std::optional<std::string> keyCopy() const;
    void holdKey(std::string key, std::optional<std::uint16_t> uid);
    bool openWithLegacyRow(const std::string& password, std::uint16_t type);

    // A new item row with the columns every kind shares.
    Object newItem(store::Context& context, const char* entity, std::uint64_t fid, std::optional<std::int64_t> dirId,
                   const std::string& fileName, std::uint64_t filesize, fnd::Date now);
    // Writes the three files of a picture (original, full-screen copy, thumbnail) under one name;
    // on failure none of them is left. 0 and their total size, or the writer's code.
    int storePictureFiles(const std::string& name, const std::string& key, const fnd::Data* original,
                          const fnd::Data* fullScreen, const fnd::Data* thumbnail, std::uint64_t* total);
    Object insertPicture(const std::string& name, std::optional<std::int64_t> dirId, int source, std::uint64_t total, int* code);
    static void removePictureFiles(const std::string& name);
    // Reconciliation: the folder a recovered item of the kind goes to; whether a picture or video
    // found without a record is whole (and then what its record needs: the copies beside it that
    // did not read are made again), broken, or not to be judged now (it cannot be read, or a copy
    // cannot be made: for want of room, or for another reason); and the records of whole ones, in
    // one save (false when not saved).
    struct FoundFile {
        std::string name;
        std::uint64_t size = 0;
        fnd::Date made;
        double duration = 0;
    };
    enum class FoundCheck { Whole, Broken, Unchecked, WaitsForRoom };
    std::optional<std::int64_t> folderForRecovered(int fileType);
    FoundCheck checkFoundPicture(const std::string& name, const std::string& key, FoundFile* found);
    FoundCheck checkFoundVideo(const std::string& name, const std::string& key, FoundFile* found);
    bool recordFound(bool videos, std::int64_t dirId, const std::vector<FoundFile>& found, const std::string& key);
    // The record of an enciphered recording at path; 0 or a failure code.
    int recordAudio(const std::string& path, std::optional<std::int64_t> dirId, double duration, const std::string& key,
                    const std::optional<std::string>& title = std::nullopt, const std::optional<std::string>& notes = std::nullopt);

    std::recursive_mutex storeMutex_;  // held by every store call; see the class comment
    bool started_ = false;
    std::atomic<bool> reconciled_{false};
    std::atomic<std::uint32_t> filesWaitingForRoom_{0};
    bool storeClosed_ = false;  // between the start of a migration and the store's reopening
    Object settingInfo_, configInfo_;

    mutable std::mutex keyMutex_;
    std::optional<std::string> defaultAudioName_;
    std::optional<std::uint16_t> numberUid_;

    std::atomic<bool> canAutoLock_{true};
    std::atomic<bool> canShowUninstallAlert_{true};
    std::atomic<bool> needNotRestart_{false};
};
