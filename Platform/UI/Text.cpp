#include "UI/Text.h"

#include <cairo.h>
#include <fontconfig/fontconfig.h>
#include <glib.h>
#include <pango/pangocairo.h>
#include <pango/pangofc-fontmap.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <mutex>
#include <string_view>

#include "Foundation/Sandbox.h"
#include "UI/TextEngine.h"

namespace ui {
namespace {

constexpr const char* kDefaultFamily = "WenQuanYi Micro Hei";
constexpr const char* kSystemFontFile = "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc";

// Fontconfig's own rule for synthetic bold, so that bold names draw bold with a single-weight font.
constexpr const char* kEmboldenRule = R"(<?xml version="1.0"?>
<!DOCTYPE fontconfig SYSTEM "fonts.dtd">
<fontconfig>
  <match target="font">
    <test name="weight" compare="less_eq"><const>medium</const></test>
    <test target="pattern" name="weight" compare="more_eq"><const>bold</const></test>
    <edit name="embolden" mode="assign"><bool>true</bool></edit>
    <edit name="weight" mode="assign"><const>bold</const></edit>
  </match>
</fontconfig>)";

// One clipped line: laid out unwrapped and placed by alignment within the width by hand.
bool noWrap(const textengine::Request& r) { return r.mode == LineBreakMode::Clip && r.lines == 1; }

// Chinese type never starts a line with a closing mark (a point such as 。，、；：？！, a closing
// quote or bracket, a middle dot) nor ends one with an opening quote or bracket.
bool isClosing(gunichar c) {
    static constexpr std::u32string_view kClosing =
        U"、。，．：；？！,.:;?!”’」』）］｝》〉】〕〗〙〛｠)]}»›〞〟·・";
    return kClosing.find(char32_t(c)) != std::u32string_view::npos;
}
bool isOpening(gunichar c) {
    static constexpr std::u32string_view kOpening = U"“‘「『（［｛《〈【〔〖〘〚｟([{«‹〝";
    return kOpening.find(char32_t(c)) != std::u32string_view::npos;
}

// Ties each closing mark to the character before it and each opening mark to the one after it,
// whatever the wrap mode: pango's character wrap may break between any two characters, and its
// word wrap does so inside a word too long for its line.
void keepPunctuationWithItsNeighbours(const std::string& text, PangoAttrList* attributes) {
    const char* const begin = text.data();
    const char* const end = begin + text.size();
    const char* runStart = nullptr;  // start of the character before the first tied boundary of a run
    const char* previous = nullptr;
    gunichar previousChar = 0;
    auto close = [&](const char* runEnd) {
        PangoAttribute* a = pango_attr_allow_breaks_new(FALSE);
        a->start_index = guint(runStart - begin);
        a->end_index = guint(runEnd - begin);
        pango_attr_list_insert(attributes, a);
        runStart = nullptr;
    };
    const char* p = begin;
    while (p < end) {
        const gunichar c = g_utf8_get_char_validated(p, end - p);
        // Past a byte that is no UTF-8 pango reads its own mended copy of the text, whose offsets
        // may no longer be these.
        if (c == gunichar(-1) || c == gunichar(-2)) break;
        const bool tied = previous && (isClosing(c) || isOpening(previousChar));
        if (tied && !runStart) runStart = previous;
        if (!tied && runStart) close(p);
        previous = p, previousChar = c;
        p = g_utf8_next_char(p);
    }
    if (runStart) close(p);
}

struct Engine {
    std::mutex lock;
    PangoFontMap* fontMap = nullptr;
    PangoContext* measuring = nullptr;
    PangoContext* drawing = nullptr;
    cairo_font_options_t* options = nullptr;
    std::vector<std::string> families;  // families the private config holds

    Engine() {
        FcConfig* config = FcConfigCreate();
        FcConfigParseAndLoadFromMemory(config, reinterpret_cast<const FcChar8*>(kEmboldenRule), FcFalse);
        std::error_code ec;
        std::string fonts = fnd::Sandbox::bundle() + "/Fonts";
        if (std::filesystem::is_directory(fonts, ec)) {
            for (auto& e : std::filesystem::directory_iterator(fonts, ec)) {
                auto ext = e.path().extension().string();
                if (ext == ".ttf" || ext == ".ttc" || ext == ".otf")
                    FcConfigAppFontAddFile(config, reinterpret_cast<const FcChar8*>(e.path().c_str()));
            }
        }
        FcConfigAppFontAddFile(config, reinterpret_cast<const FcChar8*>(kSystemFontFile));
        FcFontSet* set = FcConfigGetFonts(config, FcSetApplication);
        for (int i = 0; set && i < set->nfont; ++i) {
            FcChar8* family = nullptr;
            for (int k = 0; FcPatternGetString(set->fonts[i], FC_FAMILY, k, &family) == FcResultMatch; ++k)
                families.emplace_back(reinterpret_cast<const char*>(family));
        }
        fontMap = pango_cairo_font_map_new_for_font_type(CAIRO_FONT_TYPE_FT);
        pango_fc_font_map_set_config(PANGO_FC_FONT_MAP(fontMap), config);
        FcConfigDestroy(config);

        options = cairo_font_options_create();
        cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
        cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
        cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
        measuring = makeContext();
        drawing = makeContext();
    }


    PangoContext* makeContext() {
        PangoContext* ctx = pango_font_map_create_context(fontMap);
        pango_cairo_context_set_font_options(ctx, options);
        pango_cairo_context_set_resolution(ctx, 72.0);  // one point is one pixel at scale 1
        pango_context_set_round_glyph_positions(ctx, FALSE);
        return ctx;
    }

    std::string family(const Font& f) const {
        const std::string& name = f.fontName();
        for (auto& fam : families) {
            std::string compact = fam;
            compact.erase(std::remove(compact.begin(), compact.end(), ' '), compact.end());
            std::string base = name.substr(0, name.find('-'));
            if (fam == name || compact == name || compact == base) return fam;
        }
        return kDefaultFamily;
    }

    PangoFontDescription* description(const Font& f) const {
        PangoFontDescription* d = pango_font_description_new();
        pango_font_description_set_family(d, family(f).c_str());
        pango_font_description_set_absolute_size(d, f.pointSize() * PANGO_SCALE);
        pango_font_description_set_weight(d, f.isBold() ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL);
        return d;
    }

    PangoLayout* layout(PangoContext* ctx, const textengine::Request& r) const {
        PangoLayout* l = pango_layout_new(ctx);
        PangoFontDescription* d = description(r.font);
        pango_layout_set_font_description(l, d);
        pango_font_description_free(d);
        pango_layout_set_text(l, r.text.data(), int(r.text.size()));
        // A line that breaks inside a word shows the word's own characters only: the hyphen pango
        // adds there is no part of the text, and a reader copying a code or an address by eye
        // would type it.
        const bool wraps = r.width > 0 && !noWrap(r);
        PangoAttrList* attributes = pango_attr_list_new();
        pango_attr_list_insert(attributes, pango_attr_insert_hyphens_new(FALSE));
        // A layout that never wraps breaks only at its newlines, which no mark changes.
        if (wraps) keepPunctuationWithItsNeighbours(r.text, attributes);
        pango_layout_set_attributes(l, attributes);
        pango_attr_list_unref(attributes);
        bool truncating = r.mode == LineBreakMode::HeadTruncation || r.mode == LineBreakMode::TailTruncation ||
                          r.mode == LineBreakMode::MiddleTruncation;
        if (wraps) {
            pango_layout_set_width(l, int(std::lround(r.width * PANGO_SCALE)));
            pango_layout_set_wrap(l, r.mode == LineBreakMode::CharacterWrap ? PANGO_WRAP_CHAR : PANGO_WRAP_WORD_CHAR);
            // Truncating modes wrap as many lines as allowed and cut the last one. Without a
            // limit of lines or height nothing is cut: pango's own default would ellipsize every
            // paragraph after its first line.
            int lines = r.lines > 0 ? r.lines : 0;
            if (truncating && lines == 0 && r.maxHeight > 0) {
                double ascent = 0, descent = 0;
                metrics(r.font, ascent, descent);
                lines = std::max(1, int(std::floor(r.maxHeight / (ascent + descent) + 1e-6)));
            }
            if (truncating && lines > 0) {
                pango_layout_set_ellipsize(l, r.mode == LineBreakMode::HeadTruncation     ? PANGO_ELLIPSIZE_START
                                              : r.mode == LineBreakMode::MiddleTruncation ? PANGO_ELLIPSIZE_MIDDLE
                                                                                          : PANGO_ELLIPSIZE_END);
                pango_layout_set_height(l, -lines);
            }
        }
        if (wraps)
            pango_layout_set_alignment(l, r.alignment == TextAlignment::Center  ? PANGO_ALIGN_CENTER
                                          : r.alignment == TextAlignment::Right ? PANGO_ALIGN_RIGHT
                                                                                : PANGO_ALIGN_LEFT);
        return l;
    }

    // Lines kept: by count, then by height; always at least one.
    int keptLines(PangoLayout* l, const textengine::Request& r, double& height, double& width) const {
        int count = pango_layout_get_line_count(l);
        int keep = r.lines > 0 ? std::min(count, r.lines) : count;
        height = 0, width = 0;
        int kept = 0;
        for (int i = 0; i < keep; ++i) {
            PangoLayoutLine* line = pango_layout_get_line_readonly(l, i);
            PangoRectangle logical;
            pango_layout_line_get_extents(line, nullptr, &logical);
            double h = double(logical.height) / PANGO_SCALE;
            if (kept > 0 && r.maxHeight > 0 && height + h > r.maxHeight + 1e-6) break;
            height += h;
            width = std::max(width, double(logical.width) / PANGO_SCALE);
            ++kept;
        }
        return kept;
    }

    void metrics(const Font& f, double& ascent, double& descent) const {
        PangoFontDescription* d = description(f);
        PangoFontMetrics* m = pango_context_get_metrics(measuring, d, nullptr);
        ascent = double(pango_font_metrics_get_ascent(m)) / PANGO_SCALE;
        descent = double(pango_font_metrics_get_descent(m)) / PANGO_SCALE;
        pango_font_metrics_unref(m);
        pango_font_description_free(d);
    }
};

Engine& engine() {
    // Never torn down: images and layouts held by other statics may outlive any exit-time teardown,
    // and cairo asserts when its caches are reset while such objects live. The engine stays
    // reachable, so leak checkers do not count it.
    static Engine& e = *new Engine;
    return e;
}

}  // namespace

namespace textengine {

Size measure(const Request& r) {
    Engine& e = engine();
    std::lock_guard<std::mutex> g(e.lock);
    if (r.text.empty()) return {0, 0};
    PangoLayout* l = e.layout(e.measuring, r);
    double w = 0, h = 0;
    e.keptLines(l, r, h, w);
    g_object_unref(l);
    return {w, h};
}

Size draw(cairo_t* cr, const Request& r, Point origin, const std::function<void(const Placement&)>& placed) {
    Engine& e = engine();
    std::unique_lock<std::mutex> g(e.lock);
    if (r.text.empty()) return {0, 0};
    pango_cairo_update_context(cr, e.drawing);
    PangoLayout* l = e.layout(e.drawing, r);
    double w = 0, h = 0;
    const int kept = e.keptLines(l, r, h, w);
    struct Line {
        PangoLayoutLine* line;
        Point at;  // start of the baseline
    };
    std::vector<Line> lines;
    Placement placement;
    placement.cut = kept < pango_layout_get_line_count(l) || pango_layout_is_ellipsized(l);
    PangoLayoutIter* it = pango_layout_get_iter(l);
    do {
        if (int(lines.size()) >= kept) break;
        PangoRectangle ink, logical;
        pango_layout_iter_get_line_extents(it, &ink, &logical);
        const int baseline = pango_layout_iter_get_baseline(it);
        double x = origin.x + double(logical.x) / PANGO_SCALE;
        if (r.width <= 0) x = origin.x;
        if (r.width > 0 && noWrap(r)) {
            double slack = r.width - double(logical.width) / PANGO_SCALE;
            if (slack < -0.5) placement.cut = true;
            x = origin.x + (r.alignment == TextAlignment::Center ? slack / 2 : r.alignment == TextAlignment::Right ? slack : 0);
        }
        const Point at{x, origin.y + double(baseline) / PANGO_SCALE};
        lines.push_back({pango_layout_iter_get_line_readonly(it), at});
        // The line's ink relative to its own start (the iterator's are the layout's).
        const Rect lineInk(at.x + double(ink.x - logical.x) / PANGO_SCALE, origin.y + double(ink.y) / PANGO_SCALE,
                           double(ink.width) / PANGO_SCALE, double(ink.height) / PANGO_SCALE);
        if (ink.width > 0 && ink.height > 0) placement.ink = placement.ink.isEmpty() ? lineInk : placement.ink.unionWith(lineInk);
    } while (pango_layout_iter_next_line(it));
    pango_layout_iter_free(it);
    if (placed) {
        // The listener may measure text: not under the engine's lock.
        g.unlock();
        placed(placement);
        g.lock();
    }
    for (auto& line : lines) {
        cairo_move_to(cr, line.at.x, line.at.y);
        pango_cairo_show_layout_line(cr, line.line);
    }
    g_object_unref(l);
    return {w, h};
}

std::vector<Rect> rangeRects(const Request& r, std::size_t start, std::size_t end) {
    Engine& e = engine();
    std::lock_guard<std::mutex> g(e.lock);
    std::vector<Rect> out;
    end = std::min(end, r.text.size());
    if (r.text.empty() || start >= end) return out;
    PangoLayout* l = e.layout(e.measuring, r);
    double w = 0, h = 0;
    const int kept = e.keptLines(l, r, h, w);
    PangoLayoutIter* it = pango_layout_get_iter(l);
    int index = 0;
    do {
        if (index++ >= kept) break;
        PangoLayoutLine* line = pango_layout_iter_get_line_readonly(it);
        PangoRectangle logical;
        pango_layout_iter_get_line_extents(it, nullptr, &logical);
        int* ranges = nullptr;
        int count = 0;
        pango_layout_line_get_x_ranges(line, int(start), int(end), &ranges, &count);
        // A line that is not wrapped is placed within the width as draw() places it.
        double shift = 0;
        if (r.width > 0 && noWrap(r)) {
            const double slack = r.width - double(logical.width) / PANGO_SCALE;
            shift = (r.alignment == TextAlignment::Center ? slack / 2 : r.alignment == TextAlignment::Right ? slack : 0) -
                    double(logical.x) / PANGO_SCALE;
        }
        // A range running on past the line's text reaches the layout's edge: it ends with the text.
        const double left = double(logical.x) / PANGO_SCALE, right = left + double(logical.width) / PANGO_SCALE;
        for (int i = 0; i < count; ++i) {
            const double x0 = std::max(left, double(ranges[2 * i]) / PANGO_SCALE);
            const double x1 = std::min(right, double(ranges[2 * i + 1]) / PANGO_SCALE);
            if (x1 > x0)
                out.emplace_back(x0 + shift, double(logical.y) / PANGO_SCALE, x1 - x0, double(logical.height) / PANGO_SCALE);
        }
        g_free(ranges);
    } while (pango_layout_iter_next_line(it));
    pango_layout_iter_free(it);
    g_object_unref(l);
    return out;
}

void fontMetrics(const Font& font, double& ascent, double& descent) {
    Engine& e = engine();
    std::lock_guard<std::mutex> g(e.lock);
    e.metrics(font, ascent, descent);
}

std::string resolvedFamily(const Font& font) {
    Engine& e = engine();
    std::lock_guard<std::mutex> g(e.lock);
    return e.family(font);
}

}  // namespace textengine

Size sizeWithFont(const std::string& text, const Font& font) {
    textengine::Request r;
    r.text = text, r.font = font;
    Size s = textengine::measure(r);
    return {std::ceil(s.width - 1e-9), std::ceil(s.height - 1e-9)};
}

Size sizeWithFont(const std::string& text, const Font& font, Size constrained, LineBreakMode mode) {
    textengine::Request r;
    r.text = text, r.font = font, r.mode = mode;
    r.width = constrained.width > 0 ? constrained.width : -1;
    r.maxHeight = constrained.height > 0 ? constrained.height : -1;
    Size s = textengine::measure(r);
    double w = std::ceil(s.width - 1e-9);
    if (r.width > 0) w = std::min(w, std::ceil(r.width));
    return {w, std::ceil(s.height - 1e-9)};
}

Size sizeWithFont(const std::string& text, const Font& font, double width, int numberOfLines, LineBreakMode mode) {
    textengine::Request r;
    r.text = text, r.font = font, r.mode = mode, r.lines = numberOfLines;
    r.width = width > 0 ? width : -1;
    Size s = textengine::measure(r);
    double w = std::ceil(s.width - 1e-9);
    if (r.width > 0) w = std::min(w, std::ceil(r.width));
    return {w, std::ceil(s.height - 1e-9)};
}

std::vector<Rect> rectsForTextRange(const std::string& text, const Font& font, double width, int numberOfLines,
                                    LineBreakMode mode, TextAlignment alignment, std::size_t start, std::size_t length) {
    textengine::Request r;
    r.text = text;
    r.font = font;
    r.width = width > 0 ? width : -1;
    r.lines = numberOfLines;
    r.mode = mode;
    r.alignment = alignment;
    return textengine::rangeRects(r, start, start + length);
}

double fittingFontSize(const std::string& text, const Font& font, double width, double minimumSize) {
    double size = font.pointSize();
    while (size > minimumSize && sizeWithFont(text, font.fontWithSize(size)).width > width) size -= 1;
    return std::max(size, minimumSize);
}

}  // namespace ui
