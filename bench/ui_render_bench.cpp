// Rendering a full 320 x 480 screen of about 200 views (bars, tiles, labels, buttons, images,
// rounded and bordered layers) to PNG bytes, at scale 1 and 2; the screen check of the same screen
// shown in a window.
#include <benchmark/benchmark.h>

#include <memory>

#include "UI/Button.h"
#include "UI/ImageView.h"
#include "UI/Label.h"
#include "UI/Painter.h"
#include "UI/Renderer.h"
#include "UI/ScreenCheck.h"
#include "UI/Screen.h"
#include "UI/Switch.h"
#include "UI/Window.h"

namespace {

// Builds the view tree shared by the benchmarks in this file. The caller's count is reset here and
// grows with the tree: 3 for root, bar and title, 120 for the tiles, 57 for the list and 1 for the
// switch make 181, plus whatever direct subviews Button and Switch hold when they are added.
std::shared_ptr<ui::View> buildScreen(int& count) {
    using namespace ui;
    auto root = std::make_shared<View>(Rect(0, 0, 320, 480));
    root->setBackgroundColor(Color::white(0.95));
    count = 1;
    // Counts the view and its direct subviews as they stand at this moment, so a container must be
    // filled before it is passed in. A tile with its four children adds 5; anything nested deeper
    // would not be counted.
    auto add = [&](const std::shared_ptr<View>& parent, const std::shared_ptr<View>& v) {
        parent->addSubview(v);
        count += 1 + int(v->subviews().size());
    };
    // Drawn once and shared by all 24 icons. The 57-point art goes into a 36-point frame, so each
    // icon also costs a scaled draw.
    ImageContext tileArt({57, 57}, false, 1);
    tileArt.painter().drawLinearGradient({Color(0.2, 0.5, 0.9), Color(0.1, 0.2, 0.5)}, {0, 1}, {0, 0}, {0, 57});
    std::shared_ptr<const Image> tileImage = tileArt.image();

    auto bar = std::make_shared<ImageView>(Image::imageNamed("navbar_bg_320x44.png"));
    bar->setFrame(Rect(0, 20, 320, 44));
    add(root, bar);
    auto title = std::make_shared<Label>(Rect(80, 30, 160, 24));
    title->setText("流量监控 Traffic");
    title->setFont(Font::boldSystemFontOfSize(18));
    title->setTextAlignment(TextAlignment::Center);
    title->setBackgroundColor(Color::clear());
    add(root, title);
    for (int i = 0; i < 24; ++i) {  // a grid of tiles: container, icon, caption, badge
        // Four columns 78 apart and six rows 66 apart: tile 23 lands at x = 8 + 3 * 78 = 242, y =
        // 72 + 5 * 66 = 402, and ends at 314 x 464, inside the screen.
        auto tile = std::make_shared<View>(Rect(8 + (i % 4) * 78, 72 + (i / 4) * 66, 72, 62));
        tile->setBackgroundColor(Color(1, 1, 1, 0.9));
        tile->layer().setCornerRadius(8);
        tile->layer().setBorderWidth(1);
        tile->layer().setBorderColor(Color::white(0.8));
        auto icon = std::make_shared<ImageView>(tileImage);
        icon->setFrame(Rect(18, 4, 36, 36));
        tile->addSubview(icon);
        auto caption = std::make_shared<Label>(Rect(0, 42, 72, 16));
        caption->setText(i % 2 ? "隐私空间" : "Backup");
        caption->setFont(Font::systemFontOfSize(12));
        caption->setTextAlignment(TextAlignment::Center);
        caption->setBackgroundColor(Color::clear());
        tile->addSubview(caption);
        auto badge = std::make_shared<Label>(Rect(52, 0, 20, 16));
        badge->setText(std::to_string(i + 1));
        badge->setFont(Font::boldSystemFontOfSize(11));
        badge->setTextColor(Color::whiteColor());
        badge->setBackgroundColor(Color::red());
        // Half the badge's height of 16, which makes its ends full half circles.
        badge->layer().setCornerRadius(8);
        badge->setTextAlignment(TextAlignment::Center);
        tile->addSubview(badge);
        // A translucent strip over the tile's top 20 points, overlapping both icon and badge, so
        // the render has blending to do.
        auto shine = std::make_shared<View>(Rect(0, 0, 72, 20));
        shine->setBackgroundColor(Color(1, 1, 1, 0.2));
        shine->setUserInteractionEnabled(false);
        tile->addSubview(shine);
        add(root, tile);
    }
    for (int i = 0; i < 19; ++i) {  // a settings list below: row, text, detail, switch
        // One point high and one point apart, the 19 rows fill y 460 to 479 as a solid band.
        auto row = std::make_shared<View>(Rect(0, 470 - 10 + i, 320, 1));
        row->setBackgroundColor(Color::white(0.8));
        add(root, row);
        auto text = std::make_shared<Label>(Rect(10, 400 + (i % 2) * 22, 150, 20));
        text->setText("Monthly plan 每月套餐");
        text->setFont(Font::systemFontOfSize(14));
        text->setBackgroundColor(Color::clear());
        add(root, text);
        // The column repeats every 3 and the line every 2, so the 19 buttons share six places and
        // are drawn over one another.
        auto button = std::make_shared<Button>(Rect(170 + (i % 3) * 50, 400 + (i % 2) * 22, 46, 20));
        button->setTitle("OK");
        button->setBackgroundColor(Color(0.2, 0.4, 0.8));
        add(root, button);
    }
    auto sw = std::make_shared<Switch>(Rect(230, 444, 0, 0));
    sw->setOn(true);
    add(root, sw);
    return root;
}

// The tree is built once, outside the timing. Each pass covers the render, the encoding and the
// release of both results; scale 2 means 640 x 960 pixels, four times those of scale 1.
void BM_RenderScreenToPNG(benchmark::State& state) {
    double scale = double(state.range(0));
    int count = 0;
    auto screen = buildScreen(count);
    for (auto _ : state) {
        auto image = ui::renderImage(*screen, scale);
        auto png = image->pngData();
        benchmark::DoNotOptimize(png.data());
    }
    state.counters["views"] = count;
}
BENCHMARK(BM_RenderScreenToPNG)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

void BM_RenderScreenOnly(benchmark::State& state) {
    int count = 0;
    auto screen = buildScreen(count);
    // The temporary image is released at the end of the statement, so its release is timed with
    // the render.
    for (auto _ : state) benchmark::DoNotOptimize(ui::renderImage(*screen, 1).get());
    state.counters["views"] = count;
}
BENCHMARK(BM_RenderScreenOnly)->Unit(benchmark::kMillisecond);

// The screen check: every shown window rendered with its texts audited for cuts, covers and
// contrast.
void BM_ScreenCheck(benchmark::State& state) {
    // The screen's size and scale are set before the window is made and shown.
    ui::Screen::mainScreen().configure({320, 480}, double(state.range(0)));
    int count = 0;
    auto window = std::make_shared<ui::Window>();
    window->makeKeyAndVisible();
    window->addSubview(buildScreen(count));
    std::size_t findings = 0;
    // Overwritten by each pass, so the counter reports the findings of one check, not a sum over
    // passes.
    for (auto _ : state) findings = ui::checkScreenTexts().size();
    state.counters["views"] = count;
    state.counters["findings"] = double(findings);
    // The next run shares this process, and a window left showing would be checked along with that
    // run's own.
    window->setHidden(true);
}
BENCHMARK(BM_ScreenCheck)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

}  // namespace

namespace {

void BM_EncodePNG(benchmark::State& state) {
    int count = 0;
    auto screen = buildScreen(count);
    // Rendered once before the loop, which leaves only the PNG encoding in the timing.
    auto image = ui::renderImage(*screen, 1);
    std::size_t bytes = 0;
    for (auto _ : state) bytes = image->pngData().size();
    state.counters["bytes"] = double(bytes);
}
BENCHMARK(BM_EncodePNG)->Unit(benchmark::kMillisecond);

}  // namespace
