#include "UI/Pasteboard.h"

#include "Foundation/Sandbox.h"
#include "UI/Image.h"

namespace ui {

namespace {
constexpr const char* kText = "public.utf8-plain-text";
constexpr const char* kPNG = "public.png";
}  // namespace

Pasteboard& Pasteboard::generalPasteboard() {
    static Pasteboard* p = [] {
        fnd::Sandbox::addResetHook([] { generalPasteboard().clear(); });
        return new Pasteboard;
    }();
    return *p;
}

std::string Pasteboard::string() const {
    std::lock_guard<std::mutex> g(lock_);
    return type_ == kText ? std::string(data_.begin(), data_.end()) : std::string();
}

void Pasteboard::setString(const std::string& s) { setData(fnd::Data(s.begin(), s.end()), kText); }

std::shared_ptr<const Image> Pasteboard::image() const {
    std::lock_guard<std::mutex> g(lock_);
    return image_;
}

void Pasteboard::setImage(std::shared_ptr<const Image> image) {
    fnd::Data png;
    if (image) {
        auto bytes = image->pngData();
        png.assign(bytes.begin(), bytes.end());
    }
    std::lock_guard<std::mutex> g(lock_);
    type_ = image ? kPNG : "";
    data_ = std::move(png);
    image_ = std::move(image);
    ++changes_;
}

fnd::Data Pasteboard::dataForPasteboardType(const std::string& type) const {
    std::lock_guard<std::mutex> g(lock_);
    return type == type_ ? data_ : fnd::Data();
}

void Pasteboard::setData(const fnd::Data& data, const std::string& type) {
    std::lock_guard<std::mutex> g(lock_);
    type_ = type;
    data_ = data;
    image_.reset();
    ++changes_;
}

bool Pasteboard::containsType(const std::string& type) const {
    std::lock_guard<std::mutex> g(lock_);
    return !type_.empty() && type == type_;
}

long Pasteboard::changeCount() const {
    std::lock_guard<std::mutex> g(lock_);
    return changes_;
}

void Pasteboard::clear() {
    std::lock_guard<std::mutex> g(lock_);
    type_.clear();
    data_.clear();
    image_.reset();
    ++changes_;
}

}  // namespace ui
