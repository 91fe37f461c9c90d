// An interface's byte counter file, as the traffic recorder reads it from the system: a value read
// is the decimal number written (leading zeros aside).
#include <string>

#include "NetworkTraffic/IFUtil.h"
#include "fuzz/FuzzTarget.h"

HALVERN_FUZZ_TARGET(interface_counter) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    const auto value = IFUtil::parseCounter(text);
    if (!value) return 0;
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.remove_suffix(1);
    while (text.size() > 1 && text.front() == '0') text.remove_prefix(1);
    if (std::to_string(*value) != text) __builtin_trap();
    return 0;
}
