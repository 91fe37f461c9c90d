#include "ContactsBackup/VCardItem.h"

#include "ContactsBackup/VCard.h"

VCardProperty VCardProperty::propertyWithString(std::string_view text) {
    VCardProperty p;
    const auto eq = text.find('=');
    p.key = std::string(text.substr(0, eq));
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
        if (semi == std::string_view::npos) break;
        start = semi + 1;
    }
    return l;
}

std::vector<std::string> VCardValue::componentsSeperatedBySemicolon(std::string_view text) {
    std::vector<std::string> parts(1);
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\\' && i + 1 < text.size() && text[i + 1] == ';') {
            parts.back() += ';';
            ++i;
        } else if (text[i] == ';') {
            parts.emplace_back();
        } else {
            parts.back() += text[i];
        }
    }
    return parts;
}

VCardValue VCardValue::valueWithString(std::string_view text, bool forceValueString) {
    // Soft line breaks go before anything else, so that a break inside "\;" cannot split a value.
    const std::string joined = VCard::removeSoftLineBreaks(text);
    VCardValue v;
    if (forceValueString) {
        v.value = joined;
        return v;
    }
    std::vector<std::string> parts = componentsSeperatedBySemicolon(joined);
    if (parts.size() == 1) v.value = std::move(parts[0]);
    else v.values = std::move(parts);
    return v;
}

std::vector<std::string> VCardValue::components() const {
    if (value) return {*value};
    return values;
}

std::size_t VCardItem::labelEnd(std::string_view line) { return findUnquoted(line, ':'); }

VCardItem VCardItem::itemWithString(std::string_view line, bool forceValueString) {
    VCardItem item;
    const auto colon = labelEnd(line);
    if (colon == std::string_view::npos) return item;
    item.label = VCardLabel::labelWithString(line.substr(0, colon));
    item.value = VCardValue::valueWithString(line.substr(colon + 1), forceValueString);
    return item;
}

bool VCardItem::isQuotedPrintable() const { return label && VCard::isQuatedPrintable(*label); }
