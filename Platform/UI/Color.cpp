#include "UI/Color.h"

#include <cmath>

#include <cstdio>

#include "UI/Image.h"

namespace ui {

Color Color::patternImage(std::shared_ptr<const Image> image) {
    Color c(1, 1, 1, 1);
    c.pattern_ = std::move(image);
    return c;
}

Color Color::readableText() const {
    auto lin = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
    const double l = 0.2126 * lin(r_) + 0.7152 * lin(g_) + 0.0722 * lin(b_);
    // White's ratio 1.05 / (l + 0.05) against black's (l + 0.05) / 0.05.
    return 1.05 / (l + 0.05) >= (l + 0.05) / 0.05 ? whiteColor() : black();
}

Color Color::withAlpha(double a) const {
    Color c = *this;
    c.a_ = a;
    return c;
}

Color Color::interpolate(const Color& to, double t) const {
    if (pattern_ || to.pattern_) return t < 0.5 ? *this : to;
    return Color(r_ + (to.r_ - r_) * t, g_ + (to.g_ - g_) * t, b_ + (to.b_ - b_) * t, a_ + (to.a_ - a_) * t);
}

bool Color::operator==(const Color& o) const {
    return r_ == o.r_ && g_ == o.g_ && b_ == o.b_ && a_ == o.a_ && pattern_ == o.pattern_;
}

std::string Color::description() const {
    if (pattern_) return "pattern(" + pattern_->name() + ")";
    char buf[64];
    std::snprintf(buf, sizeof buf, "rgba(%.3g, %.3g, %.3g, %.3g)", r_, g_, b_, a_);
    return buf;
}

}  // namespace ui
