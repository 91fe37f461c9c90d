#include "Device/Picture.h"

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

// Native-endian ARGB words are B, G, R, A in memory on little-endian machines.
constexpr int kTurboPixelFormat = std::endian::native == std::endian::little ? TJPF_BGRA : TJPF_ARGB;
constexpr png_uint_32 kPngFormat = std::endian::native == std::endian::little ? PNG_FORMAT_BGRA : PNG_FORMAT_ARGB;

std::optional<Bitmap> decodeJPEGScaled(const std::uint8_t* bytes, std::size_t size, int minSide) {
    auto full = jpegSize(bytes, size);
    if (!full) return std::nullopt;
    int w = full->width, h = full->height;
    if (minSide > 0) {
        int count = 0;
        const tjscalingfactor* factors = tjGetScalingFactors(&count);
        // The factors come largest first; take the last that still keeps both sides large enough.
        for (int i = 0; factors && i < count; ++i) {
            const tjscalingfactor f = factors[i];
            if (f.num > f.denom) continue;
            const int sw = TJSCALED(full->width, f), sh = TJSCALED(full->height, f);
            if (std::min(sw, sh) >= std::min(minSide, std::min(full->width, full->height)) && sw * std::int64_t(sh) < w * std::int64_t(h))
                w = sw, h = sh;
        }
    }
    Bitmap b;
    b.width = w, b.height = h;
    b.pixels.assign(std::size_t(w) * std::size_t(h), 0);
    if (!decodeJPEG(bytes, size, reinterpret_cast<std::uint8_t*>(b.pixels.data()), w, w * 4, h)) return std::nullopt;
    return b;
}

std::optional<Bitmap> decodePNG(const std::uint8_t* bytes, std::size_t size) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, bytes, size)) return std::nullopt;
    if (!acceptablePictureSize(image.width, image.height)) {
        png_image_free(&image);
        return std::nullopt;
    }
    image.format = kPngFormat;
    Bitmap b;
    b.width = int(image.width), b.height = int(image.height);
    b.pixels.assign(std::size_t(b.width) * std::size_t(b.height), 0);
    if (!png_image_finish_read(&image, nullptr, b.pixels.data(), png_int_32(b.width * 4), nullptr)) {
        png_image_free(&image);
        return std::nullopt;
    }
    // The 8-bit formats come with straight alpha; the kit keeps it premultiplied.
    for (std::uint32_t& p : b.pixels) {
        const std::uint32_t a = p >> 24;
        if (a == 255) continue;
        auto mul = [a](std::uint32_t c) { return (c * a + 127) / 255; };
        p = (a << 24) | (mul((p >> 16) & 0xFF) << 16) | (mul((p >> 8) & 0xFF) << 8) | mul(p & 0xFF);
    }
    return b;
}

// Area-averaged resampling of the source rectangle (x, y, w, h) into a `dw` x `dh` picture; each
// target pixel averages the source pixels its footprint covers.
Bitmap resample(const Bitmap& src, double x, double y, double w, double h, int dw, int dh) {
    Bitmap out;
    if (src.empty() || dw <= 0 || dh <= 0) return out;
    out.width = dw, out.height = dh;
    out.pixels.resize(std::size_t(dw) * std::size_t(dh));
    for (int ty = 0; ty < dh; ++ty) {
        const int y0 = std::clamp(int(y + h * ty / dh), 0, src.height - 1);
        const int y1 = std::clamp(int(y + h * (ty + 1) / dh + 0.999), y0 + 1, src.height);
        for (int tx = 0; tx < dw; ++tx) {
            const int x0 = std::clamp(int(x + w * tx / dw), 0, src.width - 1);
            const int x1 = std::clamp(int(x + w * (tx + 1) / dw + 0.999), x0 + 1, src.width);
            std::uint64_t sum[4] = {};
            for (int sy = y0; sy < y1; ++sy) {
                const std::uint32_t* row = &src.pixels[std::size_t(sy) * std::size_t(src.width)];
                for (int sx = x0; sx < x1; ++sx)
                    for (int c = 0; c < 4; ++c) sum[c] += (row[sx] >> (8 * c)) & 0xFF;
            }
            const std::uint64_t n = std::uint64_t(y1 - y0) * std::uint64_t(x1 - x0);
            std::uint32_t p = 0;
            for (int c = 0; c < 4; ++c) p |= std::uint32_t((sum[c] + n / 2) / n) << (8 * c);
            out.pixels[std::size_t(ty) * std::size_t(dw) + std::size_t(tx)] = p;
        }
    }
    return out;
}

}  // namespace

bool isJPEG(const std::uint8_t* d, std::size_t n) { return n >= 3 && d[0] == 0xFF && d[1] == 0xD8 && d[2] == 0xFF; }

bool isPNG(const std::uint8_t* d, std::size_t n) {
    static const std::uint8_t sig[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    return n >= 8 && std::memcmp(d, sig, 8) == 0;
}

bool acceptablePictureSize(std::int64_t w, std::int64_t h) {
    return w > 0 && h > 0 && w <= kMaxSide && h <= kMaxSide && w * h <= kMaxPixels;
}

std::optional<PictureSize> jpegSize(const std::uint8_t* bytes, std::size_t size) {
    if (!isJPEG(bytes, size) || size > ULONG_MAX) return std::nullopt;
    TurboHandle tj(tjInitDecompress());
    if (!tj.handle) return std::nullopt;
    int w = 0, h = 0, subsampling = 0, colorspace = 0;
    if (tjDecompressHeader3(tj.handle, bytes, static_cast<unsigned long>(size), &w, &h, &subsampling, &colorspace) != 0 ||
        !acceptablePictureSize(w, h))
        return std::nullopt;
    return PictureSize{w, h};
}

bool decodeJPEG(const std::uint8_t* bytes, std::size_t size, std::uint8_t* out, int width, int stride, int height) {
    if (size > ULONG_MAX) return false;
    TurboHandle tj(tjInitDecompress());
    if (!tj.handle) return false;
    const int rc = tjDecompress2(tj.handle, bytes, static_cast<unsigned long>(size), out, width, stride, height,
                                 kTurboPixelFormat, TJFLAG_LIMITSCANS);
    return rc == 0 || tjGetErrorCode(tj.handle) == TJERR_WARNING;
}

std::vector<std::uint8_t> encodeJPEG(const std::uint8_t* rgb, int w, int h, double quality) {
    if (w <= 0 || h <= 0) return {};
    TurboHandle tj(tjInitCompress());
    if (!tj.handle) return {};
    const int q = std::max(1, int(std::lround(std::clamp(quality, 0.0, 1.0) * 100)));
    // Written into a buffer of the largest size the encoder can need, so it never reallocates.
    std::vector<std::uint8_t> out(tjBufSize(w, h, TJSAMP_420));
    unsigned char* target = out.data();
    unsigned long size = static_cast<unsigned long>(out.size());
    if (tjCompress2(tj.handle, rgb, w, w * 3, h, TJPF_RGB, &target, &size, TJSAMP_420, q, TJFLAG_NOREALLOC) != 0)
        return {};
    out.resize(size);
    return out;
}

std::optional<Bitmap> decodePicture(const std::uint8_t* bytes, std::size_t size, int minSide) {
    if (isJPEG(bytes, size)) return decodeJPEGScaled(bytes, size, minSide);
    if (isPNG(bytes, size)) return decodePNG(bytes, size);
    return std::nullopt;
}

Bitmap squareThumbnail(const Bitmap& picture, int side) {
    if (picture.empty() || side <= 0) return {};
    const double crop = std::min(picture.width, picture.height);
    const int target = std::min(side, int(crop));
    return resample(picture, (picture.width - crop) / 2, (picture.height - crop) / 2, crop, crop, target, target);
}

Bitmap fitInside(const Bitmap& picture, int maxWidth, int maxHeight) {
    if (picture.empty() || maxWidth <= 0 || maxHeight <= 0) return {};
    const double f = std::min({1.0, double(maxWidth) / picture.width, double(maxHeight) / picture.height});
    const int w = std::max(1, int(picture.width * f + 0.5)), h = std::max(1, int(picture.height * f + 0.5));
    if (w == picture.width && h == picture.height) return picture;
    return resample(picture, 0, 0, picture.width, picture.height, w, h);
}

}  // namespace dev
