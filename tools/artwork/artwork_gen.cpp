// artwork-gen: draws every picture of the artwork table into the bundle folder.
//
//   artwork-gen TABLE BUNDLE_DIR [NAME...]
//
// The output depends only on the table, this program and the fonts it reads, so running it twice
// gives the same bytes: PNGs carry no time or text chunks and are written at the view kit's
// smallest fixed settings; JPEGs with fixed quality. Glyphs come from the Material Design icon font (Debian's
// fonts-material-design-icons-iconfont, Apache-2.0), looked up by name in the font's CSS;
// text is drawn through the app's own painter and font map.
#include <cairo-ft.h>
#include <cairo.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <sstream>
#include <vector>

#include "tools/artwork/ArtworkTable.h"
#include "UI/Image.h"
#include "UI/Painter.h"
#include "UI/Text.h"

namespace fs = std::filesystem;
using ui::Color;
using ui::Rect;

namespace {

const char* kIconFont = "/usr/share/fonts/truetype/material-design-icons-iconfont/MaterialIcons-Regular.ttf";
const char* kIconCSS = "/usr/share/fonts-material-design-icons-iconfont/css/material-design-icons.css";

// ---------------------------------------------------------------------------------------------
// The one palette of the app: bars and buttons in the kit's green, dark slate text on pale grey.

const std::map<std::string, Color>& palette() {
    static const std::map<std::string, Color> p = {
        {"green", Color::rgb255(40, 118, 22)},      // the kit's top bar: white text on it reads at 4.5:1
        {"brand", Color::rgb255(36, 124, 0)},       // page number, highlights: white text on it reads at 4.5:1
        {"leaf", Color::rgb255(120, 197, 79)},      // light green accents
        {"mint", Color::rgb255(230, 245, 222)},     // pale green fills
        {"slate", Color::rgb255(38, 54, 68)},       // text
        {"steel", Color::rgb255(110, 124, 131)},    // secondary text, grey glyphs
        {"mist", Color::rgb255(198, 206, 212)},     // disabled, borders
        {"paper", Color::rgb255(243, 247, 248)},    // screen background
        {"snow", Color::rgb255(250, 252, 253)},     // cards
        {"line", Color::rgb255(221, 227, 230)},     // separators
        {"ink", Color::rgb255(51, 51, 51)},         // the kit's dark toolbar
        {"orange", Color::rgb255(227, 134, 43)},    // warnings
        {"amber", Color::rgb255(252, 255, 0)},      // traffic warning figure
        {"red", Color::rgb255(229, 72, 59)},        // badges, danger
        {"blue", Color::rgb255(45, 140, 224)},      // links, info
        {"sky", Color::rgb255(64, 169, 229)},
        {"teal", Color::rgb255(27, 168, 160)},
        {"purple", Color::rgb255(134, 94, 200)},
        {"gold", Color::rgb255(240, 180, 40)},
        {"white", Color::rgb255(255, 255, 255)},
        {"black", Color::rgb255(0, 0, 0)},
        {"clear", Color()},
    };
    return p;
}

bool parseColor(const std::string& text, Color& out) {
    std::string name = text;
    double alpha = 1;
    if (auto at = text.find('@'); at != std::string::npos) {
        name = text.substr(0, at);
        try {
            alpha = std::stod(text.substr(at + 1));
        } catch (...) {
            return false;
        }
    }
    auto it = palette().find(name);
    if (it != palette().end()) {
        out = it->second.withAlpha(it->second.a() * alpha);
        return true;
    }
    if (name.size() == 7 && name[0] == '#') {
        unsigned v = 0;
        if (std::sscanf(name.c_str() + 1, "%6x", &v) != 1) return false;
        out = Color::rgb255(int(v >> 16), int((v >> 8) & 0xFF), int(v & 0xFF), alpha);
        return true;
    }
    return false;
}

Color shade(const Color& c, double k) {  // k > 0 lightens towards white, k < 0 darkens
    if (k >= 0) return c.interpolate(Color(1, 1, 1, c.a()), k);
    return c.interpolate(Color(0, 0, 0, c.a()), -k);
}

// ---------------------------------------------------------------------------------------------
// Icon glyphs by name.

class Glyphs {
public:
    bool load(std::string& error) {
        std::ifstream css(kIconCSS);
        if (!css) {
            error = std::string("cannot read ") + kIconCSS + " (install fonts-material-design-icons-iconfont)";
            return false;
        }
        std::string line, pending;
        while (std::getline(css, line)) {
            auto cls = line.find(".material-icons.");
            if (cls != std::string::npos) {
                auto end = line.find(":before", cls);
                if (end != std::string::npos) pending = line.substr(cls + 16, end - cls - 16);
                continue;
            }
            auto content = line.find("content: \"\\");
            if (content != std::string::npos && !pending.empty()) {
                auto end = line.find('"', content + 11);
                if (end != std::string::npos)
                    codes_[pending] = std::uint32_t(std::stoul(line.substr(content + 11, end - content - 11), nullptr, 16));
                pending.clear();
            }
        }
        if (FT_Init_FreeType(&ft_) || FT_New_Face(ft_, kIconFont, 0, &face_)) {
            error = std::string("cannot open ") + kIconFont;
            return false;
        }
        font_ = cairo_ft_font_face_create_for_ft_face(face_, 0);
        return !codes_.empty();
    }
    bool has(const std::string& name) const { return codes_.count(name) != 0; }

    // Draws the glyph filling `box` (the icon's 24-unit design square scaled to the box), centred.
    void draw(cairo_t* cr, const std::string& name, const Rect& box, const Color& c) const {
        auto it = codes_.find(name);
        if (it == codes_.end()) return;
        double size = std::min(box.width(), box.height());
        cairo_save(cr);
        cairo_set_font_face(cr, font_);
        cairo_set_font_size(cr, size);
        cairo_font_options_t* o = cairo_font_options_create();
        cairo_font_options_set_hint_style(o, CAIRO_HINT_STYLE_NONE);
        cairo_font_options_set_hint_metrics(o, CAIRO_HINT_METRICS_OFF);
        cairo_font_options_set_antialias(o, CAIRO_ANTIALIAS_GRAY);
        cairo_set_font_options(cr, o);
        cairo_font_options_destroy(o);
        cairo_glyph_t g{FT_Get_Char_Index(face_, it->second), 0, 0};
        cairo_font_extents_t fe;
        cairo_font_extents(cr, &fe);
        cairo_text_extents_t te;
        cairo_glyph_extents(cr, &g, 1, &te);
        // Material glyphs sit on a square em box from the ascent down: centre that box, not the ink,
        // so every icon keeps the same optical weight and baseline.
        g.x = box.midX() - te.x_advance / 2;
        g.y = box.midY() - size / 2 + fe.ascent * size / (fe.ascent + fe.descent);
        cairo_set_source_rgba(cr, c.r(), c.g(), c.b(), c.a());
        cairo_show_glyphs(cr, &g, 1);
        cairo_restore(cr);
    }

private:
    std::map<std::string, std::uint32_t> codes_;
    FT_Library ft_ = nullptr;
    FT_Face face_ = nullptr;
    cairo_font_face_t* font_ = nullptr;
};

// ---------------------------------------------------------------------------------------------
// Shapes.

void roundedRect(cairo_t* cr, const Rect& r, double radius) {
    radius = std::min({radius, r.width() / 2, r.height() / 2});
    cairo_new_sub_path(cr);
    if (radius <= 0) {
        cairo_rectangle(cr, r.x(), r.y(), r.width(), r.height());
        return;
    }
    double x0 = r.x(), y0 = r.y(), x1 = r.maxX(), y1 = r.maxY();
    cairo_arc(cr, x1 - radius, y0 + radius, radius, -M_PI / 2, 0);
    cairo_arc(cr, x1 - radius, y1 - radius, radius, 0, M_PI / 2);
    cairo_arc(cr, x0 + radius, y1 - radius, radius, M_PI / 2, M_PI);
    cairo_arc(cr, x0 + radius, y0 + radius, radius, M_PI, 3 * M_PI / 2);
    cairo_close_path(cr);
}

void setColor(cairo_t* cr, const Color& c) { cairo_set_source_rgba(cr, c.r(), c.g(), c.b(), c.a()); }

void verticalGradient(cairo_t* cr, const Rect& r, const Color& top, const Color& bottom) {
    cairo_pattern_t* p = cairo_pattern_create_linear(0, r.y(), 0, r.maxY());
    cairo_pattern_add_color_stop_rgba(p, 0, top.r(), top.g(), top.b(), top.a());
    cairo_pattern_add_color_stop_rgba(p, 1, bottom.r(), bottom.g(), bottom.b(), bottom.a());
    cairo_set_source(cr, p);
    cairo_pattern_destroy(p);
}

// A soft shadow of the path `shape` draws, offset down by dy and blurred by `blur` points.
void softShadow(cairo_t* cr, double width, double height, const std::function<void(cairo_t*)>& shape, double dy,
                double blur, double alpha) {
    double sx = 1, sy = 1;
    cairo_user_to_device_distance(cr, &sx, &sy);
    int w = int(std::ceil(width * sx)), h = int(std::ceil(height * sy));
    cairo_surface_t* mask = cairo_image_surface_create(CAIRO_FORMAT_A8, w, h);
    cairo_t* m = cairo_create(mask);
    cairo_scale(m, sx, sy);
    cairo_translate(m, 0, dy);
    shape(m);
    cairo_set_source_rgba(m, 0, 0, 0, 1);
    cairo_fill(m);
    cairo_destroy(m);
    cairo_surface_flush(mask);
    // Three box blurs approximate a Gaussian.
    int radius = std::max(1, int(std::lround(blur * sx / 2)));
    unsigned char* data = cairo_image_surface_get_data(mask);
    int stride = cairo_image_surface_get_stride(mask);
    std::vector<int> line(std::max(w, h));
    for (int pass = 0; pass < 3; ++pass) {
        for (int y = 0; y < h; ++y) {
            unsigned char* row = data + y * stride;
            for (int x = 0; x < w; ++x) line[x] = row[x];
            for (int x = 0; x < w; ++x) {
                int sum = 0, n = 0;
                for (int k = -radius; k <= radius; ++k)
                    if (x + k >= 0 && x + k < w) sum += line[x + k], ++n;
                row[x] = static_cast<unsigned char>(sum / std::max(1, n));
            }
        }
        for (int x = 0; x < w; ++x) {
            for (int y = 0; y < h; ++y) line[y] = data[y * stride + x];
            for (int y = 0; y < h; ++y) {
                int sum = 0, n = 0;
                for (int k = -radius; k <= radius; ++k)
                    if (y + k >= 0 && y + k < h) sum += line[y + k], ++n;
                data[y * stride + x] = static_cast<unsigned char>(sum / std::max(1, n));
            }
        }
    }
    cairo_surface_mark_dirty(mask);
    cairo_save(cr);
    cairo_identity_matrix(cr);
    cairo_set_source_rgba(cr, 0, 0, 0, alpha);
    cairo_mask_surface(cr, mask, 0, 0);
    cairo_restore(cr);
    cairo_surface_destroy(mask);
}

// ---------------------------------------------------------------------------------------------
// Drawing one entry.

struct Job {
    const artwork::Entry& e;
    ui::Painter& p;
    cairo_t* cr;
    double w, h;
    const Glyphs& glyphs;
    std::string error;

    std::string opt(const std::string& k, const std::string& d = {}) const { return e.option(k, d); }
    double num(const std::string& k, double d) const {
        auto v = e.options.find(k);
        if (v == e.options.end()) return d;
        try {
            return std::stod(v->second);
        } catch (...) {
            return d;
        }
    }
    Color color(const std::string& k, const std::string& d) {
        Color c;
        std::string v = opt(k, d);
        if (!parseColor(v, c)) error = "unknown colour \"" + v + "\" in " + k;
        return c;
    }
    Rect bounds() const { return Rect(0, 0, w, h); }
    // The glyph of option `key`, drawn in a box of the given size centred in r.
    void glyph(const std::string& key, const Rect& r, double size, const Color& c) {
        std::string name = opt(key);
        if (name.empty()) return;
        if (!glyphs.has(name)) {
            error = "no icon named \"" + name + "\" in the icon font";
            return;
        }
        glyphs.draw(cr, name, Rect(r.midX() - size / 2, r.midY() - size / 2, size, size), c);
    }
    // Text centred in r (both ways), one line, in the app's font.
    void text(const std::string& t, const Rect& r, double size, bool bold, const Color& c,
              ui::TextAlignment align = ui::TextAlignment::Center) {
        if (t.empty()) return;
        ui::Font f = bold ? ui::Font::boldSystemFontOfSize(size) : ui::Font::systemFontOfSize(size);
        ui::Size s = ui::sizeWithFont(t, f, r.width(), 0, ui::LineBreakMode::WordWrap);
        p.setFillColor(c);
        p.drawText(t, Rect(r.x(), r.midY() - s.height / 2, r.width(), s.height + 1), f, ui::LineBreakMode::WordWrap,
                   align);
    }
};

using Recipe = std::function<void(Job&)>;

// A bar: the kit's green, or dark translucent, lit from above with a darker bottom edge.
void barRecipe(Job& j) {
    Color c = j.color("color", "green");
    auto cr = j.cr;
    verticalGradient(cr, j.bounds(), shade(c, 0.12), shade(c, -0.06));
    cairo_rectangle(cr, 0, 0, j.w, j.h);
    cairo_fill(cr);
    if (c.a() >= 0.99) {
        setColor(cr, shade(c, 0.3));
        cairo_rectangle(cr, 0, 0, j.w, 0.5);
        cairo_fill(cr);
    }
    std::string edge = j.opt("edge", "bottom");
    setColor(cr, shade(c, -0.25).withAlpha(std::max(0.6, c.a())));
    if (edge == "bottom" || edge == "both") cairo_rectangle(cr, 0, j.h - 1, j.w, 1), cairo_fill(cr);
    if (edge == "top" || edge == "both") cairo_rectangle(cr, 0, 0, j.w, 1), cairo_fill(cr);
    j.glyph("glyph", j.bounds(), j.num("gsize", j.h * 0.6), j.color("gcolor", "white"));
    j.text(j.opt("text"), j.bounds(), j.num("tsize", 15), true, j.color("tcolor", "white"));
}

// A solid or graded fill, optionally with a rounded outline of `radius`.
// A rectangle with only its top (or bottom) corners rounded, as the first and last of a group.
void groupRect(cairo_t* cr, const Rect& r, double radius, const std::string& corners) {
    if (corners != "top" && corners != "bottom") return roundedRect(cr, r, radius);
    double x0 = r.x(), y0 = r.y(), x1 = r.maxX(), y1 = r.maxY();
    cairo_new_sub_path(cr);
    if (corners == "top") {
        cairo_move_to(cr, x0, y1);
        cairo_arc(cr, x0 + radius, y0 + radius, radius, M_PI, 3 * M_PI / 2);
        cairo_arc(cr, x1 - radius, y0 + radius, radius, -M_PI / 2, 0);
        cairo_line_to(cr, x1, y1);
    } else {
        cairo_move_to(cr, x0, y0);
        cairo_line_to(cr, x1, y0);
        cairo_arc(cr, x1 - radius, y1 - radius, radius, 0, M_PI / 2);
        cairo_arc(cr, x0 + radius, y1 - radius, radius, M_PI / 2, M_PI);
    }
    cairo_close_path(cr);
}

void fillRecipe(Job& j) {
    Color top = j.color("color", "paper");
    Color bottom = j.color("to", j.opt("color", "paper"));
    double radius = j.num("radius", 0);
    std::string corners = j.opt("corners", "all");
    verticalGradient(j.cr, j.bounds(), top, bottom);
    groupRect(j.cr, j.bounds(), radius, corners);
    cairo_fill(j.cr);
    if (j.e.options.count("border")) {
        setColor(j.cr, j.color("border", "line"));
        cairo_set_line_width(j.cr, 1);
        groupRect(j.cr, j.bounds().insetBy(0.5, 0.5), radius, corners);
        cairo_stroke(j.cr);
    }
    j.glyph("glyph", j.bounds(), j.num("gsize", std::min(j.w, j.h) * 0.6), j.color("gcolor", "white"));
    j.text(j.opt("text"), j.bounds(), j.num("tsize", 13), j.opt("bold", "1") == "1", j.color("tcolor", "white"));
}

// A separator: a one-point line, or an etched pair (dark over light).
void lineRecipe(Job& j) {
    Color c = j.color("color", "line");
    bool vertical = j.h > j.w;
    setColor(j.cr, c);
    if (j.opt("dash") == "1") {  // a dotted rule: 2-point dots 2 points apart
        for (double x = 0; x < (vertical ? j.h : j.w); x += 4)
            cairo_rectangle(j.cr, vertical ? 0 : x, vertical ? x : 0, vertical ? j.w : 2, vertical ? 2 : j.h);
        cairo_fill(j.cr);
        return;
    }
    cairo_rectangle(j.cr, 0, 0, vertical ? std::min(1.0, j.w) : j.w, vertical ? j.h : std::min(1.0, j.h));
    cairo_fill(j.cr);
    if (j.opt("etched") == "1" && (vertical ? j.w : j.h) >= 2) {
        setColor(j.cr, Color(1, 1, 1, 0.8));
        cairo_rectangle(j.cr, vertical ? 1 : 0, vertical ? 0 : 1, vertical ? 1 : j.w, vertical ? j.h : 1);
        cairo_fill(j.cr);
    }
}

// A button: a rounded body in a colour, graded and edged, with an optional glyph and text. The
// pressed state (pressed=1) is darker and loses its gloss. shape=back points its left end, arrow its
// right end, chevron both (notched on the left).
void buttonRecipe(Job& j) {
    Color c = j.color("color", "brand");
    bool pressed = j.opt("pressed") == "1";
    if (pressed) c = shade(c, -0.18);
    double radius = j.num("radius", 4);
    std::string shape = j.opt("shape", "rounded");
    auto cr = j.cr;
    double inset = j.opt("shadow", "1") == "1" ? 1 : 0;
    Rect body(0.5, 0.5, j.w - 1, j.h - 1 - inset);
    auto path = [&](cairo_t* c2) {
        if (shape == "back") {
            double tip = std::min(10.0, body.height() / 2);
            double r = radius;
            cairo_new_sub_path(c2);
            cairo_move_to(c2, body.x(), body.midY());
            cairo_line_to(c2, body.x() + tip, body.y());
            cairo_arc(c2, body.maxX() - r, body.y() + r, r, -M_PI / 2, 0);
            cairo_arc(c2, body.maxX() - r, body.maxY() - r, r, 0, M_PI / 2);
            cairo_line_to(c2, body.x() + tip, body.maxY());
            cairo_close_path(c2);
        } else if (shape == "arrow" || shape == "chevron") {
            // A step of a progress strip, pointed on the right; a chevron is also notched on the left.
            double tip = std::min(shape == "arrow" ? 10.0 : 12.0, body.height() / 2);
            cairo_new_sub_path(c2);
            cairo_move_to(c2, body.x(), body.y());
            cairo_line_to(c2, body.maxX() - tip, body.y());
            cairo_line_to(c2, body.maxX(), body.midY());
            cairo_line_to(c2, body.maxX() - tip, body.maxY());
            cairo_line_to(c2, body.x(), body.maxY());
            if (shape == "chevron") cairo_line_to(c2, body.x() + tip, body.midY());
            cairo_close_path(c2);
        } else if (shape == "circle") {
            cairo_new_sub_path(c2);
            cairo_arc(c2, body.midX(), body.midY(), std::min(body.width(), body.height()) / 2, 0, 2 * M_PI);
        } else {
            roundedRect(c2, body, radius);
        }
    };
    if (inset > 0) softShadow(cr, j.w, j.h, path, 1, 1.5, 0.25);
    path(cr);
    if (c.a() > 0) {
        verticalGradient(cr, body, pressed ? c : shade(c, 0.12), pressed ? shade(c, 0.05) : shade(c, -0.06));
        cairo_fill_preserve(cr);
    }
    setColor(cr, j.e.options.count("border") ? j.color("border", "line") : shade(c, -0.28).withAlpha(c.a() > 0 ? 1 : 0));
    cairo_set_line_width(cr, 1);
    cairo_stroke(cr);
    if (!pressed && c.a() > 0) {  // a thin inner highlight along the top edge
        cairo_save(cr);
        path(cr);
        cairo_clip(cr);
        setColor(cr, Color(1, 1, 1, 0.25));
        cairo_rectangle(cr, 0, body.y() + 0.5, j.w, 1);
        cairo_fill(cr);
        cairo_restore(cr);
    }
    Color fg = j.color("gcolor", "white");
    std::string label = j.opt("text");
    double gsize = j.num("gsize", std::min(body.width(), body.height()) * 0.62);
    if (!label.empty() && j.e.options.count("glyph")) {
        double tsize = j.num("tsize", 14);
        ui::Font f = ui::Font::boldSystemFontOfSize(tsize);
        double tw = ui::sizeWithFont(label, f).width;
        double total = gsize + 4 + tw;
        double x = body.midX() - total / 2;
        j.glyph("glyph", Rect(x, body.y(), gsize, body.height()), gsize, fg);
        j.text(label, Rect(x + gsize + 4, body.y(), tw + 2, body.height()), tsize, true, j.color("tcolor", "white"),
               ui::TextAlignment::Left);
    } else {
        j.glyph("glyph", body, gsize, fg);
        j.text(label, body, j.num("tsize", 14), true, j.color("tcolor", "white"));
    }
}

// A glyph alone in a colour, optionally on a disc, rounded square or ring; shadow=1 lifts it.
void glyphRecipe(Job& j) {
    Color fg = j.color("color", "white");
    std::string bg = j.opt("bg", "none");
    Color bgc = j.color("bgcolor", "brand");
    double side = std::min(j.w, j.h);
    Rect box = j.bounds();
    auto cr = j.cr;
    double pad = j.opt("shadow") == "1" ? 1.5 : 0;
    Rect body(box.midX() - side / 2 + pad, box.midY() - side / 2 + pad * 0.5, side - 2 * pad, side - 2 * pad);
    if (j.e.options.count("box")) {  // the glyph's square elsewhere in the picture (icon above a caption)
        double x = 0, y = 0, bw = 0, bh = 0;
        if (std::sscanf(j.opt("box").c_str(), "%lf,%lf,%lf,%lf", &x, &y, &bw, &bh) != 4) j.error = "box takes X,Y,W,H";
        body = Rect(x, y, bw, bh);
        side = std::min(bw, bh);
    }
    auto shape = [&](cairo_t* c2) {
        if (bg == "disc" || bg == "ring") {
            cairo_new_sub_path(c2);
            cairo_arc(c2, body.midX(), body.midY(), body.width() / 2, 0, 2 * M_PI);
        } else {
            roundedRect(c2, body, j.num("radius", side * 0.22));
        }
    };
    if (bg != "none") {
        if (pad > 0) softShadow(cr, j.w, j.h, shape, 1, 2, 0.3);
        shape(cr);
        if (bg == "ring") {
            setColor(cr, bgc);
            cairo_set_line_width(cr, j.num("ring", std::max(1.0, side / 14)));
            cairo_new_path(cr);
            cairo_arc(cr, body.midX(), body.midY(), body.width() / 2 - j.num("ring", std::max(1.0, side / 14)) / 2, 0,
                      2 * M_PI);
            cairo_stroke(cr);
        } else {
            verticalGradient(cr, body, shade(bgc, 0.1), shade(bgc, -0.08));
            cairo_fill(cr);
        }
    } else if (pad > 0) {
        // A glyph with a shadow: the glyph's own shape, softened.
        Color ghost(0, 0, 0, 1);
        softShadow(
            cr, j.w, j.h,
            [&](cairo_t* c2) {
                cairo_push_group(c2);
                j.glyphs.draw(c2, j.opt("glyph"), Rect(body.midX() - body.width() * j.num("gscale", 1) / 2,
                                                        body.midY() - body.height() * j.num("gscale", 1) / 2,
                                                        body.width() * j.num("gscale", 1), body.height() * j.num("gscale", 1)),
                              ghost);
                cairo_pop_group_to_source(c2);
                cairo_paint(c2);
                cairo_new_path(c2);
            },
            1, 1.5, 0.35);
    }
    double g = j.num("gsize", bg == "none" ? body.width() * j.num("gscale", 1) : body.width() * 0.6);
    j.glyph("glyph", body, g, fg);
    j.text(j.opt("text"), body, j.num("tsize", side * 0.4), true, j.color("tcolor", "white"));
}

// A small count or label badge: a red pill with white bold text and a white rim.
void badgeRecipe(Job& j) {
    Color c = j.color("color", "red");
    auto cr = j.cr;
    Rect body(1, 1, j.w - 2, j.h - 2);
    roundedRect(cr, body, body.height() / 2);
    setColor(cr, Color(1, 1, 1, 1));
    cairo_fill(cr);
    Rect inner = body.insetBy(1.5, 1.5);
    roundedRect(cr, inner, inner.height() / 2);
    verticalGradient(cr, inner, shade(c, 0.12), shade(c, -0.08));
    cairo_fill(cr);
    j.text(j.opt("text"), inner, j.num("tsize", std::max(7.0, inner.height() * 0.7)), true, j.color("tcolor", "white"));
}

// A check box: a rounded square, ticked in the brand green when on.
void checkRecipe(Job& j) {
    bool on = j.opt("on") == "1";
    std::string style = j.opt("style", "box");
    Color c = j.color("color", "brand");
    double side = std::min(j.w, j.h) - 4;
    Rect box(j.w / 2 - side / 2, j.h / 2 - side / 2, side, side);
    auto cr = j.cr;
    if (style == "tick") {  // a bare tick mark, as on a chosen list row
        if (on) j.glyphs.draw(cr, "done", box.insetBy(-2, -2), c);
        return;
    }
    bool disc = style == "disc";  // a round selection mark, else a rounded box
    if (disc) {
        cairo_new_sub_path(cr);
        cairo_arc(cr, box.midX(), box.midY(), side / 2, 0, 2 * M_PI);
    } else {
        roundedRect(cr, box, side * 0.18);
    }
    setColor(cr, on ? c : Color(1, 1, 1, 1));
    cairo_fill_preserve(cr);
    setColor(cr, on ? shade(c, -0.2) : j.color("border", "mist"));
    cairo_set_line_width(cr, 1);
    cairo_stroke(cr);
    double inset = side * (disc ? 0.15 : 0.08);
    if (on) j.glyphs.draw(cr, "done", box.insetBy(inset, inset), Color(1, 1, 1, 1));
}

// A dot: a filled disc, a ring, or a disc with a ring (page indicators, status lights).
void dotRecipe(Job& j) {
    Color c = j.color("color", "white");
    // d=N draws a smaller dot inside a larger picture, for views that stretch the picture to a
    // fixed frame wider than the dot they mean.
    double r = j.e.options.count("d") ? j.num("d", 0) / 2 : std::min(j.w, j.h) / 2 - 0.5;
    auto cr = j.cr;
    cairo_new_sub_path(cr);
    cairo_arc(cr, j.w / 2, j.h / 2, r, 0, 2 * M_PI);
    if (j.opt("ring") == "1") {
        double width = j.num("width", 1);
        setColor(cr, c);
        cairo_set_line_width(cr, width);
        cairo_new_path(cr);
        cairo_arc(cr, j.w / 2, j.h / 2, r - width / 2, 0, 2 * M_PI);
        cairo_stroke(cr);
        return;
    }
    setColor(cr, c);
    cairo_fill(cr);
    if (j.opt("shine") == "1") {  // a lit sphere: shade towards the lower right, a highlight above left
        // glint: the highlight's strength at its centre, scaling the whole highlight; a dial with
        // white text over it needs a faint one.
        const double glint = j.num("glint", 0.75);
        cairo_pattern_t* p = cairo_pattern_create_radial(j.w * 0.35, j.h * 0.3, 0, j.w / 2, j.h / 2, r);
        cairo_pattern_add_color_stop_rgba(p, 0, 1, 1, 1, glint);
        cairo_pattern_add_color_stop_rgba(p, 0.35, 1, 1, 1, glint * 0.1 / 0.75);
        cairo_pattern_add_color_stop_rgba(p, 1, 0, 0, 0, 0.35);
        cairo_set_source(cr, p);
        cairo_arc(cr, j.w / 2, j.h / 2, r, 0, 2 * M_PI);
        cairo_fill(cr);
        cairo_pattern_destroy(p);
    }
    if (j.e.options.count("rim")) {
        setColor(cr, j.color("rim", "white"));
        cairo_set_line_width(cr, 1);
        cairo_arc(cr, j.w / 2, j.h / 2, r - 0.5, 0, 2 * M_PI);
        cairo_stroke(cr);
    }
}

// A triangle pointing up, down, left or right (callout arrows, disclosure marks).
void arrowRecipe(Job& j) {
    std::string dir = j.opt("dir", "down");
    auto cr = j.cr;
    double w = j.w, h = j.h;
    if (dir == "up") cairo_move_to(cr, 0, h), cairo_line_to(cr, w / 2, 0), cairo_line_to(cr, w, h);
    else if (dir == "down") cairo_move_to(cr, 0, 0), cairo_line_to(cr, w / 2, h), cairo_line_to(cr, w, 0);
    else if (dir == "left") cairo_move_to(cr, w, 0), cairo_line_to(cr, 0, h / 2), cairo_line_to(cr, w, h);
    else cairo_move_to(cr, 0, 0), cairo_line_to(cr, w, h / 2), cairo_line_to(cr, 0, h);
    cairo_close_path(cr);
    setColor(cr, j.color("color", "white"));
    cairo_fill_preserve(cr);
    if (j.e.options.count("border")) {
        setColor(cr, j.color("border", "line"));
        cairo_set_line_width(cr, 1);
        cairo_stroke(cr);
    }
    cairo_new_path(cr);
}

// A panel: a rounded card with a soft shadow (alert and overlay backgrounds, bubbles). pointer=
// top or bottom adds a small callout triangle at `px` points from the left.
void panelRecipe(Job& j) {
    Color c = j.color("color", "snow");
    double radius = j.num("radius", 8);
    double shadow = j.num("shadow", 2);
    std::string pointer = j.opt("pointer", "none");
    double pt = pointer == "none" ? 0 : 7;
    auto cr = j.cr;
    Rect body(shadow, shadow / 2 + (pointer == "top" ? pt : 0), j.w - 2 * shadow, j.h - shadow * 1.5 - pt);
    double px = j.num("px", j.w / 2);
    auto shape = [&](cairo_t* c2) {
        roundedRect(c2, body, radius);
        if (pointer == "top") {
            cairo_move_to(c2, px - pt, body.y() + 0.5);
            cairo_line_to(c2, px, body.y() - pt);
            cairo_line_to(c2, px + pt, body.y() + 0.5);
            cairo_close_path(c2);
        } else if (pointer == "bottom") {
            cairo_move_to(c2, px - pt, body.maxY() - 0.5);
            cairo_line_to(c2, px, body.maxY() + pt);
            cairo_line_to(c2, px + pt, body.maxY() - 0.5);
            cairo_close_path(c2);
        }
    };
    if (shadow > 0) softShadow(cr, j.w, j.h, shape, 1, shadow, 0.3);
    shape(cr);
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
    verticalGradient(cr, body, shade(c, j.num("gloss", 0.04)), shade(c, -j.num("gloss", 0.04)));
    cairo_fill(cr);
    if (j.e.options.count("border")) {
        roundedRect(cr, body.insetBy(0.5, 0.5), radius);
        setColor(cr, j.color("border", "line"));
        cairo_set_line_width(cr, 1);
        cairo_stroke(cr);
    }
    if (j.e.options.count("band")) {  // a coloured title band along the top
        cairo_save(cr);
        roundedRect(cr, body, radius);
        cairo_clip(cr);
        setColor(cr, j.color("band", "green"));
        cairo_rectangle(cr, 0, body.y(), j.w, j.num("bandh", 40));
        cairo_fill(cr);
        cairo_restore(cr);
    }
    j.glyph("glyph", body, j.num("gsize", std::min(body.width(), body.height()) * 0.5), j.color("gcolor", "green"));
    j.text(j.opt("text"), body, j.num("tsize", 14), true, j.color("tcolor", "slate"));
}

// The activity indicator: a ring of twelve fading spokes (spin=1), or the still centre mark.
void spinnerRecipe(Job& j) {
    auto cr = j.cr;
    Color c = j.color("color", "white");
    double cx = j.w / 2, cy = j.h / 2, r = std::min(j.w, j.h) / 2;
    if (j.opt("part") == "centre") {
        cairo_new_sub_path(cr);
        cairo_arc(cr, cx, cy, r * 0.32, 0, 2 * M_PI);
        setColor(cr, c.withAlpha(0.9));
        cairo_fill(cr);
        j.glyphs.draw(cr, j.opt("glyph", "shield"), Rect(cx - r * 0.26, cy - r * 0.26, r * 0.52, r * 0.52),
                      j.color("gcolor", "green"));
        return;
    }
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_width(cr, std::max(1.5, r * 0.14));
    for (int i = 0; i < 12; ++i) {
        double a = i * M_PI / 6;
        setColor(cr, c.withAlpha(0.25 + 0.75 * i / 11.0));
        cairo_move_to(cr, cx + std::cos(a) * r * 0.58, cy + std::sin(a) * r * 0.58);
        cairo_line_to(cr, cx + std::cos(a) * r * 0.9, cy + std::sin(a) * r * 0.9);
        cairo_stroke(cr);
    }
}

// A soft oval shadow to sit under an icon.
void shadowRecipe(Job& j) {
    auto cr = j.cr;
    softShadow(
        cr, j.w, j.h,
        [&](cairo_t* c2) {
            cairo_save(c2);
            cairo_translate(c2, j.w / 2, j.h / 2 - 1);
            cairo_scale(c2, j.w / 2 - 3, std::max(1.0, j.h / 2 - 3));
            cairo_arc(c2, 0, 0, 1, 0, 2 * M_PI);
            cairo_restore(c2);
        },
        0, std::min(j.w, j.h) / 4, j.num("alpha", 0.35));
}

// The Halvern mark: a shield in the brand green with a white "H" bar and check; wordmark=1 sets
// the name beside it in white.
void drawShield(cairo_t* cr, const Rect& r, const Color& body, const Color& mark) {
    double w = r.width(), h = r.height(), x = r.x(), y = r.y();
    cairo_new_sub_path(cr);
    cairo_move_to(cr, x + w / 2, y);
    cairo_curve_to(cr, x + w * 0.7, y + h * 0.1, x + w * 0.85, y + h * 0.12, x + w, y + h * 0.12);
    cairo_curve_to(cr, x + w, y + h * 0.55, x + w * 0.85, y + h * 0.82, x + w / 2, y + h);
    cairo_curve_to(cr, x + w * 0.15, y + h * 0.82, x, y + h * 0.55, x, y + h * 0.12);
    cairo_curve_to(cr, x + w * 0.15, y + h * 0.12, x + w * 0.3, y + h * 0.1, x + w / 2, y);
    cairo_close_path(cr);
    verticalGradient(cr, r, shade(body, 0.15), shade(body, -0.1));
    cairo_fill(cr);
    // The mark: a leaf-like check that reads as an "H" crossed by a tick.
    setColor(cr, mark);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_set_line_width(cr, std::max(1.2, w * 0.11));
    cairo_move_to(cr, x + w * 0.32, y + h * 0.3);
    cairo_line_to(cr, x + w * 0.32, y + h * 0.7);
    cairo_move_to(cr, x + w * 0.68, y + h * 0.3);
    cairo_line_to(cr, x + w * 0.68, y + h * 0.7);
    cairo_move_to(cr, x + w * 0.32, y + h * 0.5);
    cairo_line_to(cr, x + w * 0.68, y + h * 0.5);
    cairo_stroke(cr);
}

void logoRecipe(Job& j) {
    auto cr = j.cr;
    Color body = j.color("color", "brand"), mark = j.color("mark", "white");
    std::string style = j.opt("style", "mark");
    if (style == "icon") {  // the app icon: the mark on a rounded green square
        Rect b = j.bounds();
        verticalGradient(cr, b, shade(body, 0.2), shade(body, -0.12));
        roundedRect(cr, b, j.w * 0.18);
        cairo_fill(cr);
        drawShield(cr, Rect(j.w * 0.2, j.h * 0.16, j.w * 0.6, j.h * 0.68), Color(1, 1, 1, 1), body);
        return;
    }
    double side = std::min(j.w, j.h);
    Rect mrect(style == "wordmark" ? 0 : (j.w - side * 0.86) / 2, (j.h - side) / 2, side * 0.86, side);
    drawShield(cr, mrect, body, mark);
    if (style == "wordmark") {
        j.text(j.opt("text", "Halvern"), Rect(side * 0.86 + 4, 0, j.w - side * 0.86 - 4, j.h), j.num("tsize", j.h * 0.6),
               true, j.color("tcolor", "white"), ui::TextAlignment::Left);
    }
}

// Full pictures: backgrounds, introduction pages and posters, composed of soft shapes, the mark,
// glyphs and the app's texts.
void hills(cairo_t* cr, double w, double h, double base, double amp, double phase, const Color& c) {
    cairo_move_to(cr, 0, h);
    for (int x = 0; x <= int(w); x += 2) {
        double t = x / w;
        double y = base + amp * std::sin(t * 2.4 * M_PI + phase) + amp * 0.4 * std::sin(t * 5.3 * M_PI + phase * 2);
        cairo_line_to(cr, x, y);
    }
    cairo_line_to(cr, w, h);
    cairo_close_path(cr);
    setColor(cr, c);
    cairo_fill(cr);
}

void glow(cairo_t* cr, double x, double y, double r, const Color& c) {
    cairo_pattern_t* p = cairo_pattern_create_radial(x, y, 0, x, y, r);
    cairo_pattern_add_color_stop_rgba(p, 0, c.r(), c.g(), c.b(), c.a());
    cairo_pattern_add_color_stop_rgba(p, 1, c.r(), c.g(), c.b(), 0);
    cairo_set_source(cr, p);
    cairo_arc(cr, x, y, r, 0, 2 * M_PI);
    cairo_fill(cr);
    cairo_pattern_destroy(p);
}

void sceneRecipe(Job& j) {
    auto cr = j.cr;
    double w = j.w, h = j.h;
    std::string kind = j.opt("kind");
    if (kind == "summer") {  // "夏日迷情": warm dusk over green hills
        verticalGradient(cr, j.bounds(), Color::rgb255(38, 92, 160), Color::rgb255(250, 178, 96));
        cairo_paint(cr);
        glow(cr, w * 0.7, h * 0.42, w * 0.5, Color::rgb255(255, 236, 170, 0.85));
        glow(cr, w * 0.7, h * 0.42, w * 0.09, Color::rgb255(255, 250, 230, 1));
        hills(cr, w, h, h * 0.62, h * 0.03, 0.5, Color::rgb255(92, 150, 70, 0.9));
        hills(cr, w, h, h * 0.72, h * 0.04, 2.1, Color::rgb255(52, 120, 46));
        hills(cr, w, h, h * 0.84, h * 0.03, 4.0, Color::rgb255(30, 84, 36));
        return;
    }
    if (kind == "winter") {  // "冬日晨曦": cold dawn over snowy ridges
        verticalGradient(cr, j.bounds(), Color::rgb255(22, 44, 86), Color::rgb255(236, 170, 160));
        cairo_paint(cr);
        glow(cr, w * 0.3, h * 0.55, w * 0.55, Color::rgb255(255, 214, 190, 0.7));
        hills(cr, w, h, h * 0.6, h * 0.05, 1.2, Color::rgb255(150, 170, 200));
        hills(cr, w, h, h * 0.7, h * 0.04, 3.3, Color::rgb255(205, 220, 236));
        hills(cr, w, h, h * 0.82, h * 0.03, 5.1, Color::rgb255(240, 246, 252));
        std::uint32_t seed = 20130601;  // a few stars, scattered by a fixed generator
        auto next = [&seed] {
            seed = seed * 1664525u + 1013904223u;
            return double(seed >> 8) / double(1u << 24);
        };
        for (int i = 0; i < 60; ++i) {
            double x = next() * w, y = next() * h * 0.42;
            setColor(cr, Color(1, 1, 1, 0.3 + 0.5 * ((i * 7) % 10) / 10.0));
            cairo_arc(cr, x, y, 0.4 + (i % 3) * 0.3, 0, 2 * M_PI);
            cairo_fill(cr);
        }
        return;
    }
    // A poster or introduction page: a colour field, a large glyph medallion, a title and a line.
    // The medallion sits at (gx, gy) of the picture; with `tx` the title and line start there, left
    // aligned beside it, instead of centred under it (a banner too low for both in one column).
    Color c = j.color("color", "green");
    verticalGradient(cr, j.bounds(), shade(c, 0.18), shade(c, -0.15));
    cairo_paint(cr);
    const double cx = w * j.num("gx", 0.5), cy = h * j.num("gy", 0.36);
    glow(cr, cx, h * 0.34, w * 0.7, Color(1, 1, 1, 0.18));
    for (int i = 0; i < 5; ++i) {  // soft rings behind the medallion
        setColor(cr, Color(1, 1, 1, 0.06));
        cairo_set_line_width(cr, 1);
        cairo_arc(cr, cx, cy, w * (0.28 + i * 0.09), 0, 2 * M_PI);
        cairo_stroke(cr);
    }
    double d = j.num("disc", w * 0.42);
    Rect disc(cx - d / 2, cy - d / 2, d, d);
    softShadow(cr, w, h, [&](cairo_t* c2) { cairo_arc(c2, disc.midX(), disc.midY(), d / 2, 0, 2 * M_PI); }, 3, 6, 0.25);
    cairo_new_sub_path(cr);
    cairo_arc(cr, disc.midX(), disc.midY(), d / 2, 0, 2 * M_PI);
    setColor(cr, Color(1, 1, 1, 1));
    cairo_fill(cr);
    if (j.opt("glyph") == "logo") drawShield(cr, disc.insetBy(d * 0.22, d * 0.2), c, Color(1, 1, 1, 1));
    else j.glyph("glyph", disc, d * 0.56, c);
    const bool beside = j.e.options.count("tx") > 0;
    const double left = beside ? w * j.num("tx", 0) : 16, width = beside ? w - left - 12 : w - 32;
    const ui::TextAlignment align = beside ? ui::TextAlignment::Left : ui::TextAlignment::Center;
    double ty = h * j.num("ty", 0.62);
    j.text(j.opt("title"), Rect(left, ty, width, 36), j.num("tsize", 26), true, Color(1, 1, 1, 1), align);
    std::string sub = j.opt("subtitle");
    for (auto at = sub.find("\\n"); at != std::string::npos; at = sub.find("\\n", at)) sub.replace(at, 2, "\n");
    if (!sub.empty()) {
        ui::Font f = ui::Font::systemFontOfSize(j.num("ssize", 15));
        j.p.setFillColor(Color(1, 1, 1, 0.9));
        j.p.drawText(sub, beside ? Rect(left, ty + 40, width, h - ty - 40) : Rect(28, ty + 44, w - 56, h - ty - 44), f,
                     ui::LineBreakMode::WordWrap, align);
    }
    if (j.e.options.count("pages")) {  // page dots of an introduction page
        int n = int(j.num("pages", 4)), at = int(j.num("page", 1));
        double y = h - j.num("doty", 36);
        for (int i = 0; i < n; ++i) {
            setColor(cr, Color(1, 1, 1, i + 1 == at ? 1 : 0.4));
            cairo_arc(cr, w / 2 + (i - (n - 1) / 2.0) * 14, y, 3.5, 0, 2 * M_PI);
            cairo_fill(cr);
        }
    }
}


// The switch's sliding strip: the "on" half in green, the thumb, the "off" half in grey. The switch
// shows 80 points of it: the left end when on, the right end when off.
void switchRecipe(Job& j) {
    auto cr = j.cr;
    double mid = j.w / 2, r = j.h / 2 - 1;
    Color on = j.color("color", "brand"), off = j.color("off", "#E4E9EC");
    verticalGradient(cr, Rect(0, 0, mid, j.h), shade(on, -0.1), shade(on, 0.08));
    cairo_rectangle(cr, 0, 0, mid, j.h);
    cairo_fill(cr);
    verticalGradient(cr, Rect(mid, 0, mid, j.h), shade(off, -0.08), off);
    cairo_rectangle(cr, mid, 0, j.w - mid, j.h);
    cairo_fill(cr);
    j.text(j.opt("on", "开"), Rect(0, 0, mid - r, j.h), 13, true, Color(1, 1, 1, 1));
    j.text(j.opt("off", "关"), Rect(mid + r, 0, j.w - mid - r, j.h), 13, true, j.color("offtext", "steel"));
    auto thumb = [&](cairo_t* c2) {
        cairo_new_sub_path(c2);
        cairo_arc(c2, mid, j.h / 2, r, 0, 2 * M_PI);
    };
    softShadow(cr, j.w, j.h, thumb, 0.5, 1.5, 0.35);
    thumb(cr);
    verticalGradient(cr, Rect(mid - r, 1, 2 * r, 2 * r), Color(1, 1, 1, 1), Color::rgb255(236, 240, 242));
    cairo_fill_preserve(cr);
    setColor(cr, Color::rgb255(198, 206, 212));
    cairo_set_line_width(cr, 0.5);
    cairo_stroke(cr);
}

// The home panel's look laid over a photo when the user previews it as background: the logo, the
// three buttons, a page of translucent tiles with their icons and titles, the page dots.
void previewRecipe(Job& j) {
    auto cr = j.cr;
    bool tall = j.h >= 568;
    double down = tall ? 30 : 0;
    j.p.save();
    j.p.translate(18, 34 + down);
    drawShield(cr, Rect(0, 0, 25.8, 30), Color::rgb255(255, 255, 255), Color::rgb255(66, 167, 38));
    j.text("Halvern", Rect(30, 0, 90, 30), 18, true, Color(1, 1, 1, 1), ui::TextAlignment::Left);
    j.p.restore();
    const char* buttons[] = {"qr_code_scanner", "settings", "info"};
    for (int i = 0; i < 3; ++i)
        j.glyphs.draw(cr, buttons[i], Rect(178 + 46 * i + 6, 30 + down + 6, 28, 28), Color(1, 1, 1, 1));
    const char* icons[] = {"phone_disabled", "rocket_launch", "data_usage", "contacts", "lock", "apps"};
    const char* titles[] = {"骚扰拦截", "手机加速", "流量监控", "通讯录备份", "隐私空间", "应用推荐"};
    for (int i = 0; i < 6; ++i) {
        Rect t(18 + (i % 2) * 123, (i / 2) * 108 + (tall ? 120 : 90), 115, 100);
        setColor(cr, Color(0, 0, 0, 0.55));  // as dark as the panel's own tiles
        cairo_rectangle(cr, t.x(), t.y(), t.width(), t.height());
        cairo_fill(cr);
        j.glyphs.draw(cr, icons[i], Rect(t.x() + 36, t.y() + 25, 44, 44), Color(1, 1, 1, 1));
        j.p.setFillColor(Color(1, 1, 1, 1));
        j.p.drawText(titles[i], Rect(t.x() + 8, t.y() + 80, t.width() - 16, 25), ui::Font::boldSystemFontOfSize(12));
    }
    for (int i = 0; i < 2; ++i) {
        setColor(cr, Color(1, 1, 1, i == 0 ? 1 : 0.4));
        cairo_arc(cr, 150 + 16 * i + 4, 424 + (tall ? 80 : 0) + 4, 4, 0, 2 * M_PI);
        cairo_fill(cr);
    }
}


// A sound level: rounded bars on both sides of a free middle (`hole`, a fraction of the width,
// where the microphone sits), `bars` a side, the `level` nearest the middle lit.
void levelRecipe(Job& j) {
    auto cr = j.cr;
    int bars = int(j.num("bars", 6)), lit = int(j.num("level", 0));
    Color on = j.color("color", "brand"), off = j.color("off", "line");
    double hole = j.num("hole", 0.45) * j.w, side = (j.w - hole) / 2;
    double gap = j.num("gap", 4), bw = (side - gap * bars) / bars;
    for (int i = 0; i < bars; ++i) {
        double bh = j.h * (0.9 - 0.55 * double(i) / std::max(1, bars - 1));  // tallest by the middle
        double offset = hole / 2 + gap / 2 + i * (bw + gap);
        for (double x : {j.w / 2 + offset, j.w / 2 - offset - bw}) {
            roundedRect(cr, Rect(x, (j.h - bh) / 2, bw, bh), bw / 2);
            setColor(cr, i < lit ? on : off);
            cairo_fill(cr);
        }
    }
}

// The vault's combination dial: the ring around it (part=ring) or its face (part=face), in the
// green of success or the red of a wrong password.
void dialRecipe(Job& j) {
    auto cr = j.cr;
    Color c = j.color("color", "brand");
    double cx = j.w / 2, cy = j.h / 2, r = std::min(j.w, j.h) / 2 - 2;
    auto disc = [&](cairo_t* c2) {
        cairo_new_sub_path(c2);
        cairo_arc(c2, cx, cy, r, 0, 2 * M_PI);
    };
    softShadow(cr, j.w, j.h, disc, 1.5, 3, 0.4);
    if (j.opt("part") == "ring") {
        disc(cr);
        verticalGradient(cr, j.bounds(), Color::rgb255(92, 104, 114), Color::rgb255(38, 48, 56));
        cairo_fill(cr);
        cairo_set_line_width(cr, 1.5);
        for (int i = 0; i < 60; ++i) {  // the scale
            double a = i * M_PI / 30, len = i % 5 == 0 ? 7 : 3.5;
            setColor(cr, i % 5 == 0 ? c : Color(1, 1, 1, 0.5));
            cairo_move_to(cr, cx + std::cos(a) * (r - 3), cy + std::sin(a) * (r - 3));
            cairo_line_to(cr, cx + std::cos(a) * (r - 3 - len), cy + std::sin(a) * (r - 3 - len));
            cairo_stroke(cr);
        }
        return;
    }
    disc(cr);
    verticalGradient(cr, j.bounds(), Color::rgb255(248, 250, 251), Color::rgb255(214, 222, 228));
    cairo_fill(cr);
    setColor(cr, c);
    cairo_set_line_width(cr, 3);
    cairo_arc(cr, cx, cy, r - 4, 0, 2 * M_PI);
    cairo_stroke(cr);
    cairo_move_to(cr, cx, cy - r + 8);  // the pointer
    cairo_line_to(cr, cx - 5, cy - r + 17);
    cairo_line_to(cr, cx + 5, cy - r + 17);
    cairo_close_path(cr);
    cairo_fill(cr);
    j.glyphs.draw(cr, j.opt("glyph", "lock"), Rect(cx - r * 0.45, cy - r * 0.45, r * 0.9, r * 0.9), c);
}


// A battery outline with its terminal on top, as the battery screen fills it from below.
void batteryRecipe(Job& j) {
    auto cr = j.cr;
    Color c = j.color("color", "steel");
    double cap = j.h * 0.07, capW = j.w * 0.4;
    roundedRect(cr, Rect((j.w - capW) / 2, 1, capW, cap + 2), 2);
    setColor(cr, c);
    cairo_fill(cr);
    Rect body(2, cap + 1, j.w - 4, j.h - cap - 3);
    roundedRect(cr, body, j.w * 0.12);
    setColor(cr, j.color("fill", "white"));
    cairo_fill_preserve(cr);
    setColor(cr, c);
    cairo_set_line_width(cr, 3);
    cairo_stroke(cr);
}


// The scanner's frame parts: corner brackets (part=frame), a sweeping quarter ring (part=sweep)
// and the pulsing centre mark (part=pin), in green or, stopped, in grey.
void scanRecipe(Job& j) {
    auto cr = j.cr;
    Color c = j.color("color", "brand");
    std::string part = j.opt("part", "frame");
    double w = j.w, h = j.h, len = std::min(w, h) * 0.16, lw = 4;
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    if (part == "frame") {
        setColor(cr, c.withAlpha(0.35));
        cairo_set_line_width(cr, 1);
        cairo_rectangle(cr, 2.5, 2.5, w - 5, h - 5);
        cairo_stroke(cr);
        setColor(cr, c);
        cairo_set_line_width(cr, lw);
        double i = lw / 2;
        double pts[4][2] = {{i, i}, {w - i, i}, {i, h - i}, {w - i, h - i}};
        for (auto& p : pts) {
            double dx = p[0] < w / 2 ? len : -len, dy = p[1] < h / 2 ? len : -len;
            cairo_move_to(cr, p[0] + dx, p[1]);
            cairo_line_to(cr, p[0], p[1]);
            cairo_line_to(cr, p[0], p[1] + dy);
            cairo_stroke(cr);
        }
        return;
    }
    double cx = w / 2, cy = h / 2, r = std::min(w, h) / 2;
    if (part == "sweep") {
        for (int k = 0; k < 24; ++k) {  // a fading quarter turn
            double a0 = -M_PI / 2 + k * (M_PI / 2) / 24, a1 = a0 + (M_PI / 2) / 24 + 0.01;
            setColor(cr, c.withAlpha(0.05 + 0.75 * k / 23.0));
            cairo_set_line_width(cr, 3);
            cairo_arc(cr, cx, cy, r * 0.42, a0, a1);
            cairo_stroke(cr);
        }
        return;
    }
    setColor(cr, c);
    cairo_arc(cr, cx, cy, r * 0.05, 0, 2 * M_PI);
    cairo_fill(cr);
    cairo_set_line_width(cr, 2);
    setColor(cr, c.withAlpha(0.6));
    cairo_arc(cr, cx, cy, r * 0.12, 0, 2 * M_PI);
    cairo_stroke(cr);
}

const std::map<std::string, Recipe>& recipes() {
    static const std::map<std::string, Recipe> r = {
        {"bar", barRecipe},       {"fill", fillRecipe},     {"line", lineRecipe},
        {"button", buttonRecipe}, {"glyph", glyphRecipe},   {"badge", badgeRecipe},
        {"check", checkRecipe},   {"dot", dotRecipe},       {"arrow", arrowRecipe},
        {"panel", panelRecipe},   {"spinner", spinnerRecipe}, {"shadow", shadowRecipe},
        {"logo", logoRecipe},     {"scene", sceneRecipe},   {"switch", switchRecipe},
        {"preview", previewRecipe}, {"level", levelRecipe}, {"dial", dialRecipe},
        {"battery", batteryRecipe}, {"scan", scanRecipe},
    };
    return r;
}

// ---------------------------------------------------------------------------------------------
// Output.

bool writeAtomically(const std::string& path, const std::vector<std::uint8_t>& bytes) {
    std::error_code ec;
    fs::create_directories(fs::path(path).parent_path(), ec);
    // Unchanged files are left alone, so a rerun touches nothing.
    std::ifstream old(path, std::ios::binary);
    if (old) {
        std::vector<std::uint8_t> have((std::istreambuf_iterator<char>(old)), std::istreambuf_iterator<char>());
        if (have == bytes) return true;
    }
    std::string temp = path + ".tmp";
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        if (!out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()))) return false;
    }
    fs::rename(temp, path, ec);
    return !ec;
}

// Draws one file of an entry; the caps stay as drawn because recipes draw edges from the bounds.
bool drawFile(const artwork::Entry& e, const artwork::File& f, const Glyphs& glyphs, const std::string& bundle,
              std::string& error) {
    double scale = e.scale;
    artwork::Size pts = f.tall ? *e.tall : e.size;
    ui::ImageContext ctx({double(pts.width), double(pts.height)}, false, scale);
    Job job{e, ctx.painter(), ctx.painter().cairo(), double(pts.width), double(pts.height), glyphs, {}};
    auto it = recipes().find(e.recipe);
    if (it == recipes().end()) {
        error = "unknown recipe \"" + e.recipe + "\"";
        return false;
    }
    it->second(job);
    if (!job.error.empty()) {
        error = job.error;
        return false;
    }
    auto image = ctx.takeImage();
    if (image->pixelWidth() != f.pixels.width || image->pixelHeight() != f.pixels.height) {
        error = "drew the wrong size";
        return false;
    }
    std::vector<std::uint8_t> bytes =
        e.isJPEG() ? image->jpegData(std::clamp(std::stod(e.option("quality", "0.82")), 0.3, 1.0))
                    : image->pngData(ui::Image::PngEncoding::Smallest);
    if (bytes.empty() || !writeAtomically(bundle + "/" + f.path, bytes)) {
        error = "cannot write " + bundle + "/" + f.path;
        return false;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: artwork-gen TABLE BUNDLE_DIR [NAME...]\n");
        return 2;
    }
    std::vector<artwork::Entry> entries;
    std::string error;
    if (!artwork::readTable(argv[1], entries, error)) {
        std::fprintf(stderr, "artwork-gen: %s\n", error.c_str());
        return 1;
    }
    Glyphs glyphs;
    if (!glyphs.load(error)) {
        std::fprintf(stderr, "artwork-gen: %s\n", error.c_str());
        return 1;
    }
    std::set<std::string> only(argv + 3, argv + argc);
    std::string bundle = argv[2];
    int written = 0, failed = 0;
    for (auto& e : entries) {
        if (!only.empty() && !only.count(e.name)) continue;
        if (e.caps && (e.caps->left + e.caps->right >= e.size.width || e.caps->top + e.caps->bottom >= e.size.height)) {
            std::fprintf(stderr, "%s:%d: %s: caps leave no middle to stretch\n", argv[1], e.line, e.name.c_str());
            ++failed;
            continue;
        }
        for (auto& f : artwork::filesOf(e)) {
            if (!drawFile(e, f, glyphs, bundle, error)) {
                std::fprintf(stderr, "%s:%d: %s: %s\n", argv[1], e.line, e.name.c_str(), error.c_str());
                ++failed;
                break;
            }
            ++written;
        }
    }
    std::printf("artwork-gen: %d files from %zu entries%s\n", written, entries.size(), failed ? ", with faults" : "");
    return failed ? 1 : 0;
}
