// JSON replies: whatever parses also writes out as JSON that parses again.
#include "fuzz/FuzzTarget.h"
#include "Net/JSON.h"

HALVERN_FUZZ_TARGET(json) {
    auto v = net::JSON::parse(std::string_view(reinterpret_cast<const char*>(data), size));
    if (!v) return 0;
    if (!net::JSON::parse(net::JSON::stringify(*v))) __builtin_trap();
    return 0;
}
