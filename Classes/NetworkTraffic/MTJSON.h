#pragma once
// The small JSON reader of the carrier query reply. Every scalar becomes text: strings without
// their quotes and with escapes decoded, numbers and the words true, false and null exactly as
// written. Objects become dictionaries and arrays arrays, all inside one outer array that holds
// the top-level values in order. It is lenient in the ways the reply's readers have always relied
// on: an empty string never becomes a value, a pair with an empty key or value and an empty array
// element are left out, unfinished containers stay as far as they were built and text after the
// last separator is dropped.
#include <optional>
#include <string_view>

#include "Foundation/Value.h"

class MTJSON {
public:
    // Containers deeper than this are refused, so no input can exhaust the stack.
    static constexpr int kMaxDepth = 256;

    // The outer array, or none when the text is rejected: text that is not UTF-8, a character
    // outside strings that no JSON value uses, a closing bracket without an open container, a
    // backslash at the end or "\u" without four hexadecimal digits. "\u" escapes give UTF-16 units:
    // a surrogate pair is joined into its character and a lone surrogate becomes U+FFFD, so the
    // result is always UTF-8.
    static std::optional<fnd::Value> MTJSONStringToObject(std::string_view text);
};
