#pragma once
// The favourites file (Library/Configuration/TabMyFavorites.db): the keyed archive of the list
// under "myfavorites", as earlier versions wrote it whole at every change, and beside it a journal
// of the changes since (TabMyFavorites.db.changes), so that one change costs the same whatever the
// list's length. The file is written whole again once the journal holds as many changes as the list
// has records (or 32, whichever is more), so a rewrite's cost is spread over that many changes.
//
// The journal names the file it applies to by the file's size and CRC-32 and is disregarded when
// the file is another (a kill after the file was written whole and before the journal went, or a
// program that wrote the file itself). Each change is one entry with its length and CRC-32; a torn
// last entry, which only a kill during its write leaves, is cut off at the next load, so a change
// is either whole or absent. A change that cannot be appended is written by a whole write.
//
// A file or journal that is there but cannot be read now (a read the disk fails, no right to it)
// leaves the list unknown: it is loaded as none, and no change is written (each answers false)
// until a later load reads both, so that neither is written over with what little is in memory.
// A file that reads but is no list (damaged) is moved aside with its journal under the next
// numbered name ("TabMyFavorites1.db", "TabMyFavorites1.db.changes") and the list starts empty;
// when it cannot be moved, it is treated as one that cannot be read now.
#include <cstdint>
#include <string>
#include <vector>

#include "AppAdvisor/AppList.h"
#include "AppAdvisor/TBInterface.h"

class FavouritesFile {
public:
    static constexpr const char* kJournalSuffix = ".changes";
    static constexpr std::size_t kMinChangesBeforeRewrite = 32;

    explicit FavouritesFile(std::string path, std::string key);

    // The list: the file with the journal's changes applied; none when there is no file or it does
    // not read (as the file alone would answer), or when it or the journal cannot be read now.
    ListReply<AppList> load();

    // Each records one change made to `list` (already applied to it).
    bool inserted(const Records<AppList>& list, const std::shared_ptr<AppList>& record);
    // The positions the record had, in descending order.
    bool removedAt(const Records<AppList>& list, const std::vector<std::size_t>& positions);
    bool removedAppId(const Records<AppList>& list, std::int32_t appId);
    // Writes the list whole and drops the journal.
    bool writeWhole(const Records<AppList>& list);

    std::string journalPath() const { return path_ + kJournalSuffix; }
    std::size_t journalEntries() const { return entries_; }

private:
    struct Base {
        bool exists = false;
        std::uint64_t size = 0;
        std::uint32_t crc = 0;
    };
    bool append(const Records<AppList>& list, const fnd::Data& change);
    void setAside();

    std::string path_, key_;
    bool loaded_ = false;
    bool unread_ = false;  // the last load could not read (or set aside) the file or the journal
    Base base_;
    std::size_t entries_ = 0;
    std::uint64_t journalLength_ = 0;  // the whole entries' end; 0 when there is no journal
};
