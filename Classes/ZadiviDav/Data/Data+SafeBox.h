#pragma once
// The vault's byte operations: the pass-key cipher of a buffer and the two file formats. The key
// is the vault's file key as text (its UTF-8 bytes).
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "Foundation/Value.h"

// Media-variant cipher of the bytes (padded length).
fnd::Data mediaEncodeWithFormat(const fnd::Data& self, std::string_view key);
// The bytes deciphered; nothing when the padding does not check out or the result is empty.
std::optional<fnd::Data> mediaDecodeWithFormat(const fnd::Data& self, std::string_view key);
fnd::Data mediaSfbEncodeWithFormat(const fnd::Data& self, std::string_view key);
std::optional<fnd::Data> mediaSfbDecodeWithFormat(const fnd::Data& self, std::string_view key);

// Writes the bytes at the path as an in-place head file. Returns the size of the file at the path
// afterwards, or 0 when it refused before writing (code 28 no space, 2 empty or under 4 bytes).
// The file is written whole and atomically: a failure leaves no plain or half-made file.
long storeMediaWithFormat(const fnd::Data& self, std::string_view key, const std::string& filePath, int* errCode);
// Writes the bytes as a container file (file type 1 thumbnail, 2 video, 3 recording; a JPEG of
// type 1 keeps all its header segments in the enciphered head). Returns the file's size afterwards,
// or 0 when it refused before writing.
std::uint64_t storeMediaWithFormat(const fnd::Data& self, std::string_view key, const std::string& filePath,
                                   int* errCode, std::uint32_t fileType);

// The original bytes of an in-place head file; the code is written only on failure.
std::optional<fnd::Data> mediaDecodeWithOldVersionFormat(std::string_view key, const std::string& filePath,
                                                         int* errCode);
// The plain content of a container file (read as file type 1).
std::optional<fnd::Data> mediaDecodeWithFormat(std::string_view key, const std::string& filePath, int* errCode);
