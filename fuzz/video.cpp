// Videos of the photo library: opening bytes as a container, the duration, the first frame, and the
// frame a player shows a second in (decoded from the key frame before it).
#include <cstring>

#include "Device/VideoReader.h"
#include "fuzz/FuzzTarget.h"

HALVERN_FUZZ_TARGET(video) {
    auto read = [data, size](std::uint64_t offset, void* out, std::size_t length) -> long {
        if (offset >= size) return 0;
        const std::size_t n = std::min<std::size_t>(length, size - std::size_t(offset));
        std::memcpy(out, data + offset, n);
        return long(n);
    };
    if (auto video = dev::VideoReader::open(read, size)) {
        (void)video->duration();
        (void)video->firstFrame(32);
        (void)video->frameAt(1.0, 32);
    }
    return 0;
}
