#pragma once
// What the backup client tests share: little-endian restore streams written on the test's side,
// and items enciphered as the service keeps them.
#include <cstdint>
#include <string>

#include "AppShell/BackupPayload.h"
#include "Crypto/Digest.h"
#include "Foundation/Value.h"

namespace wire {

inline void le16(std::string& s, std::uint32_t v) {
    s += char(v & 0xff);
    s += char(v >> 8 & 0xff);
}
inline void le32(std::string& s, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) s += char(v >> (8 * i) & 0xff);
}
inline fnd::Data bytes(const std::string& s) { return fnd::Data(s.begin(), s.end()); }
inline std::string text(const fnd::Data& d) { return std::string(d.begin(), d.end()); }
inline std::string enciphered(const std::string& plain) { return text(*encryptBackupPayload(bytes(plain))); }

// code 0, an empty desc, the MD5 of the rest, then the rest as given.
inline std::string okStream(const std::string& rest, const std::string& md5Text = {}) {
    std::string s;
    le16(s, 0);
    le16(s, 0);
    const std::string md5 = md5Text.empty() ? crypto::md5Hex(rest, false) : md5Text;
    le16(s, std::uint32_t(md5.size()));
    return s + md5 + rest;
}
// count, then per item type, length, data (enciphered here).
inline std::string items(std::initializer_list<std::pair<int, std::string>> list) {
    std::string s;
    le16(s, std::uint32_t(list.size()));
    for (const auto& [type, plain] : list) {
        const std::string c = enciphered(plain);
        le16(s, std::uint32_t(type));
        le32(s, std::uint32_t(c.size()));
        s += c;
    }
    return s;
}

}  // namespace wire
