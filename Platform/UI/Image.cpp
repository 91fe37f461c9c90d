#include "UI/Image.h"

#include <cairo.h>
#include <png.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <climits>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <mutex>
#include <regex>
#include <set>

#include "Device/Picture.h"
#include "Foundation/FileManager.h"
#include "Foundation/Sandbox.h"
#include "UI/Painter.h"
#include "UI/Screen.h"

namespace ui {
namespace {

std::mutex cacheLock;
std::map<std::string, std::shared_ptr<Image>>& cache() {
    static auto* c = [] {
        auto* m = new std::map<std::string, std::shared_ptr<Image>>;
        fnd::Sandbox::addResetHook([] { Image::clearCache(); });
        return m;
    }();
    return *c;
}

bool readFile(const std::string& path, Image::Bytes& out) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return true;
}

bool isPNG(const Image::Bytes& d) { return dev::isPNG(d.data(), d.size()); }
bool isJPEG(const Image::Bytes& d) { return dev::isJPEG(d.data(), d.size()); }

struct PngReader {
    const Image::Bytes* data;
    size_t pos = 0;
};

cairo_status_t pngRead(void* closure, unsigned char* buf, unsigned int len) {
    auto* r = static_cast<PngReader*>(closure);
    if (r->pos + len > r->data->size()) return CAIRO_STATUS_READ_ERROR;
    std::memcpy(buf, r->data->data() + r->pos, len);
    r->pos += len;
    return CAIRO_STATUS_SUCCESS;
}

cairo_surface_t* decodePNG(const Image::Bytes& d) {
    if (d.size() < 24) return nullptr;
    auto be32 = [&](size_t o) { return (std::uint32_t(d[o]) << 24) | (d[o + 1] << 16) | (d[o + 2] << 8) | d[o + 3]; };
    std::uint32_t w = be32(16), h = be32(20);
    if (!dev::acceptablePictureSize(w, h)) return nullptr;
    PngReader r{&d};
    cairo_surface_t* s = cairo_image_surface_create_from_png_stream(pngRead, &r);
    if (cairo_surface_status(s) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(s);
        return nullptr;
    }
    if (cairo_image_surface_get_format(s) != CAIRO_FORMAT_ARGB32) {  // normalise RGB24 and A8 images
        int iw = cairo_image_surface_get_width(s), ih = cairo_image_surface_get_height(s);
        cairo_surface_t* argb = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, iw, ih);
        cairo_t* cr = cairo_create(argb);
        cairo_set_source_surface(cr, s, 0, 0);
        cairo_paint(cr);
        cairo_destroy(cr);
        cairo_surface_destroy(s);
        s = argb;
    }
    return s;
}

cairo_surface_t* decodeJPEG(const Image::Bytes& d) {
    auto size = dev::jpegSize(d.data(), d.size());
    if (!size) return nullptr;
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, size->width, size->height);
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(surface);
        return nullptr;
    }
    cairo_surface_flush(surface);
    // cairo's ARGB32 is the device pictures' native-endian 32-bit word.
    if (!dev::decodeJPEG(d.data(), d.size(), cairo_image_surface_get_data(surface), size->width,
                         cairo_image_surface_get_stride(surface), size->height)) {
        cairo_surface_destroy(surface);
        return nullptr;
    }
    cairo_surface_mark_dirty(surface);
    return surface;
}

std::string withExtension(const std::string& name) {
    return std::filesystem::path(name).has_extension() ? name : name + ".png";
}

// "a/b.png" with a suffix before the extension: "a/b-568h.png".
std::string suffixed(const std::string& name, const std::string& suffix) {
    auto dot = name.rfind('.');
    return name.substr(0, dot) + suffix + name.substr(dot);
}

std::shared_ptr<Image> loadFromBundle(const std::string& name) {
    std::string file = withExtension(name);
    std::string base = fnd::Sandbox::bundle() + "/";
    std::vector<std::pair<std::string, double>> tries;
    Screen& screen = Screen::mainScreen();
    bool tall = screen.bounds().height() >= 568;
    bool retina = screen.scale() >= 2;
    if (tall && name.find("-568h") == std::string::npos) {
        if (retina) tries.emplace_back(suffixed(file, "-568h@2x"), 2.0);
        tries.emplace_back(suffixed(file, "-568h"), 1.0);
    }
    if (retina) tries.emplace_back(suffixed(file, "@2x"), 2.0);
    tries.emplace_back(file, 1.0);
    // The bundle carries most artwork at double resolution only; a scale-1 screen shows it halved.
    if (!retina && name.find("@2x") == std::string::npos) tries.emplace_back(suffixed(file, "@2x"), 2.0);
    for (auto& [candidate, scale] : tries) {
        for (const char* folder : {"", "Images/"}) {
            Image::Bytes bytes;
            if (!readFile(base + folder + candidate, bytes)) continue;
            auto image = Image::imageWithData(bytes, scale);
            if (image) return std::make_shared<Image>(cairo_surface_reference(image->cairoSurface()), scale, name);
        }
    }
    return nullptr;
}

struct PlaceholderLog {
    std::mutex lock;
    int drawn = 0;
    std::set<std::string> names;
    std::set<std::string> reported;
    std::function<void(const std::string&)> handler;
};

PlaceholderLog& placeholderLog() {
    static auto* log = new PlaceholderLog;
    return *log;
}

void reportMissing(const std::string& name) {
    auto& log = placeholderLog();
    std::function<void(const std::string&)> handler;
    {
        std::lock_guard<std::mutex> g(log.lock);
        if (!log.reported.insert(name).second) return;
        handler = log.handler;
    }
    if (handler) handler(name);
}

}  // namespace

int Image::placeholdersDrawn() {
    std::lock_guard<std::mutex> g(placeholderLog().lock);
    return placeholderLog().drawn;
}

std::vector<std::string> Image::placeholderNamesDrawn() {
    std::lock_guard<std::mutex> g(placeholderLog().lock);
    return {placeholderLog().names.begin(), placeholderLog().names.end()};
}

void Image::resetPlaceholderCount() {
    std::lock_guard<std::mutex> g(placeholderLog().lock);
    placeholderLog().drawn = 0;
    placeholderLog().names.clear();
}

void Image::notePlaceholderDrawn(const Image& image) {
    if (!image.isPlaceholder()) return;
    std::lock_guard<std::mutex> g(placeholderLog().lock);
    ++placeholderLog().drawn;
    placeholderLog().names.insert(image.name());
}

void Image::setMissingImageHandler(std::function<void(const std::string&)> handler) {
    std::lock_guard<std::mutex> g(placeholderLog().lock);
    placeholderLog().handler = std::move(handler);
}

Image::Image(cairo_surface_t* surface, double scale, std::string name)
    : surface_(surface), scale_(scale > 0 ? scale : 1), name_(std::move(name)) {}

Image::~Image() { cairo_surface_destroy(surface_); }

std::shared_ptr<Image> Image::imageNamedIfExists(const std::string& name) {
    if (name.empty()) return nullptr;
    std::string key = fnd::Sandbox::bundle() + "|" + name + "|" + toString(Screen::mainScreen().bounds().size) +
                      std::to_string(Screen::mainScreen().scale());
    {
        std::lock_guard<std::mutex> g(cacheLock);
        auto it = cache().find(key);
        if (it != cache().end()) return it->second->isPlaceholder() ? nullptr : it->second;
    }
    auto image = loadFromBundle(name);
    if (image) {
        std::lock_guard<std::mutex> g(cacheLock);
        cache()[key] = image;
    }
    return image;
}

std::shared_ptr<Image> Image::imageNamed(const std::string& name) {
    if (auto image = imageNamedIfExists(name)) return image;
    if (name.empty()) return nullptr;
    reportMissing(name);
    std::string key = "placeholder|" + name;
    std::lock_guard<std::mutex> g(cacheLock);
    auto& slot = cache()[key];
    if (!slot) slot = placeholder(name, placeholderSize(name));
    return slot;
}

Size Image::placeholderSize(const std::string& name) {
    static const std::regex dims("(\\d+)[xX](\\d+)");
    std::smatch m;
    std::string stem = std::filesystem::path(name).stem().string();
    if (std::regex_search(stem, m, dims)) {
        double w = std::stod(m[1]), h = std::stod(m[2]);
        if (w > 0 && h > 0 && w <= 2048 && h <= 2048) return {w, h};
    }
    return {32, 32};
}

std::shared_ptr<Image> Image::placeholder(const std::string& label, Size size) {
    ImageContext ctx(size, false, 1.0);
    Painter& p = ctx.painter();
    Rect r({0, 0}, size);
    p.setFillColor(Color(0.85, 0.85, 0.88, 1));
    p.fillRect(r);
    p.setStrokeColor(Color(0.55, 0.55, 0.6, 1));
    p.setLineWidth(1);
    p.strokeRect(r.insetBy(0.5, 0.5));
    p.moveTo({0, 0});
    p.lineTo({size.width, size.height});
    p.moveTo({size.width, 0});
    p.lineTo({0, size.height});
    p.strokePath();
    p.setFillColor(Color(0.2, 0.2, 0.25, 1));
    double fontSize = std::max(6.0, std::min(12.0, size.height / 3));
    p.drawText(label, r.insetBy(2, 2), Font::systemFontOfSize(fontSize), LineBreakMode::CharacterWrap,
               TextAlignment::Center);
    auto image = ctx.takeImage();
    auto result = std::make_shared<Image>(cairo_surface_reference(image->cairoSurface()), 1.0, label);
    result->placeholder_ = true;
    return result;
}

void Image::clearCache() {
    std::lock_guard<std::mutex> g(cacheLock);
    cache().clear();
}

std::shared_ptr<Image> Image::imageFromBundleFile(const std::string& name) {
    if (name.empty()) return nullptr;
    return loadFromBundle(name);
}

std::shared_ptr<Image> Image::imageWithContentsOfFile(const std::string& path) {
    namespace fs = std::filesystem;
    std::vector<std::string> tries = {path};
    if (fs::path(path).has_extension()) tries.push_back(suffixed(path, "@2x"));
    std::string folder = fs::path(path).parent_path().string();
    std::error_code ec;
    if (!folder.empty() && fs::equivalent(folder, fnd::Sandbox::bundle(), ec)) {
        std::string inImages = folder + "/Images/" + fs::path(path).filename().string();
        tries.push_back(inImages);
        if (fs::path(path).has_extension()) tries.push_back(suffixed(inImages, "@2x"));
    }
    for (const auto& candidate : tries) {
        Bytes bytes;
        if (!readFile(candidate, bytes)) continue;
        std::string stem = fs::path(candidate).stem().string();
        double scale = stem.size() > 3 && stem.compare(stem.size() - 3, 3, "@2x") == 0 ? 2.0 : 1.0;
        auto image = imageWithData(bytes, scale);
        if (image) image->name_ = fs::path(path).filename().string();
        return image;
    }
    return nullptr;
}

std::shared_ptr<Image> Image::imageWithData(const Bytes& data, double scale) {
    cairo_surface_t* s = isPNG(data) ? decodePNG(data) : isJPEG(data) ? decodeJPEG(data) : nullptr;
    if (!s) return nullptr;
    return std::make_shared<Image>(s, scale);
}

std::shared_ptr<Image> Image::imageWithBitmap(const dev::Bitmap& bitmap, double scale) {
    if (bitmap.empty() || bitmap.pixels.size() < std::size_t(bitmap.width) * std::size_t(bitmap.height)) return nullptr;
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, bitmap.width, bitmap.height);
    if (cairo_surface_status(s) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(s);
        return nullptr;
    }
    cairo_surface_flush(s);
    unsigned char* data = cairo_image_surface_get_data(s);
    const int stride = cairo_image_surface_get_stride(s);
    for (int y = 0; y < bitmap.height; ++y)
        std::memcpy(data + std::size_t(y) * std::size_t(stride), &bitmap.pixels[std::size_t(y) * std::size_t(bitmap.width)],
                    std::size_t(bitmap.width) * 4);
    cairo_surface_mark_dirty(s);
    return std::make_shared<Image>(s, scale);
}

int Image::pixelWidth() const { return cairo_image_surface_get_width(surface_); }
int Image::pixelHeight() const { return cairo_image_surface_get_height(surface_); }

Size Image::size() const {
    Size s{pixelWidth() / scale_, pixelHeight() / scale_};
    switch (orientation_) {
    case ImageOrientation::Left:
    case ImageOrientation::Right:
    case ImageOrientation::LeftMirrored:
    case ImageOrientation::RightMirrored:
        return {s.height, s.width};
    default:
        return s;
    }
}

std::shared_ptr<Image> Image::withOrientation(ImageOrientation o, double scale) const {
    auto copy = std::make_shared<Image>(cairo_surface_reference(surface_), scale, name_);
    copy->orientation_ = o;
    copy->capInsets_ = capInsets_;
    copy->placeholder_ = placeholder_;
    return copy;
}

std::shared_ptr<Image> Image::stretchableImage(int leftCapWidth, int topCapHeight) const {
    Size s = size();
    EdgeInsets insets;
    if (leftCapWidth > 0) insets.left = leftCapWidth, insets.right = std::max(0.0, s.width - leftCapWidth - 1);
    if (topCapHeight > 0) insets.top = topCapHeight, insets.bottom = std::max(0.0, s.height - topCapHeight - 1);
    return resizableImage(insets);
}

std::shared_ptr<Image> Image::resizableImage(EdgeInsets capInsets) const {
    auto copy = withOrientation(orientation_, scale_);
    copy->capInsets_ = capInsets;
    return copy;
}

std::uint32_t Image::pixelAt(int x, int y) const {
    if (x < 0 || y < 0 || x >= pixelWidth() || y >= pixelHeight()) return 0;
    cairo_surface_flush(surface_);
    const unsigned char* data = cairo_image_surface_get_data(surface_);
    int stride = cairo_image_surface_get_stride(surface_);
    std::uint32_t p = reinterpret_cast<const std::uint32_t*>(data + size_t(y) * stride)[x];
    unsigned a = p >> 24, r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
    if (a != 0 && a != 255) r = r * 255 / a, g = g * 255 / a, b = b * 255 / a;
    return rgba(r, g, b, a);
}

namespace {
void pngAppend(png_structp png, png_bytep data, png_size_t length) {
    auto* out = static_cast<Image::Bytes*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + length);
}
void pngFlush(png_structp) {}
}  // namespace

Image::Bytes Image::pngData(PngEncoding encoding) const {
    cairo_surface_flush(surface_);
    int w = pixelWidth(), h = pixelHeight();
    int stride = cairo_image_surface_get_stride(surface_);
    const unsigned char* data = cairo_image_surface_get_data(surface_);
    bool opaque = cairo_image_surface_get_format(surface_) == CAIRO_FORMAT_RGB24;
    bool smallest = encoding == PngEncoding::Smallest;
    for (int y = 0; smallest && !opaque && y < h; ++y) {
        auto* in = reinterpret_cast<const std::uint32_t*>(data + size_t(y) * stride);
        bool all = true;
        for (int x = 0; all && x < w; ++x) all = (in[x] >> 24) == 0xFF;
        if (!all) break;
        if (y == h - 1) opaque = true;
    }
    Bytes out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (!png) return {};
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_write_struct(&png, nullptr);
        return {};
    }
    std::vector<unsigned char> row(size_t(w) * 4);
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return {};
    }
    png_set_write_fn(png, &out, pngAppend, pngFlush);
    png_set_IHDR(png, info, png_uint_32(w), png_uint_32(h), 8, opaque ? PNG_COLOR_TYPE_RGB : PNG_COLOR_TYPE_RGBA,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_set_compression_level(png, smallest ? 9 : 1);
    if (smallest) png_set_compression_mem_level(png, 9);
    png_set_filter(png, PNG_FILTER_TYPE_BASE, smallest ? PNG_ALL_FILTERS : PNG_FILTER_SUB);
    png_write_info(png, info);
    for (int y = 0; y < h; ++y) {
        auto* in = reinterpret_cast<const std::uint32_t*>(data + size_t(y) * stride);
        unsigned char* o = row.data();
        for (int x = 0; x < w; ++x) {
            std::uint32_t p = in[x];
            unsigned a = opaque ? 255 : p >> 24, r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
            if (a != 0 && a != 255) r = (r * 255 + a / 2) / a, g = (g * 255 + a / 2) / a, b = (b * 255 + a / 2) / a;
            *o++ = static_cast<unsigned char>(r);
            *o++ = static_cast<unsigned char>(g);
            *o++ = static_cast<unsigned char>(b);
            if (!opaque) *o++ = static_cast<unsigned char>(a);
        }
        png_write_row(png, row.data());
    }
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return out;
}

Image::Bytes Image::jpegData(double quality) const {
    const int w = pixelWidth(), h = pixelHeight();
    if (w <= 0 || h <= 0) return {};
    std::vector<unsigned char> rgb(std::size_t(w) * std::size_t(h) * 3);
    for (int y = 0; y < h; ++y) {
        unsigned char* row = rgb.data() + std::size_t(y) * std::size_t(w) * 3;
        // Transparent areas become white, as an opaque JPEG of a drawn image shows them.
        for (int x = 0; x < w; ++x) {
            std::uint32_t p = pixelAt(x, y);
            unsigned a = p & 0xFF;
            for (int c = 0; c < 3; ++c) {
                unsigned v = (p >> (24 - 8 * c)) & 0xFF;
                row[std::size_t(x) * 3 + std::size_t(c)] = static_cast<unsigned char>((v * a + 255 * (255 - a)) / 255);
            }
        }
    }
    return dev::encodeJPEG(rgb.data(), w, h, quality);
}

bool Image::writePNG(const std::string& path) const {
    Bytes data = pngData();
    return !data.empty() && fnd::FileManager::writeFile(path, data.data(), data.size());
}

}  // namespace ui
