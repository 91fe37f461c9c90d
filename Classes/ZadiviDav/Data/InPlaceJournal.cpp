#include "ZadiviDav/Data/InPlaceJournal.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <mutex>
#include <optional>
#include <set>

#include "Foundation/FileManager.h"
#include "ZadiviDav/Data/Md5.h"
#include "ZadiviDav/Data/String+SafeBox.h"

// The record, one file "<MD5 of the path in hex>.intent" in the journal folder, written whole and
// atomically; integers little-endian:
//
//   offset  size  field
//   0       8     "HVINPLC1" (format and version)
//   8       4     the writer's process id
//   12      4     0 (reserved)
//   16      8     n, the file's length before the conversion
//   24      8     T, the length of the tail appended at n
//   32      16    MD5 of the tail's T bytes
//   48      4     h, the length of the new head (h <= n)
//   52      4     p, the length of the path
//   56      p     the file's path, UTF-8
//   56+p    h     the new head: the bytes that end up at offset 0 (a size field and filler, or the
//                 container's prefix and enciphered header; never plain content of the file)
//   56+p+h  16    MD5 of every byte before it
//
// A record that does not check out (short, wrong magic, lengths that disagree, bad digest) is
// dropped without touching the file it names.

namespace {

constexpr char kMagic[8] = {'H', 'V', 'I', 'N', 'P', 'L', 'C', '1'};
constexpr std::size_t kFixedBytes = 56;
constexpr std::uint64_t kMaxRecordBytes = std::uint64_t(1) << 26;
constexpr const char* kSuffix = ".intent";

using Digest = std::array<std::uint8_t, 16>;

std::mutex gMutex;
std::set<std::string> gInFlight;  // conversions of this process that are running

struct JournalRecord {
    std::uint32_t pid = 0;
    std::uint64_t original = 0;
    std::uint64_t tailLength = 0;
    Digest tailDigest{};
    std::string path;
    fnd::Data head;
};

void putLe(fnd::Data& d, std::uint64_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) d.push_back(std::uint8_t(v >> (8 * i)));
}

std::uint64_t getLe(const std::uint8_t* p, int bytes) {
    std::uint64_t v = 0;
    for (int i = 0; i < bytes; ++i) v |= std::uint64_t(p[i]) << (8 * i);
    return v;
}

Digest digestOf(const void* data, std::size_t length) {
    Digest d{};
    md5OfBuffer(data, length, d.data(), d.size());
    return d;
}

std::string recordPathFor(const std::string& path) {
    static const char* hexDigits = "0123456789abcdef";
    Digest d = digestOf(path.data(), path.size());
    std::string name;
    for (std::uint8_t b : d) {
        name += hexDigits[b >> 4];
        name += hexDigits[b & 15];
    }
    return fnd::path::join(InPlaceJournal::folder(), name + kSuffix);
}

fnd::Data encode(const JournalRecord& r) {
    fnd::Data d(kMagic, kMagic + sizeof kMagic);
    putLe(d, r.pid, 4);
    putLe(d, 0, 4);
    putLe(d, r.original, 8);
    putLe(d, r.tailLength, 8);
    d.insert(d.end(), r.tailDigest.begin(), r.tailDigest.end());
    putLe(d, r.head.size(), 4);
    putLe(d, r.path.size(), 4);
    d.insert(d.end(), r.path.begin(), r.path.end());
    d.insert(d.end(), r.head.begin(), r.head.end());
    Digest whole = digestOf(d.data(), d.size());
    d.insert(d.end(), whole.begin(), whole.end());
    return d;
}

std::optional<JournalRecord> decode(const fnd::Data& d) {
    if (d.size() < kFixedBytes + 16 || std::memcmp(d.data(), kMagic, sizeof kMagic) != 0) return std::nullopt;
    const std::size_t body = d.size() - 16;
    if (std::memcmp(digestOf(d.data(), body).data(), d.data() + body, 16) != 0) return std::nullopt;
    JournalRecord r;
    r.pid = std::uint32_t(getLe(d.data() + 8, 4));
    r.original = getLe(d.data() + 16, 8);
    r.tailLength = getLe(d.data() + 24, 8);
    std::memcpy(r.tailDigest.data(), d.data() + 32, 16);
    const std::uint64_t h = getLe(d.data() + 48, 4), p = getLe(d.data() + 52, 4);
    if (kFixedBytes + p + h != body || h > r.original || r.tailLength == 0 ||
        r.original > UINT64_MAX - r.tailLength)
        return std::nullopt;
    r.path.assign(reinterpret_cast<const char*>(d.data()) + kFixedBytes, std::size_t(p));
    r.head.assign(d.begin() + std::ptrdiff_t(kFixedBytes + p), d.begin() + std::ptrdiff_t(body));
    return r;
}

// A rename into a folder reaches the disk with the folder.
void syncFolder(const std::string& folder) {
    int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

// The digest of the range; nothing when it could not be read (the file's handle says whether a
// read failed).
std::optional<Digest> digestOfRange(fnd::FileHandle& file, std::uint64_t offset, std::uint64_t length) {
    if (!file.seek(offset)) return std::nullopt;
    Md5Context ctx;
    md5Init(&ctx);
    std::uint8_t buf[65536];
    while (length > 0) {
        std::size_t want = std::size_t(std::min<std::uint64_t>(length, sizeof buf));
        if (file.read(buf, want) != want) return std::nullopt;
        md5Update(&ctx, buf, want);
        length -= want;
    }
    Digest d{};
    md5Final(d.data(), &ctx);
    return d;
}

// A record that could not be read whole for the disk's sake (not because it is too large to be
// one, or gone) may be a good one: it stays.
bool failedToRead(int error) { return error != ENOENT && error != EFBIG && error != EISDIR; }

// What the record says to do, done; nothing when the file could not be changed (the record stays).
std::optional<InPlaceJournal::Outcome> act(const JournalRecord& r) {
    using Outcome = InPlaceJournal::Outcome;
    auto file = fnd::FileHandle::open(r.path, fnd::FileHandle::Mode::Update);
    if (!file) return fnd::FileManager::fileExists(r.path) ? std::nullopt : std::optional(Outcome::LeftAlone);
    const std::uint64_t length = file->length(), n = r.original, end = n + r.tailLength;
    if (length == end) {
        const auto digest = digestOfRange(*file, n, r.tailLength);
        // A tail that does not read may be the whole one, after which the head may be written
        // already: cutting it off then would lose the file's first bytes.
        if (!digest && file->readFailed()) return Outcome::Unreadable;
        if (digest == r.tailDigest) {
            if (!file->seek(0) || !file->write(r.head) || !file->sync()) return std::nullopt;
            return Outcome::Finished;
        }
    }
    if (length >= n && length <= end) {
        if (length != n && (!file->truncate(n) || !file->sync())) return std::nullopt;
        return Outcome::RolledBack;
    }
    return Outcome::LeftAlone;
}

InPlaceJournal::Outcome recoverLocked(const std::string& path) {
    using Outcome = InPlaceJournal::Outcome;
    if (gInFlight.count(path)) return Outcome::Busy;
    const std::string recordPath = recordPathFor(path);
    auto attributes = fnd::FileManager::attributes(recordPath);
    if (!attributes) return Outcome::NoRecord;
    int error = 0;
    auto bytes = fnd::FileManager::readFile(recordPath, kMaxRecordBytes, &error);
    if (!bytes && error == ENOENT) return Outcome::NoRecord;
    if (!bytes && failedToRead(error)) return Outcome::Unreadable;
    auto record = bytes ? decode(*bytes) : std::nullopt;
    if (!record || record->path != path) {
        fnd::FileManager::removeItem(recordPath);
        return Outcome::LeftAlone;
    }
    if (record->pid != std::uint32_t(::getpid()) && fnd::isWriterAlive(int(record->pid), attributes->modified))
        return Outcome::Busy;
    auto outcome = act(*record);
    if (!outcome) return Outcome::LeftAlone;
    if (*outcome == Outcome::Unreadable) return *outcome;
    fnd::FileManager::removeItem(recordPath);
    return *outcome;
}

}  // namespace

std::string InPlaceJournal::folder() { return fnd::path::join(safeBoxRootFolderPath(), ".inplace"); }

bool InPlaceJournal::begin(const std::string& path, std::uint64_t originalLength, const fnd::Data& tail,
                           const fnd::Data& head) {
    if (tail.empty() || head.size() > originalLength) return false;
    JournalRecord r;
    r.pid = std::uint32_t(::getpid());
    r.original = originalLength;
    r.tailLength = tail.size();
    r.tailDigest = digestOf(tail.data(), tail.size());
    r.path = path;
    r.head = head;
    std::lock_guard lock(gMutex);
    if (!fnd::FileManager::createDirectory(folder())) return false;
    if (!fnd::FileManager::writeFile(recordPathFor(path), encode(r))) return false;
    syncFolder(folder());
    gInFlight.insert(path);
    return true;
}

void InPlaceJournal::end(const std::string& path, bool keepRecord) {
    std::lock_guard lock(gMutex);
    gInFlight.erase(path);
    if (!keepRecord) fnd::FileManager::removeItem(recordPathFor(path));
}

InPlaceJournal::Outcome InPlaceJournal::recover(const std::string& path) {
    std::lock_guard lock(gMutex);
    return recoverLocked(path);
}

int InPlaceJournal::recoverAll() {
    int changed = 0;
    for (const std::string& name : fnd::FileManager::contentsOfDirectory(folder())) {
        const std::size_t suffix = std::strlen(kSuffix);
        if (name.size() <= suffix || name.compare(name.size() - suffix, suffix, kSuffix) != 0) continue;
        const std::string recordPath = fnd::path::join(folder(), name);
        int error = 0;
        auto bytes = fnd::FileManager::readFile(recordPath, kMaxRecordBytes, &error);
        if (!bytes && failedToRead(error)) continue;
        auto record = bytes ? decode(*bytes) : std::nullopt;
        if (!record || recordPathFor(record->path) != recordPath) {
            fnd::FileManager::removeItem(recordPath);
            continue;
        }
        Outcome o = recover(record->path);
        if (o == Outcome::Finished || o == Outcome::RolledBack) ++changed;
    }
    return changed;
}
