#include "UI/Painter.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>

#include "UI/Image.h"
#include "UI/Screen.h"
#include "UI/ScreenAudit.h"
#include "UI/TextEngine.h"

namespace ui {
namespace {

// The transform that draws the stored bitmap of `image` upright in a unit square of its point size.
void applyOrientation(cairo_t* cr, const Image& image, double w, double h) {
    switch (image.imageOrientation()) {
    case ImageOrientation::Up: break;
    case ImageOrientation::Down: cairo_translate(cr, w, h), cairo_rotate(cr, M_PI); break;
    case ImageOrientation::Left: cairo_translate(cr, 0, h), cairo_rotate(cr, -M_PI / 2); break;
    case ImageOrientation::Right: cairo_translate(cr, w, 0), cairo_rotate(cr, M_PI / 2); break;
    case ImageOrientation::UpMirrored: cairo_translate(cr, w, 0), cairo_scale(cr, -1, 1); break;
    case ImageOrientation::DownMirrored: cairo_translate(cr, 0, h), cairo_scale(cr, 1, -1); break;
    // Stored rows run down the left side (a transpose) and up the right side.
    case ImageOrientation::LeftMirrored: cairo_scale(cr, -1, 1), cairo_rotate(cr, M_PI / 2); break;
    case ImageOrientation::RightMirrored: cairo_translate(cr, w, h), cairo_rotate(cr, M_PI / 2), cairo_scale(cr, -1, 1); break;
    }
}

bool rotated(const Image& image) {
    auto o = image.imageOrientation();
    return o == ImageOrientation::Left || o == ImageOrientation::Right || o == ImageOrientation::LeftMirrored ||
           o == ImageOrientation::RightMirrored;
}

// Draws the pixel rectangle `src` of the bitmap into `dst` (points).
void blit(cairo_t* cr, cairo_surface_t* s, double sx, double sy, double sw, double sh, const Rect& dst, double alpha) {
    if (sw <= 0 || sh <= 0 || dst.width() <= 0 || dst.height() <= 0) return;
    cairo_save(cr);
    cairo_rectangle(cr, dst.x(), dst.y(), dst.width(), dst.height());
    cairo_clip(cr);
    cairo_translate(cr, dst.x(), dst.y());
    cairo_scale(cr, dst.width() / sw, dst.height() / sh);
    // A slice of its own, so that filtering at its edges repeats its own pixels, not a neighbour's.
    bool whole = sx == 0 && sy == 0 && sw == cairo_image_surface_get_width(s) && sh == cairo_image_surface_get_height(s);
    cairo_surface_t* slice = whole ? cairo_surface_reference(s) : cairo_surface_create_for_rectangle(s, sx, sy, sw, sh);
    cairo_set_source_surface(cr, slice, 0, 0);
    cairo_pattern_set_extend(cairo_get_source(cr), CAIRO_EXTEND_PAD);
    if (alpha >= 1) cairo_paint(cr);
    else cairo_paint_with_alpha(cr, alpha);
    cairo_restore(cr);
    cairo_surface_destroy(slice);
}

}  // namespace

Painter::Painter(cairo_t* cr) : cr_(cr) {}

void Painter::save() {
    cairo_save(cr_);
    stack_.push_back({alpha_, role_});
}

void Painter::restore() {
    cairo_restore(cr_);
    if (stack_.empty()) return;
    alpha_ = stack_.back().alpha, role_ = stack_.back().role;
    stack_.pop_back();
}

void Painter::notePainted(const Rect& userExtents) {
    if (audit_) audit_->painted(cr_, userExtents);
}

// Extents of the current path, in user space.
static Rect pathExtents(cairo_t* cr, bool stroke) {
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    if (stroke) cairo_stroke_extents(cr, &x1, &y1, &x2, &y2);
    else cairo_fill_extents(cr, &x1, &y1, &x2, &y2);
    return Rect(x1, y1, x2 - x1, y2 - y1);
}

static Rect clipExtents(cairo_t* cr) {
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    cairo_clip_extents(cr, &x1, &y1, &x2, &y2);
    return Rect(x1, y1, x2 - x1, y2 - y1);
}

void Painter::setFillColor(const Color& c) { fill_ = c; }
void Painter::setStrokeColor(const Color& c) { stroke_ = c; }
void Painter::setLineWidth(double w) { cairo_set_line_width(cr_, w); }
void Painter::setLineCapRound(bool round) {
    cairo_set_line_cap(cr_, round ? CAIRO_LINE_CAP_ROUND : CAIRO_LINE_CAP_BUTT);
    cairo_set_line_join(cr_, round ? CAIRO_LINE_JOIN_ROUND : CAIRO_LINE_JOIN_MITER);
}
void Painter::setLineDash(const std::vector<double>& pattern, double phase) {
    cairo_set_dash(cr_, pattern.data(), int(pattern.size()), phase);
}
void Painter::setAlpha(double a) { alpha_ = std::clamp(a, 0.0, 1.0); }

void Painter::setSource(const Color& c) {
    if (c.pattern()) {
        Image::notePlaceholderDrawn(*c.pattern());
        cairo_surface_t* s = c.pattern()->cairoSurface();
        cairo_pattern_t* p = cairo_pattern_create_for_surface(s);
        cairo_pattern_set_extend(p, CAIRO_EXTEND_REPEAT);
        cairo_matrix_t m;
        double k = c.pattern()->scale();
        cairo_matrix_init_scale(&m, k, k);
        cairo_pattern_set_matrix(p, &m);
        cairo_set_source(cr_, p);
        cairo_pattern_destroy(p);
        return;
    }
    cairo_set_source_rgba(cr_, c.r(), c.g(), c.b(), c.a() * alpha_);
}

void Painter::beginPath() { cairo_new_path(cr_); }
void Painter::moveTo(Point p) { cairo_move_to(cr_, p.x, p.y); }
void Painter::lineTo(Point p) { cairo_line_to(cr_, p.x, p.y); }
void Painter::curveTo(Point c1, Point c2, Point e) { cairo_curve_to(cr_, c1.x, c1.y, c2.x, c2.y, e.x, e.y); }
void Painter::quadCurveTo(Point c, Point e) {
    double x0 = 0, y0 = 0;
    if (cairo_has_current_point(cr_)) cairo_get_current_point(cr_, &x0, &y0);
    cairo_curve_to(cr_, x0 + 2.0 / 3 * (c.x - x0), y0 + 2.0 / 3 * (c.y - y0), e.x + 2.0 / 3 * (c.x - e.x),
                   e.y + 2.0 / 3 * (c.y - e.y), e.x, e.y);
}
void Painter::addArc(Point c, double r, double a0, double a1, bool clockwise) {
    // Angles grow clockwise on screen in a y-down space, as cairo's positive direction.
    if (clockwise) cairo_arc(cr_, c.x, c.y, r, a0, a1);
    else cairo_arc_negative(cr_, c.x, c.y, r, a0, a1);
}
void Painter::addRect(const Rect& r) { cairo_rectangle(cr_, r.x(), r.y(), r.width(), r.height()); }
void Painter::addEllipse(const Rect& r) {
    Rect s = r.standardized();
    if (s.width() <= 0 || s.height() <= 0) return;
    cairo_save(cr_);
    cairo_translate(cr_, s.midX(), s.midY());
    cairo_scale(cr_, s.width() / 2, s.height() / 2);
    cairo_new_sub_path(cr_);
    cairo_arc(cr_, 0, 0, 1, 0, 2 * M_PI);
    cairo_close_path(cr_);
    cairo_restore(cr_);
}
void Painter::addRoundedRect(const Rect& rect, double radius) {
    Rect r = rect.standardized();
    double rad = std::min({radius, r.width() / 2, r.height() / 2});
    if (rad <= 0) return addRect(r);
    cairo_new_sub_path(cr_);
    cairo_arc(cr_, r.maxX() - rad, r.minY() + rad, rad, -M_PI / 2, 0);
    cairo_arc(cr_, r.maxX() - rad, r.maxY() - rad, rad, 0, M_PI / 2);
    cairo_arc(cr_, r.minX() + rad, r.maxY() - rad, rad, M_PI / 2, M_PI);
    cairo_arc(cr_, r.minX() + rad, r.minY() + rad, rad, M_PI, 3 * M_PI / 2);
    cairo_close_path(cr_);
}
void Painter::closePath() { cairo_close_path(cr_); }

void Painter::fillPath(bool evenOdd) {
    cairo_set_fill_rule(cr_, evenOdd ? CAIRO_FILL_RULE_EVEN_ODD : CAIRO_FILL_RULE_WINDING);
    if (audit_ && !fill_.isClear() && alpha_ > 0) notePainted(pathExtents(cr_, false));
    setSource(fill_);
    if (fill_.pattern() && alpha_ < 1) {
        cairo_save(cr_);
        cairo_clip(cr_);
        cairo_paint_with_alpha(cr_, alpha_);
        cairo_restore(cr_);
    } else {
        cairo_fill(cr_);
    }
}

void Painter::strokePath() {
    if (audit_ && !stroke_.isClear() && alpha_ > 0) notePainted(pathExtents(cr_, true));
    setSource(stroke_);
    cairo_stroke(cr_);
}

void Painter::fillRect(const Rect& r) {
    cairo_new_path(cr_);
    addRect(r);
    fillPath();
}
void Painter::strokeRect(const Rect& r) {
    cairo_new_path(cr_);
    addRect(r);
    strokePath();
}
void Painter::clearRect(const Rect& r) {
    notePainted(r);
    cairo_save(cr_);
    cairo_set_operator(cr_, CAIRO_OPERATOR_CLEAR);
    cairo_rectangle(cr_, r.x(), r.y(), r.width(), r.height());
    cairo_fill(cr_);
    cairo_restore(cr_);
}
void Painter::fillEllipse(const Rect& r) {
    cairo_new_path(cr_);
    addEllipse(r);
    fillPath();
}
void Painter::strokeEllipse(const Rect& r) {
    cairo_new_path(cr_);
    addEllipse(r);
    strokePath();
}

void Painter::clipToRect(const Rect& r) {
    cairo_new_path(cr_);
    addRect(r);
    cairo_clip(cr_);
}
void Painter::clipToPath() { cairo_clip(cr_); }

void Painter::translate(double dx, double dy) { cairo_translate(cr_, dx, dy); }
void Painter::scale(double sx, double sy) { cairo_scale(cr_, sx, sy); }
void Painter::rotate(double r) { cairo_rotate(cr_, r); }
void Painter::concat(const Transform& t) {
    cairo_matrix_t m;
    cairo_matrix_init(&m, t.a, t.b, t.c, t.d, t.tx, t.ty);
    cairo_transform(cr_, &m);
}

static void addStops(cairo_pattern_t* p, const std::vector<Color>& colors, const std::vector<double>& locations,
                     double alpha) {
    for (size_t i = 0; i < colors.size(); ++i) {
        double at = i < locations.size() ? locations[i] : colors.size() > 1 ? double(i) / (colors.size() - 1) : 0;
        const Color& c = colors[i];
        cairo_pattern_add_color_stop_rgba(p, at, c.r(), c.g(), c.b(), c.a() * alpha);
    }
}

void Painter::drawLinearGradient(const std::vector<Color>& colors, const std::vector<double>& locations, Point s,
                                 Point e) {
    notePainted(clipExtents(cr_));
    cairo_pattern_t* p = cairo_pattern_create_linear(s.x, s.y, e.x, e.y);
    addStops(p, colors, locations, alpha_);
    cairo_pattern_set_extend(p, CAIRO_EXTEND_PAD);
    cairo_set_source(cr_, p);
    cairo_paint(cr_);
    cairo_pattern_destroy(p);
}

void Painter::drawRadialGradient(const std::vector<Color>& colors, const std::vector<double>& locations, Point c0,
                                 double r0, Point c1, double r1) {
    notePainted(clipExtents(cr_));
    cairo_pattern_t* p = cairo_pattern_create_radial(c0.x, c0.y, r0, c1.x, c1.y, r1);
    addStops(p, colors, locations, alpha_);
    cairo_set_source(cr_, p);
    cairo_paint(cr_);
    cairo_pattern_destroy(p);
}

void Painter::drawImage(const Image& image, const Rect& rect, double alpha) {
    Rect r = rect.standardized();
    if (r.isEmpty()) return;
    Image::notePlaceholderDrawn(image);
    double a = alpha * alpha_;
    if (a > 0) notePainted(r);
    cairo_surface_t* s = image.cairoSurface();
    double k = image.scale();
    double pw = image.pixelWidth(), ph = image.pixelHeight();
    if (!image.isStretchable() || rotated(image) || image.imageOrientation() != ImageOrientation::Up) {
        cairo_save(cr_);
        cairo_translate(cr_, r.x(), r.y());
        bool swap = rotated(image);
        double w = swap ? r.height() : r.width(), h = swap ? r.width() : r.height();
        applyOrientation(cr_, image, r.width(), r.height());
        blit(cr_, s, 0, 0, pw, ph, Rect(0, 0, w, h), a);
        cairo_restore(cr_);
        return;
    }
    // Nine slices: corners keep their size, edges and centre stretch.
    EdgeInsets c = image.capInsets();
    Size size = image.size();
    double sl = c.left, sr = c.right, st = c.top, sb = c.bottom;
    double scaleX = (sl + sr > r.width()) ? r.width() / (sl + sr) : 1.0;
    double scaleY = (st + sb > r.height()) ? r.height() / (st + sb) : 1.0;
    double dl = sl * scaleX, dr = sr * scaleX, dt = st * scaleY, db = sb * scaleY;
    double xs[4] = {0, sl, size.width - sr, size.width};
    double ys[4] = {0, st, size.height - sb, size.height};
    double xd[4] = {r.x(), r.x() + dl, r.maxX() - dr, r.maxX()};
    double yd[4] = {r.y(), r.y() + dt, r.maxY() - db, r.maxY()};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            blit(cr_, s, xs[j] * k, ys[i] * k, (xs[j + 1] - xs[j]) * k, (ys[i + 1] - ys[i]) * k,
                 Rect(xd[j], yd[i], xd[j + 1] - xd[j], yd[i + 1] - yd[i]), a);
}

void Painter::drawImage(const Image& image, Point at, double alpha) {
    drawImage(image, Rect(at, image.size()), alpha);
}

void Painter::drawImage(const Image& image, const Rect& bounds, ContentMode mode, double alpha) {
    Rect target = contentRect(mode, image.size(), bounds);
    drawImage(image, target, alpha);
}

void Painter::drawTiledImage(const Image& image, const Rect& rect) {
    cairo_save(cr_);
    setFillColor(Color::patternImage(std::shared_ptr<const Image>(std::shared_ptr<const Image>{}, &image)));
    cairo_translate(cr_, rect.x(), rect.y());
    cairo_new_path(cr_);
    cairo_rectangle(cr_, 0, 0, rect.width(), rect.height());
    fillPath();
    cairo_restore(cr_);
}

Size Painter::drawText(const std::string& text, const Rect& rect, const Font& font, LineBreakMode mode,
                       TextAlignment alignment, int numberOfLines) {
    textengine::Request r;
    r.text = text, r.font = font, r.mode = mode, r.alignment = alignment, r.lines = numberOfLines;
    r.width = rect.width() > 0 ? rect.width() : -1;
    r.maxHeight = rect.height() > 0 ? rect.height() : -1;
    return drawText(r, rect.origin);
}

Size Painter::drawText(const std::string& text, Point at, const Font& font) {
    textengine::Request r;
    r.text = text, r.font = font;
    return drawText(r, at);
}

Size Painter::drawText(const textengine::Request& r, Point origin) {
    const Color ink = fill_.pattern() ? Color::black() : fill_;
    setSource(ink);
    if (!audit_) return textengine::draw(cr_, r, origin);
    const Color seen = ink.withAlpha(ink.a() * alpha_);
    Size drawn = textengine::draw(cr_, r, origin, [&](const textengine::Placement& placement) {
        audit_->textPlaced(cr_, placement, r.text, r.font.pointSize(), seen, role_);
    });
    audit_->textDrawn(cr_, r, origin);
    return drawn;
}

ImageContext::ImageContext(Size size, bool opaque, double scale)
    : size_(size), scale_(scale > 0 ? scale : Screen::mainScreen().scale()) {
    int w = std::max(1, int(std::ceil(size.width * scale_ - 1e-9)));
    int h = std::max(1, int(std::ceil(size.height * scale_ - 1e-9)));
    surface_ = cairo_image_surface_create(opaque ? CAIRO_FORMAT_RGB24 : CAIRO_FORMAT_ARGB32, w, h);
    cr_ = cairo_create(surface_);
    cairo_scale(cr_, scale_, scale_);
    painter_ = std::make_unique<Painter>(cr_);
}

ImageContext::~ImageContext() {
    painter_.reset();
    if (cr_) cairo_destroy(cr_);
    if (surface_) cairo_surface_destroy(surface_);
}

std::shared_ptr<Image> ImageContext::takeImage() {
    if (!surface_) return nullptr;
    if (cairo_image_surface_get_format(surface_) != CAIRO_FORMAT_ARGB32) return image();
    cairo_surface_flush(surface_);
    auto result = std::make_shared<Image>(surface_, scale_);
    surface_ = nullptr;
    // Later drawing goes to a throwaway surface rather than into the image handed out.
    cairo_destroy(cr_);
    surface_ = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 1, 1);
    cr_ = cairo_create(surface_);
    painter_ = std::make_unique<Painter>(cr_);
    return result;
}

std::shared_ptr<Image> ImageContext::image() const {
    cairo_surface_flush(surface_);
    int w = cairo_image_surface_get_width(surface_), h = cairo_image_surface_get_height(surface_);
    cairo_surface_t* copy = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
    cairo_t* cr = cairo_create(copy);
    cairo_set_source_surface(cr, surface_, 0, 0);
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_paint(cr);
    cairo_destroy(cr);
    return std::make_shared<Image>(copy, scale_);
}

}  // namespace ui
