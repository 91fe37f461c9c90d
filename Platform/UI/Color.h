#pragma once
// A colour as red, green, blue and alpha fractions, or a pattern of a tiled image.
#include <memory>
#include <string>

namespace ui {

class Image;

class Color {
public:
    Color() = default;  // clear
    Color(double r, double g, double b, double a = 1.0) : r_(r), g_(g), b_(b), a_(a) {}
    static Color rgb255(int r, int g, int b, double a = 1.0) { return Color(r / 255.0, g / 255.0, b / 255.0, a); }
    static Color white(double w, double a = 1.0) { return Color(w, w, w, a); }
    static Color patternImage(std::shared_ptr<const Image> image);

    static Color clear() { return Color(); }
    static Color black() { return Color(0, 0, 0); }
    static Color whiteColor() { return Color(1, 1, 1); }
    static Color gray() { return Color(0.5, 0.5, 0.5); }
    static Color lightGray() { return Color(2 / 3.0, 2 / 3.0, 2 / 3.0); }
    static Color darkGray() { return Color(1 / 3.0, 1 / 3.0, 1 / 3.0); }
    static Color red() { return Color(1, 0, 0); }
    static Color green() { return Color(0, 1, 0); }
    static Color blue() { return Color(0, 0, 1); }
    static Color yellow() { return Color(1, 1, 0); }
    static Color orange() { return Color(1, 0.5, 0); }

    double r() const { return r_; }
    double g() const { return g_; }
    double b() const { return b_; }
    double a() const { return a_; }
    const std::shared_ptr<const Image>& pattern() const { return pattern_; }
    bool isClear() const { return !pattern_ && a_ <= 0; }

    Color withAlpha(double a) const;
    // White or black, whichever reads better on this colour: for the words a control draws on a
    // tint the app chose.
    Color readableText() const;
    // Component-wise mix, t = 0 gives this colour; patterns do not blend and switch at the half.
    Color interpolate(const Color& to, double t) const;
    bool operator==(const Color& o) const;
    std::string description() const;

private:
    double r_ = 0, g_ = 0, b_ = 0, a_ = 0;
    std::shared_ptr<const Image> pattern_;
};

}  // namespace ui
