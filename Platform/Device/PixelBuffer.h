#pragma once
// A camera frame's pixels: 32-bit BGRA, rows of bytesPerRow bytes, opaque. The camera decodes a
// picture once and hands the same buffer to every frame that shows it, so a buffer is never
// changed once made.
#include <cstddef>
#include <cstdint>
#include <functional>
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

// Pictures are refused before decoding when their header claims more than 16384 pixels a side or
// 40 megapixels: a header is a few bytes, and a small file that claims a huge picture would
// otherwise cost a huge bitmap. The phone's cameras of the time take at most 8 megapixels, their
// panoramas about 28.
bool acceptablePictureSize(std::int64_t width, std::int64_t height);

// Where a JPEG decoder writes a picture of that size: 32-bit pixels in the machine's byte order
// of ARGB (B, G, R, A in memory here), rows of `stride` bytes; null refuses the picture.
using PixelTarget = std::function<std::uint8_t*(int width, int height, int& stride)>;
// Decodes a JPEG into the target; false when the bytes are no JPEG, its size is refused or the
// decoder fails (a file cut short still gives what was read, as the phone shows it).
bool decodeJPEG(const std::uint8_t* data, std::size_t size, const PixelTarget& target);

// A JPEG of packed RGB pixels (3 bytes each, rows without padding) at quality 0..1, 4:2:0;
// empty when it cannot be made.
std::vector<std::uint8_t> encodeJPEG(const std::uint8_t* rgb, int width, int height, double quality);

// A PNG or JPEG picture as opaque BGRA pixels (transparent parts over black); none when the bytes
// are neither or do not decode.
std::optional<PixelBuffer> decodePicture(const std::vector<std::uint8_t>& bytes);

// The picture scaled to fill width x height with its aspect kept: centred, what overflows cut
// off, each target pixel the average of the source pixels it covers.
PixelBuffer scaledToFill(const PixelBuffer& picture, int width, int height);

}  // namespace dev
