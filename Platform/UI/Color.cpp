#include "UI/Color.h"

#include <cstdio>

#include "UI/Image.h"

namespace ui {

Color Color::patternImage(std::shared_ptr<const Image> image) {
    Color c(1, 1, 1, 1);
    c.pattern_ = std::move(image);
    return c;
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
