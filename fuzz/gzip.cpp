// gzip and zlib streams, in memory (with a size cap) and from a file.
#include <sys/stat.h>

#include "AppShell/GZipUtils.h"
#include "fuzz/FuzzTarget.h"

HALVERN_FUZZ_TARGET(gzip) {
    const GZipUtils::Bytes bytes(data, data + size);
    auto plain = GZipUtils::GZipUnCompressData(bytes, 1u << 20);
    if (plain && plain->size() > (1u << 20)) __builtin_trap();
    std::string path = fuzz::writeTemporary("download.gz", std::string_view(reinterpret_cast<const char*>(data), size));
    if (GZipUtils::GZipUnCompressFile(path, path + ".out", 1u << 20)) {
        struct stat st {};
        if (::stat((path + ".out").c_str(), &st) != 0 || st.st_size > (1 << 20)) __builtin_trap();
    }
    return 0;
}
