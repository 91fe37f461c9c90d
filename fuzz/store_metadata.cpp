// The byte form of a store file's metadata, read when a store is opened or its metadata asked for.
#include "fuzz/FuzzTarget.h"
#include "Store/ValueCodec.h"

HALVERN_FUZZ_TARGET(store_metadata) {
    auto v = store::codec::decode(fnd::Data(data, data + size));
    if (!v) return 0;
    // An exact form: what was read writes back to bytes that read the same.
    const fnd::Data once = store::codec::encode(*v);
    auto again = store::codec::decode(once);
    if (!again || store::codec::encode(*again) != once) __builtin_trap();
    return 0;
}
