// The simulated camera's pictures (PNG, JPEG) decoded into pixels and scaled into a frame, filling
// it and fitted whole.
#include "Device/PixelBuffer.h"
#include "fuzz/FuzzTarget.h"

HALVERN_FUZZ_TARGET(camera_picture) {
    const auto picture = dev::pixelBufferOfPicture(std::vector<std::uint8_t>(data, data + size));
    if (!picture) return 0;
    if (picture->width <= 0 || picture->height <= 0 ||
        picture->bytes.size() != std::size_t(picture->bytesPerRow) * std::size_t(picture->height))
        __builtin_trap();
    for (std::size_t i = 3; i < picture->bytes.size(); i += 4)
        if (picture->bytes[i] != 255) __builtin_trap();  // the camera sees no transparency
    for (const auto framing : {dev::Framing::Fill, dev::Framing::Fit}) {
        const auto frame = dev::scaledToFrame(*picture, 32, 24, framing);
        if (frame.width != 32 || frame.height != 24 || frame.bytes.size() != 32u * 24u * 4u) __builtin_trap();
    }
    return 0;
}
