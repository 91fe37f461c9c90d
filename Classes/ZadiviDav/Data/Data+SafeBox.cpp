/*
 * Turns media bytes into enciphered bytes and back, in memory or by way of a file. The in-memory
 * pairs wrap the pass-key cipher, and each decoder must match its encoder. The two store overloads
 * share one entry check, then write different containers: the one without a file type uses the
 * head file that mediaDecodeWithOldVersionFormat reads, the other goes through AudioEncodeFile, as
 * does the path-based mediaDecodeWithFormat.
 */
#include "ZadiviDav/Data/Data+SafeBox.h"

#include <cerrno>

#include "Foundation/FileManager.h"
#include "ZadiviDav/Data/AudioEncodeFile.h"
#include "ZadiviDav/Data/SafeBoxCipher.h"

namespace {

void setCode(int* errCode, int code) {
    if (errCode) *errCode = code;
}

// Both store paths refuse the same inputs up front: data the disk cannot hold, or nothing at all.
bool worthStoring(const fnd::Data& self, int* errCode) {
    // Equality is refused too: 500 bytes with 500 free gives kNoSpace. This test runs first, so
    // empty data on a full disk also reports kNoSpace, not kEmpty.
    if (self.size() >= usableFreeSpace()) {
        setCode(errCode, SafeBoxCode::kNoSpace);
        return false;
    }
    if (self.empty()) {
        setCode(errCode, SafeBoxCode::kEmpty);
        return false;
    }
    return true;
}

// Taken by value because decrypt works in the buffer it is given; the caller's data stays
// enciphered. The result n is the plain length, so the copy is cut to it, and a plain length of 0
// counts as failure.
std::optional<fnd::Data> decoded(fnd::Data copy, std::int64_t (*decrypt)(std::uint8_t*, std::size_t, std::string_view),
                                 std::string_view key) {
    std::int64_t n = decrypt(copy.data(), copy.size(), key);
    if (n < 1) return std::nullopt;
    copy.resize(std::size_t(n));
    return copy;
}

}  // namespace

fnd::Data mediaEncodeWithFormat(const fnd::Data& self, std::string_view key) {
    return encryptWithPassKey(self.data(), self.size(), key);
}

std::optional<fnd::Data> mediaDecodeWithFormat(const fnd::Data& self, std::string_view key) {
    return decoded(self, decryptWithPassKey, key);
}

fnd::Data mediaSfbEncodeWithFormat(const fnd::Data& self, std::string_view key) {
    return encryptWithPassKeySfb(self.data(), self.size(), key);
}

std::optional<fnd::Data> mediaSfbDecodeWithFormat(const fnd::Data& self, std::string_view key) {
    return decoded(self, decryptWithPassKeySfb, key);
}

long storeMediaWithFormat(const fnd::Data& self, std::string_view key, const std::string& filePath, int* errCode) {
    if (!worthStoring(self, errCode)) return 0;
    // Built whole in memory and written once, so no plain copy of the picture ever reaches the
    // disk and a failure leaves nothing half-converted behind.
    fnd::Data file = makeHeadFile(self, key);
    if (file.empty()) {
        // Data of 1 to 3 bytes passes worthStoring but is still reported as kEmpty here.
        setCode(errCode, self.size() < 4 ? SafeBoxCode::kEmpty : SafeBoxCode::kFailed);
        return 0;
    }
    // Checked again because the built file's size can differ from that of the plain data.
    if (file.size() >= usableFreeSpace()) {
        setCode(errCode, SafeBoxCode::kNoSpace);
        return 0;
    }
    // Cleared so that an ENOSPC left by an earlier call is not taken for this write's failure.
    errno = 0;
    if (fnd::FileManager::writeFile(filePath, file)) {
        setCode(errCode, SafeBoxCode::kOk);
    } else {
        setCode(errCode, errno == ENOSPC ? SafeBoxCode::kNoSpace : SafeBoxCode::kFailed);
    }
    return long(fnd::FileManager::fileSize(filePath));
}

std::uint64_t storeMediaWithFormat(const fnd::Data& self, std::string_view key, const std::string& filePath,
                                   int* errCode, std::uint32_t fileType) {
    if (!worthStoring(self, errCode)) return 0;
    // Type 1 alone is not enough: data starting FF D8 FF DB takes the ordinary path, FF D8 FF E0
    // the start-of-scan one.
    int code = (fileType == 1 && AudioEncodeFile::isAudioSbfWithData(self))
                   ? AudioEncodeFile::convertAudioSfbData(self, filePath, key)
                   : AudioEncodeFile::convertAudioData(self, filePath, key, fileType);
    setCode(errCode, code);
    return fnd::FileManager::fileSize(filePath);
}

std::optional<fnd::Data> mediaDecodeWithOldVersionFormat(std::string_view key, const std::string& filePath,
                                                         int* errCode) {
    return readHeadFile(filePath, key, errCode);
}

std::optional<fnd::Data> mediaDecodeWithFormat(std::string_view key, const std::string& filePath, int* errCode) {
    return AudioEncodeFile::audioConvertorWithPath(filePath, key, 1, errCode);
}
