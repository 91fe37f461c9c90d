#pragma once
// The earlier traffic monitor's day usage file in the XML property-list form that monitor wrote,
// read as a stream of elements: each day is summed as its elements pass, and no list of values is
// built. A document that is not a property list (or declares entities) gives no days; within a
// good one the rules are those of DataMgr::legacyDayUsage: a day needs a date, every record of
// its "daylog" a number under "usage" that is not negative (an integer one within 64 signed
// bits), and its sum must be finite and fit 64 bits; a day that breaks them is left out and the
// rest of the file read.
#include <cstddef>
#include <vector>

#include "NetworkTraffic/DataMgr.h"

class LegacyDayUsageReader {
public:
    // How the XML is taken apart: by a scan of the plain form writers give the file, which leaves
    // anything else to expat, or by expat from the start. Both give the same days.
    enum class Tokenizer { Plain, Expat };

    static std::vector<DataMgr::LegacyDay> read(const char* bytes, std::size_t size, Tokenizer first = Tokenizer::Plain);
};
