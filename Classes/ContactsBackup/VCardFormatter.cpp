/*
 * Writes the device's contacts as vCard 2.1 text, and reads cards back into new contacts or merges
 * them into existing ones. Export goes from serializeAddressBook to one card per person, whose
 * values pass through encode or encodeParts. Reading starts in vCardLines, which joins broken
 * lines; vCardStringToDictionary then files them by property, still undecoded. From that
 * dictionary a person is built, matched by name key and phone number, or merged. Decoding waits
 * until a line is used and needs the escape rules from the card's VERSION, so `escapes` is handed
 * down to most parsers.
 */
#include "ContactsBackup/VCardFormatter.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <set>

#include "AppShell/Helper.h"
#include "ContactsBackup/VCard.h"
#include "ContactsBackup/VCardItem.h"
#include "Foundation/Text.h"

namespace {
constexpr std::size_t kEmptyCardLength = 37;  // "BEGIN:VCARD\r\nVERSION:2.1\r\nEND:VCARD\r\n"
// Ends with the colon, so appendLine must not add another before the value.
constexpr const char* kQuoted = ";ENCODING=QUOTED-PRINTABLE;CHARSET=UTF-8:";

// The result points into the caller's text and is valid only as long as that text is; nameKey
// therefore copies it before assigning.
std::string_view trimView(std::string_view s) {
    auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    while (!s.empty() && blank(s.front())) s.remove_prefix(1);
    while (!s.empty() && blank(s.back())) s.remove_suffix(1);
    return s;
}

// One value as the card carries it: ";" escaped, then quoted-printable when that escaped
// anything; a value with nothing to escape stays plain and unbroken, however long.
struct Encoded {
    std::string text;
    bool quoted = false;
};

Encoded encode(std::string_view raw, bool escapeSemicolons = true) {
    // `a;b` becomes `a\;b` and stays plain, because the backslash and the semicolon are both
    // printable. The plain result is `escaped` and not `qp`: the encoder puts soft breaks into
    // long text even when it escapes nothing, and a line without the ENCODING parameter should not
    // carry them.
    const std::string escaped = escapeSemicolons ? VCardFormatter::replaceString(raw) : std::string(raw);
    bool quoted = false;
    std::string qp = VCard::quotatedPrintableString(escaped, &quoted);
    return quoted ? Encoded{std::move(qp), true} : Encoded{escaped, false};
}

// Components joined by ";", each escaped on its own; quoted-printable for all once one needs it.
Encoded encodeParts(const std::vector<std::string_view>& parts, const std::vector<bool>& separatorAfter) {
    // Both vectors must have the same length. "Li" and "Anna Maria" as the first two parts of a
    // name give "Li;Anna=20Maria;;;": one ENCODING parameter covers the whole line, so a single
    // part that needs it decides for the rest.
    std::vector<Encoded> each;
    bool quoted = false;
    for (auto p : parts) {
        each.push_back(encode(p));
        quoted = quoted || each.back().quoted;
    }
    Encoded out{std::string(), quoted};
    for (std::size_t i = 0; i < parts.size(); ++i) {
        // A part that was plain on its own has nothing to escape; encoding it again only gives it
        // the soft breaks a quoted line may have.
        if (quoted && !each[i].quoted) out.text += VCard::quotatedPrintableString(VCardFormatter::replaceString(parts[i]), nullptr);
        else out.text += each[i].text;
        // Written bare, which sets a separator apart from a ";" inside a part, already turned into
        // "\;" by replaceString.
        if (separatorAfter[i]) out.text += ';';
    }
    return out;
}

// "NAME:value" or, escaped, "NAME;ENCODING=QUOTED-PRINTABLE;CHARSET=UTF-8:" with a soft break
// after the colon where the format has always put one.
void appendLine(std::string& out, std::string_view name, const Encoded& v, bool breakAfterColon = true) {
    out += name;
    if (v.quoted) {
        out += kQuoted;
        // On reading, vCardLines sees the "=" at the line's end and the quoted-printable label
        // before it, and so joins the value to this line again.
        if (breakAfterColon) out += "=\r\n";
    } else {
        out += ':';
    }
    out += v.text;
    out += "\r\n";
}

// `other` is returned as a view, so it must outlive the result; the callers pass literals.
std::string_view homeWorkOther(const std::string& label, std::string_view other) {
    if (label == dev::kHomeLabel) return "HOME";
    if (label == dev::kWorkLabel) return "WORK";
    return other;
}

std::string_view telParameter(const std::string& label) {
    // The counterpart of VCard::telLabelCategory, which maps each of these parameters back to the
    // same label. A fax entry holds two words with their own ";". A label missing from the table,
    // such as one the user made up, is written as OTHER and its name is not kept.
    static const std::pair<const char*, const char*> kParameters[] = {
        {dev::kHomeLabel, "HOME"},
        {dev::kWorkLabel, "WORK"},
        {dev::kPersonPhoneMobileLabel, "CELL"},
        {dev::kPersonPhoneMainLabel, "MAIN"},
        {dev::kPersonPhoneWorkFAXLabel, "WORK;FAX"},
        {dev::kPersonPhonePagerLabel, "PAGER"},
        {dev::kPersonPhoneHomeFAXLabel, "HOME;FAX"},
        {dev::kOtherLabel, "OTHER"},
        {dev::kPersonPhoneIPhoneLabel, "X-iPhone"},
    };
    for (const auto& [l, p] : kParameters)
        if (label == l) return p;
    return "OTHER";
}

// The first `a` or `b` at or after `from`, or the text's size. (find_first_of calls memchr on its
// set for every byte, which showed in the restore's profile.)
std::size_t firstOf(std::string_view text, std::size_t from, char a, char b) {
    for (std::size_t i = from; i < text.size(); ++i)
        if (text[i] == a || text[i] == b) return i;
    return text.size();
}

bool startsWithProperty(std::string_view line, std::string_view name) {
    // The character after the name must be a separator, or "N" would also accept NOTE and NICKNAME
    // lines. The comparison minds case, so callers pass lines from normalisedLine. The strict size
    // test keeps the index inside the line.
    return line.size() > name.size() && line.compare(0, name.size(), name) == 0 &&
           (line[name.size()] == ':' || line[name.size()] == ';');
}

// The value of a single-valued text line (a note, title, nickname, phone, e-mail or web address):
// all that follows the colon, its escapes read. A ";" the writer left unescaped, as vCard 2.1
// lets it outside compound values, is part of the text. Nothing for a line without a colon.
std::optional<std::string> singleValue(std::string_view line, VCardEscapes escapes) {
    VCardItem item = VCardItem::itemWithString(line, true, escapes);
    if (!item.value || !item.value->value) return std::nullopt;
    return std::move(*item.value->value);
}

// A line's property name without its group, and what follows the name.
std::pair<std::string_view, std::string_view> nameAndRest(std::string_view line) {
    // "item2.TEL;CELL:123" gives "TEL" and ";CELL:123". The dot is looked for in the name alone,
    // so one in the value, as in a web address, is left in place. The rest keeps its leading
    // separator and is empty if the line has none; both views point into `line`.
    const auto nameEnd = firstOf(line, 0, ';', ':');
    std::string_view name = line.substr(0, nameEnd);
    if (const auto dot = name.rfind('.'); dot != std::string_view::npos) name.remove_prefix(dot + 1);
    return {name, line.substr(nameEnd)};
}

// The line with its property name as the dictionary knows it: a group ("item2.TEL") dropped and
// the name in capitals ("Note" is NOTE); parameters and value as they stand.
std::string normalisedLine(std::string_view line) {
    const auto [name, rest] = nameAndRest(line);
    std::string out = fnd::text::toUpper(name);
    out += rest;
    return out;
}

std::string nameKey(std::string first, std::string middle, std::string last) {
    first = std::string(trimView(first));
    middle = std::string(trimView(middle));
    last = std::string(trimView(last));
    std::string key;
    // A Chinese middle name goes in front of the first name because the builder joins the two in
    // that order. A card with last 王, first 明, middle 小 gives 小明王, and so does the contact
    // restored from it with first name 小明. For other names the middle name is left out, so "Anna
    // Maria Li" and "Anna Li" share the key "AnnaLi".
    if (!middle.empty() && Helper::isAllUTF8ChineseWithString(middle + first + last)) key += middle;
    return key + first + last;
}

// The address value of an ADR line's components 3 to 7 (street, city, state, ZIP, country).
dev::AddressValue addressOf(const std::vector<std::string>& components) {
    static const char* const kKeys[] = {dev::kPersonAddressStreetKey, dev::kPersonAddressCityKey,
                                        dev::kPersonAddressStateKey, dev::kPersonAddressZIPKey,
                                        dev::kPersonAddressCountryKey};
    dev::AddressValue a;
    // Missing and empty components get no key, so a key that is present has text: ";;Main St;Oslo"
    // sets just street and city.
    for (std::size_t i = 0; i < 5; ++i)
        if (i + 2 < components.size() && !components[i + 2].empty()) a[kKeys[i]] = components[i + 2];
    return a;
}

std::string addressKey(const dev::AddressValue& a) {
    auto part = [&](const char* k) {
        auto it = a.find(k);
        return it == a.end() ? std::string() : std::string(trimView(it->second));
    };
    // State, ZIP and country are not part of the key: two addresses that differ only there count
    // as one when merging.
    return part(dev::kPersonAddressStreetKey) + part(dev::kPersonAddressCityKey);
}
}  // namespace

// ---- VCardDictionary

const std::string* VCardDictionary::single(std::string_view key) const {
    auto it = singles_.find(key);
    // The last line of a repeated property wins. back() and front() need no test for emptiness, as
    // setSingle adds a line right after it creates an entry.
    return it == singles_.end() ? nullptr : &it->second.back();
}

// Used for the name key, which thus comes from a card's first N line, while the person is built
// from the last.
const std::string* VCardDictionary::first(std::string_view key) const {
    auto it = singles_.find(key);
    return it == singles_.end() ? nullptr : &it->second.front();
}

void VCardDictionary::setSingle(std::string_view key, std::string line) {
    auto it = singles_.find(key);
    if (it == singles_.end()) it = singles_.emplace(std::string(key), std::vector<std::string>()).first;
    it->second.push_back(std::move(line));
}

VCardEscapes VCardDictionary::escapes() const {
    const std::string* version = single("VERSION:");
    if (!version) return VCardEscapes::Version21;
    const std::string_view number = trimView(std::string_view(*version).substr(version->find(':') + 1));
    // "3.0" stops at the dot with 3 and selects the version 3 rules; a version that does not begin
    // with a digit leaves 0 and counts as 2.1, like a card without a VERSION line. The bound of
    // 100 ends a long run of digits at 999 at most, so the number cannot overflow.
    int major = 0;
    for (std::size_t i = 0; i < number.size() && number[i] >= '0' && number[i] <= '9' && major < 100; ++i)
        major = major * 10 + (number[i] - '0');
    return major >= 3 ? VCardEscapes::Version3 : VCardEscapes::Version21;
}

const std::vector<std::string>& VCardDictionary::list(std::string_view key) const {
    // One shared empty list lets a lookup return a reference without adding an entry for the
    // missing key.
    static const std::vector<std::string> none;
    auto it = lists_.find(key);
    return it == lists_.end() ? none : it->second;
}

void VCardDictionary::add(std::string_view key, std::string line) {
    auto it = lists_.find(key);
    if (it == lists_.end()) it = lists_.emplace(std::string(key), std::vector<std::string>()).first;
    it->second.push_back(std::move(line));
}

// ---- writing

std::string VCardFormatter::replaceString(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        if (c == ';') out += '\\';
        out += c;
    }
    return out;
}

std::string VCardFormatter::formateVcardFromABRecordRef(const dev::Person& p) {
    std::string card = "BEGIN:VCARD\r\nVERSION:2.1\r\n";
    const bool named = !p.firstName.empty() || !p.middleName.empty() || !p.lastName.empty();
    // N is written for a person without a name too, as "N:;;;;". The four separators are fixed, so
    // each component keeps its place when those before it are empty.
    appendLine(card, "N", encodeParts({p.lastName, p.firstName, p.middleName, p.prefix, p.suffix}, {true, true, true, true, false}));
    // Family name first and no spaces between the parts. The builder below takes the name from N
    // and does not look at this line.
    if (named) appendLine(card, "FN", encode(p.prefix + p.lastName + p.middleName + p.firstName + p.suffix));
    if (!p.nickname.empty()) appendLine(card, "NICKNAME", encode(p.nickname));
    if (!p.organization.empty() || !p.department.empty()) {
        // The organisation goes in even when empty, so that the department stays the second
        // component: "ORG:;Sales;".
        std::vector<std::string_view> parts{p.organization};
        std::vector<bool> separators{true};
        if (!p.department.empty()) {
            parts.push_back(p.department);
            separators.push_back(true);
        }
        appendLine(card, "ORG", encodeParts(parts, separators));
    }
    if (!p.jobTitle.empty()) appendLine(card, "TITLE", encode(p.jobTitle));
    if (!p.note.empty()) appendLine(card, "NOTE", encode(p.note));
    for (const auto& e : p.emails.entries()) {
        // The empty fallback means no third word for other labels; on reading, a line with neither
        // HOME nor WORK gets the other label anyway.
        const std::string_view kind = homeWorkOther(e.label, "");
        appendLine(card, kind.empty() ? std::string("EMAIL;INTERNET") : "EMAIL;INTERNET;" + std::string(kind), encode(e.value), false);
    }
    for (const auto& e : p.phones.entries()) {
        // The number as stored, its ";" (a dialling pause) unescaped: readers take a phone whole,
        // and earlier ones keep a "\;" as written.
        const Encoded v = encode(e.value, false);
        card += "TEL;";
        card += telParameter(e.label);
        // No CHARSET is named here, and decodedText then reads the bytes as UTF-8, which is what
        // was encoded. A number with a space, "+47 123", becomes "+47=20123".
        card += v.quoted ? ";ENCODING=QUOTED-PRINTABLE:" : ":";
        card += v.text;
        card += "\r\n";
    }
    for (const auto& e : p.addresses.entries()) {
        auto part = [&](const char* key) -> std::string {
            auto it = e.value.find(key);
            return it == e.value.end() ? std::string() : it->second;
        };
        std::string street = part(dev::kPersonAddressStreetKey);
        // Each round replaces one CR LF by a space and so shortens the text, which ends the loop.
        // A lone LF stays and is encoded as "=0A".
        for (std::size_t at; (at = street.find("\r\n")) != std::string::npos;) street.replace(at, 2, " ");
        const std::string city = part(dev::kPersonAddressCityKey), state = part(dev::kPersonAddressStateKey),
                          zip = part(dev::kPersonAddressZIPKey), country = part(dev::kPersonAddressCountryKey);
        // The two leading empty components keep the street third, where addressOf expects it. The
        // mixed case of "Other" makes no difference to the reader, which compares type words in
        // capitals.
        appendLine(card, "ADR;" + std::string(homeWorkOther(e.label, "Other")),
                   encodeParts({"", "", street, city, state, zip, country}, {true, true, true, true, true, true, false}));
    }
    for (const auto& e : p.urls.entries())
        appendLine(card, "URL;" + std::string(homeWorkOther(e.label, "OTHER")), encode(e.value), false);
    for (const auto& e : p.dates.entries()) {
        card += e.label == dev::kPersonAnniversaryLabel ? "DATE;ANNIVERSARY:" : "DATE;OTHER:";
        card += VCard::dateString(e.value);
        card += "\r\n";
    }
    card += "END:VCARD\r\n";
    return card;
}

std::int32_t VCardFormatter::serializeAddressBook(const std::string& path, VCardFormatterDelegate* delegate) {
    // The cards are the user's contacts: the owner's alone, a file an earlier run left too.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    if (fd < 0) return 0;
    if (::fchmod(fd, 0600) != 0) {
        ::close(fd);
        return 0;
    }
    // From here the stream owns the descriptor and fclose closes both. If fdopen fails nothing has
    // taken it over, and it is closed by hand below.
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(::fdopen(fd, "ab"), &std::fclose);
    if (!file) {
        ::close(fd);
        return 0;
    }
    const auto book = dev::AddressBook::create();
    // The same 0 is returned for an empty book, so a caller cannot tell the two apart by the
    // result.
    if (!book) return 0;
    const std::vector<dev::Person> people = book->allPeople();
    const auto total = std::int32_t(people.size());
    VCardFormatter formatter;
    for (std::int32_t i = 0; i < total; ++i) {
        const std::string card = formateVcardFromABRecordRef(people[std::size_t(i)]);
        if (card.size() > kEmptyCardLength) std::fwrite(card.data(), 1, card.size(), file.get());
        // Called after a card has been handled, with an index from 0 to total - 1; without a
        // delegate the export runs silently.
        if (delegate) delegate->exportToPerson(formatter, i, total);
    }
    return total;
}

std::int32_t VCardFormatter::count() {
    const auto book = dev::AddressBook::create();
    // An address book that cannot be opened counts as 0, like an empty one.
    return book ? std::int32_t(book->personCount()) : 0;
}

bool VCardFormatter::purgeAddressBook() {
    const auto book = dev::AddressBook::create();
    if (!book) return false;
    // Removes each person without any filter. The list is taken once, before the first removal,
    // and a single save follows the last; its result is the method's.
    for (const auto& p : book->allPeople()) book->removePerson(p.recordId);
    return book->save();
}

// ---- reading

namespace {
// BEGIN:VCARD or a VERSION line: the head of a card, which alone makes no contact.
bool isHeadLine(std::string_view line) {
    // The group and the case of the name do not matter. Other lines count as content, END among
    // them: a text cut off after its VERSION line has none, while BEGIN, VERSION and END together
    // do.
    const auto [name, rest] = nameAndRest(line);
    return (fnd::text::equalsIgnoringCase(name, "BEGIN") && fnd::text::equalsIgnoringCase(rest, ":VCARD")) ||
           (fnd::text::equalsIgnoringCase(name, "VERSION") && !rest.empty() && rest[0] == ':');
}
}  // namespace

std::vector<std::string> VCardFormatter::vCardLines(std::string_view text) {
    std::vector<std::string> lines;
    std::string line;
    bool version3 = false;  // vCard 3.0 and later have no quoted-printable
    // Stores the collected line if it is more than blanks and follows the version for the lines
    // after it. BEGIN resets the version, so in a text of several cards a 3.0 card does not affect
    // the next one.
    auto emit = [&] {
        const std::string_view trimmed = trimView(line);
        if (!trimmed.empty()) {
            lines.emplace_back(trimmed);
            const auto [name, rest] = nameAndRest(trimmed);
            if (fnd::text::equalsIgnoringCase(name, "BEGIN") && rest == ":VCARD") version3 = false;
            if (fnd::text::equalsIgnoringCase(name, "VERSION") && !rest.empty() && rest[0] == ':')
                version3 = trimView(rest.substr(1)) != "2.1";
        }
        line.clear();
    };
    // An "=" at the end of a line is a soft break where the line is quoted-printable, and in a
    // vCard 2.1 line that is not base64 (older backups broke long plain values so); base64 ends
    // with "=" of its own.
    auto softBreak = [&] {
        // Reading base64 padding as a break would swallow the next property: a 2.1 picture line
        // ending in "QQ==" must stop there. A line that has no colon yet cannot name its encoding,
        // so the version alone decides.
        if (line.empty() || line.back() != '=') return false;
        const auto end = VCardItem::labelEnd(line);
        if (end == std::string::npos) return !version3;
        const VCardLabel label = VCardLabel::labelWithString(std::string_view(line).substr(0, end));
        return VCard::isQuatedPrintable(label) || (!version3 && !VCard::isBinary(label));
    };
    // The text between line ends goes into the line at once; only the ends are looked at.
    std::size_t i = 0;
    while (i < text.size()) {
        const std::size_t end = firstOf(text, i, '\r', '\n');
        if (end == text.size()) {
            line.append(text.substr(i));
            break;
        }
        line.append(text.substr(i, end - i));
        const std::size_t next = end + (text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n' ? 2 : 1);
        // The soft break is tested before folding, so a blank that opens the continued line stays
        // part of the value. Once "=\r\n" is appended the line ends in "\n"; an empty line after
        // it is therefore no further break, and the value is emitted. Folding needs a line with
        // text: "NOTE:ab", a line end and " cd" give "NOTE:abcd".
        if (softBreak()) {  // the value goes on; "=\r\n" stays in the line for the decoder
            line.append(text.substr(end, next - end));
        } else if (next < text.size() && (text[next] == ' ' || text[next] == '\t') && !trimView(line).empty()) {
            // A folded line: the line end and the one blank after it are not part of the value.
            i = next + 1;
            // The index already stands past the blank; the assignment at the end of the loop would
            // bring the blank back into the value.
            continue;
        } else {
            emit();
        }
        i = next;
    }
    // The last line may lack a line end. With nothing collected this adds no line.
    emit();
    return lines;
}

// Expects the text of one card: the lines of a second would be filed into the same dictionary.
// Lines that match no rule are dropped, yet still mark the card as having content.
VCardDictionary VCardFormatter::vCardStringToDictionary(std::string_view card) const {
    struct Rule {
        const char* prefix;
        const char* key;
        bool list;
    };
    static const Rule kRules[] = {
        {"BEGIN", "BEGIN:", false}, {"VERSION", "VERSION:", false}, {"END", "END:", false},
        {"REV", "REV:", false},     {"NOTE", "NOTE:", false},       {"N", "N:", false},
        {"FN", "FN:", false},       {"ORG", "ORG:", false},         {"AGENT", "AGENT:", false},
        {"NICKNAME", "NICKNAME:", false}, {"X-ANNIVERSARY", "DATE:", true}, {"DATE", "DATE:", true},
        {"BDAY", "BDAY:", false},   {"TITLE", "TITLE:", true},      {"ADR", "ADR:", true},
        {"TEL", "TEL:", true},      {"EMAIL", "EMAIL:", true},      {"URL", "URL:", true},
    };
    VCardDictionary dict;
    for (const std::string& raw : vCardLines(card)) {
        std::string line = normalisedLine(raw);
        if (!isHeadLine(line)) dict.setHasContent();
        // The first letters are compared to skip most rules cheaply. The order of the rules is
        // free, because startsWithProperty wants the whole name. `line` is moved away in the
        // match, so the loop has to end there.
        for (const Rule& r : kRules)
            if (line[0] == r.prefix[0] && startsWithProperty(line, r.prefix)) {
                if (r.list) dict.add(r.key, std::move(line));
                else dict.setSingle(r.key, std::move(line));
                break;
            }
    }
    return dict;
}

std::optional<std::string> VCardFormatter::vCardNString(std::string_view card) const {
    // Returns the first N line, normalised but not decoded. The whole card is split again on each
    // call, so code that needs several properties is better served by the dictionary.
    for (const std::string& raw : vCardLines(card))
        if (std::string line = normalisedLine(raw); startsWithProperty(line, "N")) return line;
    return std::nullopt;
}

std::vector<std::string> VCardFormatter::vCardTelArray(std::string_view card) const {
    std::vector<std::string> out;
    for (const std::string& raw : vCardLines(card))
        if (std::string line = normalisedLine(raw); startsWithProperty(line, "TEL")) out.push_back(std::move(line));
    return out;
}

std::string VCardFormatter::PhoneNumberFormat(std::string_view text) {
    std::string out;
    for (char c : text) {
        // A form for comparing, not for dialling: "+47 (22) 33-44" becomes "+47223344". At most 63
        // characters are kept, so longer numbers are told apart only by those. A country code is
        // not worked out: "+4722" and "22" remain different.
        if (out.size() >= 63) break;
        if ((c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '#' || c == '*' ||
            c == '+' || c == '?')
            out += c;
    }
    return out;
}

// ---- building

dev::Person VCardFormatter::formateABRecordFromVcardString(std::string_view card) const {
    return formateABRecordFromVcardString(vCardStringToDictionary(card));
}

dev::Person VCardFormatter::formateABRecordFromVcardString(const VCardDictionary& dict) const {
    dev::Person p;
    const VCardEscapes escapes = dict.escapes();
    if (const std::string* n = dict.single("N:")) {
        VCardItem item = VCardItem::itemWithString(*n, false, escapes);
        // An N line with a single component sets no name at all. The resize pads a short list with
        // empty texts and cuts a long one, so the five accesses below are in range.
        if (item.value && item.value->values.size() >= 2) {
            std::vector<std::string>& c = item.value->values;
            c.resize(5);
            if (!c[1].empty() && !c[2].empty() && Helper::isAllUTF8ChineseWithString(c[0] + c[1] + c[2])) {
                // The middle name is moved in front of the first name and then cleared. nameKey
                // joins them in the same order, so the card and the contact built from it share a
                // key.
                c[1] = c[2] + c[1];
                c[2].clear();
            }
            p.lastName = c[0], p.firstName = c[1], p.middleName = c[2], p.prefix = c[3], p.suffix = c[4];
        }
    }
    if (const std::string* note = dict.single("NOTE:")) p.note = singleValue(*note, escapes).value_or(std::string());
    parseDate(dict.list("DATE:"), p);
    if (const std::string* org = dict.single("ORG:")) {
        const VCardItem item = VCardItem::itemWithString(*org, false, escapes);
        // The item holds either one whole value or a list of components; a lone value is taken as
        // the organisation, and a department can come only from the list.
        if (item.value && item.value->value) {
            p.organization = *item.value->value;
        } else if (item.value) {
            const auto& c = item.value->values;
            if (!c[0].empty()) p.organization = c[0];
            if (c.size() > 1 && !c[1].empty()) p.department = c[1];
        }
    }
    if (const auto& titles = dict.list("TITLE:"); !titles.empty())
        p.jobTitle = singleValue(titles.front(), escapes).value_or(std::string());
    if (const std::string* nick = dict.single("NICKNAME:")) p.nickname = singleValue(*nick, escapes).value_or(std::string());
    parseTel(dict.list("TEL:"), p, escapes);
    parseAddr(dict.list("ADR:"), p, escapes);
    parseUrl(dict.list("URL:"), p, escapes);
    parseMail(dict.list("EMAIL:"), p, escapes);
    return p;
}

void VCardFormatter::parseTel(const std::vector<std::string>& lines, dev::Person& person, VCardEscapes escapes) const {
    dev::MultiValue phones;
    for (const auto& line : lines) {
        const VCardItem item = VCardItem::itemWithString(line, true, escapes);
        if (!item.value || !item.value->value || item.value->value->empty()) continue;
        phones.addValue(*item.value->value, VCard::telLabelCategory(*item.label));
    }
    // Replaces the person's phones, even with an empty list. The merge methods further down add to
    // them instead.
    person.phones = phones;
}

void VCardFormatter::parseAddr(const std::vector<std::string>& lines, dev::Person& person, VCardEscapes escapes) const {
    dev::AddressMultiValue addresses;
    for (const auto& line : lines) {
        const VCardItem item = VCardItem::itemWithString(line, false, escapes);
        if (!item.label) continue;
        addresses.addValue(addressOf(item.value->components()), VCard::labelCategory(*item.label));
    }
    person.addresses = addresses;
}

namespace {
void parseTexts(const std::vector<std::string>& lines, dev::MultiValue& into, VCardEscapes escapes) {
    dev::MultiValue values;
    for (const auto& line : lines) {
        const VCardItem item = VCardItem::itemWithString(line, true, escapes);
        if (!item.value || !item.value->value) continue;
        values.addValue(*item.value->value, VCard::labelCategory(*item.label));
    }
    // The list is built apart and then assigned, so whatever `into` held before is gone.
    into = values;
}
}  // namespace

void VCardFormatter::parseUrl(const std::vector<std::string>& lines, dev::Person& person, VCardEscapes escapes) const {
    parseTexts(lines, person.urls, escapes);
}
void VCardFormatter::parseMail(const std::vector<std::string>& lines, dev::Person& person, VCardEscapes escapes) const {
    parseTexts(lines, person.emails, escapes);
}

void VCardFormatter::parseDate(const std::vector<std::string>& lines, dev::Person& person) const {
    dev::DateMultiValue dates;
    for (const auto& line : lines) {
        const VCardItem item = VCardItem::itemWithString(line);
        if (!item.value || !item.value->value) continue;
        // A value that is not eight digits forming a real day, such as "2024-02-29" with its
        // dashes, is passed over and adds no date.
        if (auto date = VCard::dateFromVCardDateString(*item.value->value))
            dates.addValue(*date, VCard::dateLabelCategory(*item.label));
    }
    person.dates = dates;
}

// ---- matching and merging

std::string VCardFormatter::getAddressBookNameKey(const dev::Person& person) {
    return nameKey(person.firstName, person.middleName, person.lastName);
}

std::string VCardFormatter::getAddressBookNameKeyFromVcardString(std::string_view card) const {
    return getAddressBookNameKeyFromVcardString(vCardStringToDictionary(card));
}

std::string VCardFormatter::getAddressBookNameKeyFromVcardString(const VCardDictionary& card) const {
    const std::string* n = card.first("N:");
    if (!n) return {};
    const VCardItem item = VCardItem::itemWithString(*n, false, card.escapes());
    // An empty key means that the card has no usable name. The limit of two components is the one
    // the builder applies.
    if (!item.value || item.value->values.size() < 2) return {};
    const auto& c = item.value->values;
    auto part = [&](std::size_t i) { return i < c.size() ? c[i] : std::string(); };
    // N lists the last name first, so the indices are turned round for nameKey. `part` stands in
    // for components that a short line lacks, as the list is not resized here.
    return nameKey(part(1), part(2), part(0));
}

bool VCardFormatter::isSameAddressBookRecoder(std::string_view card, const dev::Person& person) const {
    return isSameAddressBookRecoder(vCardStringToDictionary(card), person);
}

bool VCardFormatter::isSameAddressBookRecoder(const VCardDictionary& card, const dev::Person& person) const {
    const std::vector<std::string>& tels = card.list("TEL:");
    // Names are not compared here; a caller checks them by key. Without phones a person matches
    // just a card that has no TEL lines. Otherwise one number in common is enough, compared in the
    // form of PhoneNumberFormat, so "22 33 44" equals "223344".
    if (person.phones.empty()) return tels.empty();
    const VCardEscapes escapes = card.escapes();
    std::vector<std::string> numbers;
    for (const auto& line : tels) numbers.push_back(PhoneNumberFormat(singleValue(line, escapes).value_or(std::string())));
    for (const auto& e : person.phones.entries())
        if (std::find(numbers.begin(), numbers.end(), PhoneNumberFormat(e.value)) != numbers.end()) return true;
    return false;
}

bool VCardFormatter::mergeAddressBook(dev::Person& person, std::string_view card) const {
    if (card.empty()) return false;
    return mergeAddressBook(person, vCardStringToDictionary(card));
}

bool VCardFormatter::mergeAddressBook(dev::Person& person, const VCardDictionary& dict) const {
    const VCardEscapes escapes = dict.escapes();
    bool changed = false;
    // Merging adds what the person lacks and leaves existing entries alone. The results are joined
    // with "|=", which does not short-circuit, so a change in one field cannot keep the later ones
    // from running. Name, nickname and birthday are not touched.
    if (!dict.list("URL:").empty()) changed |= mergeUrl(person, dict.list("URL:"), escapes);
    if (!dict.list("ADR:").empty()) changed |= mergeAddr(person, dict.list("ADR:"), escapes);
    if (!dict.list("TEL:").empty()) changed |= mergeTel(person, dict.list("TEL:"), escapes);
    if (!dict.list("EMAIL:").empty()) changed |= mergeEmail(person, dict.list("EMAIL:"), escapes);
    if (const std::string* note = dict.single("NOTE:")) changed |= mergeNote(person, *note, escapes);
    if (const std::string* org = dict.single("ORG:")) changed |= mergeOrg(person, *org, escapes);
    if (!dict.list("TITLE:").empty()) changed |= mergeTitle(person, dict.list("TITLE:").front(), escapes);
    if (!dict.list("DATE:").empty()) changed |= mergeDate(person, dict.list("DATE:"));
    return changed;
}

namespace {
bool mergeTexts(dev::MultiValue& mine, const std::vector<std::string>& lines, VCardEscapes escapes) {
    dev::MultiValue merged = mine;
    bool changed = false;
    for (const auto& line : lines) {
        const VCardItem item = VCardItem::itemWithString(line, true, escapes);
        if (!item.value || !item.value->value) continue;
        const std::string& value = *item.value->value;
        const auto& have = mine.entries();
        // Compared exactly, with case, against the entries held before the merge; the label plays
        // no part. A known address under another label is thus not added again.
        if (std::any_of(have.begin(), have.end(), [&](const auto& e) { return e.value == value; })) continue;
        merged.addValue(value, VCard::labelCategory(*item.label));
        changed = true;
    }
    if (changed) mine = merged;
    return changed;
}
}  // namespace

bool VCardFormatter::mergeUrl(dev::Person& person, const std::vector<std::string>& lines, VCardEscapes escapes) const {
    return mergeTexts(person.urls, lines, escapes);
}
bool VCardFormatter::mergeEmail(dev::Person& person, const std::vector<std::string>& lines, VCardEscapes escapes) const {
    return mergeTexts(person.emails, lines, escapes);
}

bool VCardFormatter::mergeAddr(dev::Person& person, const std::vector<std::string>& lines, VCardEscapes escapes) const {
    std::set<std::string> have;
    for (const auto& e : person.addresses.entries()) have.insert(addressKey(e.value));
    // The card's addresses by key, a later line replacing an earlier one in its place.
    std::vector<std::pair<std::string, std::pair<dev::AddressValue, std::string>>> card;
    for (const auto& line : lines) {
        const VCardItem item = VCardItem::itemWithString(line, false, escapes);
        if (!item.label) continue;
        dev::AddressValue a = addressOf(item.value->components());
        // The key is taken before `a` is moved into the entry below, which leaves it without
        // usable contents.
        const std::string key = addressKey(a);
        auto same = std::find_if(card.begin(), card.end(), [&](const auto& c) { return c.first == key; });
        std::pair<dev::AddressValue, std::string> entry{std::move(a), VCard::labelCategory(*item.label)};
        if (same != card.end()) same->second = std::move(entry);
        else card.emplace_back(key, std::move(entry));
    }
    bool changed = false;
    for (auto& [key, entry] : card)
        if (!have.count(key)) {
            person.addresses.addValue(entry.first, entry.second);
            changed = true;
        }
    return changed;
}

bool VCardFormatter::mergeTel(dev::Person& person, const std::vector<std::string>& lines, VCardEscapes escapes) const {
    // isSameAddressBookRecoder pairs a person without phones only with a card without numbers;
    // here too such a person gains none.
    if (person.phones.empty()) return false;
    std::set<std::string> have;
    for (const auto& e : person.phones.entries()) have.insert(PhoneNumberFormat(e.value));
    std::vector<std::pair<std::string, std::string>> card;  // number -> label, the last label winning
    for (const auto& line : lines) {
        const VCardItem item = VCardItem::itemWithString(line, true, escapes);
        if (!item.value || !item.value->value) continue;
        const std::string& number = *item.value->value;
        const std::string label = VCard::telLabelCategory(*item.label);
        // Lines of the card are matched by the number exactly as written; only the comparison with
        // the person below uses the reduced form.
        auto same = std::find_if(card.begin(), card.end(), [&](const auto& c) { return c.first == number; });
        if (same != card.end()) same->second = label;
        else card.emplace_back(number, label);
    }
    bool changed = false;
    for (const auto& [number, label] : card)
        if (!have.count(PhoneNumberFormat(number))) {
            person.phones.addValue(number, label);
            changed = true;
        }
    return changed;
}

bool VCardFormatter::mergeDate(dev::Person& person, const std::vector<std::string>& lines) const {
    bool changed = false;
    // A copy, because person.dates grows inside the loop while `have` refers to the entries being
    // searched.
    const dev::DateMultiValue before = person.dates;
    for (const auto& line : lines) {
        const VCardItem item = VCardItem::itemWithString(line);
        if (!item.value || !item.value->value) continue;
        const std::optional<fnd::Date> date = VCard::dateFromVCardDateString(*item.value->value);
        if (!date) continue;
        const std::string label = VCard::dateLabelCategory(*item.label);
        // A date is present when one of the person's falls on the same day (all a card carries of
        // it) and has the same label.
        const std::string day = VCard::dateString(*date);
        const auto& have = before.entries();
        if (std::any_of(have.begin(), have.end(),
                        [&](const auto& e) { return e.label == label && VCard::dateString(e.value) == day; }))
            continue;
        person.dates.addValue(*date, label);
        changed = true;
    }
    return changed;
}

namespace {
bool mergeSingle(std::string& field, std::string_view line, VCardEscapes escapes) {
    // Text the person already has wins over the card's. An empty or unreadable value on the card
    // is no change, so the result stays false and the field stays empty.
    if (!field.empty()) return false;
    std::optional<std::string> value = singleValue(line, escapes);
    if (!value || value->empty()) return false;
    field = std::move(*value);
    return true;
}
}  // namespace

bool VCardFormatter::mergeNote(dev::Person& person, std::string_view line, VCardEscapes escapes) const {
    return mergeSingle(person.note, line, escapes);
}
bool VCardFormatter::mergeTitle(dev::Person& person, std::string_view line, VCardEscapes escapes) const {
    return mergeSingle(person.jobTitle, line, escapes);
}

bool VCardFormatter::mergeOrg(dev::Person& person, std::string_view line, VCardEscapes escapes) const {
    // An organisation already set is kept. Otherwise the first component is taken, and a line
    // whose first component is empty changes nothing.
    if (line.empty() || !person.organization.empty()) return false;
    const VCardItem item = VCardItem::itemWithString(line, false, escapes);
    if (!item.value) return false;
    const std::vector<std::string> c = item.value->components();
    if (c.empty() || c[0].empty()) return false;
    // The item decoded only a line that says it is quoted-printable: a plain "%" or "=" is the
    // organisation's own.
    person.organization = c[0];
    return true;
}
