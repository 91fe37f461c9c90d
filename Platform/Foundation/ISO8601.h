#pragma once
// ISO 8601 moments as people type them for the simulator: "2014-03-09T08:00:00", with an optional
// fraction of a second and an optional zone designator ("Z", "+08:00", "+0800", "+08"); "T" may be
// a space. A moment without a designator is a wall-clock time in the zone given: a time skipped by
// a daylight-saving change lands after the gap, a repeated one is its first occurrence.
#include <optional>
#include <string>
#include <string_view>

#include "Foundation/TimeZone.h"
#include "Foundation/Value.h"

namespace fnd {

// None for anything that is not such a moment, or names a day or time that does not exist.
std::optional<Date> parseISO8601(std::string_view text, const TimeZone& zone);
// "2014-03-09T03:00:00-04:00": whole seconds (the fraction is dropped), the zone's offset there.
std::string formatISO8601(Date date, const TimeZone& zone);

}  // namespace fnd
