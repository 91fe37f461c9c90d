#pragma once
// Points, sizes, rectangles, insets and affine transforms, in points (double), y growing downwards.
#include <string>

namespace ui {

struct Point {
    double x = 0, y = 0;
    // Constructors rather than aggregate initialisation, so Point(x, y) builds with every compiler
    // the project uses (clang 14 has no parenthesised aggregate initialisation).
    constexpr Point() = default;
    constexpr Point(double x_, double y_) : x(x_), y(y_) {}
    bool operator==(const Point&) const = default;
};

struct Size {
    double width = 0, height = 0;
    constexpr Size() = default;
    constexpr Size(double w, double h) : width(w), height(h) {}
    bool operator==(const Size&) const = default;
};

struct Rect {
    Point origin;
    Size size;

    Rect() = default;
    Rect(double x, double y, double w, double h) : origin{x, y}, size{w, h} {}
    Rect(Point o, Size s) : origin(o), size(s) {}
    bool operator==(const Rect&) const = default;

    double x() const { return origin.x; }
    double y() const { return origin.y; }
    double width() const { return size.width; }
    double height() const { return size.height; }
    double minX() const;
    double minY() const;
    double maxX() const;
    double maxY() const;
    double midX() const { return (minX() + maxX()) / 2; }
    double midY() const { return (minY() + maxY()) / 2; }
    bool isEmpty() const { return size.width <= 0 || size.height <= 0; }
    // Same rectangle with a non-negative width and height.
    Rect standardized() const;
    bool contains(Point p) const;
    bool intersects(const Rect& o) const;
    Rect intersection(const Rect& o) const;  // empty Rect() when they do not meet
    Rect unionWith(const Rect& o) const;
    Rect insetBy(double dx, double dy) const;
    Rect offsetBy(double dx, double dy) const;
    Rect integral() const;
};

struct EdgeInsets {
    double top = 0, left = 0, bottom = 0, right = 0;
    bool operator==(const EdgeInsets&) const = default;
    Rect inset(const Rect& r) const;
};

// Affine transform [a b 0; c d 0; tx ty 1], applied to row vectors as the phone does.
struct Transform {
    double a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;
    bool operator==(const Transform&) const = default;

    static Transform identity() { return {}; }
    static Transform translation(double tx, double ty);
    static Transform scale(double sx, double sy);
    static Transform rotation(double radians);

    bool isIdentity() const { return *this == Transform{}; }
    // this, then o.
    Transform concat(const Transform& o) const;
    Transform translated(double x, double y) const;
    Transform scaled(double sx, double sy) const;
    Transform rotated(double radians) const;
    Transform inverted() const;  // itself when not invertible
    Point apply(Point p) const;
    Rect apply(const Rect& r) const;  // bounding box of the transformed rectangle
};

// How a view places its content (an image view's image) in its bounds.
enum class ContentMode {
    ScaleToFill, ScaleAspectFit, ScaleAspectFill, Redraw, Center, Top, Bottom, Left, Right,
    TopLeft, TopRight, BottomLeft, BottomRight
};
// The rectangle content of `content` size takes in `bounds` under the mode.
Rect contentRect(ContentMode mode, Size content, const Rect& bounds);

Point operator+(Point a, Point b);
Point operator-(Point a, Point b);

std::string toString(const Point& p);
std::string toString(const Size& s);
std::string toString(const Rect& r);

}  // namespace ui
