#include "UI/ScreenCheck.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <set>

#include "UI/Animation.h"
#include "UI/Application.h"
#include "UI/Painter.h"
#include "UI/Renderer.h"
#include "UI/Screen.h"
#include "UI/ScreenAudit.h"
#include "UI/TextEngine.h"
#include "UI/View.h"
#include "UI/Window.h"

namespace ui {
namespace {

// A rectangle of whole device pixels.
struct PixelRect {
    int x = 0, y = 0, w = 0, h = 0;
    bool empty() const { return w <= 0 || h <= 0; }
    int size() const { return empty() ? 0 : w * h; }
};

PixelRect outward(const Rect& r) {
    if (r.isEmpty()) return {};
    int x0 = int(std::floor(r.minX())), y0 = int(std::floor(r.minY()));
    int x1 = int(std::ceil(r.maxX())), y1 = int(std::ceil(r.maxY()));
    return {x0, y0, x1 - x0, y1 - y0};
}

PixelRect meet(const PixelRect& a, const PixelRect& b) {
    int x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
    int x1 = std::min(a.x + a.w, b.x + b.w), y1 = std::min(a.y + a.h, b.y + b.h);
    if (x1 <= x0 || y1 <= y0) return {};
    return {x0, y0, x1 - x0, y1 - y0};
}

// The device-space box of a user-space rectangle under the current transform.
Rect toDevice(cairo_t* cr, const Rect& r) {
    double xs[4] = {r.minX(), r.maxX(), r.minX(), r.maxX()};
    double ys[4] = {r.minY(), r.minY(), r.maxY(), r.maxY()};
    double x0 = 1e18, y0 = 1e18, x1 = -1e18, y1 = -1e18;
    for (int i = 0; i < 4; ++i) {
        cairo_user_to_device(cr, &xs[i], &ys[i]);
        x0 = std::min(x0, xs[i]), y0 = std::min(y0, ys[i]);
        x1 = std::max(x1, xs[i]), y1 = std::max(y1, ys[i]);
    }
    return Rect(x0, y0, x1 - x0, y1 - y0);
}

Rect deviceClip(cairo_t* cr) {
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    cairo_clip_extents(cr, &x1, &y1, &x2, &y2);
    return toDevice(cr, Rect(x1, y1, x2 - x1, y2 - y1));
}

// Premultiplied ARGB32 pixels of a region; pixels outside the surface read as clear.
std::vector<std::uint32_t> readPixels(cairo_surface_t* s, const PixelRect& at) {
    std::vector<std::uint32_t> out(std::size_t(at.size()), 0);
    if (cairo_surface_get_type(s) != CAIRO_SURFACE_TYPE_IMAGE || cairo_image_surface_get_format(s) != CAIRO_FORMAT_ARGB32)
        return out;
    cairo_surface_flush(s);
    double ox = 0, oy = 0;
    cairo_surface_get_device_offset(s, &ox, &oy);
    const unsigned char* data = cairo_image_surface_get_data(s);
    const int stride = cairo_image_surface_get_stride(s);
    const int sw = cairo_image_surface_get_width(s), sh = cairo_image_surface_get_height(s);
    for (int row = 0; row < at.h; ++row) {
        int sy = at.y + row + int(oy);
        if (sy < 0 || sy >= sh) continue;
        auto* line = reinterpret_cast<const std::uint32_t*>(data + std::ptrdiff_t(sy) * stride);
        for (int col = 0; col < at.w; ++col) {
            int sx = at.x + col + int(ox);
            if (sx >= 0 && sx < sw) out[std::size_t(row * at.w + col)] = line[sx];
        }
    }
    return out;
}

struct Rgb {
    double r = 0, g = 0, b = 0;
};

Rgb unpremultiplied(std::uint32_t p) {
    double a = double(p >> 24) / 255;
    if (a <= 0) return {};
    return {double((p >> 16) & 255) / 255 / a, double((p >> 8) & 255) / 255 / a, double(p & 255) / 255 / a};
}

// `over` at `alpha` over `under`, both premultiplied.
std::uint32_t composite(std::uint32_t over, std::uint32_t under, double alpha) {
    double oa = double(over >> 24) / 255 * alpha;
    std::uint32_t out = 0;
    for (int shift = 0; shift <= 24; shift += 8) {
        double o = double((over >> shift) & 255) * alpha, u = double((under >> shift) & 255);
        out |= std::uint32_t(std::clamp(std::lround(o + u * (1 - oa)), 0L, 255L)) << shift;
    }
    return out;
}

int channelDistance(std::uint32_t a, std::uint32_t b) {
    int d = 0;
    for (int shift = 0; shift <= 24; shift += 8)
        d = std::max(d, std::abs(int((a >> shift) & 255) - int((b >> shift) & 255)));
    return d;
}

double luminance(const Rgb& c) {
    auto lin = [](double v) {
        v = std::clamp(v, 0.0, 1.0);
        return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * lin(c.r) + 0.7152 * lin(c.g) + 0.0722 * lin(c.b);
}

std::string rgbText(const Rgb& c) {
    char buf[48];
    std::snprintf(buf, sizeof buf, "rgb(%ld,%ld,%ld)", std::lround(c.r * 255), std::lround(c.g * 255),
                  std::lround(c.b * 255));
    return buf;
}

// A letter's pixel: the glyph covers most of it.
constexpr int kSolidGlyph = 160;
// A pixel counts as changed by later drawing beyond this (of 255) in some channel.
constexpr int kChanged = 40;
// Letters may reach this far (points) past their frame: the overhang of a glyph such as "J".
constexpr double kOverhang = 2;

}  // namespace

double contrastRatio(double r1, double g1, double b1, double r2, double g2, double b2) {
    double l1 = luminance({r1, g1, b1}), l2 = luminance({r2, g2, b2});
    if (l1 < l2) std::swap(l1, l2);
    return (l1 + 0.05) / (l2 + 0.05);
}

std::string TextFinding::describe() const {
    static const char* kinds[] = {"cut", "covered", "overlapping", "low contrast"};
    char where[96];
    std::snprintf(where, sizeof where, "(%g,%g %gx%g)", std::round(frame.x()), std::round(frame.y()),
                  std::round(frame.width()), std::round(frame.height()));
    return std::string(kinds[int(kind)]) + " \"" + text + "\" at " + where + ": " + detail;
}

std::vector<TextFinding> checkScreenTexts() {
    const double scale = Screen::mainScreen().scale();
    ImageContext ctx(Screen::mainScreen().bounds().size, false, scale);
    ScreenAudit audit(cairo_get_target(ctx.painter().cairo()));
    ctx.painter().setAudit(&audit);
    drawScreen(ctx.painter());
    ctx.painter().setAudit(nullptr);
    return audit.findings(scale);
}

namespace {
bool moving(const Layer& layer, double now) {
    if (layer.isHidden()) return false;
    if (layer.isMovingAt(now)) return true;
    if (View* v = layer.delegateView())
        for (auto& child : v->subviews())
            if (moving(child->layer(), now)) return true;
    for (auto& sub : layer.sublayers())
        if (moving(*sub, now)) return true;
    return false;
}
}  // namespace

bool screenIsSettled() {
    const double now = currentMediaTime();
    for (auto& w : Application::sharedApplication().windows())
        if (moving(w->layer(), now)) return false;
    return true;
}

std::string screenCheckReport() {
    std::string out;
    for (auto& f : checkScreenTexts()) out += f.describe() + "\n";
    return out;
}

struct ScreenAudit::Impl {
    struct Clip {
        Rect device;
        View* view;
        bool scrolls;
    };
    struct Entered {
        View* view;
        Rect bounds;   // device
        bool overlay;  // a strip over the content on purpose, or inside one
    };
    struct Text {
        int seq = 0;
        std::string text;
        double pointSize = 0;
        Color color;
        TextRole role = TextRole::Fixed;
        View* view = nullptr;
        Rect viewBounds;  // device; empty without a view
        std::vector<Clip> clips;
        bool cut = false;
        Rect ink;             // device, unclipped
        PixelRect region;     // the pixels looked at: ink within the clip and the surface
        double groupAlpha = 1;
        std::vector<std::uint32_t> before, after;  // composited as they would show
        std::vector<std::uint8_t> glyphs;          // coverage of the letters
    };
    struct Op {
        int seq;
        View* view;
        Rect device;
        int text;      // index in texts, or -1
        bool overlay;  // drawn by a strip over the content on purpose: covers nothing
    };

    cairo_surface_t* target;
    PixelRect surface;
    int seq = 0;
    std::vector<Entered> views;
    std::vector<Clip> clips;
    std::vector<double> groups;
    std::vector<Text> texts;
    std::vector<Op> ops;
    bool pending = false;  // a text placed and not yet drawn

    View* currentView() const { return views.empty() ? nullptr : views.back().view; }
    bool inOverlay() const { return !views.empty() && views.back().overlay; }
    double groupAlpha() const {
        double a = 1;
        for (double g : groups) a *= g;
        return a;
    }

    // What the region shows now, with an open translucent group laid over the surface below it.
    std::vector<std::uint32_t> shown(cairo_t* cr, const PixelRect& at) const {
        cairo_surface_t* drawing = cairo_get_group_target(cr);
        std::vector<std::uint32_t> px = readPixels(drawing, at);
        if (drawing == target) return px;
        std::vector<std::uint32_t> base = readPixels(target, at);
        const double alpha = groupAlpha();
        for (std::size_t i = 0; i < px.size(); ++i) px[i] = composite(px[i], base[i], alpha);
        return px;
    }

    bool letterOfEarlierText(const Text& t, int x, int y) const {
        for (const Text& other : texts) {
            if (other.seq >= t.seq) break;
            const PixelRect& r = other.region;
            if (x < r.x || y < r.y || x >= r.x + r.w || y >= r.y + r.h) continue;
            if (other.glyphs[std::size_t((y - r.y) * r.w + (x - r.x))] >= kSolidGlyph) return true;
        }
        return false;
    }

    bool isAncestorOrSelf(const View* candidate, const View* of) const {
        if (!candidate || !of) return false;
        return candidate == of || of->isDescendantOfView(candidate);
    }

    std::vector<TextFinding> findings(double scale);
    void check(const Text& t, const std::vector<std::uint32_t>& final, double scale, std::vector<TextFinding>& out,
               std::set<std::pair<int, int>>& pairs);
};

ScreenAudit::ScreenAudit(cairo_surface_t* target) : impl_(std::make_unique<Impl>()) {
    impl_->target = target;
    impl_->surface = {0, 0, cairo_image_surface_get_width(target), cairo_image_surface_get_height(target)};
}

ScreenAudit::~ScreenAudit() = default;

void ScreenAudit::enterView(View* view, cairo_t* cr, const Rect& bounds) {
    const bool overlay = (view && view->drawsOverContent()) || impl_->inOverlay();
    impl_->views.push_back({view, toDevice(cr, bounds), overlay});
}

void ScreenAudit::leaveView() {
    if (!impl_->views.empty()) impl_->views.pop_back();
}

void ScreenAudit::pushClip(cairo_t* cr, const Rect& bounds, bool scrolls) {
    impl_->clips.push_back({toDevice(cr, bounds), impl_->currentView(), scrolls});
}

void ScreenAudit::popClip() {
    if (!impl_->clips.empty()) impl_->clips.pop_back();
}

void ScreenAudit::pushGroup(double opacity) { impl_->groups.push_back(opacity); }

void ScreenAudit::popGroup() {
    if (!impl_->groups.empty()) impl_->groups.pop_back();
}

void ScreenAudit::painted(cairo_t* cr, const Rect& extents) {
    Rect device = toDevice(cr, extents).intersection(deviceClip(cr));
    if (device.isEmpty()) return;
    impl_->ops.push_back({++impl_->seq, impl_->currentView(), device, -1, impl_->inOverlay()});
}

void ScreenAudit::textPlaced(cairo_t* cr, const textengine::Placement& placement, const std::string& text,
                             double pointSize, const Color& color, TextRole role) {
    Impl& m = *impl_;
    Impl::Text t;
    t.seq = ++m.seq;
    t.text = text;
    t.pointSize = pointSize;
    t.color = color;
    t.role = role;
    t.view = m.currentView();
    if (!m.views.empty()) t.viewBounds = m.views.back().bounds;
    t.clips = m.clips;
    t.cut = placement.cut;
    t.ink = toDevice(cr, placement.ink);
    t.groupAlpha = m.groupAlpha();
    t.region = meet(meet(outward(t.ink.insetBy(-1, -1)), outward(deviceClip(cr))), m.surface);
    m.pending = role != TextRole::Decoration && !t.region.empty() && color.a() > 0;
    if (!m.pending) return;
    t.before = m.shown(cr, t.region);
    m.texts.push_back(std::move(t));
}

void ScreenAudit::textDrawn(cairo_t* cr, const textengine::Request& request, Point origin) {
    Impl& m = *impl_;
    if (!m.pending) return;
    m.pending = false;
    Impl::Text& t = m.texts.back();
    t.after = m.shown(cr, t.region);
    // The letters alone, drawn again as a mask of the same layout.
    cairo_surface_t* mask = cairo_image_surface_create(CAIRO_FORMAT_A8, t.region.w, t.region.h);
    cairo_t* mc = cairo_create(mask);
    cairo_matrix_t ctm;
    cairo_get_matrix(cr, &ctm);
    ctm.x0 -= t.region.x, ctm.y0 -= t.region.y;
    cairo_set_matrix(mc, &ctm);
    cairo_set_source_rgba(mc, 0, 0, 0, 1);
    textengine::draw(mc, request, origin);
    cairo_destroy(mc);
    cairo_surface_flush(mask);
    t.glyphs.assign(std::size_t(t.region.size()), 0);
    const unsigned char* data = cairo_image_surface_get_data(mask);
    const int stride = cairo_image_surface_get_stride(mask);
    for (int row = 0; row < t.region.h; ++row)
        for (int col = 0; col < t.region.w; ++col)
            t.glyphs[std::size_t(row * t.region.w + col)] = data[std::ptrdiff_t(row) * stride + col];
    cairo_surface_destroy(mask);
    m.ops.push_back({t.seq, t.view, Rect(t.region.x, t.region.y, t.region.w, t.region.h), int(m.texts.size() - 1), m.inOverlay()});
}

std::vector<TextFinding> ScreenAudit::findings(double scale) { return impl_->findings(scale); }

std::vector<TextFinding> ScreenAudit::Impl::findings(double scale) {
    std::vector<TextFinding> out;
    std::set<std::pair<int, int>> pairs;
    for (const Text& t : texts) check(t, readPixels(target, t.region), scale, out, pairs);
    return out;
}

void ScreenAudit::Impl::check(const Text& t, const std::vector<std::uint32_t>& final, double scale,
                              std::vector<TextFinding>& out, std::set<std::pair<int, int>>& pairs) {
    const bool fixed = t.role == TextRole::Fixed || t.role == TextRole::Inactive;
    auto finding = [&](TextFinding::Kind kind, std::string detail) {
        Rect points(t.ink.x() / scale, t.ink.y() / scale, t.ink.width() / scale, t.ink.height() / scale);
        out.push_back({kind, t.text, points, std::move(detail)});
    };
    auto name = [](const View* v) { return v ? v->className() : std::string("the status bar"); };

    // Letters drawn over by something later, and what lies over them: a change of the letters
    // themselves, or of the ground between them (a mark in the letters' own colour changes
    // little of them but much of the ground).
    int solid = 0, changed = 0, inside = 0, changedInside = 0;
    const int ix0 = int(std::ceil(t.ink.minX())), iy0 = int(std::ceil(t.ink.minY()));
    const int ix1 = int(std::floor(t.ink.maxX())), iy1 = int(std::floor(t.ink.maxY()));
    PixelRect changedBox{t.region.x + t.region.w, t.region.y + t.region.h, 0, 0};
    int cx1 = -1, cy1 = -1;
    for (int row = 0; row < t.region.h; ++row)
        for (int col = 0; col < t.region.w; ++col) {
            std::size_t i = std::size_t(row * t.region.w + col);
            const int x = t.region.x + col, y = t.region.y + row;
            const bool letter = t.glyphs[i] >= kSolidGlyph;
            const bool within = x >= ix0 && x < ix1 && y >= iy0 && y < iy1;
            solid += letter;
            inside += within;
            if (!(letter || within) || channelDistance(final[i], t.after[i]) <= kChanged) continue;
            changed += letter;
            changedInside += within;
            changedBox.x = std::min(changedBox.x, x), changedBox.y = std::min(changedBox.y, y);
            cx1 = std::max(cx1, x), cy1 = std::max(cy1, y);
        }
    if (solid == 0) return;  // nothing of it shows (a space, or wholly clipped)
    const Rect regionRect(t.region.x, t.region.y, t.region.w, t.region.h);
    const Op* over = nullptr;  // the topmost later drawing over the changed letters
    if (cx1 >= 0) {
        const Rect box(changedBox.x, changedBox.y, cx1 - changedBox.x + 1, cy1 - changedBox.y + 1);
        for (const Op& op : ops)
            if (op.seq > t.seq && !op.overlay && !isAncestorOrSelf(op.view, t.view) && op.device.intersects(box)) over = &op;
    }
    const bool coveredInPart = (changed >= 4 && changed * 100 >= solid * 3) ||
                               (changedInside >= 12 && changedInside * 100 >= inside * 2);
    // Under a later layer that spans it (the screen under an alert's dimming, under a pushed
    // screen): hidden as a whole, not covered in part.
    if (cx1 >= 0)
        for (const Op& op : ops)
            if (op.seq > t.seq && !op.overlay && !isAncestorOrSelf(op.view, t.view) &&
                op.device.insetBy(-2, -2).intersection(regionRect) == regionRect)
                return;
    // Shown only in part by a scroll view: scrolled, not cut.
    for (const Clip& c : t.clips)
        if (c.scrolls && t.ink.intersection(c.device.insetBy(-scale, -scale)) != t.ink) return;

    if (fixed) {
        if (t.cut) finding(TextFinding::Kind::Cut, "does not fit its frame");
        else {
            bool clipped = false;
            for (const Clip& c : t.clips)
                if (!clipped && t.ink.intersection(c.device.insetBy(-scale, -scale)) != t.ink) {
                    finding(TextFinding::Kind::Cut, "clipped by " + name(c.view));
                    clipped = true;
                }
            const Rect screen(surface.x, surface.y, surface.w, surface.h);
            if (!clipped && t.ink.intersection(screen.insetBy(-scale, -scale)) != t.ink)
                finding(TextFinding::Kind::Cut, "runs off the screen"), clipped = true;
            if (!clipped && !t.viewBounds.isEmpty() &&
                (t.ink.minX() < t.viewBounds.minX() - kOverhang * scale || t.ink.maxX() > t.viewBounds.maxX() + kOverhang * scale))
                finding(TextFinding::Kind::Cut, "runs out of its " + name(t.view));
        }
    }
    if (coveredInPart && over) {
        if (over->text >= 0) {
            const Text& other = texts[std::size_t(over->text)];
            const bool otherFixed = other.role == TextRole::Fixed || other.role == TextRole::Inactive;
            if ((fixed || otherFixed) && pairs.insert({t.seq, other.seq}).second)
                finding(TextFinding::Kind::Overlap, "under the text \"" + other.text + "\"");
        } else if (fixed) {
            finding(TextFinding::Kind::Covered, "under " + name(over->view));
        }
    }

    // Contrast: its colour over what was behind each solid letter pixel; nine in ten must reach it.
    if (t.role == TextRole::Inactive) return;
    const double alpha = t.color.a() * t.groupAlpha;
    std::vector<double> ratios;
    Rgb sum;
    for (std::size_t i = 0; i < t.glyphs.size(); ++i) {
        if (t.glyphs[i] < kSolidGlyph) continue;
        // Where another text's letters lie behind, the overlap is the finding, not the contrast.
        const int x = t.region.x + int(i) % t.region.w, y = t.region.y + int(i) / t.region.w;
        if (letterOfEarlierText(t, x, y)) continue;
        Rgb bg = unpremultiplied(t.before[i]);
        Rgb fg{t.color.r() * alpha + bg.r * (1 - alpha), t.color.g() * alpha + bg.g * (1 - alpha),
               t.color.b() * alpha + bg.b * (1 - alpha)};
        ratios.push_back(contrastRatio(fg.r, fg.g, fg.b, bg.r, bg.g, bg.b));
        sum.r += bg.r, sum.g += bg.g, sum.b += bg.b;
    }
    if (ratios.empty()) return;
    std::sort(ratios.begin(), ratios.end());
    const double ratio = ratios[ratios.size() / 10];
    const double needed = t.pointSize >= 18 ? 3.0 : 4.5;
    if (ratio >= needed) return;
    const double n = double(ratios.size());
    char detail[160];
    std::snprintf(detail, sizeof detail, "%.2f:1, %s on %s, needs %.1f:1", ratio,
                  rgbText({t.color.r(), t.color.g(), t.color.b()}).c_str(), rgbText({sum.r / n, sum.g / n, sum.b / n}).c_str(),
                  needed);
    finding(TextFinding::Kind::Contrast, detail);
}

}  // namespace ui
