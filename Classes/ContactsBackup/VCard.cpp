#include "ContactsBackup/VCard.h"

#include <vector>

#include "ContactsBackup/VCardItem.h"
#include "Device/AddressBook.h"
#include "Foundation/Calendar.h"
#include "Foundation/Text.h"

namespace {
constexpr char kHex[] = "0123456789ABCDEF";
constexpr std::size_t kLineLimit = 71;

int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}
}  // namespace

std::size_t quotedPrintableEncode(const std::uint8_t* in, std::size_t size, char* out, bool* escaped) {
    std::size_t n = 0, column = 0;
    bool tabPending = false, any = false;
    for (std::size_t i = 0; i < size; ++i) {
        const std::uint8_t b = in[i];
        if (b == '\t') {
            if (tabPending) {
                out[n++] = '\t';
                ++column;
            }
            tabPending = true;
        } else {
            if (tabPending) {
                out[n++] = '\t';
                ++column;
                tabPending = false;
            }
            if (b < 0x21 || b > 0x7E || b == '=') {
                out[n++] = '=';
                out[n++] = kHex[b >> 4];
                out[n++] = kHex[b & 15];
                column += 3;
                any = true;
            } else {
                out[n++] = char(b);
                ++column;
            }
        }
        if (column >= kLineLimit) {
            if (tabPending) out[n++] = '\t';
            out[n++] = '=';
            out[n++] = '\r';
            out[n++] = '\n';
            column = 0;
            tabPending = false;
        }
    }
    if (tabPending) {
        out[n++] = '=';
        out[n++] = '0';
        out[n++] = '9';
        any = true;
    }
    if (escaped) *escaped = any;
    return n;
}

std::string VCard::quotatedPrintableString(std::string_view text, bool* isRealQuoted) {
    std::string out(4 * text.size() + 3, '\0');
    out.resize(quotedPrintableEncode(reinterpret_cast<const std::uint8_t*>(text.data()), text.size(), out.data(), isRealQuoted));
    return out;
}

std::string VCard::removeSoftLineBreaks(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '=' && i + 1 < text.size() && (text[i + 1] == '\r' || text[i + 1] == '\n')) {
            i += (text[i + 1] == '\r' && i + 2 < text.size() && text[i + 2] == '\n') ? 2 : 1;
            continue;
        }
        out += text[i];
    }
    return out;
}

std::string VCard::utf8Decode(std::string_view text) {
    const std::string joined = removeSoftLineBreaks(text);
    std::string bytes;
    bytes.reserve(joined.size());
    for (std::size_t i = 0; i < joined.size(); ++i) {
        if (joined[i] == '=' && i + 2 < joined.size() && hexValue(joined[i + 1]) >= 0 && hexValue(joined[i + 2]) >= 0) {
            bytes += char(hexValue(joined[i + 1]) << 4 | hexValue(joined[i + 2]));
            i += 2;
        } else {
            bytes += joined[i];
        }
    }
    return fnd::text::isValidUtf8(bytes) ? bytes : "unknown";
}

bool VCard::isQuatedPrintable(const VCardLabel& label) {
    for (const auto& p : label.properties)
        if (p.key == "ENCODING" && p.value == "QUOTED-PRINTABLE") return true;
    return false;
}

std::string VCard::labelCategory(const VCardLabel& label) {
    for (const auto& p : label.properties) {
        if (p.key == "HOME") return dev::kHomeLabel;
        if (p.key == "WORK") return dev::kWorkLabel;
    }
    return dev::kOtherLabel;
}

std::string VCard::telLabelCategory(const VCardLabel& label) {
    bool fax = false, home = false;
    for (const auto& p : label.properties) {
        fax = fax || p.key == "FAX";
        home = home || p.key == "HOME";
    }
    if (fax) return home ? dev::kPersonPhoneHomeFAXLabel : dev::kPersonPhoneWorkFAXLabel;
    if (label.properties.empty()) return dev::kOtherLabel;
    const std::string& first = label.properties.front().key;
    if (first == "X-iPhone") return dev::kPersonPhoneIPhoneLabel;
    if (first == "MAIN") return dev::kPersonPhoneMainLabel;
    if (first == "CELL") return dev::kPersonPhoneMobileLabel;
    if (first == "PAGER") return dev::kPersonPhonePagerLabel;
    if (first == "HOME") return dev::kHomeLabel;
    if (first == "WORK") return dev::kWorkLabel;
    return dev::kOtherLabel;
}

std::string VCard::dateLabelCategory(const VCardLabel& label) {
    for (const auto& p : label.properties) {
        if (p.key == "ANNIVERSARY") return dev::kPersonAnniversaryLabel;
        if (p.key == "OTHER") break;
    }
    return dev::kOtherLabel;
}

std::optional<fnd::Date> VCard::dateFromVCardDateString(std::string_view text) {
    if (text.size() != 8) return std::nullopt;
    for (char c : text)
        if (c < '0' || c > '9') return std::nullopt;
    auto number = [&](std::size_t at, std::size_t len) {
        int v = 0;
        for (std::size_t i = at; i < at + len; ++i) v = v * 10 + (text[i] - '0');
        return v;
    };
    const int year = number(0, 4), month = number(4, 2), day = number(6, 2);
    if (month < 1 || month > 12 || day < 1 || day > fnd::Calendar::daysInMonth(year, month)) return std::nullopt;
    fnd::DateComponents c;
    c.year = year, c.month = month, c.day = day;
    return fnd::Calendar::current().dateFromComponents(c);
}

std::string VCard::dateString(fnd::Date date) {
    const fnd::DateComponents c = fnd::Calendar::current().components(date);
    char buf[32];
    std::snprintf(buf, sizeof buf, "%04d%02d%02d", int(c.year), int(c.month), int(c.day));
    return buf;
}

bool VCard::isHexChar(char c) { return hexValue(c) >= 0; }

std::string VCard::quotatedDecode(std::string_view text) {
    const std::string joined = removeSoftLineBreaks(text);
    if (joined.empty() || joined[0] != '=') return joined;
    std::string out;
    for (std::size_t i = 0; i + 2 < joined.size() && joined[i] == '=' && isHexChar(joined[i + 1]) && isHexChar(joined[i + 2]); i += 3)
        out += char(hexValue(joined[i + 1]) << 4 | hexValue(joined[i + 2]));
    return out;
}

std::string VCard::utf8EncodeForVcard(std::string_view text) {
    std::string out;
    for (unsigned char c : text) {
        if ((c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '-' || c == '_' || c == '.' || c == '~') {
            out += char(c);
        } else {
            out += '=';
            out += kHex[c >> 4];
            out += kHex[c & 15];
        }
    }
    return out;
}
