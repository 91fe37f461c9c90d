#include "NetworkTraffic/LegacyDayUsageReader.h"

#include <expat.h>
#ifdef __SSE2__
#include <emmintrin.h>
#endif

#include <array>
#include <charconv>
#include <climits>
#include <clocale>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

#include "Foundation/ISO8601.h"

namespace {

// As deep as the property-list reader goes.
constexpr std::size_t kMaxDepth = 512;

enum class Kind : std::uint8_t { Plist, Array, Dict, Leaf };
// What a container or leaf is to the reader: the list of days, a day, a day's log, one record of
// a log, the value of a key that matters, or anything else (checked, then passed over).
enum class Role : std::uint8_t { Other, Days, Day, Log, Record, Date, Usage, KeyName };
enum class Leaf : std::uint8_t { None, Key, String, Integer, Real, Date, Data, True, False };
enum class Key : std::uint8_t { Other, Date, DayLog, Usage };

struct Frame {
    Kind kind = Kind::Plist;
    Role role = Role::Other;
    Leaf leaf = Leaf::None;
    bool awaitingValue = false;  // dicts: a key was read, its value comes next
    Key key = Key::Other;        // dicts: which key that was
    bool hasValue = false;       // the plist wrapper: it holds its one value
};

// The elements a property list is made of.
enum class PlistElement : std::uint8_t { None, Plist, Array, Dict, Key, String, Integer, Real, Date, Data, True, False };

template <std::size_t N>
bool isWord(std::string_view n, const char (&word)[N]) {
    if (n.size() != N - 1) return false;
    for (std::size_t i = 0; i + 1 < N; ++i)
        if (n[i] != word[i]) return false;
    return true;
}

// An element is met for every value and key of the file: told apart by first letter and length,
// a comparison of a few bytes.
PlistElement elementNamed(std::string_view n) {
    if (n.empty()) return PlistElement::None;
    switch (n[0]) {
        case 'a': return isWord(n, "array") ? PlistElement::Array : PlistElement::None;
        case 'd': return isWord(n, "dict") ? PlistElement::Dict : isWord(n, "date") ? PlistElement::Date : isWord(n, "data") ? PlistElement::Data : PlistElement::None;
        case 'f': return isWord(n, "false") ? PlistElement::False : PlistElement::None;
        case 'i': return isWord(n, "integer") ? PlistElement::Integer : PlistElement::None;
        case 'k': return isWord(n, "key") ? PlistElement::Key : PlistElement::None;
        case 'p': return isWord(n, "plist") ? PlistElement::Plist : PlistElement::None;
        case 'r': return isWord(n, "real") ? PlistElement::Real : PlistElement::None;
        case 's': return isWord(n, "string") ? PlistElement::String : PlistElement::None;
        case 't': return isWord(n, "true") ? PlistElement::True : PlistElement::None;
        default: return PlistElement::None;
    }
}

Leaf leafOf(PlistElement e) {
    switch (e) {
        case PlistElement::Key: return Leaf::Key;
        case PlistElement::String: return Leaf::String;
        case PlistElement::Integer: return Leaf::Integer;
        case PlistElement::Real: return Leaf::Real;
        case PlistElement::Date: return Leaf::Date;
        case PlistElement::Data: return Leaf::Data;
        case PlistElement::True: return Leaf::True;
        case PlistElement::False: return Leaf::False;
        default: return Leaf::None;
    }
}

bool isBlank(const char* s, std::size_t n) {
    for (std::size_t i = 0; i < n; ++i)
        if (s[i] != ' ' && s[i] != '\t' && s[i] != '\n' && s[i] != '\r') return false;
    return true;
}

std::string_view trimmed(std::string_view s) {
    while (!s.empty() && isBlank(s.data(), 1)) s.remove_prefix(1);
    while (!s.empty() && isBlank(s.data() + s.size() - 1, 1)) s.remove_suffix(1);
    return s;
}

// What an <integer>'s text stands for: a whole number of 64 signed bits, one beyond them (a
// counter kept unsigned reaches 2^64 - 1), which no day can hold and which must not wrap into a
// negative one, or no number.
struct IntegerText {
    enum Kind { Fits, TooWide, NoNumber } kind = NoNumber;
    double value = 0;
};

IntegerText integerText(std::string_view s) {
    s = trimmed(s);
    std::int64_t v = 0;
    const auto r = std::from_chars(s.data(), s.data() + s.size(), v);
    if (s.empty() || r.ptr != s.data() + s.size()) return {};
    if (r.ec == std::errc::result_out_of_range) return {IntegerText::TooWide};
    if (r.ec != std::errc()) return {};
    return {IntegerText::Fits, double(v)};
}

// A decimal of at most 19 digits whose digits, read as a whole number, are at most 2^53: that
// number and the power of ten it is divided by are exact doubles, so one division rounds the
// value as from_chars does. False for text of any other form, which from_chars reads.
bool simpleDecimal(std::string_view s, double& out) {
    static constexpr double kPowersOfTen[] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9, 1e10, 1e11,
                                              1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19};
    const char* p = s.data();
    const char* const end = p + s.size();
    const bool negative = p != end && *p == '-';
    if (negative) ++p;
    std::uint64_t digits = 0;
    int count = 0, decimals = 0;
    const char* const whole = p;
    for (; p != end && *p >= '0' && *p <= '9' && count < 20; ++p, ++count) digits = digits * 10 + std::uint64_t(*p - '0');
    if (p == whole) return false;
    if (p != end && *p == '.') {
        const char* const fraction = ++p;
        for (; p != end && *p >= '0' && *p <= '9' && count < 20; ++p, ++count) digits = digits * 10 + std::uint64_t(*p - '0');
        decimals = int(p - fraction);
        if (decimals == 0) return false;
    }
    if (p != end || count > 19 || digits > (std::uint64_t(1) << 53)) return false;
    const double v = double(digits) / kPowersOfTen[decimals];
    out = negative ? -v : v;
    return true;
}

// A real beyond a double's range is still a number, as every reader of property lists takes it:
// infinite when too large (a usage of it leaves only its day out, as "inf" does), zero or a
// subnormal when too small.
std::optional<double> realText(std::string_view s) {
    s = trimmed(s);
    double v = 0;
    if (simpleDecimal(s, v)) return v;
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (s.empty() || end != s.data() + s.size()) return std::nullopt;
    if (ec == std::errc::result_out_of_range) {
        // strtod rounds to what is nearest, infinity included; in the C locale, whatever the app's.
        static const locale_t c = ::newlocale(LC_ALL_MASK, "C", locale_t(0));
        const std::string copy(s);
        return ::strtod_l(copy.c_str(), nullptr, c);
    }
    if (ec != std::errc()) return std::nullopt;
    return v;
}

// Property-list dates are UTC, written "2014-03-09T08:00:00Z".
std::optional<fnd::Date> dateText(std::string_view s) {
    s = trimmed(s);
    if (s.empty() || s.back() != 'Z') return std::nullopt;
    return fnd::parseISO8601(s, fnd::TimeZone::utc());
}


// What the elements mean, whoever takes the text apart: a tokenizer reports each element's start
// and end and the text between them.
class DayListEvents {
public:
    XML_Parser parser = nullptr;  // stopped at a fault, when expat reads
    std::string fault;
    // The open elements: never more than kMaxDepth, so kept in place.
    std::array<Frame, kMaxDepth> stack;
    std::size_t depth = 0;
    // The text of the leaf being read, when it matters: where it lies in the document when it came
    // in one piece from bytes that outlast the read, else its pieces joined in `textCopy`.
    std::string_view text;
    std::string textCopy;
    bool textCopied = false;
    bool sawRoot = false;

    // The day being read, and the log and record inside it.
    std::optional<fnd::Date> date;
    bool dayReadable = true, logReadable = true;
    double daySum = 0, logSum = 0;
    bool usageIsNumber = false;
    double usage = 0;
    std::vector<DataMgr::LegacyDay> days;

    void fail(const char* why) {
        if (fault.empty()) fault = why;
        if (parser) XML_StopParser(parser, XML_FALSE);
    }

    Frame* top() { return depth ? &stack[depth - 1] : nullptr; }

    // Whether a record may be taken whole here (recordOfLog): inside a log, with room for the
    // record and its value.
    bool inLog() const {
        return fault.empty() && depth && depth + 2 <= kMaxDepth && stack[depth - 1].kind == Kind::Array &&
               stack[depth - 1].role == Role::Log;
    }
    // A record of a log whose usage is the number `v`: what its elements, from its dictionary's
    // start to its end, would have left.
    void recordOfLog(double v) {
        usageIsNumber = true;
        takeUsage(v);
        endRecord();
    }
    // A usage is a count of bytes: a negative one, like one that is no number, leaves its day out.
    void takeUsage(double v) {
        if (v < 0) usageIsNumber = false;
        usage = v;
    }
    void endRecord() {
        if (!usageIsNumber) logReadable = false;
        else logSum += usage;
    }
    void push(Frame f) {
        stack[depth++] = f;
        text = {};
        textCopied = false;
    }

    // The role of a value that starts under `parent` (none: the document's own value).
    Role roleOf(const Frame* parent, Kind kind, Leaf leaf) {
        const bool dict = kind == Kind::Dict, array = kind == Kind::Array;
        if (!parent || parent->kind == Kind::Plist) return array ? Role::Days : Role::Other;
        if (parent->kind == Kind::Array) {
            if (parent->role == Role::Days) return dict ? Role::Day : Role::Other;
            if (parent->role == Role::Log) {
                if (!dict) logReadable = false;  // a record that is no dictionary has no usage
                return dict ? Role::Record : Role::Other;
            }
            return Role::Other;
        }
        // The value of a dictionary's key.
        if (parent->role == Role::Day && parent->key == Key::Date) {
            if (leaf != Leaf::Date) date.reset();
            return leaf == Leaf::Date ? Role::Date : Role::Other;
        }
        if (parent->role == Role::Day && parent->key == Key::DayLog) {
            // Only an array is a log; anything else counts as none (a day of 0 bytes).
            dayReadable = true;
            daySum = 0;
            return array ? Role::Log : Role::Other;
        }
        if (parent->role == Role::Record && parent->key == Key::Usage) {
            const bool number = leaf == Leaf::Integer || leaf == Leaf::Real || leaf == Leaf::True || leaf == Leaf::False;
            usageIsNumber = number;
            return number ? Role::Usage : Role::Other;
        }
        return Role::Other;
    }

    // Once a fault is found nothing more is taken in: expat may still report the end of the
    // element whose start was refused.
    void start(PlistElement element) {
        if (!fault.empty()) return;
        Frame* parent = top();
        if (depth >= kMaxDepth) return fail("nested too deeply");
        if (parent && parent->kind == Kind::Leaf) return fail("an element inside a value");
        if (element == PlistElement::Plist) {
            if (parent || sawRoot) return fail("a plist element inside the document");
            push({Kind::Plist});
            return;
        }
        Kind kind = Kind::Leaf;
        const Leaf leaf = leafOf(element);
        if (element == PlistElement::Array) kind = Kind::Array;
        else if (element == PlistElement::Dict) kind = Kind::Dict;
        else if (leaf == Leaf::None) return fail("an element that is no property-list value");

        if (leaf == Leaf::Key) {
            if (!parent || parent->kind != Kind::Dict || parent->awaitingValue) return fail("a key outside a dictionary's keys");
            const bool matters = parent->role == Role::Day || parent->role == Role::Record;
            push({Kind::Leaf, matters ? Role::KeyName : Role::Other, Leaf::Key});
            return;
        }
        if (parent && parent->kind == Kind::Dict) {
            if (!parent->awaitingValue) return fail("a dictionary value without its key");
            parent->awaitingValue = false;
        } else if (parent && parent->kind == Kind::Plist) {
            if (parent->hasValue) return fail("two values in a plist element");
            parent->hasValue = true;
        } else if (!parent) {
            if (sawRoot) return fail("two documents");
        }
        if (!parent || parent->kind == Kind::Plist) sawRoot = true;
        const Role role = roleOf(parent, kind, leaf);
        if (role == Role::Day) {
            date.reset();
            dayReadable = true;
            daySum = 0;
        } else if (role == Role::Log) {
            logReadable = true;
            logSum = 0;
        } else if (role == Role::Record) {
            usageIsNumber = false;
        }
        push({kind, role, leaf});
    }

    void end() {
        if (!fault.empty() || depth == 0) return;
        const Frame f = stack[--depth];
        Frame* parent = top();
        if (f.kind == Kind::Dict && f.awaitingValue) return fail("a key without its value");
        if ((f.leaf == Leaf::True || f.leaf == Leaf::False) && !isBlank(text.data(), text.size()))
            return fail("text inside a Boolean");
        switch (f.role) {
            case Role::KeyName:
                parent->awaitingValue = true;
                parent->key = isWord(text, "date") ? Key::Date : isWord(text, "daylog") ? Key::DayLog : isWord(text, "usage") ? Key::Usage : Key::Other;
                return;
            case Role::Other:
                if (f.leaf == Leaf::Key) parent->awaitingValue = true, parent->key = Key::Other;
                else if (f.leaf == Leaf::Integer && integerText(text).kind == IntegerText::NoNumber) fail("an integer that is no number");
                else if (f.leaf == Leaf::Real && !realText(text)) fail("a real that is no number");
                else if (f.leaf == Leaf::Date && !dateText(text)) fail("a date that is no date");
                return;
            case Role::Date:
                if (!(date = dateText(text))) fail("a date that is no date");
                return;
            case Role::Usage: {
                std::optional<double> v;
                if (f.leaf == Leaf::True || f.leaf == Leaf::False) {
                    v = f.leaf == Leaf::True ? 1.0 : 0.0;
                } else if (f.leaf == Leaf::Integer) {
                    const IntegerText i = integerText(text);
                    if (i.kind == IntegerText::NoNumber) return fail("a usage that is no number");
                    // A usage beyond 64 bits leaves its day out, as one that is no number does.
                    if (i.kind == IntegerText::TooWide) usageIsNumber = false;
                    v = i.value;
                } else if (f.leaf == Leaf::Real) {
                    v = realText(text);
                }
                if (!v) return fail("a usage that is no number");
                takeUsage(*v);
                return;
            }
            case Role::Record:
                endRecord();
                return;
            case Role::Log:
                dayReadable = logReadable;
                daySum = logSum;
                return;
            case Role::Day:
                // Beyond 64 bits a day's total means nothing and cannot be converted.
                if (date && dayReadable && std::isfinite(daySum) && std::fabs(daySum) < 9223372036854775808.0)
                    days.push_back({*date, std::int64_t(daySum)});
                return;
            case Role::Days: return;
        }
    }

    // `lasting`: the text stays where it is until the read ends (the plain scan's document);
    // `blank`: the caller knows it to be blanks only.
    void characters(const char* s, std::size_t n, bool lasting, bool blank = false) {
        if (!fault.empty()) return;
        if (const Frame* f = top(); f && f->kind == Kind::Leaf) {
            // The texts read: keys that matter, numbers and dates (checked even where unused).
            if (f->leaf != Leaf::String && f->leaf != Leaf::Data && (f->leaf != Leaf::Key || f->role == Role::KeyName)) {
                if (!textCopied) {
                    if (lasting && text.empty()) {
                        text = {s, n};
                        return;
                    }
                    textCopy.assign(text);
                    textCopied = true;
                }
                textCopy.append(s, n);
                text = textCopy;
            }
            return;
        }
        if (!blank && !isBlank(s, n)) fail("text between property-list values");
    }

};

// ---- expat ----

void onStart(void* user, const XML_Char* name, const XML_Char**) { static_cast<DayListEvents*>(user)->start(elementNamed(name)); }
void onEnd(void* user, const XML_Char*) { static_cast<DayListEvents*>(user)->end(); }
void onText(void* user, const XML_Char* s, int n) { static_cast<DayListEvents*>(user)->characters(s, std::size_t(n), false); }
void onEntity(void* user, const XML_Char*, int, const XML_Char*, int, const XML_Char*, const XML_Char*, const XML_Char*,
              const XML_Char*) {
    static_cast<DayListEvents*>(user)->fail("the document declares entities");
}

bool readWithExpat(const char* bytes, std::size_t size, DayListEvents& events) {
    XML_Parser parser = XML_ParserCreate("UTF-8");
    if (!parser) return false;
    events.parser = parser;
    XML_SetUserData(parser, &events);
    XML_SetElementHandler(parser, &onStart, &onEnd);
    XML_SetCharacterDataHandler(parser, &onText);
    XML_SetEntityDeclHandler(parser, &onEntity);
    XML_SetParamEntityParsing(parser, XML_PARAM_ENTITY_PARSING_NEVER);
    bool ok = true;
    do {  // expat takes at most INT_MAX bytes a call
        const std::size_t n = std::min<std::size_t>(size, INT_MAX);
        ok = XML_Parse(parser, bytes, int(n), n == size ? XML_TRUE : XML_FALSE) == XML_STATUS_OK;
        bytes += n;
        size -= n;
    } while (ok && size > 0);
    XML_ParserFree(parser);
    events.parser = nullptr;
    return ok && events.fault.empty();
}

// ---- the plain form ----

// The form property-list writers give the file: ASCII without carriage returns, an XML declaration
// of version 1.0 in UTF-8, a document type without an internal subset, elements of at most one
// attribute, and text without references, comments or character data sections. Taken apart by a
// scan for '<'; whatever else the scan meets is left to expat, from the start.
class PlainScan {
public:
    enum class Result { Read, Fault, NotPlain };

    PlainScan(const char* bytes, std::size_t size, DayListEvents& events) : p_(bytes), end_(bytes + size), events_(events) {}

    Result run() {
        if (!declaration()) return Result::NotPlain;
        bool sawType = false;
        while (true) {
            blanks();
            if (p_ == end_) return Result::NotPlain;  // no element
            if (*p_ != '<') return Result::NotPlain;
            if (startsWith("<!DOCTYPE")) {
                if (sawType || !documentType()) return Result::NotPlain;
                sawType = true;
                continue;
            }
            break;
        }
        // The names of the open elements, which their ends must repeat. The events refuse an
        // element beyond kMaxDepth, so no more are ever open.
        std::array<std::string_view, kMaxDepth> open;
        std::size_t opened = 0;
        while (true) {
            if (p_ == end_) return Result::NotPlain;
            if (*p_ != '<') {
                const char* from = p_;
                const bool blank = plainText();
                if (p_ != end_ && *p_ != '<') return Result::NotPlain;
                events_.characters(from, std::size_t(p_ - from), true, blank);
            } else if (p_ + 1 != end_ && p_[1] == '/') {
                p_ += 2;
                if (opened == 0 || !takeName(open[opened - 1])) return Result::NotPlain;
                blanks();
                if (p_ == end_ || *p_ != '>') return Result::NotPlain;
                ++p_;
                --opened;
                events_.end();
            } else if (events_.inLog() && record()) {
                continue;
            } else {
                ++p_;
                const std::string_view name = this->name();
                if (name.empty()) return Result::NotPlain;
                bool empty = false;
                if (!restOfTag(empty)) return Result::NotPlain;
                events_.start(elementNamed(name));
                if (empty) {
                    if (events_.fault.empty()) events_.end();
                } else if (events_.fault.empty()) {
                    open[opened++] = name;
                }
            }
            if (!events_.fault.empty()) return Result::Fault;
            if (opened == 0) break;
        }
        blanks();
        return p_ == end_ ? Result::Read : Result::NotPlain;
    }

private:
    static bool blank(char c) { return c == ' ' || c == '\t' || c == '\n'; }
    // The characters of plain text: printable ASCII without references or "]]>", tabs, line feeds.
    static constexpr auto kPlainText = [] {
        std::array<bool, 256> t{};
        for (int c = 0x20; c < 0x7F; ++c) t[std::size_t(c)] = c != '&' && c != ']' && c != '<';
        t['\t'] = t['\n'] = true;
        return t;
    }();
    static constexpr auto kNameStart = [] {
        std::array<bool, 256> t{};
        for (int c = 'a'; c <= 'z'; ++c) t[std::size_t(c)] = t[std::size_t(c - 'a' + 'A')] = true;
        t['_'] = t[':'] = true;
        return t;
    }();
    static constexpr auto kNameChar = [] {
        std::array<bool, 256> t = kNameStart;
        for (int c = '0'; c <= '9'; ++c) t[std::size_t(c)] = true;
        t['-'] = t['.'] = true;
        return t;
    }();
    static bool nameStart(char c) { return kNameStart[static_cast<unsigned char>(c)]; }
    static bool nameChar(char c) { return kNameChar[static_cast<unsigned char>(c)]; }

    // Passes the plain text from here, stopping at what is not (the '<' that ends it, when the
    // document is plain); whether it was all blanks. Sixteen bytes at a time where there are as
    // many: most texts of the file are the line breaks and tabs between two tags, or a number.
    bool plainText() {
        bool allBlank = true;
#ifdef __SSE2__
        while (end_ - p_ >= 16) {
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p_));
            auto eq = [&v](char c) { return _mm_cmpeq_epi8(v, _mm_set1_epi8(c)); };
            const __m128i tabOrLineFeed = _mm_or_si128(eq('\t'), eq('\n'));
            // Below a space (as signed bytes: with every byte of 0x80 and above) or DEL, '&', ']', '<'.
            const __m128i control = _mm_andnot_si128(tabOrLineFeed, _mm_cmplt_epi8(v, _mm_set1_epi8(0x20)));
            const __m128i stop = _mm_or_si128(_mm_or_si128(control, eq(0x7F)), _mm_or_si128(_mm_or_si128(eq('&'), eq(']')), eq('<')));
            const __m128i blanks = _mm_or_si128(tabOrLineFeed, eq(' '));
            const unsigned stops = unsigned(_mm_movemask_epi8(stop));
            const unsigned others = ~unsigned(_mm_movemask_epi8(blanks)) & 0xFFFFu;
            if (stops) {
                const unsigned before = (stops & -stops) - 1;  // the bytes before the first stop
                allBlank = allBlank && !(others & before);
                p_ += __builtin_ctz(stops);
                return allBlank;
            }
            allBlank = allBlank && !others;
            p_ += 16;
        }
#endif
        for (; p_ != end_ && kPlainText[static_cast<unsigned char>(*p_)]; ++p_) allBlank = allBlank && blank(*p_);
        return allBlank;
    }

    // A log's record in the form writers give it: "<dict>", "<key>usage</key>", "<real>" or
    // "<integer>" with a number, its end, "</dict>", blanks between them; taken whole. Anything
    // else, a number that does not read included, is left to the element by element scan.
    bool record() {
        const char* p = p_;
        auto take = [&](const auto& word) {
            constexpr std::size_t n = sizeof word - 1;
            if (std::size_t(end_ - p) < n) return false;
            for (std::size_t i = 0; i < n; ++i)
                if (p[i] != word[i]) return false;
            p += n;
            return true;
        };
        auto blanks = [&] {
            while (p != end_ && blank(*p)) ++p;
        };
        if (!take("<dict>")) return false;
        blanks();
        if (!take("<key>usage</key>")) return false;
        blanks();
        const bool real = take("<real>");
        if (!real && !take("<integer>")) return false;
        const char* from = p;
        while (p != end_ && kPlainText[static_cast<unsigned char>(*p)]) ++p;
        const std::string_view number(from, std::size_t(p - from));
        if (!(real ? take("</real>") : take("</integer>"))) return false;
        blanks();
        if (!take("</dict>")) return false;
        std::optional<double> v;
        if (real) v = realText(number);
        else if (const IntegerText i = integerText(number); i.kind == IntegerText::Fits) v = i.value;
        if (!v) return false;  // the element scan tells a number that does not fit from none
        events_.recordOfLog(*v);
        p_ = p;
        return true;
    }

    bool startsWith(std::string_view s) const { return std::size_t(end_ - p_) >= s.size() && std::memcmp(p_, s.data(), s.size()) == 0; }
    bool take(std::string_view s) {
        if (!startsWith(s)) return false;
        p_ += s.size();
        return true;
    }
    bool blanks() {
        const char* from = p_;
        while (p_ != end_ && blank(*p_)) ++p_;
        return p_ != from;
    }
    std::string_view name() {
        const char* from = p_;
        if (p_ == end_ || !nameStart(*p_)) return {};
        while (p_ != end_ && nameChar(*p_)) ++p_;
        return {from, std::size_t(p_ - from)};
    }
    // The name `n` whole: not followed by more of a name.
    bool takeName(std::string_view n) {
        if (std::size_t(end_ - p_) < n.size()) return false;
        for (std::size_t i = 0; i < n.size(); ++i)
            if (p_[i] != n[i]) return false;
        if (p_ + n.size() != end_ && nameChar(p_[n.size()])) return false;
        p_ += n.size();
        return true;
    }
    // A quoted value whose characters all pass `allowed`.
    template <class Allowed>
    bool quoted(Allowed allowed) {
        if (p_ == end_ || (*p_ != '"' && *p_ != '\'')) return false;
        const char quote = *p_++;
        while (p_ != end_ && *p_ != quote) {
            if (!allowed(*p_)) return false;
            ++p_;
        }
        return take(std::string_view(&quote, 1));
    }
    bool declaration() {
        if (!take("<?xml")) return !startsWith("<?");
        auto pseudo = [&](std::string_view key, std::initializer_list<std::string_view> values) {
            const char* at = p_;
            if (!blanks() || !take(key) || !take("=")) return p_ = at, false;
            for (std::string_view v : values)
                for (char q : {'"', '\''})
                    if (take(std::string(1, q) + std::string(v) + q)) return true;
            return p_ = at, false;
        };
        if (!pseudo("version", {"1.0"})) return false;
        pseudo("encoding", {"UTF-8", "utf-8"});
        pseudo("standalone", {"yes", "no"});
        blanks();
        return take("?>");
    }
    bool documentType() {
        take("<!DOCTYPE");
        if (!blanks() || name().empty()) return false;
        const bool spaced = blanks();
        auto pubid = [](char c) {
            return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == ' ' ||
                   (c != '\0' && std::strchr("-()+,./:=?;!*#@$_%", c));
        };
        auto any = [](char c) { return c >= 0x20 && c < 0x7F; };
        if (spaced && take("PUBLIC")) {
            if (!blanks() || !quoted(pubid) || !blanks() || !quoted(any)) return false;
        } else if (spaced && take("SYSTEM")) {
            if (!blanks() || !quoted(any)) return false;
        }
        blanks();
        return take(">");
    }
    // After a tag's name: at most one attribute, then ">" or "/>".
    bool restOfTag(bool& empty) {
        if (p_ != end_ && *p_ == '>') {  // as most tags end
            ++p_;
            empty = false;
            return true;
        }
        const bool spaced = blanks();
        if (spaced && p_ != end_ && nameStart(*p_)) {
            name();
            blanks();
            if (!take("=")) return false;
            blanks();
            if (!quoted([](char c) { return c >= 0x20 && c < 0x7F && c != '<' && c != '&'; })) return false;
            blanks();
        }
        empty = take("/>");
        return empty || take(">");
    }

    const char* p_;
    const char* end_;
    DayListEvents& events_;
};

}  // namespace

std::vector<DataMgr::LegacyDay> LegacyDayUsageReader::read(const char* bytes, std::size_t size, Tokenizer first) {
    if (!bytes) return {};
    if (first == Tokenizer::Plain) {
        DayListEvents events;
        switch (PlainScan(bytes, size, events).run()) {
            case PlainScan::Result::Read: return std::move(events.days);
            case PlainScan::Result::Fault: return {};
            case PlainScan::Result::NotPlain: break;
        }
    }
    DayListEvents events;
    return readWithExpat(bytes, size, events) ? std::move(events.days) : std::vector<DataMgr::LegacyDay>{};
}
