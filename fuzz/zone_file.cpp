// A zone file of the system's tz database: its closing rule, and the offsets that rule gives at
// moments and wall times all over the range it may be asked about.
#include "Foundation/PosixTimeZone.h"
#include "fuzz/FuzzTarget.h"

HALVERN_FUZZ_TARGET(zone_file) {
    const std::span<const std::uint8_t> bytes(data, size);
    auto rule = fnd::PosixTimeZone::fromTZif(bytes);
    // The same bytes as the rule's text alone.
    auto text = fnd::PosixTimeZone::parse(std::string_view(reinterpret_cast<const char*>(data), size));
    for (const auto& z : {rule, text}) {
        if (!z) continue;
        for (std::int64_t t : {std::int64_t(0), std::int64_t(2161602000), std::int64_t(-4102444800), std::int64_t(1) << 40,
                               -(std::int64_t(1) << 40), std::int64_t(32503680000)}) {
            const int at = z->offsetAt(t), wall = z->offsetForLocal(t);
            // Offsets are the two the rule names, which the reader keeps within a day either way.
            if (at < -25 * 3600 || at > 25 * 3600 || wall < -25 * 3600 || wall > 25 * 3600) __builtin_trap();
        }
    }
    return 0;
}
