#include "Device/PixelBuffer.h"

#include <png.h>
#include <turbojpeg.h>

#include <algorithm>
#include <bit>
#include <climits>
#include <cmath>
#include <cstring>

namespace dev {
namespace {

constexpr std::int64_t kMaxSide = 16384;
constexpr std::int64_t kMaxPixels = 40'000'000;

bool isPNG(const std::vector<std::uint8_t>& d) {
    static const std::uint8_t sig[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    return d.size() >= 8 && std::memcmp(d.data(), sig, 8) == 0;
}

// TurboJPEG reports failures as return values: libjpeg's own error exit would longjmp across
// this code's C++ objects.
struct TurboHandle {
    explicit TurboHandle(tjhandle h) : handle(h) {}
    ~TurboHandle() {
        if (handle) tjDestroy(handle);
    }
    TurboHandle(const TurboHandle&) = delete;
    TurboHandle& operator=(const TurboHandle&) = delete;
    tjhandle handle;
};

// The machine's 32-bit ARGB word: B, G, R, A in memory on little-endian machines.
constexpr int kNativeARGB = std::endian::native == std::endian::little ? TJPF_BGRA : TJPF_ARGB;

std::optional<PixelBuffer> decodePNG(const std::vector<std::uint8_t>& d) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, d.data(), d.size())) return std::nullopt;
    if (!acceptablePictureSize(image.width, image.height)) {
        png_image_free(&image);
        return std::nullopt;
    }
    image.format = PNG_FORMAT_BGRA;
    PixelBuffer out = PixelBuffer::make(int(image.width), int(image.height));
    if (!png_image_finish_read(&image, nullptr, out.bytes.data(), out.bytesPerRow, nullptr)) {
        png_image_free(&image);
        return std::nullopt;
    }
    // Over black: the camera sees no transparency.
    for (std::size_t i = 0; i + 3 < out.bytes.size(); i += 4) {
        const unsigned a = out.bytes[i + 3];
        if (a == 255) continue;
        for (int c = 0; c < 3; ++c) out.bytes[i + std::size_t(c)] = std::uint8_t((out.bytes[i + std::size_t(c)] * a + 127) / 255);
        out.bytes[i + 3] = 255;
    }
    return out;
}

}  // namespace

PixelBuffer PixelBuffer::make(int width, int height) {
    PixelBuffer p;
    p.width = std::max(0, width);
    p.height = std::max(0, height);
    p.bytesPerRow = p.width * 4;
    p.bytes.assign(std::size_t(p.bytesPerRow) * std::size_t(p.height), 0);
    for (std::size_t i = 3; i < p.bytes.size(); i += 4) p.bytes[i] = 255;
    return p;
}

bool acceptablePictureSize(std::int64_t width, std::int64_t height) {
    return width > 0 && height > 0 && width <= kMaxSide && height <= kMaxSide && width * height <= kMaxPixels;
}

bool decodeJPEG(const std::uint8_t* data, std::size_t size, const PixelTarget& target) {
    if (size < 3 || data[0] != 0xFF || data[1] != 0xD8 || data[2] != 0xFF || size > ULONG_MAX) return false;
    TurboHandle tj(tjInitDecompress());
    if (!tj.handle) return false;
    int w = 0, h = 0, subsampling = 0, colorspace = 0;
    if (tjDecompressHeader3(tj.handle, data, static_cast<unsigned long>(size), &w, &h, &subsampling, &colorspace) != 0 ||
        !acceptablePictureSize(w, h))
        return false;
    int stride = 0;
    std::uint8_t* pixels = target(w, h, stride);
    if (!pixels) return false;
    // A warning (a file cut short, data that decodes with gaps) still gives the picture; an error
    // gives none. Progressive files may not run to absurd scan counts.
    const int rc = tjDecompress2(tj.handle, data, static_cast<unsigned long>(size), pixels, w, stride, h, kNativeARGB,
                                 TJFLAG_LIMITSCANS);
    return rc == 0 || tjGetErrorCode(tj.handle) == TJERR_WARNING;
}

std::vector<std::uint8_t> encodeJPEG(const std::uint8_t* rgb, int width, int height, double quality) {
    if (width <= 0 || height <= 0) return {};
    TurboHandle tj(tjInitCompress());
    if (!tj.handle) return {};
    const int q = std::max(1, int(std::lround(std::clamp(quality, 0.0, 1.0) * 100)));
    // Written into a buffer of the largest size the encoder can need, so it never reallocates.
    std::vector<std::uint8_t> out(tjBufSize(width, height, TJSAMP_420));
    unsigned char* target = out.data();
    unsigned long size = static_cast<unsigned long>(out.size());
    if (tjCompress2(tj.handle, rgb, width, width * 3, height, TJPF_RGB, &target, &size, TJSAMP_420, q,
                    TJFLAG_NOREALLOC) != 0)
        return {};
    out.resize(size);
    return out;
}

std::optional<PixelBuffer> decodePicture(const std::vector<std::uint8_t>& bytes) {
    if (isPNG(bytes)) return decodePNG(bytes);
    PixelBuffer out;
    const bool ok = decodeJPEG(bytes.data(), bytes.size(), [&](int w, int h, int& stride) {
        out = PixelBuffer::make(w, h);
        stride = out.bytesPerRow;
        return out.bytes.data();
    });
    if (!ok) return std::nullopt;
    return out;
}

PixelBuffer scaledToFill(const PixelBuffer& picture, int width, int height) {
    PixelBuffer out = PixelBuffer::make(width, height);
    if (picture.width <= 0 || picture.height <= 0 || out.width == 0 || out.height == 0) return out;
    if (picture.width == out.width && picture.height == out.height) {
        for (int y = 0; y < out.height; ++y) std::memcpy(out.row(y), picture.row(y), std::size_t(out.width) * 4);
        return out;
    }
    // Target pixels per source pixel, the larger of the two so that the picture covers the target.
    const double scale = std::max(double(out.width) / picture.width, double(out.height) / picture.height);
    const double left = (picture.width - out.width / scale) / 2, top = (picture.height - out.height / scale) / 2;
    // The source pixels [from, to) that target pixel i covers along one axis.
    auto span = [scale](double origin, int i, int limit) {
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
