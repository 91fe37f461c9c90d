#include "Device/PixelBuffer.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "Device/Picture.h"

namespace dev {

PixelBuffer PixelBuffer::make(int width, int height) {
    PixelBuffer p;
    p.width = std::max(0, width);
    p.height = std::max(0, height);
    p.bytesPerRow = p.width * 4;
    p.bytes.assign(std::size_t(p.bytesPerRow) * std::size_t(p.height), 0);
    for (std::size_t i = 3; i < p.bytes.size(); i += 4) p.bytes[i] = 255;
    return p;
}

std::optional<PixelBuffer> pixelBufferOfPicture(const std::vector<std::uint8_t>& bytes) {
    const auto bitmap = decodePicture(bytes.data(), bytes.size());
    if (!bitmap || bitmap->empty()) return std::nullopt;
    PixelBuffer out = PixelBuffer::make(bitmap->width, bitmap->height);
    // The bitmap's words are premultiplied ARGB, which is the picture over black; over white paper,
    // each colour gains what the picture lets through (255 - alpha). The camera sees no transparency.
    for (int y = 0; y < out.height; ++y) {
        const std::uint32_t* src = bitmap->pixels.data() + std::size_t(y) * std::size_t(bitmap->width);
        std::uint8_t* dst = out.row(y);
        for (int x = 0; x < out.width; ++x, dst += 4) {
            const std::uint32_t w = src[x];
            const unsigned paper = 255u - (w >> 24);
            for (int c = 0; c < 3; ++c) dst[c] = std::uint8_t(std::min(255u, ((w >> (8 * c)) & 0xFFu) + paper));
            dst[3] = 255;
        }
    }
    return out;
}

PixelBuffer scaledToFrame(const PixelBuffer& picture, int width, int height, Framing framing) {
    PixelBuffer out = PixelBuffer::make(width, height);
    if (picture.width <= 0 || picture.height <= 0 || out.width == 0 || out.height == 0) return out;
    if (picture.width == out.width && picture.height == out.height) {
        for (int y = 0; y < out.height; ++y) std::memcpy(out.row(y), picture.row(y), std::size_t(out.width) * 4);
        return out;
    }
    // Target pixels per source pixel: the larger of the two covers the target, the smaller fits in it.
    const double sx = double(out.width) / picture.width, sy = double(out.height) / picture.height;
    const double scale = framing == Framing::Fill ? std::max(sx, sy) : std::min(sx, sy);
    // Where the target's corner falls in the picture (before it, for a fitted picture's margin).
    const double left = (picture.width - out.width / scale) / 2, top = (picture.height - out.height / scale) / 2;
    // The source pixels [from, to) that target pixel i covers along one axis; empty where the
    // target pixel's centre lies off the picture (the paper around a fitted one).
    auto span = [scale](double origin, int i, int limit) {
        const double centre = origin + (i + 0.5) / scale;
        if (centre < 0 || centre >= limit) return std::pair{0, 0};
        int from = int(std::floor(origin + i / scale));
        int to = int(std::ceil(origin + (i + 1) / scale));
        from = std::clamp(from, 0, limit - 1);
        to = std::clamp(to, from + 1, limit);
        return std::pair{from, to};
    };
    std::vector<std::pair<int, int>> columns(std::size_t(out.width));
    for (int x = 0; x < out.width; ++x) columns[std::size_t(x)] = span(left, x, picture.width);
    for (int y = 0; y < out.height; ++y) {
        const auto [y0, y1] = span(top, y, picture.height);
        std::uint8_t* dst = out.row(y);
        for (int x = 0; x < out.width; ++x, dst += 4) {
            const auto [x0, x1] = columns[std::size_t(x)];
            if (y0 == y1 || x0 == x1) {
                dst[0] = dst[1] = dst[2] = 255;
                continue;
            }
            unsigned sum[3] = {0, 0, 0};
            for (int sy = y0; sy < y1; ++sy) {
                const std::uint8_t* src = picture.row(sy) + std::size_t(x0) * 4;
                for (int sx = x0; sx < x1; ++sx, src += 4)
                    for (int c = 0; c < 3; ++c) sum[c] += src[c];
            }
            const unsigned n = unsigned((y1 - y0) * (x1 - x0));
            for (int c = 0; c < 3; ++c) dst[c] = std::uint8_t((sum[c] + n / 2) / n);
        }
    }
    return out;
}

}  // namespace dev
