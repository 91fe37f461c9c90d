#pragma once
// The general pasteboard: text, images and typed data that copy and paste share, kept in the process.
#include <memory>
#include <mutex>
#include <string>

#include "Foundation/Value.h"

namespace ui {

class Image;

class Pasteboard {
public:
    static Pasteboard& generalPasteboard();

    std::string string() const;
    void setString(const std::string& s);
    std::shared_ptr<const Image> image() const;
    void setImage(std::shared_ptr<const Image> image);
    // Data under a type ("public.utf8-plain-text", "public.png" ...); setting replaces everything.
    fnd::Data dataForPasteboardType(const std::string& type) const;
    void setData(const fnd::Data& data, const std::string& type);
    bool containsType(const std::string& type) const;
    // Bumps on every change, as the phone's change count.
    long changeCount() const;
    void clear();

private:
    Pasteboard() = default;
    mutable std::mutex lock_;
    std::string type_;
    fnd::Data data_;
    std::shared_ptr<const Image> image_;
    long changes_ = 0;
};

}  // namespace ui
