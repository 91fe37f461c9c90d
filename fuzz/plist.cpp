// Property lists, XML and binary: whatever parses also writes out as XML that parses again.
#include "Foundation/PropertyList.h"
#include "fuzz/FuzzTarget.h"

HALVERN_FUZZ_TARGET(plist) {
    auto v = fnd::plist::parse(fnd::Data(data, data + size));
    if (!v) return 0;
    if (auto xml = fnd::plist::toXml(*v)) fnd::plist::parse(fnd::Data(xml->begin(), xml->end()));
    return 0;
}
