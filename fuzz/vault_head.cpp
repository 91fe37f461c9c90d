// The vault's in-place head files and its enciphered buffers, read with the key the seeds were
// written with.
#include "Foundation/Sandbox.h"
#include "fuzz/FuzzTarget.h"
#include "ZadiviDav/Data/Data+SafeBox.h"

HALVERN_FUZZ_TARGET(vault_head) {
    constexpr std::string_view kKey = "fuzz-key";
    const fnd::Data bytes(data, data + size);
    std::string path = fuzz::writeTemporary("picture", std::string_view(reinterpret_cast<const char*>(data), size));
    int code = 0;
    auto plain = mediaDecodeWithOldVersionFormat(kKey, path, &code);
    if (plain && plain->size() > size) __builtin_trap();  // never more than the file could hold
    mediaDecodeWithFormat(bytes, kKey);
    mediaSfbDecodeWithFormat(bytes, kKey);
    return 0;
}
