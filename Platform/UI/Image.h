#pragma once
// Immutable bitmap images: from the bundle by name (cached), from files and bytes (PNG, JPEG), or
// drawn in an image context. A bundle image that is missing becomes a placeholder of a stated size
// that draws its name, so screens still render.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "UI/Geometry.h"

struct _cairo_surface;

namespace dev {
struct Bitmap;
}

namespace ui {

enum class ImageOrientation { Up, Down, Left, Right, UpMirrored, DownMirrored, LeftMirrored, RightMirrored };

class Image {
public:
    using Bytes = std::vector<std::uint8_t>;

    // From the bundle folder, cached by name. Tries "name@2x" on a scale-2 screen and, on a 568-point
    // tall screen, "name-568h" first; ".png" is assumed when the name has no extension. A scale-1
    // screen takes the "@2x" file when the bundle has no plain one. A missing image gives a
    // placeholder (see placeholderSize).
    static std::shared_ptr<Image> imageNamed(const std::string& name);
    // Like imageNamed, but null when the bundle holds no such image.
    static std::shared_ptr<Image> imageNamedIfExists(const std::string& name);
    // Read anew on every call, without the cache, by the same rules as imageNamed; null when the
    // bundle has no such picture (the screens that read pictures "by file name" use this).
    static std::shared_ptr<Image> imageFromBundleFile(const std::string& name);
    // The file, else (as the phone does) its "@2x" sibling; for a file of the bundle folder also
    // the bundle's Images/ folder, where the artwork lives.
    static std::shared_ptr<Image> imageWithContentsOfFile(const std::string& path);
    static std::shared_ptr<Image> imageWithData(const Bytes& data, double scale = 1.0);
    // The device's pictures (the photo library's thumbnails, video frames); null for an empty one.
    static std::shared_ptr<Image> imageWithBitmap(const dev::Bitmap& bitmap, double scale = 1.0);
    static std::shared_ptr<Image> placeholder(const std::string& label, Size size);
    // The size a missing image is given: a "WxH" in its name ("logo_21x22.png"), else 32 x 32.
    static Size placeholderSize(const std::string& name);
    static void clearCache();

    // A finished screen draws no placeholder: the painter counts every one it draws, process-wide,
    // with the names drawn, until reset.
    static int placeholdersDrawn();
    static std::vector<std::string> placeholderNamesDrawn();  // sorted, each once
    static void resetPlaceholderCount();
    static void notePlaceholderDrawn(const Image& image);
    // Called once for each bundle image name the process finds missing (the simulator names them
    // on standard error); null removes the handler.
    static void setMissingImageHandler(std::function<void(const std::string& name)> handler);

    // Takes ownership of an ARGB32 cairo surface.
    Image(_cairo_surface* surface, double scale, std::string name = {});
    ~Image();
    Image(const Image&) = delete;
    Image& operator=(const Image&) = delete;

    Size size() const;  // in points, after orientation
    double scale() const { return scale_; }
    int pixelWidth() const;
    int pixelHeight() const;
    ImageOrientation imageOrientation() const { return orientation_; }
    const std::string& name() const { return name_; }
    bool isPlaceholder() const { return placeholder_; }
    EdgeInsets capInsets() const { return capInsets_; }
    int leftCapWidth() const { return int(capInsets_.left); }
    int topCapHeight() const { return int(capInsets_.top); }

    // Copies that share the bitmap.
    std::shared_ptr<Image> withOrientation(ImageOrientation o, double scale) const;
    // Left and top caps as the phone's first stretchable images: the one column (row) after the cap
    // stretches; 0 means no stretching along that axis.
    std::shared_ptr<Image> stretchableImage(int leftCapWidth, int topCapHeight) const;
    std::shared_ptr<Image> resizableImage(EdgeInsets capInsets) const;
    bool isStretchable() const { return capInsets_ != EdgeInsets{}; }

    // RGBA of the pixel (x, y) of the stored bitmap, not premultiplied.
    std::uint32_t pixelAt(int x, int y) const;

    // Fast: quick to write (screens the driver renders). Smallest: for files kept in the bundle,
    // at the highest compression, RGB when every pixel is opaque; both carry no time or text chunk.
    enum class PngEncoding { Fast, Smallest };
    Bytes pngData(PngEncoding encoding = PngEncoding::Fast) const;
    Bytes jpegData(double quality) const;  // quality 0..1
    bool writePNG(const std::string& path) const;

    _cairo_surface* cairoSurface() const { return surface_; }

private:
    _cairo_surface* surface_;
    double scale_;
    std::string name_;
    ImageOrientation orientation_ = ImageOrientation::Up;
    EdgeInsets capInsets_;
    bool placeholder_ = false;
};

// Packs a colour for pixelAt comparisons: 0xRRGGBBAA.
constexpr std::uint32_t rgba(unsigned r, unsigned g, unsigned b, unsigned a = 255) {
    return (r << 24) | (g << 16) | (b << 8) | a;
}

}  // namespace ui
