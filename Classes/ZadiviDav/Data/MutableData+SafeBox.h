#pragma once
// Writers of the typed record format, and the decoding initialisers of the vault's file formats.
//
// A record: identifier (u32 LE), kind (1 u8, 2 u16, 3 u32, 4 u64, 5 UTF-8 text, 6 bytes), length
// (u64 LE, value size + 8), the value (integers LE), then eight random bytes in 1..127.
#include <cstdint>
#include <string>
#include <string_view>

#include "Foundation/Value.h"

// Plain appenders: the value alone, integers little-endian, text as its UTF-8 bytes.
void appendUint8(fnd::Data& self, std::uint8_t value);
void appendUint16(fnd::Data& self, std::uint16_t value);
void appendUint32(fnd::Data& self, std::uint32_t value);
void appendUint64(fnd::Data& self, std::uint64_t value);
void appendString(fnd::Data& self, std::string_view text);

// Record appenders: one whole record each, with a fresh pad.
void appendUInt8(fnd::Data& self, std::uint8_t value, std::uint32_t paraId);
void appendUInt16(fnd::Data& self, std::uint16_t value, std::uint32_t paraId);
void appendUInt32(fnd::Data& self, std::uint32_t value, std::uint32_t paraId);
void appendUInt64(fnd::Data& self, std::uint64_t value, std::uint32_t paraId);
void appendString(fnd::Data& self, std::string_view text, std::uint32_t pararId);
void appendData(fnd::Data& self, const fnd::Data& data, std::uint32_t paraId);
// A record of any kind (the credential store rewrites replaced values as kind 6).
void appendRecord(fnd::Data& self, std::uint32_t paraId, std::uint8_t kind, const std::uint8_t* value,
                  std::size_t length);

// The receiver becomes the original bytes of an in-place head file; false on failure (code set).
bool initMediaDecodeWithFormat(fnd::Data& self, std::string_view key, const std::string& filePath, int* errCode);
// The receiver becomes empty, then receives the plain content of a container file.
bool initMediaDecodeDataWithLastFormat(fnd::Data& self, std::string_view key, const std::string& filePath,
                                       int* errCode);
