// String tables (.strings): "key" = "value"; with comments and escapes.
#include "Foundation/Bundle.h"
#include "fuzz/FuzzTarget.h"

HALVERN_FUZZ_TARGET(strings_table) {
    fnd::parseStringTable(std::string_view(reinterpret_cast<const char*>(data), size));
    return 0;
}
