#pragma once
// One content line of a vCard, parsed: "NAME;PARAM;KEY=VALUE:component;component".
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// How a card escapes characters in its text values: vCard 2.1 knows only "\;" (a ";" inside a
// component, any other backslash is itself); vCard 3.0 and 4.0 also "\," for ",", "\\" for a
// backslash and "\n" or "\N" for a line break (an unknown escape stays as written).
enum class VCardEscapes { Version21, Version3 };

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

// Everything after the first colon as text: one value, or two or more components split at ";"
// (an escaped "\;" stays in its component as ";"), escapes read as the card's version says.
struct VCardValue {
    std::optional<std::string> value;
    std::vector<std::string> values;

    // With force the whole text is the value, its escapes read: a ";" in it, escaped or not, is
    // the value's own, in every version.
    static VCardValue valueWithString(std::string_view text, bool forceValueString = false,
                                      VCardEscapes escapes = VCardEscapes::Version21);
    static std::vector<std::string> componentsSeperatedBySemicolon(std::string_view text,
                                                                   VCardEscapes escapes = VCardEscapes::Version21);
    // The components, a single value counting as one; none when empty.
    std::vector<std::string> components() const;
};

struct VCardItem {
    std::optional<VCardLabel> label;  // both absent for a line without a colon
    std::optional<VCardValue> value;

    // The value is decoded whole before it is split: soft line breaks removed, quoted-printable
    // decoded and converted from its CHARSET to UTF-8 as the label says, so that a byte of a
    // double-byte character that looks like "\" escapes nothing. Bytes that are not text in
    // their set are split first and each component decoded on its own ("unknown" where it fails).
    static VCardItem itemWithString(std::string_view line, bool forceValueString = false,
                                    VCardEscapes escapes = VCardEscapes::Version21);
    // Where the label ends: the first ":" outside double quotes, or npos.
    static std::size_t labelEnd(std::string_view line);
    bool isQuotedPrintable() const;
};
