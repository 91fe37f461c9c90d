#pragma once
// Fonts by name, mapped onto the fonts this build carries (the bundle's Fonts/ folder, then the
// CJK-capable WenQuanYi Micro Hei) so that measurements never depend on the machine's own choice.
#include <string>

#include "UI/Geometry.h"

namespace ui {

class Font {
public:
    Font() = default;
    static Font systemFontOfSize(double size);
    static Font boldSystemFontOfSize(double size);
    // Any name is accepted; names with "Bold", "Medium" or "Heavy" in them draw bold.
    static Font fontWithName(const std::string& name, double size);

    const std::string& fontName() const { return name_; }
    double pointSize() const { return size_; }
    bool isBold() const { return bold_; }
    Font fontWithSize(double size) const;

    // Metrics of the mapped font, in points.
    double ascender() const;
    double descender() const;  // negative, as the phone reports it
    double lineHeight() const;

    // The family the font resolves to (for tests and the tree dump).
    std::string familyName() const;
    bool operator==(const Font&) const = default;

private:
    std::string name_ = ".System";
    double size_ = 17;
    bool bold_ = false;
};

}  // namespace ui
