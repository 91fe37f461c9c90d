/*
 * Reads integers and texts from loosely typed feed values, choosing by the value's actual type.
 * Integers, reals and decimal texts all pass through clamp32, so an oversized number becomes the
 * nearest 32-bit limit instead of wrapping.
 */
#include "AppAdvisor/AdvisorFields.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "Foundation/Text.h"

namespace advisor {

namespace {
std::int32_t clamp32(std::int64_t v) {
    return std::int32_t(std::clamp<std::int64_t>(v, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()));
}
}  // namespace

std::int32_t intOfText(std::string_view text) { return clamp32(fnd::text::integerValue(text)); }

std::int32_t intField(const fnd::Value& object, std::string_view key) {
    const fnd::Value& v = object[key];
    if (v.isInteger()) return clamp32(v.asInt());
    if (v.isReal()) {
        const double d = v.asDouble();
        if (std::isnan(d)) return 0;
        // Casting a double beyond the 64-bit range is undefined, so it is bounded first: 1e30
        // becomes 9.2e18, then 2147483647.
        return clamp32(std::int64_t(std::clamp(d, -9.2e18, 9.2e18)));
    }
    if (v.isString()) return intOfText(v.asString());
    return 0;
}

std::string textField(const fnd::Value& object, std::string_view key) {
    const fnd::Value& v = object[key];
    if (v.isString()) return v.asString();
    if (v.isInteger()) return std::to_string(v.asInt());
    if (v.isReal()) return v.description();
    return {};
}

}  // namespace advisor
