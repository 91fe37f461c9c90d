#pragma once
// Text helpers. Text is UTF-8; where the phone counts or cuts text in UTF-16 units, these do the
// same. Malformed UTF-8 bytes each read as U+FFFD.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace fnd::text {

std::u16string toUtf16(std::string_view utf8);
std::string fromUtf16(std::u16string_view utf16);  // lone surrogates become U+FFFD
std::vector<char32_t> codePoints(std::string_view utf8);
std::string fromCodePoint(char32_t c);

// Length in UTF-16 units (the phone's text length).
std::size_t utf16Length(std::string_view utf8);
// The first n UTF-16 units (never splitting a surrogate pair: a cut inside one stops before it).
std::string prefixUtf16(std::string_view utf8, std::size_t n);
// Units [from, from + n), clamped to the text.
std::string substringUtf16(std::string_view utf8, std::size_t from, std::size_t n = std::string::npos);
// UTF-16 unit at an index, 0 when out of range.
char16_t unitAt(std::string_view utf8, std::size_t index);

bool isValidUtf8(std::string_view s);
// The text with each malformed byte replaced by U+FFFD, as the helpers here read it; valid text
// comes back unchanged. For texts made of outside bytes (file names, other processes' names).
std::string toValidUtf8(std::string_view s);
bool isAscii(std::string_view s);
// Code-point classes.
inline bool inRange(char32_t c, char32_t lo, char32_t hi) { return c >= lo && c <= hi; }
// Every code point lies in [lo, hi]; false for the empty text.
bool allInRange(std::string_view utf8, char32_t lo, char32_t hi);
bool anyInRange(std::string_view utf8, char32_t lo, char32_t hi);
std::size_t countInRange(std::string_view utf8, char32_t lo, char32_t hi);

std::string trim(std::string_view s);  // spaces, tabs and line ends at both ends
std::string toLower(std::string_view ascii);
std::string toUpper(std::string_view ascii);
bool hasPrefix(std::string_view s, std::string_view prefix);
bool hasSuffix(std::string_view s, std::string_view suffix);
bool equalsIgnoringCase(std::string_view a, std::string_view b);  // ASCII letters only
std::vector<std::string> split(std::string_view s, std::string_view separator);
std::string join(const std::vector<std::string>& parts, std::string_view separator);
std::string replaceAll(std::string_view s, std::string_view from, std::string_view to);
// The text with "&", "<", ">", '"' and "'" as character references, for XML or HTML (inside
// either kind of quotes).
std::string escapeMarkup(std::string_view s);
std::string hex(const std::uint8_t* bytes, std::size_t n, bool upper = false);
// The value of one hexadecimal digit (either case), or -1.
int hexDigitValue(char c);

// The phone's numeric reading of a text: leading blanks, a sign, then the longest number there;
// 0 when none. Integers saturate instead of overflowing.
std::int64_t integerValue(std::string_view s);
double doubleValue(std::string_view s);

}  // namespace fnd::text
