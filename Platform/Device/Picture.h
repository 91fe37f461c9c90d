#pragma once
// Pictures as the device's media services see them: telling a JPEG or PNG by its first bytes,
// decoding one (a JPEG straight at a reduced scale when only a small picture is wanted), and the
// square thumbnails and reduced copies the photo library and the video reader hand out.
//
// Every size comes from the file's own header and is checked before any pixel is allocated.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace dev {

// Pixels as the interface kit keeps them: one 32-bit word a pixel, 0xAARRGGBB with the colour
// premultiplied by alpha, rows packed top to bottom.
struct Bitmap {
    int width = 0, height = 0;
    std::vector<std::uint32_t> pixels;
    bool empty() const { return width <= 0 || height <= 0; }
};

bool isJPEG(const std::uint8_t* bytes, std::size_t size);
bool isPNG(const std::uint8_t* bytes, std::size_t size);

// A picture claiming more is refused before decoding: a header is a few bytes, and one that claims
// 15000 x 15000 pixels would cost 900 MB of bitmap. 40 megapixels keep every camera's stills and
// panoramas of the phone's time; the side limit refuses a strip of absurd length.
bool acceptablePictureSize(std::int64_t width, std::int64_t height);

struct PictureSize {
    int width = 0, height = 0;
};
// The size a JPEG's header states; none when it is no JPEG or the size is not acceptable.
std::optional<PictureSize> jpegSize(const std::uint8_t* bytes, std::size_t size);
// Decodes a JPEG of `width` x `height` (as jpegSize gave it, or a smaller size of its scaled
// decoding) into `out`, rows `stride` bytes apart, as 32-bit native-endian ARGB words. A file cut
// short still gives the picture (its missing part grey, as the phone shows it); an error gives
// false. Progressive files may not run to absurd scan counts.
bool decodeJPEG(const std::uint8_t* bytes, std::size_t size, std::uint8_t* out, int width, int stride, int height);

// RGB rows (3 bytes a pixel, packed) as a baseline JPEG with 4:2:0 chroma at a quality of 0 to 1;
// empty when it cannot be made.
std::vector<std::uint8_t> encodeJPEG(const std::uint8_t* rgb, int width, int height, double quality);

// A JPEG or PNG decoded; none for anything else or a picture that does not decode. With
// `minSide` above 0 a JPEG is decoded at the smallest of its scales (1/8 to 1/1) that keeps both
// sides at least `minSide` pixels, so a thumbnail of a camera still costs a fraction of the full
// decoding.
std::optional<Bitmap> decodePicture(const std::uint8_t* bytes, std::size_t size, int minSide = 0);

// The picture shrunk (never enlarged) to fill a square of `side` pixels, centred, its overflow cut
// off: the library's thumbnails. Empty for an empty picture.
Bitmap squareThumbnail(const Bitmap& picture, int side);
// The whole picture inside `maxWidth` x `maxHeight`, shrunk keeping its proportions (never
// enlarged).
Bitmap fitInside(const Bitmap& picture, int maxWidth, int maxHeight);

}  // namespace dev
