#include "UI/Geometry.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace ui {

double Rect::minX() const { return std::min(origin.x, origin.x + size.width); }
double Rect::minY() const { return std::min(origin.y, origin.y + size.height); }
double Rect::maxX() const { return std::max(origin.x, origin.x + size.width); }
double Rect::maxY() const { return std::max(origin.y, origin.y + size.height); }

Rect Rect::standardized() const { return Rect(minX(), minY(), maxX() - minX(), maxY() - minY()); }

bool Rect::contains(Point p) const {
    return !isEmpty() && p.x >= minX() && p.x < maxX() && p.y >= minY() && p.y < maxY();
}

bool Rect::intersects(const Rect& o) const { return !intersection(o).isEmpty(); }

Rect Rect::intersection(const Rect& o) const {
    double x0 = std::max(minX(), o.minX()), y0 = std::max(minY(), o.minY());
    double x1 = std::min(maxX(), o.maxX()), y1 = std::min(maxY(), o.maxY());
    if (x1 <= x0 || y1 <= y0) return Rect();
    return Rect(x0, y0, x1 - x0, y1 - y0);
}

Rect Rect::unionWith(const Rect& o) const {
    if (isEmpty()) return o.standardized();
    if (o.isEmpty()) return standardized();
    double x0 = std::min(minX(), o.minX()), y0 = std::min(minY(), o.minY());
    double x1 = std::max(maxX(), o.maxX()), y1 = std::max(maxY(), o.maxY());
    return Rect(x0, y0, x1 - x0, y1 - y0);
}

Rect Rect::insetBy(double dx, double dy) const {
    Rect s = standardized();
    return Rect(s.origin.x + dx, s.origin.y + dy, s.size.width - 2 * dx, s.size.height - 2 * dy);
}

Rect Rect::offsetBy(double dx, double dy) const { return Rect(origin.x + dx, origin.y + dy, size.width, size.height); }

Rect Rect::integral() const {
    Rect s = standardized();
    double x0 = std::floor(s.minX()), y0 = std::floor(s.minY());
    return Rect(x0, y0, std::ceil(s.maxX()) - x0, std::ceil(s.maxY()) - y0);
}

Rect EdgeInsets::inset(const Rect& r) const {
    return Rect(r.origin.x + left, r.origin.y + top, r.size.width - left - right, r.size.height - top - bottom);
}

Transform Transform::translation(double tx, double ty) { return {1, 0, 0, 1, tx, ty}; }
Transform Transform::scale(double sx, double sy) { return {sx, 0, 0, sy, 0, 0}; }
Transform Transform::rotation(double r) {
    double c = std::cos(r), s = std::sin(r);
    return {c, s, -s, c, 0, 0};
}

Transform Transform::concat(const Transform& o) const {
    return {a * o.a + b * o.c,       a * o.b + b * o.d,       c * o.a + d * o.c,
            c * o.b + d * o.d,       tx * o.a + ty * o.c + o.tx, tx * o.b + ty * o.d + o.ty};
}

Transform Transform::translated(double x, double y) const { return translation(x, y).concat(*this); }
Transform Transform::scaled(double sx, double sy) const { return scale(sx, sy).concat(*this); }
Transform Transform::rotated(double r) const { return rotation(r).concat(*this); }

Transform Transform::inverted() const {
    double det = a * d - b * c;
    if (std::fabs(det) < 1e-12) return *this;
    Transform r{d / det, -b / det, -c / det, a / det, 0, 0};
    r.tx = -(tx * r.a + ty * r.c);
    r.ty = -(tx * r.b + ty * r.d);
    return r;
}

Point Transform::apply(Point p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty}; }

Rect Transform::apply(const Rect& r) const {
    Rect s = r.standardized();
    Point p[4] = {apply(Point{s.minX(), s.minY()}), apply(Point{s.maxX(), s.minY()}),
                  apply(Point{s.minX(), s.maxY()}), apply(Point{s.maxX(), s.maxY()})};
    double x0 = p[0].x, x1 = p[0].x, y0 = p[0].y, y1 = p[0].y;
    for (auto& q : p) {
        x0 = std::min(x0, q.x), x1 = std::max(x1, q.x);
        y0 = std::min(y0, q.y), y1 = std::max(y1, q.y);
    }
    return Rect(x0, y0, x1 - x0, y1 - y0);
}

Rect contentRect(ContentMode mode, Size c, const Rect& b) {
    double x = b.x(), y = b.y(), w = b.width(), h = b.height();
    switch (mode) {
    case ContentMode::ScaleToFill:
    case ContentMode::Redraw:
        return b;
    case ContentMode::ScaleAspectFit:
    case ContentMode::ScaleAspectFill: {
        if (c.width <= 0 || c.height <= 0) return b;
        double sx = w / c.width, sy = h / c.height;
        double s = mode == ContentMode::ScaleAspectFit ? std::min(sx, sy) : std::max(sx, sy);
        double cw = c.width * s, ch = c.height * s;
        return Rect(x + (w - cw) / 2, y + (h - ch) / 2, cw, ch);
    }
    case ContentMode::Center: return Rect(x + (w - c.width) / 2, y + (h - c.height) / 2, c.width, c.height);
    case ContentMode::Top: return Rect(x + (w - c.width) / 2, y, c.width, c.height);
    case ContentMode::Bottom: return Rect(x + (w - c.width) / 2, y + h - c.height, c.width, c.height);
    case ContentMode::Left: return Rect(x, y + (h - c.height) / 2, c.width, c.height);
    case ContentMode::Right: return Rect(x + w - c.width, y + (h - c.height) / 2, c.width, c.height);
    case ContentMode::TopLeft: return Rect(x, y, c.width, c.height);
    case ContentMode::TopRight: return Rect(x + w - c.width, y, c.width, c.height);
    case ContentMode::BottomLeft: return Rect(x, y + h - c.height, c.width, c.height);
    case ContentMode::BottomRight: return Rect(x + w - c.width, y + h - c.height, c.width, c.height);
    }
    return b;
}

Point operator+(Point a, Point b) { return {a.x + b.x, a.y + b.y}; }
Point operator-(Point a, Point b) { return {a.x - b.x, a.y - b.y}; }

static std::string geometryNumber(double v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%g", std::fabs(v) < 1e-9 ? 0.0 : v);
    return buf;
}

std::string toString(const Point& p) { return "{" + geometryNumber(p.x) + ", " + geometryNumber(p.y) + "}"; }
std::string toString(const Size& s) { return "{" + geometryNumber(s.width) + ", " + geometryNumber(s.height) + "}"; }
std::string toString(const Rect& r) {
    return "{" + geometryNumber(r.origin.x) + ", " + geometryNumber(r.origin.y) + ", " + geometryNumber(r.size.width) + ", " + geometryNumber(r.size.height) + "}";
}

}  // namespace ui
