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

bool isMark(gunichar c) { return isClosing(c) || isOpening(c); }

// A stretch held together for its marks: each closing mark with the character before it, each
// opening mark with the one after it. A run of marks (！！！, 」。) ties into one stretch with its
// neighbours; when such a stretch cannot be kept on one line it is loosened between its marks
// only, so that a mark still never leaves the character it belongs to.
struct Tie {
    std::size_t start = 0, end = 0;        // bytes
    std::vector<std::size_t> betweenMarks;  // boundaries inside it that join two marks
    bool loosened = false;
};

std::vector<Tie> findTies(const std::string& text) {
    std::vector<Tie> ties;
    const char* const begin = text.data();
    const char* const end = begin + text.size();
    const char* previous = nullptr;
    gunichar previousChar = 0;
    bool open = false;
    const char* p = begin;
    while (p < end) {
        const gunichar c = g_utf8_get_char_validated(p, end - p);
        // Past a byte that is no UTF-8 pango reads its own mended copy of the text, whose offsets
        // may no longer be these.
        if (c == gunichar(-1) || c == gunichar(-2)) break;
        const bool tied = previous && (isClosing(c) || isOpening(previousChar));
        if (tied && !open) ties.push_back({std::size_t(previous - begin), 0, {}, false}), open = true;
        if (!tied && open) ties.back().end = std::size_t(p - begin), open = false;
        if (tied && isMark(previousChar) && isMark(c)) ties.back().betweenMarks.push_back(std::size_t(p - begin));
        previous = p, previousChar = c;
        p = g_utf8_next_char(p);
    }
    if (open) ties.back().end = std::size_t(p - begin);
    return ties;
}

// Pango breaks no line strictly inside a range that does not allow breaks, whatever the wrap mode:
// its character wrap may break between any two characters, and its word wrap does so inside a
// word too long for its line.
void tieAttributes(const std::string& text, const std::vector<Tie>& ties, PangoAttrList* attributes) {
    auto tie = [&](std::size_t start, std::size_t end) {
        if (g_utf8_next_char(text.data() + start) >= text.data() + end) return;  // one character: nothing inside
        PangoAttribute* a = pango_attr_allow_breaks_new(FALSE);
        a->start_index = guint(start);
        a->end_index = guint(end);
        pango_attr_list_insert(attributes, a);
    };
    for (const Tie& t : ties) {
        std::size_t from = t.start;
        if (t.loosened)
            for (std::size_t at : t.betweenMarks) tie(from, at), from = at;
        tie(from, t.end);
    }
}

// The width the bytes [start, end) take in the layout, over all the lines they fall on.
int spanWidth(PangoLayout* l, std::size_t start, std::size_t end) {
    int width = 0;
    for (GSList* i = pango_layout_get_lines_readonly(l); i; i = i->next) {
        auto* line = static_cast<PangoLayoutLine*>(i->data);
        // Within the line's own text: a range running past it reaches the layout's edge.
        const int from = std::max(int(start), line->start_index);
        const int to = std::min(int(end), line->start_index + line->length);
        if (from >= to) continue;
        int* ranges = nullptr;
        int count = 0;
        pango_layout_line_get_x_ranges(line, from, to, &ranges, &count);
        for (int k = 0; k < count; ++k) width += ranges[2 * k + 1] - ranges[2 * k];
        g_free(ranges);
    }
    return width;
}

// Whether a tied run of marks must give: it is wider than the line by itself, or (in word wrap)
// the layout broke the letters just before it, a word that fits a line, only because the word
// and its marks together do not. A run of marks then wraps rather than the word, or the text.
bool mustLoosen(PangoLayout* l, const std::string& text, const Tie& t, bool wordWrap) {
    const int width = pango_layout_get_width(l);
    if (spanWidth(l, t.start, t.end) > width) return true;
    const char* const begin = text.data();
    if (!wordWrap || isMark(g_utf8_get_char(begin + t.start))) return false;
    int lineNumber = 0, x = 0;
    pango_layout_index_to_line_x(l, int(t.start), FALSE, &lineNumber, &x);
    PangoLayoutLine* line = pango_layout_get_line_readonly(l, lineNumber);
    if (!line || line->is_paragraph_start) return false;
    const std::size_t lineStart = std::size_t(line->start_index);
    int attrCount = 0;
    const PangoLogAttr* attrs = pango_layout_get_log_attrs_readonly(l, &attrCount);
    auto offset = [&](std::size_t byte) { return int(g_utf8_pointer_to_offset(begin, begin + byte)); };
    auto breaksAt = [&](std::size_t byte) {
        const int o = offset(byte);
        return o < attrCount && attrs[o].is_line_break;
    };
    // Broken where no word ends, within letters that reach the tie unbroken by any mark.
    if (breaksAt(lineStart)) return false;
    for (const char* p = begin + lineStart; p < begin + t.start; p = g_utf8_next_char(p))
        if (isMark(g_utf8_get_char(p))) return false;
    std::size_t wordStart = lineStart;
    while (wordStart > 0) {
        const char* before = g_utf8_find_prev_char(begin, begin + wordStart);
        if (!before || isMark(g_utf8_get_char(before)) || breaksAt(wordStart) || *before == '\n') break;
        wordStart = std::size_t(before - begin);
    }
    if (wordStart == lineStart) return false;
    const std::size_t wordEnd = std::size_t(g_utf8_next_char(begin + t.start) - begin);
    return spanWidth(l, wordStart, wordEnd) <= width;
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
        const bool wraps = r.width > 0 && !noWrap(r);
        // A layout that never wraps breaks only at its newlines, which no mark changes.
        std::vector<Tie> ties;
        if (wraps) ties = findTies(r.text);
        auto setAttributes = [&] {
            PangoAttrList* attributes = pango_attr_list_new();
            // A line that breaks inside a word shows the word's own characters only: the hyphen
            // pango adds there is no part of the text, and a reader copying a code or an address
            // by eye would type it.
            pango_attr_list_insert(attributes, pango_attr_insert_hyphens_new(FALSE));
            tieAttributes(r.text, ties, attributes);
            pango_layout_set_attributes(l, attributes);
            pango_attr_list_unref(attributes);
        };
        setAttributes();
        bool truncating = r.mode == LineBreakMode::HeadTruncation || r.mode == LineBreakMode::TailTruncation ||
                          r.mode == LineBreakMode::MiddleTruncation;
        if (wraps) {
            pango_layout_set_width(l, int(std::lround(r.width * PANGO_SCALE)));
            pango_layout_set_wrap(l, r.mode == LineBreakMode::CharacterWrap ? PANGO_WRAP_CHAR : PANGO_WRAP_WORD_CHAR);
            pango_layout_set_alignment(l, r.alignment == TextAlignment::Center  ? PANGO_ALIGN_CENTER
                                          : r.alignment == TextAlignment::Right ? PANGO_ALIGN_RIGHT
                                                                                : PANGO_ALIGN_LEFT);
            // Runs of marks are judged in the text's order, each on the lines the ones before it
            // left, and before any line is cut short.
            for (Tie& t : ties) {
                if (t.betweenMarks.empty() || !mustLoosen(l, r.text, t, r.mode != LineBreakMode::CharacterWrap)) continue;
                t.loosened = true;
                setAttributes();
            }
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
