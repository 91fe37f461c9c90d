#pragma once
// The vault's cipher toolkit: key derivations from a key text, the padding rule, the pass-key
// cipher (media and Sfb variants), the free-space rule, the in-place head format of picture files
// and the 40-byte prefix of the container format.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "Foundation/Value.h"

// Result codes shared by the vault's file operations.
namespace SafeBoxCode {
constexpr int kOk = 0;
constexpr int kNameUsed = 1;
constexpr int kEmpty = 2;          // nothing to store, an empty or a broken file
constexpr int kCannotOpen = 3;     // cannot open for update (or the container, to decipher)
constexpr int kCopyFailed = 4;     // copying the container to the output failed
constexpr int kNoFolder = 5;
constexpr int kBadSizeField = 6;   // the size field of an in-place head points outside the file
constexpr int kNoSpace = 28;       // also the system's ENOSPC
constexpr int kNoMarker = 31;      // unreadable container header, or no start-of-scan marker
constexpr int kFailed = 32;
// A read of the file failed (the disk's error, not its content): nothing is known of the file,
// which is to be kept as it is and looked at again later.
constexpr int kReadFailed = 33;
}  // namespace SafeBoxCode

// Free space is judged after keeping this much on the device.
constexpr std::uint64_t kSafeBoxSpaceReserve = 104857600;  // 100 MiB

// The 32-byte keys; both return null when the output cannot hold 32 bytes. An absent key text is
// zero bytes.
std::uint8_t* deriveKeyMd5Reversed(const void* keyText, std::size_t keyLength, std::uint8_t* output,
                                   std::size_t capacity);
std::uint8_t* deriveKeyMd5Twice(const void* keyText, std::size_t keyLength, std::uint8_t* output,
                                std::size_t capacity);

// Pads (1..16 bytes, the last holding the count) and enciphers with AES-256-ECB under the derived
// key; the result is length + pad bytes. The media variant uses deriveKeyMd5Reversed, Sfb
// deriveKeyMd5Twice.
fnd::Data encryptWithPassKey(const void* source, std::size_t length, std::string_view key);
fnd::Data encryptWithPassKeySfb(const void* source, std::size_t length, std::string_view key);
// Deciphers in place and returns the plain length. A buffer that is not a whole number of blocks,
// or whose pad byte is 0, above 16 or longer than the buffer, gives -1 (a wrong key mostly does).
std::int64_t decryptWithPassKey(std::uint8_t* buffer, std::size_t length, std::string_view key);
std::int64_t decryptWithPassKeySfb(std::uint8_t* buffer, std::size_t length, std::string_view key);
// Whether the deciphered buffer ends in the whole pad the cipher writes after `plainLength`
// bytes: zeros, then the count. A wrong key passes the count byte alone about once in sixteen
// tries, the whole pad about once in 2^(8 * count).
bool hasWholePad(const std::uint8_t* buffer, std::size_t length, std::size_t plainLength);

// Free bytes of the file system holding Documents, less the reserve; 0 when below or unknown.
std::uint64_t usableFreeSpace();
// Tests stand in for the file system's free-space figure (before the reserve); an empty function
// restores the real one.
void setFreeSpaceProbe(std::function<std::optional<std::uint64_t>()> probe);

// Converts a plain picture file where it lies into the in-place head format. 0 leaves the finished
// file; any other code leaves the plain original unchanged for the caller.
int encryptFileHeadInPlace(const char* filePath, std::string_view key);
// The in-place head form of plain bytes, built in memory (L >= 4); empty when they cannot be held.
fnd::Data makeHeadFile(const fnd::Data& plain, std::string_view key);
// Reads an in-place head file back to its original bytes; on failure the code is set (2 broken,
// 6 size field out of range, 28/32 cannot open, 33 a read failed) and nothing is returned.
std::optional<fnd::Data> readHeadFile(const std::string& path, std::string_view key, int* errCode);

// The 40 bytes that open every container file; 0 when output is null, else 1.
int makeContainerPrefix(std::uint8_t* output);
