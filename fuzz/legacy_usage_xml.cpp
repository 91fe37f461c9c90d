// The earlier traffic monitor's day usage file in its XML form: the plain scan (which leaves any
// other form to expat) and expat alone must read the same days, or none both, and no day of a
// negative count of bytes.
#include "NetworkTraffic/LegacyDayUsageReader.h"
#include "fuzz/FuzzTarget.h"

HALVERN_FUZZ_TARGET(legacy_usage_xml) {
    const char* bytes = reinterpret_cast<const char*>(data);
    const auto scanned = LegacyDayUsageReader::read(bytes, size, LegacyDayUsageReader::Tokenizer::Plain);
    const auto parsed = LegacyDayUsageReader::read(bytes, size, LegacyDayUsageReader::Tokenizer::Expat);
    if (scanned.size() != parsed.size()) __builtin_trap();
    for (std::size_t i = 0; i < scanned.size(); ++i)
        if (!(scanned[i].date == parsed[i].date) || scanned[i].bytes != parsed[i].bytes || scanned[i].bytes < 0)
            __builtin_trap();
    return 0;
}
