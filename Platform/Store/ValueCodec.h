#pragma once
// Internal: a compact, exact byte form of property-list values for the metadata table (dates and
// 64-bit integers survive unchanged, unlike the XML form).
#include <optional>

#include "Foundation/Value.h"

namespace store::codec {

fnd::Data encode(const fnd::Value& v);
// Null on any malformed, truncated or over-long input.
std::optional<fnd::Value> decode(const fnd::Data& bytes);

}  // namespace store::codec
