#pragma once
// A camera frame's pixels: 32-bit BGRA, rows of bytesPerRow bytes, opaque. The camera decodes a
// picture once and hands the same buffer to every frame that shows it, so a buffer is never
// changed once made.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace dev {

struct PixelBuffer {
    int width = 0;
    int height = 0;
    int bytesPerRow = 0;
    std::vector<std::uint8_t> bytes;  // bytesPerRow * height

    static PixelBuffer make(int width, int height);  // black
    const std::uint8_t* row(int y) const { return bytes.data() + std::size_t(y) * std::size_t(bytesPerRow); }
    std::uint8_t* row(int y) { return bytes.data() + std::size_t(y) * std::size_t(bytesPerRow); }
};

// A PNG or JPEG picture (decoded by Device/Picture.h) as opaque BGRA pixels, transparent parts
// white, as a picture printed on paper; none when the bytes are neither or do not decode.
std::optional<PixelBuffer> pixelBufferOfPicture(const std::vector<std::uint8_t>& bytes);

// How a picture takes a frame of another shape, its aspect kept and centred: Fill covers the frame
// and cuts off what overflows; Fit shows the whole picture on white around it.
enum class Framing { Fill, Fit };

// The picture scaled into width x height as `framing` says, each target pixel the average of the
// source pixels it covers.
PixelBuffer scaledToFrame(const PixelBuffer& picture, int width, int height, Framing framing);
inline PixelBuffer scaledToFill(const PixelBuffer& picture, int width, int height) {
    return scaledToFrame(picture, width, height, Framing::Fill);
}

}  // namespace dev
