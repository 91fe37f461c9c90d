#pragma once
// Binary property lists made byte by byte, for tests of what readers do with damaged ones.
#include <cstdint>
#include <vector>

#include "Foundation/Value.h"

namespace testplist {

// A binary property list of the given objects (object 0 on top), one-byte offsets and references.
inline fnd::Data binaryPlist(const std::vector<fnd::Data>& objects) {
    fnd::Data out = {'b', 'p', 'l', 'i', 's', 't', '0', '0'};
    fnd::Data offsets;
    for (const fnd::Data& o : objects) {
        offsets.push_back(std::uint8_t(out.size()));
        out.insert(out.end(), o.begin(), o.end());
    }
    const std::uint8_t table = std::uint8_t(out.size());
    out.insert(out.end(), offsets.begin(), offsets.end());
    fnd::Data trailer(32, 0);
    trailer[6] = 1;
    trailer[7] = 1;
    trailer[15] = std::uint8_t(objects.size());
    trailer[31] = table;
    out.insert(out.end(), trailer.begin(), trailer.end());
    return out;
}

}  // namespace testplist
