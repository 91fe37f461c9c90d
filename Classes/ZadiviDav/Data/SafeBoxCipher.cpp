#include "ZadiviDav/Data/SafeBoxCipher.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <mutex>

#include "Foundation/CrashPoint.h"
#include "Foundation/FileManager.h"
#include "Foundation/Sandbox.h"
#include "ZadiviDav/Data/Aes256.h"
#include "ZadiviDav/Data/InPlaceJournal.h"
#include "ZadiviDav/Data/Md5.h"

namespace {

constexpr std::size_t kHeadLimit = 1024;

using Derive = std::uint8_t* (*)(const void*, std::size_t, std::uint8_t*, std::size_t);

fnd::Data encipher(const void* source, std::size_t length, std::string_view key, Derive derive) {
    std::size_t pad = 16 - (length % 16);
    if (length > UINT32_MAX - pad) return {};
    fnd::Data out(length + pad, 0);
    if (length) std::memcpy(out.data(), source, length);
    out.back() = std::uint8_t(pad);
    std::uint8_t k[32];
    derive(key.data(), key.size(), k, sizeof k);
    Aes256Context ctx;
    aes256Init(&ctx, k);
    aes256EncryptEcb(out.data(), std::uint32_t(out.size()), &ctx);
    aes256Done(&ctx);
    std::memset(k, 0, sizeof k);
    return out;
}

std::int64_t decipher(std::uint8_t* buffer, std::size_t length, std::string_view key, Derive derive) {
    if (!buffer || length == 0 || length % 16 != 0 || length > UINT32_MAX) return -1;
    std::uint8_t k[32];
    derive(key.data(), key.size(), k, sizeof k);
    Aes256Context ctx;
    aes256Init(&ctx, k);
    aes256DecryptEcb(buffer, std::uint32_t(length), &ctx);
    aes256Done(&ctx);
    std::memset(k, 0, sizeof k);
    // Only the count byte is checked, as the format always did; a count outside 1..16 cannot come
    // from the padding rule and means a wrong key or a damaged buffer.
    std::uint8_t pad = buffer[length - 1];
    if (pad < 1 || pad > 16 || pad > length) return -1;
    return std::int64_t(length - pad);
}

std::mutex gProbeMutex;
std::function<std::optional<std::uint64_t>()> gProbe;

void putLe32(std::uint8_t* p, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = std::uint8_t(v >> (8 * i));
}

int openErrorCode(int err) { return err == ENOSPC ? SafeBoxCode::kNoSpace : SafeBoxCode::kFailed; }

}  // namespace

std::uint8_t* deriveKeyMd5Reversed(const void* keyText, std::size_t keyLength, std::uint8_t* output,
                                   std::size_t capacity) {
    if (!output || capacity < 32) return nullptr;
    if (!keyText) keyLength = 0;
    const auto* bytes = static_cast<const std::uint8_t*>(keyText);
    md5OfBuffer(bytes, keyLength, output, 16);
    fnd::Data reversed(bytes, bytes + keyLength);
    for (std::size_t i = 0, j = keyLength; i < j / 2; ++i) std::swap(reversed[i], reversed[j - 1 - i]);
    md5OfBuffer(reversed.data(), reversed.size(), output + 16, 16);
    std::fill(reversed.begin(), reversed.end(), 0);
    return output;
}

std::uint8_t* deriveKeyMd5Twice(const void* keyText, std::size_t keyLength, std::uint8_t* output,
                                std::size_t capacity) {
    if (!output || capacity < 32) return nullptr;
    if (!keyText) keyLength = 0;
    md5OfBuffer(keyText, keyLength, output, 16);
    md5OfBuffer(output, 16, output + 16, 16);
    return output;
}

fnd::Data encryptWithPassKey(const void* source, std::size_t length, std::string_view key) {
    return encipher(source, length, key, deriveKeyMd5Reversed);
}

fnd::Data encryptWithPassKeySfb(const void* source, std::size_t length, std::string_view key) {
    return encipher(source, length, key, deriveKeyMd5Twice);
}

std::int64_t decryptWithPassKey(std::uint8_t* buffer, std::size_t length, std::string_view key) {
    return decipher(buffer, length, key, deriveKeyMd5Reversed);
}

std::int64_t decryptWithPassKeySfb(std::uint8_t* buffer, std::size_t length, std::string_view key) {
    return decipher(buffer, length, key, deriveKeyMd5Twice);
}

bool hasWholePad(const std::uint8_t* buffer, std::size_t length, std::size_t plainLength) {
    if (!buffer || plainLength >= length || length - plainLength > 16 || buffer[length - 1] != length - plainLength)
        return false;
    return std::all_of(buffer + plainLength, buffer + length - 1, [](std::uint8_t b) { return b == 0; });
}

void setFreeSpaceProbe(std::function<std::optional<std::uint64_t>()> probe) {
    std::lock_guard lock(gProbeMutex);
    gProbe = std::move(probe);
}

std::uint64_t usableFreeSpace() {
    std::optional<std::uint64_t> free;
    {
        std::lock_guard lock(gProbeMutex);
        if (gProbe) free = gProbe();
    }
    if (!free) {
        if (auto s = fnd::FileManager::space(fnd::Sandbox::documents())) free = s->free;
    }
    if (!free || *free < kSafeBoxSpaceReserve) return 0;
    return *free - kSafeBoxSpaceReserve;
}

fnd::Data makeHeadFile(const fnd::Data& plain, std::string_view key) {
    const std::size_t L = plain.size();
    if (L < 4 || L >= (std::size_t(1) << 31)) return {};
    const std::size_t n = std::min(L, kHeadLimit);
    fnd::Data tail = encryptWithPassKey(plain.data(), n, key);
    fnd::Data out;
    out.reserve(L + tail.size());
    out.resize(n, 0xFF);
    putLe32(out.data(), std::uint32_t(L));
    out.insert(out.end(), plain.begin() + std::ptrdiff_t(n), plain.end());
    out.insert(out.end(), tail.begin(), tail.end());
    return out;
}

int encryptFileHeadInPlace(const char* filePath, std::string_view key) {
    if (usableFreeSpace() == 0) return SafeBoxCode::kNoSpace;
    if (!filePath) return SafeBoxCode::kCannotOpen;
    const std::string path = filePath;
    InPlaceJournal::recover(path);  // an earlier conversion of this file cut short: finish or undo it
    auto file = fnd::FileHandle::open(path, fnd::FileHandle::Mode::Update);
    if (!file) return SafeBoxCode::kCannotOpen;
    const std::uint64_t L = file->length();
    // The 4-byte size field of a file under 4 bytes would overlap its own enciphered tail.
    if (L < 4) return SafeBoxCode::kEmpty;
    if (L >= (std::uint64_t(1) << 31)) return SafeBoxCode::kFailed;
    const std::size_t n = std::size_t(std::min<std::uint64_t>(L, kHeadLimit));
    std::uint8_t head[kHeadLimit];
    if (!file->seek(0)) return SafeBoxCode::kFailed;
    const auto got = file->read(head, n);
    if (got != n) return got ? SafeBoxCode::kFailed : SafeBoxCode::kReadFailed;
    fnd::Data tail = encryptWithPassKey(head, n, key);
    if (tail.size() >= usableFreeSpace()) return SafeBoxCode::kNoSpace;
    fnd::Data area(n, 0xFF);
    putLe32(area.data(), std::uint32_t(L));

    // The tail goes first and reaches the disk before the head is overwritten, so that until then
    // the file is the plain original plus bytes a truncation removes; the journal's record lets
    // the next start (or access) finish or undo a conversion that a kill cuts short.
    if (!InPlaceJournal::begin(path, L, tail, area)) {
        std::memset(head, 0, sizeof head);
        return SafeBoxCode::kFailed;
    }
    fnd::crashPoint("head-in-place.recorded");
    errno = 0;
    bool tailStored = file->seek(L) && file->write(tail);
    if (tailStored) {
        fnd::crashPoint("head-in-place.tail-written");
        tailStored = file->sync();
    }
    if (!tailStored) {
        int err = errno;
        InPlaceJournal::end(path, !(file->truncate(L) && file->sync()));
        std::memset(head, 0, sizeof head);
        return openErrorCode(err);
    }
    fnd::crashPoint("head-in-place.tail-synced");
    if (!file->seek(0) || !file->write(area) || !file->sync()) {
        bool restored = file->seek(0) && file->write(head, n) && file->truncate(L) && file->sync();
        InPlaceJournal::end(path, !restored);
        std::memset(head, 0, sizeof head);
        return SafeBoxCode::kFailed;
    }
    fnd::crashPoint("head-in-place.head-written");
    InPlaceJournal::end(path);
    std::memset(head, 0, sizeof head);
    return SafeBoxCode::kOk;
}

std::optional<fnd::Data> readHeadFile(const std::string& path, std::string_view key, int* errCode) {
    auto fail = [&](int code) -> std::optional<fnd::Data> {
        if (errCode) *errCode = code;
        return std::nullopt;
    };
    // A conversion cut short whose record or file does not read is left half done: what the file
    // holds now says nothing of it.
    if (InPlaceJournal::recover(path) == InPlaceJournal::Outcome::Unreadable) return fail(SafeBoxCode::kReadFailed);
    errno = 0;
    auto file = fnd::FileHandle::open(path, fnd::FileHandle::Mode::Read);
    if (!file) return fail(openErrorCode(errno));
    // Short or undeciphered is broken; a read that failed is no judgement of the file at all.
    auto broken = [&] { return fail(file->readFailed() ? SafeBoxCode::kReadFailed : SafeBoxCode::kEmpty); };
    const std::uint64_t S = file->length();
    if (S == 0) return fail(SafeBoxCode::kEmpty);
    std::uint8_t field[4];
    if (file->read(field, 4) != 4) return broken();
    const std::uint64_t L = std::uint64_t(field[0]) | std::uint64_t(field[1]) << 8 |
                            std::uint64_t(field[2]) << 16 | std::uint64_t(field[3]) << 24;
    if (L >= S || L >= (std::uint64_t(1) << 31)) return fail(SafeBoxCode::kBadSizeField);
    // The tail is the enciphered head: a whole number of blocks holding at most 1024 plain bytes.
    const std::uint64_t T = S - L;
    if (T % 16 != 0 || T > kHeadLimit + 16) return fail(SafeBoxCode::kEmpty);
    fnd::Data tail(T);
    if (!file->seek(L) || file->read(tail.data(), T) != T) return broken();
    // The tail holds exactly the first min(L, 1024) bytes, padded as the writer pads: checking the
    // count byte alone took about one wrong key in sixteen.
    std::int64_t n = decryptWithPassKey(tail.data(), T, key);
    if (n < 0 || std::uint64_t(n) != std::min<std::uint64_t>(L, kHeadLimit) || !hasWholePad(tail.data(), T, std::size_t(n)))
        return fail(SafeBoxCode::kEmpty);
    tail.resize(std::size_t(n));
    fnd::Data out = std::move(tail);
    out.resize(std::size_t(L));
    if (L > std::uint64_t(n)) {
        const std::size_t rest = std::size_t(L) - std::size_t(n);
        if (!file->seek(std::uint64_t(n)) || file->read(out.data() + n, rest) != rest) return broken();
    }
    return out;
}

int makeContainerPrefix(std::uint8_t* output) {
    if (!output) return 0;
    static constexpr char kMagic[] = "VeltoTrelvaneZadividav";
    static_assert(sizeof kMagic - 1 == 22);
    std::memcpy(output, kMagic, 22);
    output[22] = 0x02;
    output[23] = 0x01;
    std::memset(output + 24, 0, 16);
    return 1;
}
