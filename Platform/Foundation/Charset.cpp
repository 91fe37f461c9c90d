#include "Foundation/Charset.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdint>

#include <iconv.h>
#include <uchardet/uchardet.h>

#include <memory>
#include <unordered_map>

#include "Foundation/Text.h"

namespace fnd::text {

namespace {
// A converter from the set to UTF-8, kept open for the thread's life: iconv_open loads the set's
// module and iconv_close unloads it once a few others were closed, so a reader that tries several
// sets on each text (the scanner) would load them again every time, at hundreds of microseconds a
// text. The names come from outside too, in any spelling iconv takes: a few dozen are kept at most.
// -1 for a set iconv does not know.
iconv_t converterFrom(const std::string& charset) {
    struct Converters {
        std::unordered_map<std::string, iconv_t> open;
        void closeAll() {
            for (const auto& [name, cd] : open) iconv_close(cd);
            open.clear();
        }
        ~Converters() { closeAll(); }
    };
    thread_local Converters converters;
    if (const auto found = converters.open.find(charset); found != converters.open.end()) return found->second;
    const iconv_t cd = iconv_open("UTF-8", charset.c_str());
    if (cd == iconv_t(-1)) return cd;
    if (converters.open.size() >= 32) converters.closeAll();
    converters.open.emplace(charset, cd);
    return cd;
}

// Bytes in a set iconv knows by the name, as UTF-8; none when it does not know it or the bytes are
// not valid in it. The name has been checked to be a plain one.
std::optional<std::string> iconvToUtf8(std::string_view bytes, const std::string& charset) {
    const iconv_t cd = converterFrom(charset);
    if (cd == iconv_t(-1)) return std::nullopt;
    iconv(cd, nullptr, nullptr, nullptr, nullptr);  // back to the initial shift state
    std::string out;
    char* in = const_cast<char*>(bytes.data());
    std::size_t inLeft = bytes.size();
    char buffer[1024];
    bool ok = true;
    // The final call with no input flushes a stateful set's shift back to its initial state.
    for (bool flushing = false;;) {
        char* to = buffer;
        std::size_t toLeft = sizeof buffer;
        const std::size_t r = flushing ? iconv(cd, nullptr, nullptr, &to, &toLeft) : iconv(cd, &in, &inLeft, &to, &toLeft);
        out.append(buffer, std::size_t(to - buffer));
        if (r == std::size_t(-1) && errno == E2BIG) continue;
        if (r == std::size_t(-1)) {
            ok = false;  // an invalid or cut-off sequence
            break;
        }
        if (flushing) break;
        flushing = true;
    }
    if (!ok || !isValidUtf8(out)) return std::nullopt;
    return out;
}

// ISO-2022-CN and ISO-2022-CN-EXT (RFC 1922), read here rather than by iconv: its converters keep
// the set SO shifted to when a new designation comes inside a shifted run, reading what follows
// "ESC $ ) G" as GB2312 (中華民國 as 中徂漆傧), though their own writer puts that designation there
// whenever traditional text starts with a character GB2312 also has; and they take an SO before
// any designation as GB2312. Here every designation counts from where it stands, and the
// characters of each set are converted by iconv's sets of the same codes: GB2312 as EUC-CN, the
// CNS 11643 planes as EUC-TW (plane 1 in two bytes, planes 2 to 7 after 0x8E 0xA2 to 0xA7), and
// ISO-IR-165, which iconv has in no set of its own, as a run its ISO-2022-CN-EXT converter is
// given designated before the shift, the one form that converter reads right.
class Iso2022CnReader {
public:
    explicit Iso2022CnReader(bool extended) : extended_(extended) {}

    std::optional<std::string> read(std::string_view bytes) {
        for (std::size_t i = 0; i < bytes.size();) {
            const unsigned char c = static_cast<unsigned char>(bytes[i]);
            if (c >= 0x80) return std::nullopt;  // a 7-bit set
            if (c == kEsc) {
                const std::size_t used = escape(bytes.substr(i));
                if (used == 0) return std::nullopt;
                i += used;
            } else if (c == kSO) {
                if (g1_ == Set::None) return std::nullopt;  // no set to shift to: its bytes mean nothing
                shifted_ = true;
                afterSingleShift_ = Seen::Nothing;
                ++i;
            } else if (c == kSI) {
                // glibc's writer takes a single shift for a locking one: after a character by SS2
                // or SS3 it writes the next characters' bytes with no SO (and those of plane 2
                // with no SS2), then an SI that shifts back from a run never entered. Those bytes
                // read as ASCII here and as other characters nowhere, so such text cannot be read.
                if (!shifted_ && afterSingleShift_ == Seen::Letters) return std::nullopt;
                shifted_ = false;
                afterSingleShift_ = Seen::Nothing;
                ++i;
            } else if (c == '\r' || c == '\n') {
                // A line ends in ASCII, and its designations with it: the next line designates
                // again what it uses. A shift left open across the end could only be guessed at.
                if (shifted_) return std::nullopt;
                g1_ = g2_ = g3_ = Set::None;
                afterSingleShift_ = Seen::Nothing;
                if (!text(char(c))) return std::nullopt;
                ++i;
            } else if (shifted_ && c > 0x20) {
                if (i + 1 == bytes.size() || !character(g1_, bytes[i], bytes[i + 1])) return std::nullopt;
                i += 2;
            } else {
                // ASCII, and in a shifted run the space and controls, which have no two-byte form.
                if (!shifted_ && c > 0x20 && c < 0x7F && afterSingleShift_ == Seen::Character) afterSingleShift_ = Seen::Letters;
                if (!text(char(c))) return std::nullopt;
                ++i;
            }
        }
        if (!flush()) return std::nullopt;
        return std::move(out_);
    }

private:
    static constexpr unsigned char kEsc = 0x1B, kSO = 0x0E, kSI = 0x0F;
    // The sets a designation names; the CNS 11643 planes in order, so that plane n is Cns1 + n - 1.
    enum class Set : std::uint8_t { None, Gb2312, IsoIr165, Cns1, Cns2, Cns3, Cns4, Cns5, Cns6, Cns7 };
    // How a run of characters is handed to iconv.
    enum class Run : std::uint8_t { None, EucCn, EucTw, IsoIr165 };

    // The escape at the start of `s`: a designation or a single shift with its character; the
    // bytes it takes, 0 for one this set does not have or one cut off.
    std::size_t escape(std::string_view s) {
        if (s.size() >= 4 && s[1] == '$') {
            const char to = s[2], final = s[3];
            if (to == ')' && final == 'A') g1_ = Set::Gb2312;
            else if (to == ')' && final == 'G') g1_ = Set::Cns1;
            else if (to == ')' && final == 'E' && extended_) g1_ = Set::IsoIr165;
            else if (to == '*' && final == 'H') g2_ = Set::Cns2;
            else if (to == '+' && final >= 'I' && final <= 'M' && extended_) g3_ = Set(int(Set::Cns3) + (final - 'I'));
            else return 0;
            return 4;
        }
        if (s.size() >= 4 && (s[1] == 'N' || (s[1] == 'O' && extended_))) {
            // SS2 and SS3: the next two bytes only are a character of the set designated for them.
            const Set set = s[1] == 'N' ? g2_ : g3_;
            if (set == Set::None || !character(set, s[2], s[3])) return 0;
            if (!shifted_ && afterSingleShift_ == Seen::Nothing) afterSingleShift_ = Seen::Character;
            return 4;
        }
        return 0;
    }

    bool character(Set set, char first, char second) {
        auto graphic = [](char b) { return b >= 0x21 && b <= 0x7E; };
        if (!graphic(first) || !graphic(second)) return false;
        const Run run = set == Set::Gb2312 ? Run::EucCn : set == Set::IsoIr165 ? Run::IsoIr165 : Run::EucTw;
        if (run != run_ && !flush()) return false;
        run_ = run;
        if (run == Run::IsoIr165) {
            pending_ += first;
            pending_ += second;
            return true;
        }
        if (set >= Set::Cns2) {
            pending_ += '\x8E';
            pending_ += char(0xA2 + (int(set) - int(Set::Cns2)));
        }
        pending_ += char(first | 0x80);
        pending_ += char(second | 0x80);
        return true;
    }

    bool text(char c) {
        if (!flush()) return false;
        out_ += c;
        return true;
    }

    // Converts the characters gathered since the last change of set.
    bool flush() {
        std::optional<std::string> converted;
        switch (run_) {
            case Run::None: return true;
            case Run::EucCn: converted = iconvToUtf8(pending_, "EUC-CN"); break;
            case Run::EucTw: converted = iconvToUtf8(pending_, "EUC-TW"); break;
            case Run::IsoIr165: converted = iconvToUtf8("\x1B$)E\x0E" + pending_ + "\x0F", "ISO-2022-CN-EXT"); break;
        }
        run_ = Run::None;
        pending_.clear();
        if (!converted) return false;
        out_ += *converted;
        return true;
    }

    // Outside a shifted run, since the last SO, SI or line end: nothing yet, a character by a
    // single shift, or ASCII letters after one.
    enum class Seen : std::uint8_t { Nothing, Character, Letters };

    const bool extended_;
    Set g1_ = Set::None, g2_ = Set::None, g3_ = Set::None;
    bool shifted_ = false;
    Seen afterSingleShift_ = Seen::Nothing;
    Run run_ = Run::None;
    std::string pending_, out_;
};

// Which of iconv's names for its ISO-2022-CN converters (in any case) the name is, so that those
// converters are never used: 0 for none, 1 for ISO-2022-CN, 2 for ISO-2022-CN-EXT.
int iso2022CnName(const std::string& charset) {
    std::string upper(charset);
    for (char& c : upper) c = char(std::toupper(static_cast<unsigned char>(c)));
    if (upper == "ISO-2022-CN" || upper == "ISO2022CN" || upper == "CSISO2022CN") return 1;
    if (upper == "ISO-2022-CN-EXT" || upper == "ISO2022CNEXT") return 2;
    return 0;
}
}  // namespace

std::optional<std::string> toUtf8FromCharset(std::string_view bytes, const std::string& charset) {
    // The name often comes from outside (a card's CHARSET): only a plain set name reaches iconv,
    // never its "//" options or a path.
    const bool plainName = !charset.empty() && charset.size() <= 40 && std::all_of(charset.begin(), charset.end(), [](char c) {
        return std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_' || c == '.' || c == ':';
    });
    if (!plainName) return std::nullopt;
    if (const int cn = iso2022CnName(charset)) return Iso2022CnReader(cn == 2).read(bytes);
    return iconvToUtf8(bytes, charset);
}

namespace {
// The standard's label table, grouped by encoding as it lists them, with iconv's name for each
// encoding. Where the standard reads a label as a larger set than its name says, so does iconv's
// name: the GBK labels as GB18030, Big5 as Big5-HKSCS, EUC-KR as CP949, ISO-8859-1 and ASCII as
// windows-1252. ISO-2022-JP is read with iconv's JIS X 0213 form, the one that knows the escape to
// half-width katakana the standard reads; it reads every JIS X 0208 code alike.
struct LabelGroup {
    std::string_view encoding;
    std::string_view labels;  // separated by spaces, lower case
};
constexpr LabelGroup kLabelGroups[] = {
    {"UTF-8", "unicode-1-1-utf-8 unicode11utf8 unicode20utf8 utf-8 utf8 x-unicode20utf8"},
    {"IBM866", "866 cp866 csibm866 ibm866"},
    {"ISO-8859-2", "csisolatin2 iso-8859-2 iso-ir-101 iso8859-2 iso88592 iso_8859-2 iso_8859-2:1987 l2 latin2"},
    {"ISO-8859-3", "csisolatin3 iso-8859-3 iso-ir-109 iso8859-3 iso88593 iso_8859-3 iso_8859-3:1988 l3 latin3"},
    {"ISO-8859-4", "csisolatin4 iso-8859-4 iso-ir-110 iso8859-4 iso88594 iso_8859-4 iso_8859-4:1988 l4 latin4"},
    {"ISO-8859-5", "csisolatincyrillic cyrillic iso-8859-5 iso-ir-144 iso8859-5 iso88595 iso_8859-5 iso_8859-5:1988"},
    {"ISO-8859-6", "arabic asmo-708 csiso88596e csiso88596i csisolatinarabic ecma-114 iso-8859-6 iso-8859-6-e iso-8859-6-i "
                   "iso-ir-127 iso8859-6 iso88596 iso_8859-6 iso_8859-6:1987"},
    {"ISO-8859-7", "csisolatingreek ecma-118 elot_928 greek greek8 iso-8859-7 iso-ir-126 iso8859-7 iso88597 iso_8859-7 "
                   "iso_8859-7:1987 sun_eu_greek"},
    {"ISO-8859-8", "csiso88598e csisolatinhebrew hebrew iso-8859-8 iso-8859-8-e iso-ir-138 iso8859-8 iso88598 iso_8859-8 "
                   "iso_8859-8:1988 visual"},
    {"ISO-8859-8", "csiso88598i iso-8859-8-i logical"},  // the same characters, in logical order
    {"ISO-8859-10", "csisolatin6 iso-8859-10 iso-ir-157 iso8859-10 iso885910 l6 latin6"},
    {"ISO-8859-13", "iso-8859-13 iso8859-13 iso885913"},
    {"ISO-8859-14", "iso-8859-14 iso8859-14 iso885914"},
    {"ISO-8859-15", "csisolatin9 iso-8859-15 iso8859-15 iso885915 iso_8859-15 l9"},
    {"ISO-8859-16", "iso-8859-16"},
    {"KOI8-R", "cskoi8r koi koi8 koi8-r koi8_r"},
    {"KOI8-U", "koi8-ru koi8-u"},
    {"MACINTOSH", "csmacintosh mac macintosh x-mac-roman"},
    {"CP874", "dos-874 iso-8859-11 iso8859-11 iso885911 tis-620 windows-874"},
    {"WINDOWS-1250", "cp1250 windows-1250 x-cp1250"},
    {"WINDOWS-1251", "cp1251 windows-1251 x-cp1251"},
    {"WINDOWS-1252", "ansi_x3.4-1968 ascii cp1252 cp819 csisolatin1 ibm819 iso-8859-1 iso-ir-100 iso8859-1 iso88591 "
                     "iso_8859-1 iso_8859-1:1987 l1 latin1 us-ascii windows-1252 x-cp1252"},
    {"WINDOWS-1253", "cp1253 windows-1253 x-cp1253"},
    {"WINDOWS-1254", "cp1254 csisolatin5 iso-8859-9 iso-ir-148 iso8859-9 iso88599 iso_8859-9 iso_8859-9:1989 l5 latin5 "
                     "windows-1254 x-cp1254"},
    {"WINDOWS-1255", "cp1255 windows-1255 x-cp1255"},
    {"WINDOWS-1256", "cp1256 windows-1256 x-cp1256"},
    {"WINDOWS-1257", "cp1257 windows-1257 x-cp1257"},
    {"WINDOWS-1258", "cp1258 windows-1258 x-cp1258"},
    {"MAC-CYRILLIC", "x-mac-cyrillic x-mac-ukrainian"},
    {"GB18030", "chinese csgb2312 csiso58gb231280 gb2312 gb_2312 gb_2312-80 gbk iso-ir-58 x-gbk"},
    {"GB18030", "gb18030"},
    {"BIG5-HKSCS", "big5 big5-hkscs cn-big5 csbig5 x-x-big5"},
    {"EUC-JP", "cseucpkdfmtjapanese euc-jp x-euc-jp"},
    {"ISO-2022-JP-3", "csiso2022jp iso-2022-jp"},
    {"CP932", "csshiftjis ms932 ms_kanji shift-jis shift_jis sjis windows-31j x-sjis"},
    {"CP949", "cseuckr csksc56011987 euc-kr iso-ir-149 korean ks_c_5601-1987 ks_c_5601-1989 ksc5601 ksc_5601 windows-949"},
    {"UTF-16BE", "unicodefffe utf-16be"},
    {"UTF-16LE", "csunicode iso-10646-ucs-2 ucs-2 unicode unicodefeff utf-16 utf-16le"},
    // The standard reads these 7-bit sets as no text, since their shifts can hide markup from a
    // page's reader. No reader here takes markup by a label: cards are text, and the Korean and
    // Chinese mail programs that wrote them used these sets. iconv has no HZ (decoded here).
    {"ISO-2022-KR", "csiso2022kr iso-2022-kr"},
    {"ISO-2022-CN", "iso-2022-cn"},
    {"ISO-2022-CN-EXT", "iso-2022-cn-ext"},
    {"HZ-GB-2312", "hz-gb-2312"},
    // Labels of no text: one the standard gives to what must not be read, and a set of the web's
    // own (bytes as private-use characters, no text of a card).
    {"", "replacement x-user-defined"},
};

const std::unordered_map<std::string_view, std::string_view>& labelTable() {
    static const auto table = [] {
        std::unordered_map<std::string_view, std::string_view> t;
        for (const LabelGroup& g : kLabelGroups) {
            for (std::size_t at = 0; at < g.labels.size();) {
                const std::size_t end = std::min(g.labels.find(' ', at), g.labels.size());
                t.emplace(g.labels.substr(at, end - at), g.encoding);
                at = end + 1;
            }
        }
        return t;
    }();
    return table;
}

bool isAsciiWhiteSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\f' || c == '\r'; }

std::string_view trimmedLabel(std::string_view label) {
    while (!label.empty() && isAsciiWhiteSpace(label.front())) label.remove_prefix(1);
    while (!label.empty() && isAsciiWhiteSpace(label.back())) label.remove_suffix(1);
    return label;
}

bool startsWith(std::string_view bytes, std::string_view mark) { return bytes.substr(0, mark.size()) == mark; }

// The UTF-16 labels that say in which order the bytes come.
bool namesByteOrder(std::string_view label) {
    label = trimmedLabel(label);
    for (std::string_view named : {"utf-16le", "utf-16be", "unicodefeff", "unicodefffe"})
        if (equalsIgnoringCase(label, named)) return true;
    return false;
}

// The byte order UTF-16 text without a mark shows: an ASCII character, such as the ";" a name's
// parts are split at, has its zero byte first in big-endian text and second in little-endian. An
// order is shown when at least two units, and half of all, read as ASCII in it and more than in
// the other; a few ideographs alone show none (一 is 4E 00, which reads as "N" the other way).
std::optional<std::string_view> utf16OrderShown(std::string_view bytes) {
    auto ascii = [](char c) { return c != 0 && static_cast<unsigned char>(c) < 0x80; };
    std::size_t big = 0, little = 0;
    for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
        if (bytes[i] == 0 && ascii(bytes[i + 1])) ++big;
        if (bytes[i + 1] == 0 && ascii(bytes[i])) ++little;
    }
    const std::size_t units = bytes.size() / 2;
    if (big >= 2 && big > little && 2 * big >= units) return "UTF-16BE";
    if (little >= 2 && little > big && 2 * little >= units) return "UTF-16LE";
    return std::nullopt;
}

// Sets written in 7-bit bytes whose escapes or shifts change what the bytes after them mean.
bool isSevenBitShiftedSet(std::string_view encoding) { return startsWith(encoding, "ISO-2022-") || encoding == "HZ-GB-2312"; }

// HZ (RFC 1843) as GB2312's 8-bit bytes: "~{" and "~}" enter and leave two-byte mode, whose bytes
// are GB2312's less 0x80; "~~" is "~" and "~" before a line end joins the lines. Any other escape,
// an 8-bit byte or an odd byte in two-byte mode is no HZ.
std::optional<std::string> gb2312FromHz(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size());
    bool twoByte = false;
    for (std::size_t i = 0; i < bytes.size();) {
        const char c = bytes[i];
        if (static_cast<unsigned char>(c) >= 0x80) return std::nullopt;
        if (c == '~') {
            if (i + 1 == bytes.size()) return std::nullopt;
            const char next = bytes[i + 1];
            if (!twoByte && next == '~') out += '~';
            else if (!twoByte && next == '{') twoByte = true;
            else if (twoByte && next == '}') twoByte = false;
            else if (twoByte || next != '\n') return std::nullopt;
            i += 2;
        } else if (!twoByte) {
            out += c;
            ++i;
        } else {
            auto inRange = [](char b) { return b >= 0x21 && b <= 0x7E; };
            if (i + 1 == bytes.size() || !inRange(c) || !inRange(bytes[i + 1])) return std::nullopt;
            out += char(c | 0x80);
            out += char(bytes[i + 1] | 0x80);
            i += 2;
        }
    }
    return out;
}

// The label's entry in the standard's table: an iconv name, the empty name for a label of no
// text, none for a label the standard does not know.
std::optional<std::string_view> standardEntry(std::string_view label) {
    label = trimmedLabel(label);
    char lower[24];
    if (label.size() > sizeof lower) return std::nullopt;
    for (std::size_t i = 0; i < label.size(); ++i) {
        const char c = label[i];
        lower[i] = c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
    }
    const auto& table = labelTable();
    const auto it = table.find(std::string_view(lower, label.size()));
    if (it == table.end()) return std::nullopt;
    return it->second;
}
}  // namespace

std::optional<std::string_view> encodingForLabel(std::string_view label) {
    const std::optional<std::string_view> entry = standardEntry(label);
    if (!entry || entry->empty()) return std::nullopt;
    return entry;
}

std::optional<std::string> toUtf8FromLabel(std::string_view bytes, std::string_view label) {
    const std::optional<std::string_view> encoding = standardEntry(label);
    if (!encoding) return toUtf8FromCharset(bytes, std::string(trimmedLabel(label)));
    if (encoding->empty()) return std::nullopt;
    if (*encoding == "UTF-8") {
        if (startsWith(bytes, "\xEF\xBB\xBF")) bytes.remove_prefix(3);
        if (!isValidUtf8(bytes)) return std::nullopt;
        return std::string(bytes);
    }
    if (*encoding == "UTF-16LE" || *encoding == "UTF-16BE") {
        std::string_view order = *encoding;
        if (startsWith(bytes, "\xFF\xFE") || startsWith(bytes, "\xFE\xFF")) {
            order = bytes[0] == '\xFF' ? "UTF-16LE" : "UTF-16BE";
            bytes.remove_prefix(2);
        } else if (!namesByteOrder(label)) {
            // "UTF-16" without a mark is big-endian (RFC 2781), unlike the standard, which reads
            // a page so labelled as little-endian; the other labels of no order keep its reading.
            if (equalsIgnoringCase(trimmedLabel(label), "utf-16")) order = "UTF-16BE";
            if (const auto shown = utf16OrderShown(bytes)) order = *shown;
            // Bytes that are UTF-16 in one order only show that order.
            std::optional<std::string> text = toUtf8FromCharset(bytes, std::string(order));
            if (!text) text = toUtf8FromCharset(bytes, order == "UTF-16BE" ? "UTF-16LE" : "UTF-16BE");
            return text;
        }
        return toUtf8FromCharset(bytes, std::string(order));
    }
    if (*encoding == "HZ-GB-2312") {
        const std::optional<std::string> gb = gb2312FromHz(bytes);
        return gb ? toUtf8FromCharset(*gb, "GB18030") : std::nullopt;
    }
    // Every other set of the table reads 7-bit bytes as ASCII; most values of a card are such
    // text, and are spared the converter.
    if (!isSevenBitShiftedSet(*encoding) && isAscii(bytes)) return std::string(bytes);
    return toUtf8FromCharset(bytes, std::string(*encoding));
}

bool isKnownCharsetLabel(std::string_view label) {
    if (standardEntry(label)) return true;
    return toUtf8FromCharset({}, std::string(trimmedLabel(label))).has_value();
}

std::string detectCharset(std::string_view bytes) {
    // One detector a thread, reset for each text: a new one builds its forty-odd probers, which
    // costs more than a short text's detection.
    thread_local const std::unique_ptr<std::remove_pointer_t<uchardet_t>, decltype(&uchardet_delete)> detector(uchardet_new(), &uchardet_delete);
    if (!detector) return {};
    uchardet_reset(detector.get());
    if (uchardet_handle_data(detector.get(), bytes.data(), bytes.size()) != 0) return {};
    uchardet_data_end(detector.get());
    const char* name = uchardet_get_charset(detector.get());
    std::string charset = name ? name : "";
    if (charset == "SHIFT_JIS") return "CP932";
    if (charset == "EUC-KR") return "CP949";
    return charset;
}

bool isMultiByteCharset(std::string_view charset) {
    static constexpr std::string_view kSets[] = {"UTF-8",  "UTF-16",      "UTF-32",      "GB18030",     "BIG5",       "EUC-TW",
                                                 "CP932",  "EUC-JP",      "CP949",       "UHC",         "ISO-2022-JP", "ISO-2022-KR",
                                                 "ISO-2022-CN", "HZ-GB-2312"};
    return std::find(std::begin(kSets), std::end(kSets), charset) != std::end(kSets);
}

}  // namespace fnd::text
