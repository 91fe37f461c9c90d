#pragma once
// One content line of a vCard, parsed: "NAME;PARAM;KEY=VALUE:component;component".
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// A parameter: "CELL" (key only) or "ENCODING=QUOTED-PRINTABLE".
struct VCardProperty {
    std::string key;
    std::optional<std::string> value;
    static VCardProperty propertyWithString(std::string_view text);
};

// Everything before the first colon outside double quotes: the property name and its parameters
// in order (split at ";" outside double quotes).
struct VCardLabel {
    std::string name;
    std::vector<VCardProperty> properties;
    static VCardLabel labelWithString(std::string_view text);
};

// Everything after the first colon, soft line breaks removed: one value, or two or more
// components split at ";" (an escaped "\;" stays in its component as ";").
struct VCardValue {
    std::optional<std::string> value;
    std::vector<std::string> values;

    // With force the whole text is the value.
    static VCardValue valueWithString(std::string_view text, bool forceValueString = false);
    static std::vector<std::string> componentsSeperatedBySemicolon(std::string_view text);
    // The components, a single value counting as one; none when empty.
    std::vector<std::string> components() const;
};

struct VCardItem {
    std::optional<VCardLabel> label;  // both absent for a line without a colon
    std::optional<VCardValue> value;

    static VCardItem itemWithString(std::string_view line, bool forceValueString = false);
    // Where the label ends: the first ":" outside double quotes, or npos.
    static std::size_t labelEnd(std::string_view line);
    bool isQuotedPrintable() const;
};
