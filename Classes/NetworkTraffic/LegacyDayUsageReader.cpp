#include "NetworkTraffic/LegacyDayUsageReader.h"

#include <expat.h>

#include <array>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstring>
#include <optional>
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
    Kind kind;
    Role role = Role::Other;
    Leaf leaf = Leaf::None;
    bool awaitingValue = false;  // dicts: a key was read, its value comes next
    Key key = Key::Other;        // dicts: which key that was
    bool hasValue = false;       // the plist wrapper: it holds its one value
};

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

// An <integer> as the property-list reader keeps it: 64 bits, values above the signed range
// wrapping as unsigned ones do.
std::optional<double> integerText(std::string_view s) {
    s = trimmed(s);
    std::int64_t v = 0;
    auto r = std::from_chars(s.data(), s.data() + s.size(), v);
    if (r.ec == std::errc::result_out_of_range && !s.empty() && s[0] != '-') {
        std::uint64_t u = 0;
        r = std::from_chars(s.data(), s.data() + s.size(), u);
        v = std::int64_t(u);
    }
    if (r.ec != std::errc() || r.ptr != s.data() + s.size() || s.empty()) return std::nullopt;
    return double(v);
}

std::optional<double> realText(std::string_view s) {
    s = trimmed(s);
    double v = 0;
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (ec != std::errc() || end != s.data() + s.size() || s.empty()) return std::nullopt;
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
    DayListEvents() { stack.reserve(16); }

    XML_Parser parser = nullptr;  // stopped at a fault, when expat reads
    std::string fault;
    std::vector<Frame> stack;
    std::string text;  // of the leaf being read, when it matters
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

    static Leaf leafNamed(std::string_view n) {
        switch (n.size()) {
            case 3: return n == "key" ? Leaf::Key : Leaf::None;
            case 4:
                if (n == "real") return Leaf::Real;
                if (n == "date") return Leaf::Date;
                if (n == "data") return Leaf::Data;
                return n == "true" ? Leaf::True : Leaf::None;
            case 5: return n == "false" ? Leaf::False : Leaf::None;
            case 6: return n == "string" ? Leaf::String : Leaf::None;
            case 7: return n == "integer" ? Leaf::Integer : Leaf::None;
            default: return Leaf::None;
        }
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
    void start(std::string_view name) {
        if (!fault.empty()) return;
        Frame* parent = stack.empty() ? nullptr : &stack.back();
        if (stack.size() >= kMaxDepth) return fail("nested too deeply");
        if (parent && parent->kind == Kind::Leaf) return fail("an element inside a value");
        if (name == "plist") {
            if (parent || sawRoot) return fail("a plist element inside the document");
            stack.push_back({Kind::Plist});
            return;
        }
        Kind kind = Kind::Leaf;
        const Leaf leaf = leafNamed(name);
        if (name == "array") kind = Kind::Array;
        else if (name == "dict") kind = Kind::Dict;
        else if (leaf == Leaf::None) return fail("an element that is no property-list value");

        if (leaf == Leaf::Key) {
            if (!parent || parent->kind != Kind::Dict || parent->awaitingValue) return fail("a key outside a dictionary's keys");
            const bool matters = parent->role == Role::Day || parent->role == Role::Record;
            stack.push_back({Kind::Leaf, matters ? Role::KeyName : Role::Other, Leaf::Key});
            text.clear();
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
        stack.push_back({kind, role, leaf});
        text.clear();
    }

    void end() {
        if (!fault.empty() || stack.empty()) return;
        const Frame f = stack.back();
        stack.pop_back();
        Frame* parent = stack.empty() ? nullptr : &stack.back();
        if (f.kind == Kind::Dict && f.awaitingValue) return fail("a key without its value");
        if ((f.leaf == Leaf::True || f.leaf == Leaf::False) && !isBlank(text.data(), text.size()))
            return fail("text inside a Boolean");
        switch (f.role) {
            case Role::KeyName:
                parent->awaitingValue = true;
                parent->key = text == "date" ? Key::Date : text == "daylog" ? Key::DayLog : text == "usage" ? Key::Usage : Key::Other;
                return;
            case Role::Other:
                if (f.leaf == Leaf::Key) parent->awaitingValue = true, parent->key = Key::Other;
                else if (f.leaf == Leaf::Integer && !integerText(text)) fail("an integer that is no number");
                else if (f.leaf == Leaf::Real && !realText(text)) fail("a real that is no number");
                else if (f.leaf == Leaf::Date && !dateText(text)) fail("a date that is no date");
                return;
            case Role::Date:
                if (!(date = dateText(text))) fail("a date that is no date");
                return;
            case Role::Usage: {
                std::optional<double> v = f.leaf == Leaf::True    ? 1.0
                                          : f.leaf == Leaf::False ? 0.0
                                          : f.leaf == Leaf::Integer ? integerText(text)
                                                                    : realText(text);
                if (!v) return fail("a usage that is no number");
                usage = *v;
                return;
            }
            case Role::Record:
                if (!usageIsNumber) logReadable = false;
                else logSum += usage;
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

    void characters(const char* s, int n) {
        if (!fault.empty()) return;
        if (!stack.empty() && stack.back().kind == Kind::Leaf) {
            const Frame& f = stack.back();
            // The texts read: keys that matter, numbers and dates (checked even where unused).
            if (f.leaf != Leaf::String && f.leaf != Leaf::Data && (f.leaf != Leaf::Key || f.role == Role::KeyName))
                text.append(s, std::size_t(n));
            return;
        }
        if (!isBlank(s, std::size_t(n))) fail("text between property-list values");
    }

};

// ---- expat ----

void onStart(void* user, const XML_Char* name, const XML_Char**) { static_cast<DayListEvents*>(user)->start(name); }
void onEnd(void* user, const XML_Char*) { static_cast<DayListEvents*>(user)->end(); }
void onText(void* user, const XML_Char* s, int n) { static_cast<DayListEvents*>(user)->characters(s, n); }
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
        std::vector<std::string_view> open;
        open.reserve(16);
        while (true) {
            if (p_ == end_) return Result::NotPlain;
            if (*p_ != '<') {
                const char* from = p_;
                p_ = static_cast<const char*>(std::memchr(p_, '<', std::size_t(end_ - p_)));
                if (!p_) p_ = end_;
                for (const char* c = from; c != p_; ++c)
                    if (!kPlainText[static_cast<unsigned char>(*c)]) return Result::NotPlain;
                events_.characters(from, int(p_ - from));
            } else if (p_ + 1 != end_ && p_[1] == '/') {
                p_ += 2;
                const std::string_view name = this->name();
                blanks();
                if (name.empty() || p_ == end_ || *p_ != '>' || open.empty() || open.back() != name) return Result::NotPlain;
                ++p_;
                open.pop_back();
                events_.end();
            } else {
                ++p_;
                const std::string_view name = this->name();
                if (name.empty()) return Result::NotPlain;
                bool empty = false;
                if (!restOfTag(empty)) return Result::NotPlain;
                events_.start(name);
                if (empty) {
                    if (events_.fault.empty()) events_.end();
                } else {
                    open.push_back(name);
                }
            }
            if (!events_.fault.empty()) return Result::Fault;
            if (open.empty()) break;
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
    static bool nameStart(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c == ':'; }
    static bool nameChar(char c) { return nameStart(c) || (c >= '0' && c <= '9') || c == '-' || c == '.'; }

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
