// feed-art FOLDER: draws the pictures the loopback app feed serves, from its catalogue, into
// FOLDER/icon (application icons), FOLDER/banner (category banners), FOLDER/shot (screenshots)
// and FOLDER/pick (daily-pick pictures), at the phone's double density. The same catalogue gives
// the same bytes every run; FOLDER/stamp is written last.
#include <cstdio>
#include <filesystem>
#include <string>

#include "AppFeed/FeedCatalogue.h"
#include "Foundation/FileManager.h"
#include "UI/Color.h"
#include "UI/Font.h"
#include "UI/Image.h"
#include "UI/Painter.h"
#include "UI/Text.h"

namespace {

using ui::Color;
using ui::Rect;

constexpr double kScale = 2;

// Takes 0xRRGGBB and moves each channel towards white by the share `lighten`: 0 keeps the colour,
// 1 gives white. A channel of 0x33 is 0.2, and with `lighten` 0.25 it becomes 0.2 * 0.75 + 0.25 =
// 0.4.
Color colourOf(std::uint32_t rgb, double lighten = 0) {
    auto c = [&](int shift) { return (((rgb >> shift) & 0xFF) / 255.0) * (1 - lighten) + lighten; };
    return Color(c(16), c(8), c(0));
}

// Text centred in r, one or more lines, shrunk until it fits.
void centred(ui::Painter& p, const std::string& text, const Rect& r, double size, bool bold, const Color& c) {
    ui::Font f = bold ? ui::Font::boldSystemFontOfSize(size) : ui::Font::systemFontOfSize(size);
    ui::Size s = ui::sizeWithFont(text, f, r.width(), 0, ui::LineBreakMode::WordWrap);
    // Measured anew at each size, since a smaller font also wraps differently. The loop gives up
    // at 6, so text that is still too large is drawn at that size and runs over `r` equally above
    // and below.
    while ((s.height > r.height() || s.width > r.width()) && size > 6) {
        size -= 1;
        f = f.fontWithSize(size);
        s = ui::sizeWithFont(text, f, r.width(), 0, ui::LineBreakMode::WordWrap);
    }
    p.setFillColor(c);
    p.drawText(text, Rect(r.x(), r.midY() - s.height / 2, r.width(), s.height + 1), f, ui::LineBreakMode::WordWrap,
               ui::TextAlignment::Center);
}

// `r` only sets the two ends of the vertical axis and clips nothing here; callers pass the whole
// picture's rectangle.
void gradient(ui::Painter& p, const Rect& r, const Color& top, const Color& bottom) {
    p.drawLinearGradient({top, bottom}, {0, 1}, {r.midX(), r.y()}, {r.midX(), r.maxY()});
}

// PNG is for the icon, whose rounded corners stay transparent, which JPEG cannot hold; the other
// pictures are opaque.
bool save(const std::shared_ptr<ui::Image>& image, const std::string& path, bool png) {
    const ui::Image::Bytes bytes = png ? image->pngData(ui::Image::PngEncoding::Smallest) : image->jpegData(0.85);
    return fnd::FileManager::writeFile(path, fnd::Data(bytes.begin(), bytes.end()));
}

bool icon(const svc::FeedApp& a, const std::string& path) {
    ui::ImageContext ctx({57, 57}, false, kScale);
    auto& p = ctx.painter();
    const Rect r(0, 0, 57, 57);
    p.save();
    p.beginPath();
    p.addRoundedRect(r, 10);
    // All that follows up to `restore` is cut to the rounded square, the gloss and the text
    // included.
    p.clipToPath();
    gradient(p, r, colourOf(a.colour, 0.25), colourOf(a.colour));
    p.setFillColor(Color(1, 1, 1, 0.18));
    // Centred on x = 28.5 and mostly outside the picture: only its lower half shows, as a gloss
    // whose edge reaches down to y = 30.
    p.fillEllipse(Rect(-12, -30, 81, 60));
    centred(p, a.mark.substr(0, 1), Rect(0, 4, 57, 34), 28, true, Color::whiteColor());
    centred(p, a.mark, Rect(3, 37, 51, 14), 10, false, Color::whiteColor());
    p.restore();
    return save(ctx.takeImage(), path, true);
}

bool banner(const svc::FeedCategory& c, const std::string& path) {
    ui::ImageContext ctx({300, 90}, true, kScale);
    auto& p = ctx.painter();
    const Rect r(0, 0, 300, 90);
    gradient(p, r, colourOf(c.colour, 0.1), colourOf(c.colour, -0.0));
    p.setFillColor(Color(1, 1, 1, 0.12));
    // Both circles run off the right edge, and where they overlap the highlight is stronger. The
    // text boxes end at x = 196, which keeps the words to the left.
    p.fillEllipse(Rect(190, -40, 160, 160));
    p.fillEllipse(Rect(230, 30, 90, 90));
    centred(p, c.name, Rect(16, 14, 180, 34), 24, true, Color::whiteColor());
    centred(p, c.desc, Rect(16, 52, 180, 24), 12, false, Color::whiteColor());
    return save(ctx.takeImage(), path, false);
}

bool shot(const svc::FeedApp& a, int n, const std::string& path) {
    ui::ImageContext ctx({210, 315}, true, kScale);
    auto& p = ctx.painter();
    p.setFillColor(Color::white(0.96));
    p.fillRect(Rect(0, 0, 210, 315));
    p.setFillColor(colourOf(a.colour));
    p.fillRect(Rect(0, 0, 210, 36));
    centred(p, a.name, Rect(8, 4, 194, 28), 13, true, Color::whiteColor());
    // A page of the application: cards of its colour, a different arrangement on each screenshot.
    for (int row = 0; row < 4; ++row) {
        const double y = 48 + row * 64;
        // An odd `row + n` gives one card across the page, an even one gives two of 93, so
        // neighbouring rows differ and so do screenshots 1 and 2.
        const double w = (row + n) % 2 ? 194 : 93;
        // Narrow cards start at 8 and 109, the second ending at 202; the limit of 202.5 leaves
        // half a point of slack. The last row ends at 240 + 56 = 296, above the caption at 300.
        for (double x = 8; x + w <= 202.5; x += w + 8) {
            p.setFillColor(Color::whiteColor());
            p.beginPath();
            p.addRoundedRect(Rect(x, y, w, 56), 6);
            p.fillPath();
            // The tint goes through 0.55, 0.65 and 0.75. Together with the two card widths the
            // pattern repeats after six values of `n`.
            p.setFillColor(colourOf(a.colour, 0.55 + 0.1 * ((row + n) % 3)));
            p.beginPath();
            p.addRoundedRect(Rect(x + 8, y + 8, 40, 40), 6);
            p.fillPath();
            p.setFillColor(Color::white(0.8));
            // 68 is the 56 before the bar and a margin of 12 after it, so the bar is 126 long on a
            // wide card and 25 on a narrow one.
            p.fillRect(Rect(x + 56, y + 14, w - 68, 8));
            p.fillRect(Rect(x + 56, y + 32, (w - 68) * 0.6, 8));
        }
    }
    centred(p, std::to_string(n) + " / " + std::to_string(a.screenshots), Rect(0, 300, 210, 12), 9, false, Color::white(0.35));
    return save(ctx.takeImage(), path, false);
}

bool pick(const svc::FeedApp& a, const std::string& path) {
    ui::ImageContext ctx({300, 125}, true, kScale);
    auto& p = ctx.painter();
    const Rect r(0, 0, 300, 125);
    gradient(p, r, colourOf(a.colour, 0.35), colourOf(a.colour));
    p.setFillColor(Color(1, 1, 1, 0.15));
    p.fillEllipse(Rect(-40, 60, 180, 180));
    p.setFillColor(Color(1, 1, 1, 0.9));
    p.beginPath();
    p.addRoundedRect(Rect(24, 30, 64, 64), 12);
    p.fillPath();
    // In the application's colour, as white letters would not show on the nearly white tile.
    centred(p, a.mark.substr(0, 1), Rect(24, 36, 64, 52), 34, true, colourOf(a.colour));
    centred(p, a.name, Rect(100, 30, 184, 36), 18, true, Color::whiteColor());
    centred(p, a.company, Rect(100, 70, 184, 20), 11, false, Color::whiteColor());
    return save(ctx.takeImage(), path, false);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: feed-art FOLDER\n");
        return 2;
    }
    const std::string out = argv[1];
    for (const char* kind : {"icon", "banner", "shot", "pick"}) std::filesystem::create_directories(out + "/" + kind);
    int written = 0;
    bool ok = true;
    // After a first failure `ok` short-circuits the rest, so nothing more is drawn. `++written`
    // comes last and is never zero, so it counts a saved banner without turning `ok` false.
    for (const auto& c : svc::feedCategories()) ok = ok && banner(c, out + "/banner/" + std::to_string(c.id) + ".jpg") && ++written;
    for (const auto& a : svc::feedApps()) {
        const std::string id = std::to_string(a.id);
        ok = ok && icon(a, out + "/icon/" + id + ".png") && pick(a, out + "/pick/" + id + ".jpg");
        // The icon and the pick; an application with 3 screenshots adds 5 in all. The total is
        // stored and printed only when every picture was saved.
        written += 2;
        // Screenshots are numbered from 1, in the file name as in the caption drawn on them.
        for (int n = 1; ok && n <= a.screenshots; ++n, ++written) ok = shot(a, n, out + "/shot/" + id + "-" + std::to_string(n) + ".jpg");
    }
    // The stamp is not touched once a picture has failed, so a newly written one means that the
    // whole set was saved. Its text is the number of pictures.
    if (!ok || !fnd::FileManager::writeFile(out + "/stamp", std::to_string(written) + "\n")) {
        std::fprintf(stderr, "feed-art: cannot write into %s\n", out.c_str());
        return 1;
    }
    std::printf("feed-art: %d pictures\n", written);
    return 0;
}
