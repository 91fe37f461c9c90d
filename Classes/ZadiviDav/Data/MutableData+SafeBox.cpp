#include "ZadiviDav/Data/MutableData+SafeBox.h"

#include "ZadiviDav/Data/AudioEncodeFile.h"
#include "ZadiviDav/Data/Data+SafeBoxAppend.h"
#include "ZadiviDav/Data/SafeBoxCipher.h"

namespace {

void appendLe(fnd::Data& self, std::uint64_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) self.push_back(std::uint8_t(value >> (8 * i)));
}

void appendInteger(fnd::Data& self, std::uint32_t paraId, std::uint8_t kind, std::uint64_t value, int bytes) {
    std::uint8_t v[8];
    for (int i = 0; i < bytes; ++i) v[i] = std::uint8_t(value >> (8 * i));
    appendRecord(self, paraId, kind, v, std::size_t(bytes));
}

}  // namespace

void appendUint8(fnd::Data& self, std::uint8_t value) { self.push_back(value); }
void appendUint16(fnd::Data& self, std::uint16_t value) { appendLe(self, value, 2); }
void appendUint32(fnd::Data& self, std::uint32_t value) { appendLe(self, value, 4); }
void appendUint64(fnd::Data& self, std::uint64_t value) { appendLe(self, value, 8); }
void appendString(fnd::Data& self, std::string_view text) { self.insert(self.end(), text.begin(), text.end()); }

void appendRecord(fnd::Data& self, std::uint32_t paraId, std::uint8_t kind, const std::uint8_t* value,
                  std::size_t length) {
    appendUint32(self, paraId);
    appendUint8(self, kind);
    appendUint64(self, std::uint64_t(length) + 8);
    if (length) self.insert(self.end(), value, value + length);
    fnd::Data pad = getRemainData();
    self.insert(self.end(), pad.begin(), pad.end());
}

void appendUInt8(fnd::Data& self, std::uint8_t value, std::uint32_t paraId) { appendInteger(self, paraId, 1, value, 1); }
void appendUInt16(fnd::Data& self, std::uint16_t value, std::uint32_t paraId) { appendInteger(self, paraId, 2, value, 2); }
void appendUInt32(fnd::Data& self, std::uint32_t value, std::uint32_t paraId) { appendInteger(self, paraId, 3, value, 4); }
void appendUInt64(fnd::Data& self, std::uint64_t value, std::uint32_t paraId) { appendInteger(self, paraId, 4, value, 8); }

void appendString(fnd::Data& self, std::string_view text, std::uint32_t pararId) {
    appendRecord(self, pararId, 5, reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
}

void appendData(fnd::Data& self, const fnd::Data& data, std::uint32_t paraId) {
    appendRecord(self, paraId, 6, data.data(), data.size());
}

bool initMediaDecodeWithFormat(fnd::Data& self, std::string_view key, const std::string& filePath, int* errCode) {
    auto plain = readHeadFile(filePath, key, errCode);
    if (!plain) return false;
    self = std::move(*plain);
    return true;
}

bool initMediaDecodeDataWithLastFormat(fnd::Data& self, std::string_view key, const std::string& filePath,
                                       int* errCode) {
    self.clear();
    auto plain = AudioEncodeFile::audioConvertorWithPath(filePath, key, 1, errCode);
    if (!plain) return false;
    self.insert(self.end(), plain->begin(), plain->end());
    return true;
}
