/*
 * Turns text into the quoted-printable form a vCard line carries and back, and maps a line's
 * parameters to address-book labels and its eight-digit dates to calendar days. Nothing here keeps
 * state between calls, and a line's parameters arrive already split in a VCardLabel. Decoding has
 * a fixed order: soft line breaks are joined, then "=XX" triples become bytes, and last those
 * bytes are read in the line's CHARSET, or as UTF-8 without one. removeSoftLineBreaks undoes the
 * breaks the encoder writes, so the two must agree on their form.
 */
#include "ContactsBackup/VCard.h"

#include <algorithm>
#include <vector>

#include "ContactsBackup/VCardItem.h"
#include "Device/AddressBook.h"
#include "Foundation/Calendar.h"
#include "Foundation/Charset.h"
#include "Foundation/Text.h"

namespace {
constexpr char kHex[] = "0123456789ABCDEF";
// Checked after a byte is written, so a line may run a little past it: from column 70 a held tab
// and an escape reach 74, and the closing "=" makes 75, within the 76 characters quoted-printable
// allows.
constexpr std::size_t kLineLimit = 71;

int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

std::string unquoted(std::string_view v) {
    if (v.size() >= 2 && v.front() == '"' && v.back() == '"') v = v.substr(1, v.size() - 2);
    return std::string(v);
}

// The label's type words in order, upper-cased: vCard 2.1 writes them bare ("TEL;VOICE;CELL"),
// vCard 3.0 as TYPE values, possibly several to one ("TYPE=voice,cell"). Other parameters
// (ENCODING, CHARSET, ...) are not types.
std::vector<std::string> typeWords(const VCardLabel& label) {
    // `TEL;HOME;TYPE="voice,cell"` gives HOME, VOICE, CELL. A bare QUOTED-PRINTABLE lands in the
    // list as well; the label lookups simply pass over it.
    std::vector<std::string> words;
    for (const auto& p : label.properties) {
        if (!p.value) {
            words.push_back(fnd::text::toUpper(p.key));
        } else if (fnd::text::equalsIgnoringCase(p.key, "TYPE")) {
            for (const std::string& w : fnd::text::split(unquoted(*p.value), ","))
                if (!w.empty()) words.push_back(fnd::text::toUpper(w));
        }
    }
    return words;
}

// The value of the parameter `key` (any case), or the empty text.
std::string parameter(const VCardLabel& label, std::string_view key) {
    for (const auto& p : label.properties)
        if (p.value && fnd::text::equalsIgnoringCase(p.key, key)) return unquoted(*p.value);
    return {};
}

std::string quotedPrintableBytes(std::string_view text) {
    // Breaks go before the triples are read: decoded first, "=3D" in front of a line end would
    // turn into "=" and then look like a soft break itself.
    std::string joined = VCard::removeSoftLineBreaks(text);
    // A soft break at the very end of the value, its line end already gone (the next line was empty).
    if (!joined.empty() && joined.back() == '=') joined.pop_back();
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
    return bytes;
}
}  // namespace

std::size_t quotedPrintableEncode(const std::uint8_t* in, std::size_t size, char* out, bool* escaped) {
    std::size_t n = 0, column = 0;
    // A tab is held back until the next byte shows whether it ends the text, because a tab there
    // has to be written as "=09".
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
            // The space and the line ends fall below 0x21, so "John Smith" becomes "John=20Smith"
            // and the only raw line ends in the output are those of soft breaks.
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
            // A held tab can stay literal here, since the "=" of the break follows it. The break
            // is written even if the text ends at this byte: 24 escaped bytes make 72 columns and
            // leave "=\r\n" as the last output, which quotedPrintableBytes has to cope with.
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
        // A lone CR counts as a line end too, as it does in VCardFormatter::vCardLines. For
        // "=\r\n" the index moves by 2 and the loop adds 1; an "=" that is the last byte is kept.
        if (text[i] == '=' && i + 1 < text.size() && (text[i + 1] == '\r' || text[i + 1] == '\n')) {
            i += (text[i + 1] == '\r' && i + 2 < text.size() && text[i + 2] == '\n') ? 2 : 1;
            continue;
        }
        out += text[i];
    }
    return out;
}

std::string VCard::utf8Decode(std::string_view text) {
    std::string bytes = quotedPrintableBytes(text);
    return fnd::text::isValidUtf8(bytes) ? bytes : "unknown";
}

std::optional<std::string> VCard::decodedText(std::string_view text, const VCardLabel& label) {
    // The triples carry bytes of the declared set, so they are undone before the conversion:
    // "=82=A0" under Shift_JIS is first the two bytes 82 A0 and then one kana.
    const bool quoted = isQuatedPrintable(label);
    std::string bytes = quoted ? quotedPrintableBytes(text) : removeSoftLineBreaks(text);
    const std::string charset = parameter(label, "CHARSET");
    if (charset.empty()) {
        // Without a set the text is UTF-8, 8-bit or quoted-printable: other bytes are no text,
        // and would reach the book as they are and come back from the next export unreadable.
        if (!fnd::text::isValidUtf8(bytes)) return std::nullopt;
        return bytes;
    }
    // Every value of a declared set is converted, 7-bit ones too: ISO-2022-JP is written in 7-bit
    // escapes and UTF-16 puts a NUL beside every ASCII letter.
    if (std::optional<std::string> text = fnd::text::toUtf8FromLabel(bytes, charset)) return text;
    // A set no table knows cannot be read, but plain ASCII text is the same in nearly every one.
    if (fnd::text::isAscii(bytes) && !fnd::text::isKnownCharsetLabel(charset)) return bytes;
    return std::nullopt;
}

std::string VCard::decodedValue(std::string_view text, const VCardLabel& label) {
    // The result cannot be told from a value that really reads "unknown"; a caller that must know
    // the difference uses decodedText.
    return decodedText(text, label).value_or("unknown");
}

bool VCard::isQuatedPrintable(const VCardLabel& label) {
    for (const auto& p : label.properties) {
        if (p.value ? fnd::text::equalsIgnoringCase(p.key, "ENCODING") && fnd::text::equalsIgnoringCase(*p.value, "QUOTED-PRINTABLE")
                    : fnd::text::equalsIgnoringCase(p.key, "QUOTED-PRINTABLE"))
            return true;
    }
    return false;
}

bool VCard::isBinary(const VCardLabel& label) {
    for (const auto& p : label.properties) {
        const std::string word = fnd::text::toUpper(p.value ? *p.value : p.key);
        // A bare B is accepted like a bare BASE64. With a value the key must be ENCODING, so
        // TYPE=B does not count.
        if ((!p.value || fnd::text::equalsIgnoringCase(p.key, "ENCODING")) && (word == "BASE64" || word == "B")) return true;
    }
    return false;
}

std::string VCard::labelCategory(const VCardLabel& label) {
    for (const std::string& w : typeWords(label)) {
        if (w == "HOME") return dev::kHomeLabel;
        if (w == "WORK") return dev::kWorkLabel;
    }
    return dev::kOtherLabel;
}

std::string VCard::telLabelCategory(const VCardLabel& label) {
    const std::vector<std::string> words = typeWords(label);
    auto has = [&](const char* w) { return std::find(words.begin(), words.end(), w) != words.end(); };
    // Fax is settled before the loop, which would otherwise stop at the first word of "WORK;FAX"
    // and return the plain work label.
    if (has("FAX")) return has("HOME") ? dev::kPersonPhoneHomeFAXLabel : dev::kPersonPhoneWorkFAXLabel;
    // The first word that names a label; words that name none (VOICE, PREF, MSG, ...) are passed.
    static const std::pair<const char*, const char*> kLabels[] = {
        {"X-IPHONE", dev::kPersonPhoneIPhoneLabel}, {"MAIN", dev::kPersonPhoneMainLabel}, {"CELL", dev::kPersonPhoneMobileLabel},
        {"PAGER", dev::kPersonPhonePagerLabel},     {"HOME", dev::kHomeLabel},            {"WORK", dev::kWorkLabel},
        {"OTHER", dev::kOtherLabel},
    };
    // The order on the line decides, not the order of the table: "HOME;CELL" gives the home label
    // although CELL stands earlier in kLabels.
    for (const std::string& w : words)
        for (const auto& [word, l] : kLabels)
            if (w == word) return l;
    return dev::kOtherLabel;
}

std::string VCard::dateLabelCategory(const VCardLabel& label) {
    for (const std::string& w : typeWords(label)) {
        if (w == "ANNIVERSARY") return dev::kPersonAnniversaryLabel;
        if (w == "OTHER") break;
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
    // The month is tested first, so daysInMonth is asked only about months 1 to 12. "20230229" is
    // refused, as that February has 28 days.
    if (month < 1 || month > 12 || day < 1 || day > fnd::Calendar::daysInMonth(year, month)) return std::nullopt;
    fnd::DateComponents c;
    c.year = year, c.month = month, c.day = day;
    return fnd::Calendar::current().dateFromComponents(c);
}

std::string VCard::dateString(fnd::Date date) {
    const fnd::DateComponents c = fnd::Calendar::current().components(date);
    char buf[32];
    // The padding keeps the text at the eight digits dateFromVCardDateString requires. The time of
    // day is lost, so two dates on one day give equal texts, which mergeDate relies on.
    std::snprintf(buf, sizeof buf, "%04d%02d%02d", int(c.year), int(c.month), int(c.day));
    return buf;
}

bool VCard::isHexChar(char c) { return hexValue(c) >= 0; }

std::string VCard::quotatedDecode(std::string_view text) {
    const std::string joined = removeSoftLineBreaks(text);
    // Unlike quotedPrintableBytes, this reads triples only from the start of the text and drops
    // what follows the last one: "=41=42C" gives "AB", while "A=42" comes back as it is.
    if (joined.empty() || joined[0] != '=') return joined;
    std::string out;
    for (std::size_t i = 0; i + 2 < joined.size() && joined[i] == '=' && isHexChar(joined[i + 1]) && isHexChar(joined[i + 2]); i += 3)
        out += char(hexValue(joined[i + 1]) << 4 | hexValue(joined[i + 2]));
    return out;
}

std::string VCard::utf8EncodeForVcard(std::string_view text) {
    std::string out;
    // The unsigned type matters: a byte above 0x7F must give an index of 8 to 15 into kHex, not a
    // negative one. No soft breaks are added, so the result is one unbroken line.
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
