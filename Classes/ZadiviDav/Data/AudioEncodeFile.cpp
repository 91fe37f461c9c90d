/*
 * Turns files into containers whose first block is enciphered while the rest stays plain, and back
 * again. A container holds a 40-byte prefix, the header's length, the enciphered header, zero
 * fill, the plain body at its old offsets, the enciphered first block and an end mark; a short
 * file is enciphered whole. The writers build the header, then write from memory, through a
 * temporary file or in place under a journal. The readers settle an interrupted in-place
 * conversion, check the header's numbers against the file, decipher the moved block and put it
 * back in front of the body.
 */
#include "ZadiviDav/Data/AudioEncodeFile.h"

#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <vector>

#include "Foundation/Clock.h"
#include "Foundation/CrashPoint.h"
#include "Foundation/FileManager.h"
#include "ZadiviDav/Data/InPlaceJournal.h"
#include "ZadiviDav/Data/SafeBoxCipher.h"

namespace {

using namespace SafeBoxCode;

constexpr std::uint32_t kDefaultBlock = 1024;
constexpr std::uint64_t kPrefixLength = 40;
constexpr std::uint64_t kHeadStart = 44;  // prefix and the header's length field

// The parser here picks out kTagPosition, kTagEncLength and kTagBlockLength; the other tags are
// written but stepped over when reading. The values are part of the file format, so changing those
// three makes existing containers unreadable.
constexpr std::uint32_t kTagName = 0x00001003;
constexpr std::uint32_t kTagPath = 0x00001103;
constexpr std::uint32_t kTagSize = 0x00001202;
constexpr std::uint32_t kTagReserved = 0x00001701;
constexpr std::uint32_t kTagFileType = 0x00001501;
constexpr std::uint32_t kTagTime = 0x00001602;
constexpr std::uint32_t kTagOne = 0x00001801;
constexpr std::uint32_t kTagBlockLength = 0x00002001;
constexpr std::uint32_t kTagReserved64 = 0x00002102;
constexpr std::uint32_t kTagEncLength = 0x00003001;
constexpr std::uint32_t kTagPosition = 0x00003102;
// Twelve bytes of tag and length per item; the fixed items carry 8 + 4 + 4 + 8 + 4 + 8 + 8 + 8 + 8
// value bytes, so the plain header is 192 bytes plus the name and the path.
constexpr std::uint64_t kFixedHeaderBytes = 192;

// Adds 1 to 16 bytes, so a multiple of 16 gains a whole block: 207 gives 208, and 208 gives 224.
// This has to agree with the output length of encryptWithPassKey, because the position in the
// header is worked out before enciphering.
std::uint64_t padded(std::uint64_t length) { return length + 16 - (length % 16); }

// The enciphered header's length depends only on the name and the path.
std::uint64_t headerLengthFor(const std::string& path) {
    // For /tmp/a.txt this is 192 + 5 + 10 = 207, padded to 208, so the head area takes 44 + 208 =
    // 252 bytes. A new header item must be counted in kFixedHeaderBytes, or the header could
    // outgrow the block and be cut by the resize in the writers.
    return padded(kFixedHeaderBytes + fnd::path::lastComponent(path).size() + path.size());
}

// Most significant byte first: 208 in 4 bytes becomes 00 00 00 D0.
void putBe(fnd::Data& d, std::uint64_t v, int bytes) {
    for (int i = bytes - 1; i >= 0; --i) d.push_back(std::uint8_t(v >> (8 * i)));
}

void putItem(fnd::Data& d, std::uint32_t tag, const void* value, std::uint64_t length) {
    putBe(d, tag, 4);
    putBe(d, length, 8);
    const auto* p = static_cast<const std::uint8_t*>(value);
    d.insert(d.end(), p, p + length);
}

void putNumberItem(fnd::Data& d, std::uint32_t tag, std::uint64_t v, int bytes) {
    putBe(d, tag, 4);
    putBe(d, std::uint64_t(bytes), 8);
    putBe(d, v, bytes);
}

// The count must be at most 8, as more would shift past the width of v. The bytes 00 00 00 D0 read
// as 208 big-endian and as 0xD0000000 little-endian.
std::uint64_t readNumber(const std::uint8_t* p, int bytes, bool bigEndian) {
    std::uint64_t v = 0;
    for (int i = 0; i < bytes; ++i) {
        int shift = bigEndian ? 8 * (bytes - 1 - i) : 8 * i;
        v |= std::uint64_t(p[i]) << shift;
    }
    return v;
}

// A number of the header where bytes beyond the end read as zero.
std::uint64_t readNumberAt(const fnd::Data& d, std::uint64_t at, int bytes, bool bigEndian) {
    std::uint8_t buf[8] = {};
    for (int i = 0; i < bytes; ++i)
        if (at + std::uint64_t(i) < d.size()) buf[i] = d[std::size_t(at) + std::size_t(i)];
    return readNumber(buf, bytes, bigEndian);
}

double unixNow() { return fnd::Clock::now().unixTime(); }

// Callers clear errno before the write, so that a stale ENOSPC is not reported as a full disk.
int writeError(int err) { return err == ENOSPC ? kNoSpace : kFailed; }

// Whether a conversion cut short left the file in a state nobody can tell now: then nothing is to
// read it, or convert it again.
bool unknownAfterRecovery(const std::string& path) {
    // This carries out the recovery as well as asking about it, so the file may change here.
    // Callers therefore run it before they take the size or read content.
    return InPlaceJournal::recover(path) == InPlaceJournal::Outcome::Unreadable;
}

// What a reader needs of a container, after every field taken from it was checked against the file.
struct Layout {
    std::uint64_t headerLength = 0;  // H
    std::uint64_t position = 0;      // P
    std::uint64_t encLength = 0;     // E
};

// Nothing with kNoMarker when the header cannot be read or gives fewer than two of its three
// numbers; nothing with kFailed when it reads but points at nothing the file holds; nothing with
// kReadFailed when a read of the file failed.
std::optional<Layout> readLayout(fnd::FileHandle& file, std::string_view key, int* code) {
    *code = kNoMarker;
    std::uint8_t prefix[kHeadStart];
    // A failed read and a short one both differ from the wanted count; readFailed then tells an
    // I/O error from a file too short to be a container.
    if (!file.seek(0) || file.read(prefix, sizeof prefix) != sizeof prefix) {
        if (file.readFailed()) *code = kReadFailed;
        return std::nullopt;
    }
    // Byte 23 of the prefix gives the byte order of the header's numbers: zero is little-endian,
    // anything else big-endian.
    const std::uint8_t flag = prefix[23];
    auto info = AudioEncodeFile::parserFileHeaderWithFileHandle(file, key, flag);
    if (!info) {
        if (file.readFailed()) *code = kReadFailed;
        return std::nullopt;
    }
    *code = kFailed;
    // The parser is content with two of its three numbers, so the two that readers depend on are
    // tested here. The block length may be missing, since the deciphered head shows its own
    // length.
    if (!info->position || !info->enclength) return std::nullopt;
    Layout l;
    l.headerLength = readNumber(prefix + kPrefixLength, 4, flag != 0);
    l.position = *info->position;
    l.encLength = *info->enclength;
    const std::uint64_t size = file.length();
    // The length is later passed on as 32 bits and must consist of whole 16-byte blocks.
    if (l.encLength == 0 || l.encLength % 16 != 0 || l.encLength > UINT32_MAX) return std::nullopt;
    // The enciphered head may not overlap the header. The position is compared with the size
    // before the subtraction below, which could otherwise wrap.
    if (l.position < kHeadStart + l.headerLength) return std::nullopt;
    if (l.position > size || l.encLength > size - l.position) return std::nullopt;
    *code = kOk;
    return l;
}

}  // namespace

bool AudioEncodeFile::isAudioSbfWithData(const fnd::Data& data) {
    // The start of a JPEG file: the start-of-image marker, then an APP0 or APP1 segment. A JPEG
    // that begins with another segment gives false, as do fewer than four bytes.
    return data.size() >= 4 && data[0] == 0xFF && data[1] == 0xD8 && data[2] == 0xFF &&
           (data[3] == 0xE0 || data[3] == 0xE1);
}

// Builds the header as a run of tagged items and enciphers it. dataLength is the plain length of
// the head and goes under kTagBlockLength; blockLength is its enciphered length and goes under
// kTagEncLength.
std::optional<fnd::Data> AudioEncodeFile::getFileHeaderWithPath(const std::string& path, std::string_view key,
                                                                 std::uint64_t size, std::uint32_t dataLength,
                                                                 std::uint32_t blockLength, std::uint32_t fileType) {
    if (key.empty()) return std::nullopt;
    const std::string name = fnd::path::lastComponent(path);
    fnd::Data plain;
    plain.reserve(kFixedHeaderBytes + name.size() + path.size());
    putItem(plain, kTagName, name.data(), name.size());
    putItem(plain, kTagPath, path.data(), path.size());
    putNumberItem(plain, kTagSize, size, 8);
    putNumberItem(plain, kTagReserved, 0, 4);
    putNumberItem(plain, kTagFileType, fileType, 4);
    // The time is stored as the bit pattern of a double, not as an integer.
    putNumberItem(plain, kTagTime, std::bit_cast<std::uint64_t>(unixNow()), 8);
    putNumberItem(plain, kTagOne, 1, 4);
    putNumberItem(plain, kTagBlockLength, dataLength, 8);
    putNumberItem(plain, kTagReserved64, 0, 8);
    putNumberItem(plain, kTagEncLength, blockLength, 8);
    // The position item lies inside the header whose length it depends on, so its own 20 bytes
    // (tag 4, length 8, value 8) are counted ahead. The enciphered head starts at the original
    // size, or right after the header when the file is shorter: with H = 208, a file of 5000 bytes
    // gives 5000 and one of 100 bytes gives 252.
    const std::uint64_t H = padded(plain.size() + 20);
    putNumberItem(plain, kTagPosition, size >= kHeadStart + H ? size : kHeadStart + H, 8);
    fnd::Data enciphered = encryptWithPassKey(plain.data(), plain.size(), key);
    if (enciphered.empty()) return std::nullopt;
    return enciphered;
}

// Puts the prefix and the header's length in front, 44 + H bytes in total. The length stays plain
// because the parser needs it before it can decipher.
std::optional<fnd::Data> AudioEncodeFile::getFullFileHeaderWithPath(const std::string& path, std::string_view key,
                                                                     std::uint64_t size, std::uint32_t dataLength,
                                                                     std::uint32_t blockLength,
                                                                     std::uint32_t fileType) {
    auto header = getFileHeaderWithPath(path, key, size, dataLength, blockLength, fileType);
    if (!header) return std::nullopt;
    fnd::Data full(kPrefixLength);
    makeContainerPrefix(full.data());
    putBe(full, header->size(), 4);
    full.insert(full.end(), header->begin(), header->end());
    return full;
}

// wholeHead demands exactly these eight bytes at the end of the file; the two
// audioConvertorWithPath functions do not look at them.
fnd::Data AudioEncodeFile::getEndFileData() { return {0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x00, 0x00, 0x00}; }

int AudioEncodeFile::convertAudioData(const fnd::Data& data, const std::string& path, std::string_view key,
                                      std::uint32_t fileType) {
    return convertAudioData(data, path, key, fileType, kDefaultBlock);
}

// Builds the whole container in memory. 5000 bytes with a 1024-byte block become 1024 bytes of
// header and fill, 3976 plain bytes, 1040 enciphered bytes and the 8-byte mark, 6048 in all.
int AudioEncodeFile::convertAudioData(const fnd::Data& data, const std::string& path, std::string_view key,
                                      std::uint32_t fileType, std::uint32_t blocklength) {
    const std::uint64_t n = data.size();
    if (n == 0) return kFailed;
    std::uint64_t block = blocklength;
    // A header that does not fit in front of the body (a very long path) would overwrite it: the
    // head grows instead, which every reader follows through the header's position.
    const std::uint64_t need = kHeadStart + headerLengthFor(path);
    if (n > block && need > block) block = need;
    // Tested after the growth above, because the larger block may now cover all the data, which is
    // then enciphered whole.
    if (n <= block || block == 0) block = n;
    // Padding adds up to 16 bytes, and the enciphered length still has to fit in 32 bits.
    if (block > UINT32_MAX - 16) return kFailed;

    fnd::Data head = encryptWithPassKey(data.data(), std::size_t(block), key);
    auto container = getFullFileHeaderWithPath(path, key, n, std::uint32_t(block), std::uint32_t(head.size()), fileType);
    if (!container) return kFailed;
    // Zero fill brings the body to its original offset. When the data is shorter than the header
    // nothing is added, and the enciphered data follows the header directly, at the position the
    // header names.
    if (container->size() < block) container->resize(std::size_t(block), 0);
    container->reserve(container->size() + (n - block) + head.size() + 8);
    if (n > block) container->insert(container->end(), data.begin() + std::ptrdiff_t(block), data.end());
    container->insert(container->end(), head.begin(), head.end());
    fnd::Data end = getEndFileData();
    container->insert(container->end(), end.begin(), end.end());

    if (container->size() >= usableFreeSpace()) return kNoSpace;
    errno = 0;
    if (!fnd::FileManager::writeFile(path, *container)) return writeError(errno);
    return kOk;
}

int AudioEncodeFile::convertFullFileWithPath(const std::string& path, std::string_view key, std::uint32_t fileType,
                                             std::uint64_t) {
    auto file = fnd::FileHandle::open(path, fnd::FileHandle::Mode::Read);
    if (!file) return kCannotOpen;
    auto data = file->readToEnd();
    if (!data) return kReadFailed;
    file->close();
    if (data->empty()) return kEmpty;
    // Passing the full length as the block makes everything head. A larger size is capped at
    // UINT32_MAX, which convertAudioData refuses, instead of wrapping to a small block.
    return convertAudioData(*data, path, key, fileType, std::uint32_t(std::min<std::size_t>(data->size(), UINT32_MAX)));
}

// fileSize serves just the test for an empty file; the conversion takes the size from the handle
// opened here.
int AudioEncodeFile::convertPartFileWithPath(const std::string& path, std::string_view key, std::uint32_t fileType,
                                             std::uint32_t blocklength, std::uint64_t fileSize) {
    if (fileSize == 0) return kEmpty;
    auto file = fnd::FileHandle::open(path, fnd::FileHandle::Mode::Update);
    if (!file) return kCannotOpen;
    return convertFileWithFileHandle(*file, path, key, fileType, blocklength);
}

int AudioEncodeFile::convertAudioWithPath(const std::string& path, std::string_view key, std::uint32_t fileType) {
    if (unknownAfterRecovery(path)) return kReadFailed;  // an earlier conversion cut short: finished or undone
    const std::uint64_t n = fnd::FileManager::fileSize(path);
    if (n == 0) return kEmpty;
    if (n > kDefaultBlock) return convertPartFileWithPath(path, key, fileType, kDefaultBlock, n);
    return convertFullFileWithPath(path, key, fileType, n);
}

// Leaves the plain file as it is and writes a container for target. A file larger than the block
// is streamed through a 1 MiB buffer, so its size does not decide the memory used.
int AudioEncodeFile::convertFileIntoPath(const std::string& plainPath, const std::string& target, std::string_view key,
                                         std::uint32_t fileType) {
    auto in = fnd::FileHandle::open(plainPath, fnd::FileHandle::Mode::Read);
    if (!in) return kCannotOpen;
    const std::uint64_t n = in->length();
    if (n == 0) return kEmpty;
    if (key.empty()) return kFailed;
    // The block rule of the in-place conversion: small files whole, others a head of at least
    // 1024 bytes that the header fits in front of.
    const std::uint64_t block = std::max<std::uint64_t>(kDefaultBlock, kHeadStart + headerLengthFor(target));
    if (n <= block) {
        auto data = in->readToEnd();
        if (!data) return kReadFailed;
        if (data->size() != n) return kFailed;
        return convertAudioData(*data, target, key, fileType, std::uint32_t(n));
    }
    if (block > UINT32_MAX - 16) return kFailed;
    fnd::Data head(static_cast<std::size_t>(block));
    // A count that is too small gives kFailed; no count at all is a read error.
    if (const auto got = in->read(head.data(), head.size()); got != head.size()) return got ? kFailed : kReadFailed;
    fnd::Data tail = encryptWithPassKey(head.data(), head.size(), key);
    auto header = getFullFileHeaderWithPath(target, key, n, std::uint32_t(block), std::uint32_t(tail.size()), fileType);
    if (!header) return kFailed;
    // The block is at least 44 + H bytes, so this adds zeros and cannot cut the header. The body
    // follows at offset block, where the input handle also stands after reading the head.
    header->resize(std::size_t(block), 0);
    const fnd::Data end = getEndFileData();
    tail.insert(tail.end(), end.begin(), end.end());
    if (n + tail.size() >= usableFreeSpace()) return kNoSpace;

    const std::string tmp = fnd::FileManager::temporaryPathBeside(target);
    auto out = fnd::FileHandle::open(tmp, fnd::FileHandle::Mode::Write, true);
    if (!out) return kFailed;
    errno = 0;
    bool ok = out->write(*header);
    std::vector<std::uint8_t> buffer(1 << 20);
    for (std::uint64_t done = block; ok && done < n;) {
        const std::size_t want = std::size_t(std::min<std::uint64_t>(buffer.size(), n - done));
        const auto got = in->read(buffer.data(), want);
        ok = got == want && out->write(buffer.data(), want);
        done += want;
    }
    // Synced before the rename, so that target does not come to name data still missing from the
    // disk. The rename replaces target in one step.
    ok = ok && out->write(tail) && out->sync();
    // Saved now, because closing and unlinking may overwrite errno.
    const int err = errno;
    out->close();
    fnd::crashPoint(fnd::kFileOperationStep);
    if (ok) ok = std::rename(tmp.c_str(), target.c_str()) == 0;
    if (!ok) {
        ::unlink(tmp.c_str());
        return in->readFailed() ? kReadFailed : writeError(err);
    }
    return kOk;
}

// Converts in place by appending the enciphered head and end mark, then laying header and fill
// over the first block. With 5000 bytes and a block of 1024, bytes 1024 to 4999 are not touched
// and 1048 bytes are appended at 5000.
int AudioEncodeFile::convertFileWithFileHandle(fnd::FileHandle& file, const std::string& path, std::string_view key,
                                               std::uint32_t fileType, std::uint32_t blocklength) {
    if (unknownAfterRecovery(path)) return kReadFailed;
    // The size is taken from the open file, not from the caller, so the header cannot disagree
    // with what is on disk.
    const std::uint64_t n = file.length();
    if (n == 0) return kEmpty;
    if (key.empty()) return kFailed;
    std::uint64_t block = std::max<std::uint64_t>(blocklength, kHeadStart + headerLengthFor(path));
    if (n <= block) {
        // The whole-file conversion opens and replaces the file by its path, so this handle is
        // given up first.
        file.close();
        return convertFullFileWithPath(path, key, fileType, n);
    }
    if (block > UINT32_MAX - 16) return kFailed;

    fnd::Data head(static_cast<std::size_t>(block));
    if (!file.seek(0)) return kFailed;
    if (const auto got = file.read(head.data(), head.size()); got != head.size()) return got ? kFailed : kReadFailed;
    fnd::Data tail = encryptWithPassKey(head.data(), head.size(), key);
    auto header = getFullFileHeaderWithPath(path, key, n, std::uint32_t(block), std::uint32_t(tail.size()), fileType);
    if (!header) return kFailed;
    fnd::Data end = getEndFileData();
    tail.insert(tail.end(), end.begin(), end.end());
    // The tail alone adds to the file's size; the header goes over bytes that already exist.
    if (tail.size() >= usableFreeSpace()) return kNoSpace;

    header->resize(std::size_t(block), 0);

    // Tail first, and on the disk before the head area is overwritten: until then the file is the
    // plain original plus bytes a truncation removes. A failure on either write puts the original
    // back; the journal's record lets the next start (or access) finish or undo a conversion that
    // a kill cuts short.
    if (!InPlaceJournal::begin(path, n, tail, *header)) return kFailed;
    fnd::crashPoint("container-in-place.recorded");
    errno = 0;
    bool tailStored = file.seek(n) && file.write(tail);
    if (tailStored) {
        fnd::crashPoint("container-in-place.tail-written");
        tailStored = file.sync();
    }
    if (!tailStored) {
        int err = errno;
        // The second argument tells the journal whether putting the original back failed. A
        // truncation counts as done only once it is synced.
        InPlaceJournal::end(path, !(file.truncate(n) && file.sync()));
        return writeError(err);
    }
    fnd::crashPoint("container-in-place.tail-synced");
    if (!file.seek(0) || !file.write(*header) || !file.sync()) {
        // The plain head is still in memory and goes back first; while it is being written, its
        // enciphered copy is still in the file. The tail is cut off after that.
        bool restored = file.seek(0) && file.write(head) && file.truncate(n) && file.sync();
        InPlaceJournal::end(path, !restored);
        return kFailed;
    }
    fnd::crashPoint("container-in-place.head-written");
    InPlaceJournal::end(path);
    return kOk;
}

// Enciphers at least everything through the first FF DA pair, the JPEG start-of-scan marker. A
// marker at bytes 3000 and 3001 gives m = 3002 and a block of that length; one at 600 gives m =
// 602, raised to 1024. Data without the pair is not converted.
int AudioEncodeFile::convertAudioSfbData(const fnd::Data& data, const std::string& path, std::string_view key) {
    if (data.empty()) return kFailed;
    for (std::size_t i = 0; i + 1 < data.size(); ++i) {
        if (data[i] == 0xFF && data[i + 1] == 0xDA) {
            const std::size_t m = i + 2;
            if (m > UINT32_MAX) return kFailed;
            return convertAudioData(data, path, key, 1, std::max<std::uint32_t>(std::uint32_t(m), kDefaultBlock));
        }
    }
    return kNoMarker;
}

int AudioEncodeFile::convertAudioSfbWithPath(const std::string& path, std::string_view key) {
    if (unknownAfterRecovery(path)) return kReadFailed;
    auto file = fnd::FileHandle::open(path, fnd::FileHandle::Mode::Update);
    if (!file) return kFailed;
    std::uint8_t buf[65536];
    std::uint64_t offset = 0;
    // Carries an FF over the end of a buffer. If byte 65535 is FF and byte 65536 is DA, the second
    // round matches at i = 0 with offset 65536, so m = 65537, the same result as in
    // convertAudioSfbData.
    bool lastWasFF = false;
    std::optional<std::uint64_t> m;
    while (!m) {
        const auto chunk = file->read(buf, sizeof buf);
        // No value means a read error, while zero means the end of the file; mixing them up would
        // report a missing marker for a file that was not fully searched.
        if (!chunk) return kReadFailed;
        const std::size_t got = *chunk;
        if (got == 0) break;
        for (std::size_t i = 0; i < got; ++i) {
            if (lastWasFF && buf[i] == 0xDA) {
                m = offset + i + 1;
                break;
            }
            lastWasFF = buf[i] == 0xFF;
        }
        offset += got;
    }
    if (!m) return kNoMarker;
    if (*m > UINT32_MAX) return kFailed;
    return convertFileWithFileHandle(*file, path, key, 1, std::max<std::uint32_t>(std::uint32_t(*m), kDefaultBlock));
}

// Reads the 4-byte tag and 8-byte length at start, without testing whether the value fits. Header
// bytes past the end count as zero, so callers must check the bounds before they touch the value.
std::optional<std::pair<std::uint32_t, std::uint64_t>> AudioEncodeFile::parserTLVItemHeaderWithTLV(
    const fnd::Data& tlv, std::uint64_t start, std::uint8_t endianMode) {
    if (start >= tlv.size()) return std::nullopt;
    const bool be = endianMode != 0;
    return std::make_pair(std::uint32_t(readNumberAt(tlv, start, 4, be)), readNumberAt(tlv, start + 4, 8, be));
}

std::optional<std::pair<std::uint32_t, fnd::Data>> AudioEncodeFile::parserTLVItemWithTLV(const fnd::Data& tlv,
                                                                                         std::uint64_t start,
                                                                                         std::uint8_t endianMode) {
    auto item = parserTLVItemHeaderWithTLV(tlv, start, endianMode);
    if (!item || item->first == 0 || item->second == 0) return std::nullopt;
    const std::uint64_t valueStart = start + 12;
    // The length is compared with the bytes left rather than added to valueStart, since that sum
    // could wrap.
    if (valueStart > tlv.size() || item->second > tlv.size() - valueStart) return std::nullopt;
    auto from = tlv.begin() + std::ptrdiff_t(valueStart);
    return std::make_pair(item->first, fnd::Data(from, from + std::ptrdiff_t(item->second)));
}

std::optional<AudioEncodeFile::HeaderInfo> AudioEncodeFile::parserFileHeaderWithFileHandle(fnd::FileHandle& file,
                                                                                           std::string_view key,
                                                                                           std::uint8_t endianMode) {
    const bool be = endianMode != 0;
    std::uint8_t field[4];
    if (!file.seek(kPrefixLength) || file.read(field, 4) != 4) return std::nullopt;
    const std::uint64_t H = readNumber(field, 4, be);
    const std::uint64_t size = file.length();
    // H comes straight from the file, so it is held to the file's size before it decides an
    // allocation. The test against kHeadStart comes first to keep the subtraction from wrapping.
    if (H == 0 || H % 16 != 0 || size < kHeadStart || H > size - kHeadStart) return std::nullopt;
    fnd::Data plain(static_cast<std::size_t>(H));
    if (file.read(plain.data(), plain.size()) != plain.size()) return std::nullopt;
    std::int64_t length = decryptWithPassKey(plain.data(), plain.size(), key);
    if (length < 0) return std::nullopt;
    plain.resize(std::size_t(length));

    HeaderInfo info;
    std::uint64_t at = 0;
    while (at < plain.size() && info.count() < 3) {
        auto item = parserTLVItemHeaderWithTLV(plain, at, endianMode);
        if (!item || item->first == 0 || item->second == 0) break;
        const std::uint64_t valueStart = at + 12;
        // A value running past the header (or a length that would wrap the offset) ends the walk.
        if (valueStart > plain.size() || item->second > plain.size() - valueStart) break;
        // Eight bytes are read below, so shorter values such as the 4-byte file type are stepped
        // over.
        if (item->second >= 8) {
            std::uint64_t v = readNumber(plain.data() + valueStart, 8, be);
            switch (item->first) {
                case kTagPosition: info.position = v; break;
                case kTagEncLength: info.enclength = v; break;
                case kTagBlockLength: info.encblocklength = v; break;
                default: break;
            }
        }
        // The length is not zero here, so each step moves on by at least 13 bytes and the walk
        // ends.
        at = valueStart + item->second;
    }
    if (info.count() < 2) return std::nullopt;
    return info;
}

// Reads and deciphers one slice of the file. Whether the pad is whole is checked in wholeHead, not
// here, so this accepts whatever decryptWithPassKey accepts.
std::optional<fnd::Data> AudioEncodeFile::convertDataWithFileHandle(fnd::FileHandle& file, std::uint64_t position,
                                                                    std::uint32_t length, std::string_view key) {
    const std::uint64_t size = file.length();
    if (position > size || length > size - position) return std::nullopt;
    fnd::Data slice(length, 0);
    if (!file.seek(position) || file.read(slice.data(), slice.size()) != slice.size()) return std::nullopt;
    std::int64_t plain = decryptWithPassKey(slice.data(), slice.size(), key);
    if (plain < 0) return std::nullopt;
    slice.resize(std::size_t(plain));
    return slice;
}

namespace {

// The deciphered head of a container whose header deciphers and points at an enciphered head
// that deciphers with its whole pad, followed by the end mark and nothing more; nothing otherwise.
std::optional<fnd::Data> wholeHead(fnd::FileHandle& file, std::string_view key, Layout* layout) {
    int code = kFailed;
    auto found = readLayout(file, key, &code);
    if (!found) return std::nullopt;
    const fnd::Data end = AudioEncodeFile::getEndFileData();
    // The enciphered head and the mark must reach exactly to the end, so a container with bytes
    // missing or added there is refused.
    if (file.length() - found->position != found->encLength + end.size()) return std::nullopt;
    fnd::Data tail(std::size_t(found->encLength) + end.size());
    if (!file.seek(found->position) || file.read(tail.data(), tail.size()) != tail.size()) return std::nullopt;
    if (!std::equal(end.begin(), end.end(), tail.end() - std::ptrdiff_t(end.size()))) return std::nullopt;
    const std::size_t e = std::size_t(found->encLength);
    const std::int64_t n = decryptWithPassKey(tail.data(), e, key);
    // The plain head either is the whole file or lies over the head area in front of the body.
    const bool fits = n > 0 && (std::uint64_t(n) < kHeadStart + found->headerLength || std::uint64_t(n) <= found->position);
    if (!fits || !hasWholePad(tail.data(), e, std::size_t(n))) {
        std::fill(tail.begin(), tail.end(), 0);
        return std::nullopt;
    }
    // Clears the pad and the mark first, because shrinking a vector leaves the old bytes in its
    // storage.
    std::fill(tail.begin() + n, tail.end(), 0);
    tail.resize(std::size_t(n));
    *layout = *found;
    return tail;
}

}  // namespace

bool AudioEncodeFile::isWholeContainer(const std::string& path, std::string_view key) {
    // True means that the header and the enciphered head open with this key and that the end mark
    // is in place; the plain body is not checked. A file that cannot be opened or read also gives
    // false.
    return openPlain(path, key, nullptr) != nullptr;
}

// Gives access to the plain content without writing a plain copy. The reader takes over the open
// handle and the deciphered head. A header that cannot be read is reported as kFailed here, not as
// kNoMarker.
std::unique_ptr<AudioEncodeFile::PlainReader> AudioEncodeFile::openPlain(const std::string& path, std::string_view key,
                                                                         int* error) {
    if (unknownAfterRecovery(path)) {
        if (error) *error = kReadFailed;
        return nullptr;
    }
    auto file = fnd::FileHandle::open(path, fnd::FileHandle::Mode::Read);
    if (error) *error = file ? kFailed : kCannotOpen;
    if (!file) return nullptr;
    Layout layout;
    auto head = wholeHead(*file, key, &layout);
    if (!head) {
        if (error && file->readFailed()) *error = kReadFailed;
        return nullptr;
    }
    // A plain file smaller than the head area is all in the head; a larger one ends where the
    // enciphered head begins.
    const std::uint64_t size = head->size() < kHeadStart + layout.headerLength ? head->size() : layout.position;
    if (error) *error = kOk;
    return std::make_unique<PlainReader>(std::move(*file), std::move(*head), size);
}

AudioEncodeFile::PlainReader::~PlainReader() { std::fill(head_.begin(), head_.end(), 0); }

// Returns the number of bytes delivered, 0 at or past the end and -1 when the file part cannot be
// read in full. With a 1024-byte head and size 5000, reading 100 bytes at 1000 takes 24 from the
// head and 76 from the file at 1024.
long AudioEncodeFile::PlainReader::read(std::uint64_t offset, void* out, std::size_t length) {
    if (offset >= size_) return 0;
    const std::size_t want = std::size_t(std::min<std::uint64_t>(length, size_ - offset));
    auto* to = static_cast<std::uint8_t*>(out);
    std::size_t done = 0;
    if (offset < head_.size()) {
        done = std::min<std::size_t>(want, head_.size() - std::size_t(offset));
        std::memcpy(to, head_.data() + offset, done);
    }
    // Past the head the plain bytes lie at their own offsets in the container.
    if (done < want && (!file_.seek(offset + done) || file_.read(to + done, want - done) != want - done)) return -1;
    return long(want);
}

int AudioEncodeFile::audioConvertorWithPath(const std::string& path, const std::string& outFile, std::string_view key,
                                            std::uint32_t) {
    if (unknownAfterRecovery(path)) return kReadFailed;
    auto file = fnd::FileHandle::open(path, fnd::FileHandle::Mode::Read);
    if (!file) return kCannotOpen;
    // 31 only when the header itself cannot be read; a header pointing at nothing readable is 32.
    int code = kFailed;
    auto layout = readLayout(*file, key, &code);
    if (!layout) return code;
    // Removed after the layout check, so a container that does not open leaves an earlier output
    // in place, while later failures do not. outFile must not be the container itself, which is
    // still to be copied.
    fnd::FileManager::removeItem(outFile);
    if (file->length() >= usableFreeSpace()) return kNoSpace;
    auto head = convertDataWithFileHandle(*file, layout->position, std::uint32_t(layout->encLength), key);
    if (!head) return file->readFailed() ? kReadFailed : kFailed;

    // A plain file smaller than the head area is all in the head.
    if (head->size() < kHeadStart + layout->headerLength) {
        errno = 0;
        return fnd::FileManager::writeFile(outFile, *head) ? kOk : writeError(errno);
    }
    // The plain file ends at the position, so a longer head contradicts the header.
    if (head->size() > layout->position) return kFailed;

    // Copy beside the output, put the plain head back and cut the tail, then rename: the output
    // path only ever holds the finished plain file.
    const std::string tmp = fnd::FileManager::temporaryPathBeside(outFile);
    std::error_code ec;
    if (!std::filesystem::copy_file(path, tmp, ec)) {
        std::filesystem::remove(tmp, ec);
        return kCopyFailed;
    }
    auto out = fnd::FileHandle::open(tmp, fnd::FileHandle::Mode::Update);
    // The truncation drops the enciphered head and the mark, then the plain head covers prefix,
    // header and fill. The body already lies at its offsets from the copy.
    bool ok = out && out->truncate(layout->position) && out->seek(0) && out->write(*head) && out->sync();
    if (out) out->close();
    fnd::crashPoint("container-decipher.before-rename");
    if (ok) ok = std::rename(tmp.c_str(), outFile.c_str()) == 0;
    if (!ok) {
        std::filesystem::remove(tmp, ec);
        return kFailed;
    }
    return kOk;
}

// Returns the plain content in memory. Unlike the version that writes a file, it reports a file
// that cannot be opened or a header that cannot be parsed as kFailed, and it treats an empty head
// as a failure.
std::optional<fnd::Data> AudioEncodeFile::audioConvertorWithPath(const std::string& path, std::string_view key,
                                                                 std::uint32_t, int* error) {
    std::optional<fnd::FileHandle> file;
    auto fail = [&]() -> std::optional<fnd::Data> {
        if (error) *error = file && file->readFailed() ? kReadFailed : kFailed;
        return std::nullopt;
    };
    if (unknownAfterRecovery(path)) {
        if (error) *error = kReadFailed;
        return std::nullopt;
    }
    file = fnd::FileHandle::open(path, fnd::FileHandle::Mode::Read);
    if (!file) return fail();
    int code = kFailed;
    auto layout = readLayout(*file, key, &code);
    if (!layout) return fail();
    auto head = convertDataWithFileHandle(*file, layout->position, std::uint32_t(layout->encLength), key);
    if (!head || head->empty()) return fail();
    fnd::Data result = std::move(*head);
    const std::uint64_t h = result.size();
    if (h >= kHeadStart + layout->headerLength) {
        if (h > layout->position) return fail();
        const std::uint64_t rest = layout->position - h;
        // Grows the result to the plain size, then reads the body in behind the head: h = 1024 and
        // position 5000 leave 3976 bytes to read.
        result.resize(std::size_t(layout->position));
        if (!file->seek(h) || file->read(result.data() + h, std::size_t(rest)) != rest) return fail();
    }
    if (error) *error = kOk;
    return result;
}
