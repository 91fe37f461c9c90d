#pragma once
// JSON replies to and from property-list values (nlohmann-json underneath).
#include <optional>
#include <string>
#include <string_view>

#include "Foundation/Value.h"

namespace net {

class JSON {
public:
    static constexpr int kMaxDepth = 256;
    // Objects become dictionaries, arrays arrays, integers that fit 64 bits integers, other numbers
    // reals. Null on malformed text or nesting deeper than kMaxDepth.
    static std::optional<fnd::Value> parse(std::string_view text);
    // Dates and data have no JSON form and are written as null; text that is not UTF-8 has its
    // bad bytes replaced.
    static std::string stringify(const fnd::Value& value);
};

}  // namespace net
