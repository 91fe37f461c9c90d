#include "Foundation/PropertyList.h"

#include <plist/plist.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <string_view>

#include "Foundation/Base64.h"
#include "Foundation/FileManager.h"

namespace fnd::plist {

namespace {

constexpr int kMaxDepth = 512;

double bigEndianDouble(const std::uint8_t* p) {
    std::uint64_t bits = 0;
    for (int i = 0; i < 8; ++i) bits = bits << 8 | p[i];
    double d = 0;
    std::memcpy(&d, &bits, sizeof d);
    return d;
}

// The seconds a date node holds. The library hands them out only as 32 bits, which makes every date
// before 1932-12-13T20:45:52Z or after 2069-01-19T03:14:07Z, and one that is no number, into
// 1932-12-13; it keeps the double, and its binary writer gives it back whole as the one object of
// a list of its own.
std::optional<double> dateSeconds(plist_t node) {
    char* bin = nullptr;
    uint32_t length = 0;
    plist_to_bin(node, &bin, &length);
    if (!bin) return std::nullopt;
    const Data bytes(reinterpret_cast<const std::uint8_t*>(bin), reinterpret_cast<const std::uint8_t*>(bin) + length);
    free(bin);
    std::optional<double> seconds;
    constexpr std::size_t kDateObject = 9, kTrailer = 32;
    forEachBinaryObject(bytes, [&](std::size_t at) {
        if (bytes[at] == 0x33 && bytes.size() - kTrailer - at >= kDateObject) seconds = bigEndianDouble(bytes.data() + at + 1);
        return false;  // the first object is the date
    });
    return seconds;
}

std::optional<Value> fromNode(plist_t node, int depth) {
    if (!node || depth > kMaxDepth) return std::nullopt;
    switch (plist_get_node_type(node)) {
        case PLIST_BOOLEAN: {
            uint8_t b = 0;
            plist_get_bool_val(node, &b);
            return Value(b != 0);
        }
        case PLIST_UINT: {
            // The library keeps every integer as 64 unsigned bits; negative ones wrap. Integers
            // beyond 64 signed bits, which no value here holds, were refused before parsing.
            uint64_t u = 0;
            plist_get_uint_val(node, &u);
            return Value(static_cast<long long>(static_cast<int64_t>(u)));
        }
        case PLIST_REAL: {
            double d = 0;
            plist_get_real_val(node, &d);
            return Value(d);
        }
        case PLIST_STRING: {
            // Read by pointer and length: the copying getter aborts on a text holding U+0000.
            uint64_t length = 0;
            const char* s = plist_get_string_ptr(node, &length);
            if (!s || std::memchr(s, 0, std::size_t(length))) return std::nullopt;
            return Value(std::string(s, std::size_t(length)));
        }
        case PLIST_DATE: {
            const std::optional<double> seconds = dateSeconds(node);
            if (!seconds || !isPropertyListDate(*seconds)) return std::nullopt;
            return Value(Date{*seconds});
        }
        case PLIST_DATA: {
            char* bytes = nullptr;
            uint64_t len = 0;
            plist_get_data_val(node, &bytes, &len);
            Data d(reinterpret_cast<uint8_t*>(bytes), reinterpret_cast<uint8_t*>(bytes) + len);
            free(bytes);
            return Value(std::move(d));
        }
        case PLIST_ARRAY: {
            Array a;
            uint32_t n = plist_array_get_size(node);
            a.reserve(n);
            for (uint32_t i = 0; i < n; ++i) {
                auto item = fromNode(plist_array_get_item(node, i), depth + 1);
                if (!item) return std::nullopt;
                a.push_back(std::move(*item));
            }
            return Value(std::move(a));
        }
        case PLIST_DICT: {
            Dictionary d;
            plist_dict_iter it = nullptr;
            plist_dict_new_iter(node, &it);
            bool ok = true;
            for (;;) {
                char* key = nullptr;
                plist_t item = nullptr;
                plist_dict_next_item(node, it, &key, &item);
                if (!item) {
                    free(key);
                    break;
                }
                auto v = fromNode(item, depth + 1);
                if (!v || !key) {
                    free(key);
                    ok = false;
                    break;
                }
                d.insert_or_assign(std::string(key), std::move(*v));
                free(key);
            }
            free(it);
            if (!ok) return std::nullopt;
            return Value(std::move(d));
        }
        default: return std::nullopt;
    }
}

void escapeXml(std::string& out, const std::string& s) {
    for (char c : s) {
        switch (c) {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            default: out += c;
        }
    }
}


bool writeNode(std::string& out, const Value& v, int indent) {
    if (indent > kMaxDepth) return false;
    std::string tabs(std::size_t(indent), '\t');
    out += tabs;
    switch (v.type()) {
        case Value::Type::Null: return false;
        case Value::Type::Bool: out += v.asBool() ? "<true/>" : "<false/>"; break;
        case Value::Type::Integer: out += "<integer>" + std::to_string(v.asInt()) + "</integer>"; break;
        case Value::Type::Real: {
            double d = v.asDouble();
            char buf[64];
            if (std::isnan(d))
                snprintf(buf, sizeof buf, "nan");
            else if (std::isinf(d))
                snprintf(buf, sizeof buf, d > 0 ? "+infinity" : "-infinity");
            else
                snprintf(buf, sizeof buf, "%.17g", d);
            out += "<real>";
            out += buf;
            out += "</real>";
            break;
        }
        case Value::Type::String:
            out += "<string>";
            escapeXml(out, v.asString());
            out += "</string>";
            break;
        case Value::Type::Date: {
            // Only what reads back as a date; its year always in four digits, as readers want it.
            if (!isPropertyListDate(v.asDate().secondsSinceReference)) return false;
            std::time_t t = std::time_t(std::floor(v.asDate().unixTime()));
            std::tm tm{};
            if (!gmtime_r(&t, &tm)) return false;
            char buf[64];
            snprintf(buf, sizeof buf, "%04d-%02d-%02dT%02d:%02d:%02dZ", tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour,
                     tm.tm_min, tm.tm_sec);
            out += "<date>";
            out += buf;
            out += "</date>";
            break;
        }
        case Value::Type::Data:
            out += "<data>\n" + tabs;
            out += base64Encode(v.asData());
            out += "\n" + tabs + "</data>";
            break;
        case Value::Type::Array:
            if (v.asArray().empty()) {
                out += "<array/>";
                break;
            }
            out += "<array>\n";
            for (const auto& item : v.asArray()) {
                if (!writeNode(out, item, indent + 1)) return false;
            }
            out += tabs + "</array>";
            break;
        case Value::Type::Dictionary:
            if (v.asDictionary().empty()) {
                out += "<dict/>";
                break;
            }
            out += "<dict>\n";
            for (const auto& [k, item] : v.asDictionary()) {
                out += tabs + "\t<key>";
                escapeXml(out, k);
                out += "</key>\n";
                if (!writeNode(out, item, indent + 1)) return false;
            }
            out += tabs + "</dict>";
            break;
    }
    out += '\n';
    return true;
}

}  // namespace

namespace {

constexpr std::size_t kBinaryTrailer = 32;

std::uint64_t bigEndian(const std::uint8_t* p, std::size_t n) {
    std::uint64_t v = 0;
    for (std::size_t i = 0; i < n; ++i) v = (v << 8) | p[i];
    return v;
}

// Every text object of a binary property list, checked for a zero unit, and every integer for a
// value of 64 signed bits; false when the object table cannot be walked (libplist would refuse
// such a file anyway).
bool binaryObjectsReadAsWritten(const Data& b) {
    const std::size_t tableLimit = b.size() - kBinaryTrailer;
    return forEachBinaryObject(b, [&](std::size_t at) {
        const std::uint8_t marker = b[at];
        const unsigned kind = marker >> 4;
        if (marker == 0x14) {
            // Sixteen bytes, signed, are how writers give 2^63 to 2^64-1; libplist keeps only the
            // low eight, which would read as a negative number (or, for any other value beyond 64
            // bits, as some other one).
            if (tableLimit - at - 1 < 16) return false;
            const std::uint64_t high = bigEndian(b.data() + at + 1, 8), low = bigEndian(b.data() + at + 9, 8);
            return (high == 0 && low <= std::uint64_t(INT64_MAX)) || (high == UINT64_MAX && low > std::uint64_t(INT64_MAX));
        }
        if (kind != 0x5 && kind != 0x6) return true;  // ASCII and UTF-16 texts (keys are texts too)
        std::uint64_t units = marker & 0x0F, p = at + 1;
        if (units == 0x0F) {  // the count follows as an integer object
            if (p >= tableLimit || (b[std::size_t(p)] & 0xF0) != 0x10 || (b[std::size_t(p)] & 0x0F) > 3) return false;
            const std::size_t n = std::size_t(1) << (b[std::size_t(p)] & 0x0F);
            if (n > tableLimit - p - 1) return false;
            units = bigEndian(b.data() + p + 1, n);
            p += 1 + n;
        }
        const std::uint64_t unitSize = kind == 0x6 ? 2 : 1;
        if (p > tableLimit || units > (tableLimit - p) / unitSize) return false;
        const std::uint8_t* text = b.data() + p;
        for (std::uint64_t u = 0; u < units; ++u)
            if (text[u * unitSize] == 0 && (unitSize == 1 || text[u * unitSize + 1] == 0)) return false;
        return true;
    });
}

bool isXmlSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// An integer's text that libplist reads as the number it spells, which fits 64 signed bits: blanks
// around an optional sign and decimal digits, or "0x" and hexadecimal ones. libplist would read a
// decimal number with a leading zero in octal, one beyond 64 bits as the largest it holds or
// wrapped, and text that is no number (or none) as 0.
bool isIntegerText(std::string_view t) {
    while (!t.empty() && isXmlSpace(t.front())) t.remove_prefix(1);
    while (!t.empty() && isXmlSpace(t.back())) t.remove_suffix(1);
    const bool negative = !t.empty() && t[0] == '-';
    if (!t.empty() && (t[0] == '-' || t[0] == '+')) t.remove_prefix(1);
    std::uint64_t base = 10;
    if (t.size() > 2 && t[0] == '0' && (t[1] == 'x' || t[1] == 'X')) {
        base = 16;
        t.remove_prefix(2);
    } else if (t.size() > 1 && t[0] == '0') {
        return false;
    }
    if (t.empty()) return false;
    const std::uint64_t limit = negative ? std::uint64_t(INT64_MAX) + 1 : std::uint64_t(INT64_MAX);
    std::uint64_t v = 0;
    for (char c : t) {
        std::uint64_t digit = 0;
        if (c >= '0' && c <= '9') digit = std::uint64_t(c - '0');
        else if (base == 16 && c >= 'a' && c <= 'f') digit = std::uint64_t(c - 'a' + 10);
        else if (base == 16 && c >= 'A' && c <= 'F') digit = std::uint64_t(c - 'A' + 10);
        else return false;
        if (v > (limit - digit) / base) return false;
        v = v * base + digit;
    }
    return true;
}

// Every <integer> element of an XML property list, found as libplist finds elements (comments,
// character data, processing instructions and the document type passed over), holds the text of a number that
// fits 64 signed bits and nothing else; an empty one, which libplist reads as 0, holds none.
bool xmlIntegersReadAsWritten(std::string_view x) {
    std::size_t at = 0;
    auto skipPast = [&](std::size_t from, std::string_view end) {
        const std::size_t e = x.find(end, from);
        at = e == std::string_view::npos ? x.size() : e + end.size();
    };
    while ((at = x.find('<', at)) != std::string_view::npos) {
        const std::string_view rest = x.substr(at);
        if (rest.starts_with("<!--")) {
            skipPast(at + 4, "-->");
        } else if (rest.starts_with("<![CDATA[")) {
            skipPast(at + 9, "]]>");
        } else if (rest.starts_with("<?")) {
            skipPast(at + 2, "?>");
        } else if (rest.starts_with("<!")) {
            const std::size_t close = x.find('>', at), bracket = x.find('[', at);
            if (bracket < close) skipPast(bracket, "]>");
            else at = close == std::string_view::npos ? x.size() : close + 1;
        } else {
            std::size_t nameEnd = 1;
            while (nameEnd < rest.size() && !std::strchr(" \t\r\n<>", rest[nameEnd])) ++nameEnd;
            std::string_view name = rest.substr(1, nameEnd - 1);
            if (name.ends_with('/')) name.remove_suffix(1);  // "<integer/>"
            if (name != "integer") {
                ++at;
                continue;
            }
            const std::size_t close = x.find('>', at);
            if (close == std::string_view::npos) return true;  // no element at all: libplist refuses it
            if (x[close - 1] == '/') return false;
            const std::size_t end = x.find('<', close + 1);
            if (end == std::string_view::npos || !x.substr(end).starts_with("</integer")) return false;
            if (!isIntegerText(x.substr(close + 1, end - close - 1))) return false;
            at = end;
        }
    }
    return true;
}

}  // namespace

bool forEachBinaryObject(const Data& b, const std::function<bool(std::size_t offset)>& visit) {
    constexpr std::size_t kHeader = 8;
    if (b.size() < kHeader + kBinaryTrailer) return false;
    const std::uint8_t* t = b.data() + b.size() - kBinaryTrailer;
    const std::size_t offsetSize = t[6];
    const std::uint64_t count = bigEndian(t + 8, 8), table = bigEndian(t + 24, 8);
    const std::uint64_t tableLimit = b.size() - kBinaryTrailer;
    if (offsetSize < 1 || offsetSize > 8 || table < kHeader || table > tableLimit ||
        count > (tableLimit - table) / offsetSize)
        return false;
    for (std::uint64_t i = 0; i < count; ++i) {
        const std::uint64_t at = bigEndian(b.data() + table + i * offsetSize, offsetSize);
        if (at < kHeader || at >= tableLimit) return false;
        if (!visit(std::size_t(at))) return false;
    }
    return true;
}

bool isPropertyListDate(double secondsSinceReference) {
    // 0001-01-01T00:00:00Z and 10000-01-01T00:00:00Z, in seconds since 2001-01-01.
    constexpr double kFirst = -63113904000.0, kEnd = 252423993600.0;
    return secondsSinceReference >= kFirst && secondsSinceReference < kEnd;  // false for NaN
}

bool safeToParse(const Data& bytes) {
    if (bytes.empty() || bytes.size() > UINT32_MAX) return false;
    const char* p = reinterpret_cast<const char*>(bytes.data());
    if (plist_is_binary(p, uint32_t(bytes.size()))) return binaryObjectsReadAsWritten(bytes);
    // XML cannot hold U+0000; libplist keeps a raw zero byte inside a text and then aborts on it.
    return std::memchr(p, 0, bytes.size()) == nullptr && xmlIntegersReadAsWritten(std::string_view(p, bytes.size()));
}

std::optional<Value> parse(const Data& bytes) {
    if (!safeToParse(bytes)) return std::nullopt;
    plist_t root = nullptr;
    const char* p = reinterpret_cast<const char*>(bytes.data());
    if (plist_is_binary(p, uint32_t(bytes.size())))
        plist_from_bin(p, uint32_t(bytes.size()), &root);
    else
        plist_from_xml(p, uint32_t(bytes.size()), &root);
    if (!root) return std::nullopt;
    auto v = fromNode(root, 0);
    plist_free(root);
    return v;
}

std::optional<Value> readFile(const std::string& path, int* error) {
    auto bytes = FileManager::readFile(path, 64u << 20, error);
    if (!bytes) return std::nullopt;
    return parse(*bytes);
}

std::optional<std::string> toXml(const Value& v) {
    std::string out =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
        "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
        "<plist version=\"1.0\">\n";
    if (!writeNode(out, v, 0)) return std::nullopt;
    out += "</plist>\n";
    return out;
}

bool writeXmlFile(const std::string& path, const Value& v) {
    auto xml = toXml(v);
    return xml && FileManager::writeFile(path, *xml, true);
}

}  // namespace fnd::plist
