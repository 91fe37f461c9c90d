/*
 * Turns one content line of a card into its label and its value in UTF-8. itemWithString cuts the
 * line at the first unquoted colon and builds the label first, because the label's parameters say
 * how the value is encoded. The value is then decoded, split at semicolons and stored as one value
 * or as components. The card's escapes are handed down from there to the single character, so the
 * same text can read differently in two cards.
 */
#include "ContactsBackup/VCardItem.h"

#include "ContactsBackup/VCard.h"

VCardProperty VCardProperty::propertyWithString(std::string_view text) {
    VCardProperty p;
    const auto eq = text.find('=');
    p.key = std::string(text.substr(0, eq));
    // "KEY=" gives an empty value and "KEY" gives none, so the two stay distinct.
    if (eq != std::string_view::npos) {
        std::string_view rest = text.substr(eq + 1);
        p.value = std::string(rest.substr(0, rest.find('=')));
    }
    return p;
}

namespace {
// The first `c` at or after `from` outside a double-quoted parameter value ("geo:1,2" or a label
// text may hold ":" and ";"), or npos.
std::size_t findUnquoted(std::string_view text, char c, std::size_t from = 0) {
    // An unclosed quote hides the rest of the text. The scan starts as unquoted, so `from` must
    // lie outside quotes, as it does just after a separator found here.
    bool quoted = false;
    for (std::size_t i = from; i < text.size(); ++i) {
        if (text[i] == '"') quoted = !quoted;
        else if (text[i] == c && !quoted) return i;
    }
    return std::string_view::npos;
}
}  // namespace

VCardLabel VCardLabel::labelWithString(std::string_view text) {
    VCardLabel l;
    std::size_t start = 0;
    bool first = true;
    while (true) {
        const auto semi = findUnquoted(text, ';', start);
        const std::string_view part = text.substr(start, semi == std::string_view::npos ? std::string_view::npos : semi - start);
        if (first) l.name = std::string(part);
        else l.properties.push_back(VCardProperty::propertyWithString(part));
        first = false;
        // The last part is stored before the loop ends, so a text without ";" still gives a name,
        // and "TEL;" gives the name "TEL" and one property with an empty key.
        if (semi == std::string_view::npos) break;
        start = semi + 1;
    }
    return l;
}

namespace {
// The character an escape "\c" stands for under the card's version, or 0 for one it does not
// know (kept as written): vCard 2.1 knows only "\;".
char unescaped(char c, VCardEscapes escapes) {
    if (escapes == VCardEscapes::Version21) return c == ';' ? ';' : 0;
    switch (c) {
    case 'n':
    case 'N': return '\n';
    case '\\':
    case ';':
    case ',': return c;
    default: return 0;
    }
}

// A whole text value that is not split, its escapes read.
std::string unescapedWhole(std::string_view text, VCardEscapes escapes) {
    if (text.find('\\') == std::string_view::npos) return std::string(text);
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        // A backslash at the very end escapes nothing and is kept. Skipping the escaped character
        // keeps it from starting another escape: under Version3 two backslashes and "n" give a
        // backslash and "n", not a line break.
        const char e = text[i] == '\\' && i + 1 < text.size() ? unescaped(text[i + 1], escapes) : 0;
        if (e) {
            out += e;
            ++i;
        } else {
            out += text[i];
        }
    }
    return out;
}
}  // namespace

std::vector<std::string> VCardValue::componentsSeperatedBySemicolon(std::string_view text, VCardEscapes escapes) {
    // Starting with one part keeps positions: "a;;b" gives three components with an empty middle
    // one, and an empty text gives one empty component.
    std::vector<std::string> parts(1);
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\\' && i + 1 < text.size()) {
            const char e = unescaped(text[i + 1], escapes);
            if (e) {
                parts.back() += e;
                ++i;
                continue;
            }
        }
        if (c == ';') parts.emplace_back();
        else parts.back() += c;
    }
    return parts;
}

VCardValue VCardValue::valueWithString(std::string_view text, bool forceValueString, VCardEscapes escapes) {
    VCardValue v;
    if (forceValueString) {
        v.value = unescapedWhole(text, escapes);
        return v;
    }
    std::vector<std::string> parts = componentsSeperatedBySemicolon(text, escapes);
    // Exactly one of the two members is filled, and values then has at least two entries.
    if (parts.size() == 1) v.value = std::move(parts[0]);
    else v.values = std::move(parts);
    return v;
}

std::vector<std::string> VCardValue::components() const {
    if (value) return {*value};
    return values;
}

std::size_t VCardItem::labelEnd(std::string_view line) { return findUnquoted(line, ':'); }

VCardItem VCardItem::itemWithString(std::string_view line, bool forceValueString, VCardEscapes escapes) {
    VCardItem item;
    const auto colon = labelEnd(line);
    if (colon == std::string_view::npos) return item;
    item.label = VCardLabel::labelWithString(line.substr(0, colon));
    const std::string_view raw = line.substr(colon + 1);
    if (std::optional<std::string> text = VCard::decodedText(raw, *item.label)) {
        item.value = VCardValue::valueWithString(*text, forceValueString, escapes);
        return item;
    }
    // Not text in its set as a whole: the components that are keep their reading.
    item.value = VCardValue::valueWithString(VCard::removeSoftLineBreaks(raw), forceValueString, escapes);
    if (item.value->value) *item.value->value = VCard::decodedValue(*item.value->value, *item.label);
    for (std::string& part : item.value->values) part = VCard::decodedValue(part, *item.label);
    return item;
}

bool VCardItem::isQuotedPrintable() const { return label && VCard::isQuatedPrintable(*label); }
