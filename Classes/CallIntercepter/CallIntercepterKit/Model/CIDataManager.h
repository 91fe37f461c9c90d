#pragma once
// The call-interception store: black list, white list and interception history in
// CallIntercepter.sqlite, mirrored in memory so that a ringing call is judged without touching the
// disk, plus two read-only directories (the address-book digest and the yellow pages). A change
// reaches the mirror only once the file took it, so memory and file always agree; a file that
// cannot be read as the store is set aside under a numbered name and a fresh store started.
#include <atomic>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "CallIntercepter/CallIntercepterKit/Model/Database.h"

namespace dev {
class AddressBook;
}

// A mirror row: shared so that a screen may change a field of the row it shows in place.
using CIRow = std::shared_ptr<fnd::Dictionary>;
using CIList = std::deque<CIRow>;

inline constexpr int kCIListTypeBlack = 100;
inline constexpr int kCIListTypeWhite = 200;
inline constexpr int kCIListTypeHistory = 300;

inline constexpr const char* kCIJoinWayContact = "来自通讯录";
inline constexpr const char* kCIJoinWayHandWork = "来自手工输入";
inline constexpr const char* kCIInterceptBlackList = "黑名单拦截";
inline constexpr const char* kCIInterceptContact = "联系人拦截";
inline constexpr const char* kCIInterceptStranger = "陌生人拦截";
inline constexpr const char* kCIWithheldNumber = "未显示号码";

// Deletions of the history screen's batch are committed in groups of this many records.
inline constexpr std::size_t kCIDeletionGroup = 100;

class CIDataManager : public Database {
public:
    // What the start found: the file as the store needs it; a damaged file, set aside (under the
    // name damagedStoreCopy()) for a fresh store; or a file that cannot be used now (not read at
    // this moment, or not written) or could not be set aside, which leaves the lists empty and
    // refuses every change until a later start.
    enum class StoreState { Good, SetAside, Unusable };

    // The shared store, opened on first use (and again after the sandbox changed).
    static CIDataManager& shareCallIntercepterData();

    StoreState storeState();
    std::string damagedStoreCopy();
    // True once after a start that did not find the file good, so that a screen says so once.
    bool damageNoticePending();
    bool takeDamageNotice();

    void initList();
    // Adds the very row given (its CIListType is set for lists 100 and 200). False, with the
    // mirror unchanged, when the file refused the row or the type is not a list.
    bool addContatct(const CIRow& row, int type);
    void markReadHistoryItem(const fnd::Dictionary& row);
    // False when the file refused the change; the mirrors are read again either way.
    bool updateContact(const fnd::Dictionary& row, int fromType, int toType);
    // False, with the mirror unchanged, when the file refused the deletion. The row may be a
    // mirror row.
    bool removeContact(const fnd::Dictionary& row, int type);
    bool removeContactWithArray(const std::vector<fnd::Dictionary>& rows, int type);
    // The history screen's batch: removeContact(record, 300) for each record in order until
    // `stop` is seen, committed in groups of kCIDeletionGroup so that the end of the process
    // loses at most the group in hand. Gives the records deleted; `allSaved` turns false when
    // one was refused or a group could not be committed (the mirror is then read again).
    std::vector<CIRow> removeHistoryRecords(const std::vector<CIRow>& records, const std::atomic<bool>& stop,
                                            bool& allSaved);

    // Copies of the first entry whose number equals the given text exactly.
    std::optional<fnd::Dictionary> contactOfBlackList(const std::string& number);
    std::optional<fnd::Dictionary> contactOfWhiteList(const std::string& number);
    std::optional<fnd::Dictionary> contactOfAdressBook(const std::string& number);
    std::optional<fnd::Dictionary> contactOfYellowPage(const std::string& number);
    // The same questions without a copy, for the call engine.
    bool isOnBlackList(const std::string& number);
    bool isOnWhiteList(const std::string& number);
    bool isInAddressBook(const std::string& number);

    // The live mirror for 100, 200 or 300; null for another type. Callers off the main thread
    // hold mutex() while they use it.
    CIList* list(int type);
    std::recursive_mutex& mutex() { return lock_; }

    int timesOfCIAllHistoryList();
    int numberOfTotalUnreadHistoryItems();
    int timesOfCIBlackHistroyList();
    int timesOfCIContactsList();
    int timesOfCIStrangerList();
    int numberOfCIBalckList();
    int numberOfCIWhiteList();
    int numberOfBlackListFromContact();
    int numberOfBlackListFromHandWork();
    int numberOfWhiteListFromContact();
    int numberOfWhiteListFromHandWork();

    void _readAddressBook();
    void _readYellowPage();
    std::string getDataBaseFilePath() const override;  // Library/CallIntercepter/CallIntercepter.sqlite

private:
    CIDataManager();
    ~CIDataManager() override;
    void start();
    void stop();
    StoreState openStore();
    // Opens the file and checks that it is a store this module can read and write: its tables
    // with their columns, the history's index, and every row of the lists (read into the mirrors).
    bool openAndCheck();
    // Reloads the mirrors; false (the mirrors kept) when a list could not be read.
    bool loadLists();
    void clearLists();
    // The history rows by their number and date, so that a record is found without a look at
    // every row (no screen changes those two fields of a mirror row).
    static std::string historyKey(const fnd::Dictionary& row);
    void indexHistory();
    bool dropHistoryRow(const fnd::Dictionary& row);

    struct Entry {
        std::string number;
        std::string name;
    };
    // First position of each number in a list; rebuilt when rows leave or the mirror reloads.
    struct Index {
        std::unordered_map<std::string, std::size_t> first;
        bool valid = false;
    };
    std::optional<std::size_t> find(CIList& list, Index& index, const std::string& number);
    static std::optional<std::size_t> findEntry(const std::vector<Entry>& entries,
                                                const std::unordered_map<std::string, std::size_t>& index,
                                                const std::string& number);
    int countField(const CIList& list, const char* field, const char* value);

    std::recursive_mutex lock_;
    bool started_ = false;
    StoreState state_ = StoreState::Good;
    bool damageNoticePending_ = false;
    std::string damagedCopy_;
    CIList black_, white_, history_;
    std::unordered_multimap<std::string, CIRow> historyByKey_;
    Index blackIndex_, whiteIndex_;
    std::vector<Entry> addressBook_, yellowPage_;
    std::unordered_map<std::string, std::size_t> addressBookIndex_, yellowPageIndex_;
    std::shared_ptr<dev::AddressBook> watchedBook_;
};
