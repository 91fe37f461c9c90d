#include "AppAdvisor/FavouritesFile.h"

#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <cstring>

#include "AppShell/CoreDataProvider.h"
#include "Foundation/CrashPoint.h"
#include "Foundation/FileManager.h"
#include "Foundation/KeyedArchiver.h"

namespace favourites_journal {

constexpr char kMagic[8] = {'H', 'V', 'F', 'A', 'V', 'J', '1', '\n'};
constexpr std::size_t kHeaderSize = sizeof kMagic + 8 + 4;
constexpr std::size_t kEntryHead = 4 + 4;

std::uint32_t crcOf(const std::uint8_t* bytes, std::size_t size) {
    uLong crc = crc32(0L, Z_NULL, 0);
    while (size > 0) {  // zlib takes 32-bit lengths
        const uInt n = uInt(std::min<std::size_t>(size, 1u << 30));
        crc = crc32(crc, bytes, n);
        bytes += n, size -= n;
    }
    return std::uint32_t(crc);
}

void putBig(fnd::Data& out, std::uint64_t v, int bytes) {
    for (int i = bytes - 1; i >= 0; --i) out.push_back(std::uint8_t(v >> (8 * i)));
}
std::uint64_t getBig(const std::uint8_t* p, int bytes) {
    std::uint64_t v = 0;
    for (int i = 0; i < bytes; ++i) v = (v << 8) | p[i];
    return v;
}

// Applies one journal entry to the list; false when it does not read as a change of it.
bool applyChange(const fnd::Data& payload, Records<AppList>& list) {
    fnd::KeyedUnarchiver u(payload, TBInterface::recordClasses());
    if (u.hasError()) return false;
    if (u.containsValueForKey("insert")) {
        auto record = u.decodeObjectOf<AppList>("insert");
        if (!record) return false;
        list.insert(list.begin(), std::move(record));
        return true;
    }
    if (u.containsValueForKey("removeAt")) {
        auto at = u.decodeValue("removeAt");
        if (!at || !at->isArray()) return false;
        for (const fnd::Value& v : at->asArray()) {
            const std::int64_t i = v.asInt(-1);
            if (i < 0 || std::uint64_t(i) >= list.size()) return false;
            list.erase(list.begin() + std::ptrdiff_t(i));
        }
        return true;
    }
    if (u.containsValueForKey("removeAppId")) {
        const std::int32_t id = u.decodeInt32("removeAppId");
        std::erase_if(list, [&](const std::shared_ptr<AppList>& r) { return r && r->app_id == id; });
        return true;
    }
    return false;
}

}  // namespace favourites_journal


FavouritesFile::FavouritesFile(std::string path, std::string key) : path_(std::move(path)), key_(std::move(key)) {}

ListReply<AppList> FavouritesFile::load() {
    loaded_ = true;
    base_ = {};
    entries_ = 0;
    journalLength_ = 0;
    int error = 0;
    auto bytes = fnd::FileManager::readFile(path_, TBInterface::kMaxCacheBytes, &error);
    unread_ = !bytes && fnd::FileManager::cannotReadNow(error);
    if (!bytes) return std::nullopt;
    base_ = {true, bytes->size(), favourites_journal::crcOf(bytes->data(), bytes->size())};
    auto list = TBInterface::ReadListFromData<AppList>(*bytes, key_);
    if (!list) {
        setAside();
        return std::nullopt;
    }

    auto journal = fnd::FileManager::readFile(journalPath(), TBInterface::kMaxCacheBytes, &error);
    // Without the changes the journal holds the list is not known either.
    if (!journal && fnd::FileManager::cannotReadNow(error)) {
        unread_ = true;
        return std::nullopt;
    }
    if (!journal || journal->size() < favourites_journal::kHeaderSize || std::memcmp(journal->data(), favourites_journal::kMagic, sizeof favourites_journal::kMagic) != 0 ||
        favourites_journal::getBig(journal->data() + 8, 8) != base_.size || favourites_journal::getBig(journal->data() + 16, 4) != base_.crc)
        return list;
    std::size_t at = favourites_journal::kHeaderSize;
    journalLength_ = at;
    while (journal->size() - at >= favourites_journal::kEntryHead) {
        const std::uint64_t length = favourites_journal::getBig(journal->data() + at, 4);
        const std::uint32_t crc = std::uint32_t(favourites_journal::getBig(journal->data() + at + 4, 4));
        if (length > journal->size() - at - favourites_journal::kEntryHead) break;
        const std::uint8_t* payload = journal->data() + at + favourites_journal::kEntryHead;
        if (favourites_journal::crcOf(payload, std::size_t(length)) != crc) break;
        Records<AppList> changed = *list;
        if (!favourites_journal::applyChange(fnd::Data(payload, payload + length), changed)) break;
        *list = std::move(changed);
        at += favourites_journal::kEntryHead + std::size_t(length);
        journalLength_ = at;
        ++entries_;
    }
    return list;
}

// The journal goes first: a kill between the two leaves the file to be found damaged again and
// set aside under a name of its own, with no journal beside it that a new list would drop.
void FavouritesFile::setAside() {
    const std::string aside = CoreDataProvider::numberedBackupPath(path_);
    if (!fnd::FileManager::doesNotExist(journalPath()) && !fnd::FileManager::moveItem(journalPath(), aside + kJournalSuffix)) {
        unread_ = true;
        return;
    }
    if (!fnd::FileManager::moveItem(path_, aside)) {
        unread_ = true;
        return;
    }
    base_ = {};
}

bool FavouritesFile::inserted(const Records<AppList>& list, const std::shared_ptr<AppList>& record) {
    if (!record) return writeWhole(list);
    fnd::KeyedArchiver a;
    a.encodeObject(record.get(), "insert");
    return append(list, a.finishEncoding());
}

bool FavouritesFile::removedAt(const Records<AppList>& list, const std::vector<std::size_t>& positions) {
    fnd::Array at;
    for (std::size_t p : positions) at.push_back(fnd::Value(std::int64_t(p)));
    fnd::KeyedArchiver a;
    a.encodeObject(fnd::Value(std::move(at)), "removeAt");
    return append(list, a.finishEncoding());
}

bool FavouritesFile::removedAppId(const Records<AppList>& list, std::int32_t appId) {
    fnd::KeyedArchiver a;
    a.encodeInt32(appId, "removeAppId");
    return append(list, a.finishEncoding());
}

bool FavouritesFile::writeWhole(const Records<AppList>& list) {
    if (unread_) return false;
    const fnd::Data bytes = TBInterface::ArchiveList(list, key_);
    if (!fnd::FileManager::writeFile(path_, bytes)) return false;
    loaded_ = true;
    base_ = {true, bytes.size(), favourites_journal::crcOf(bytes.data(), bytes.size())};
    entries_ = 0;
    journalLength_ = 0;
    // A kill here leaves a journal that names the file before this one: it is disregarded.
    fnd::crashPoint("favourites.before-journal-removal");
    ::unlink(journalPath().c_str());
    return true;
}

bool FavouritesFile::append(const Records<AppList>& list, const fnd::Data& change) {
    if (!loaded_) load();
    if (unread_) return false;
    // Without a file there is nothing to apply changes to; a long journal is folded into the file.
    if (!base_.exists || entries_ + 1 >= std::max(kMinChangesBeforeRewrite, list.size())) return writeWhole(list);
    fnd::Data entry;
    favourites_journal::putBig(entry, change.size(), 4);
    favourites_journal::putBig(entry, favourites_journal::crcOf(change.data(), change.size()), 4);
    entry.insert(entry.end(), change.begin(), change.end());
    if (journalLength_ == 0) {
        // A new journal (or one in place of a journal of another file) appears whole, with its first
        // change, or not at all.
        fnd::Data whole(favourites_journal::kMagic, favourites_journal::kMagic + sizeof favourites_journal::kMagic);
        favourites_journal::putBig(whole, base_.size, 8);
        favourites_journal::putBig(whole, base_.crc, 4);
        whole.insert(whole.end(), entry.begin(), entry.end());
        if (!fnd::FileManager::writeFile(journalPath(), whole)) return writeWhole(list);
        journalLength_ = whole.size();
        entries_ = 1;
        return true;
    }
    auto journal = fnd::FileHandle::open(journalPath(), fnd::FileHandle::Mode::Write);
    if (!journal) return writeWhole(list);
    fnd::crashPoint("favourites.before-append");
    // Written over whatever a torn entry left after the last whole one; what is left beyond the
    // new end is cut off after it.
    bool ok = journal->seek(journalLength_) && journal->write(entry);
    fnd::crashPoint("favourites.appended");
    ok = ok && journal->sync();
    if (ok && journal->length() > journalLength_ + entry.size()) ok = journal->truncate(journalLength_ + entry.size());
    journal->close();
    if (!ok) return writeWhole(list);
    journalLength_ += entry.size();
    ++entries_;
    return true;
}
