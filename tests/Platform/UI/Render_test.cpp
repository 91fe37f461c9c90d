#include <cairo.h>
#include <gmock/gmock.h>
#include <zlib.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>

#include "Foundation/Sandbox.h"
#include "support/Fixtures.h"
#include "support/TextBreaks.h"
#include "UI/Button.h"
#include "UI/Image.h"
#include "UI/ImageView.h"
#include "UI/Label.h"
#include "UI/Painter.h"
#include "UI/Renderer.h"
#include "UI/Text.h"
#include "UI/TextEngine.h"
#include "UITest.h"

using namespace ui;

namespace {

class Rendering : public UITest {};

std::shared_ptr<Image> rendered(View& v, double scale) {
    // Through a PNG file, as the simulator and the tests see screens.
    std::string path = fnd::Sandbox::tmp() + "/render.png";
    EXPECT_TRUE(renderToPNG(v, path, scale));
    auto image = Image::imageWithContentsOfFile(path);
    EXPECT_TRUE(image);
    return image;
}

TEST_F(Rendering, FillsImagesClippingAlphaAndTransformsAtProbePoints) {
    auto root = std::make_shared<View>(Rect(0, 0, 100, 100));
    root->setBackgroundColor(Color::whiteColor());
    auto box = std::make_shared<View>(Rect(10, 10, 30, 30));
    box->setBackgroundColor(Color::red());
    box->setClipsToBounds(true);
    auto overflow = std::make_shared<View>(Rect(20, 20, 40, 40));  // reaches past the box: cut off
    overflow->setBackgroundColor(Color::blue());
    box->addSubview(overflow);
    auto free = std::make_shared<View>(Rect(60, 10, 20, 20));
    free->setBackgroundColor(Color::green());
    auto spill = std::make_shared<View>(Rect(10, 10, 20, 20));  // not clipped: shows outside
    spill->setBackgroundColor(Color::black());
    free->addSubview(spill);
    auto quad = Image::imageWithContentsOfFile(fixturePath("ui/quadrants_8x8.png"));
    ASSERT_TRUE(quad);
    auto picture = std::make_shared<ImageView>(quad);
    picture->setFrame(Rect(10, 60, 32, 32));
    auto half = std::make_shared<View>(Rect(60, 60, 20, 20));
    half->setBackgroundColor(Color::black());
    half->setAlpha(0.5);
    auto turned = std::make_shared<View>(Rect(85, 60, 10, 30));
    turned->setBackgroundColor(Color::blue());
    turned->setTransform(Transform::rotation(M_PI / 2));  // now 30 wide, 10 high around its centre
    for (auto v : std::vector<std::shared_ptr<View>>{box, free, picture, half, turned}) root->addSubview(v);

    for (double scale : {1.0, 2.0}) {
        auto img = rendered(*root, scale);
        ASSERT_TRUE(img);
        EXPECT_EQ(img->pixelWidth(), int(100 * scale));
        auto at = [&](double x, double y) { return img->pixelAt(int(x * scale), int(y * scale)); };
        EXPECT_EQ(at(5, 5), rgba(255, 255, 255)) << scale;
        EXPECT_EQ(at(15, 15), rgba(255, 0, 0)) << scale;
        EXPECT_EQ(at(35, 35), rgba(0, 0, 255)) << scale;   // overflow inside the box
        EXPECT_EQ(at(45, 45), rgba(255, 255, 255)) << scale;  // overflow outside the box: clipped
        EXPECT_EQ(at(65, 15), rgba(0, 255, 0)) << scale;
        EXPECT_EQ(at(85, 35), rgba(0, 0, 0)) << scale;     // spill outside its unclipped parent
        EXPECT_EQ(at(14, 64), rgba(255, 0, 0)) << scale;   // image quadrants, stretched 4x
        EXPECT_EQ(at(38, 64), rgba(0, 255, 0)) << scale;
        EXPECT_EQ(at(14, 88), rgba(0, 0, 255)) << scale;
        EXPECT_EQ(at(38, 88), rgba(255, 255, 255)) << scale;
        std::uint32_t grey = at(70, 70);
        EXPECT_NEAR(int(grey >> 24), 128, 2) << scale;     // black at half alpha over white
        EXPECT_EQ(at(76, 75), rgba(0, 0, 255)) << scale;   // rotated bar, left part
        EXPECT_EQ(at(90, 62), rgba(255, 255, 255)) << scale;  // where the bar was before turning
    }
}

TEST_F(Rendering, LayerCornersBordersAndHiddenViews) {
    auto root = std::make_shared<View>(Rect(0, 0, 60, 60));
    root->setBackgroundColor(Color::whiteColor());
    auto round = std::make_shared<View>(Rect(0, 0, 40, 40));
    round->setBackgroundColor(Color::red());
    round->layer().setCornerRadius(20);
    round->layer().setBorderWidth(2);
    round->layer().setBorderColor(Color::blue());
    auto hidden = std::make_shared<View>(Rect(40, 40, 20, 20));
    hidden->setBackgroundColor(Color::black());
    hidden->setHidden(true);
    auto tiled = std::make_shared<View>(Rect(44, 0, 16, 16));  // the 8x8 quadrants, repeated
    tiled->setBackgroundColor(Color::patternImage(Image::imageWithContentsOfFile(fixturePath("ui/quadrants_8x8.png"))));
    root->addSubview(round);
    root->addSubview(hidden);
    root->addSubview(tiled);
    auto img = rendered(*root, 1);
    EXPECT_EQ(img->pixelAt(44 + 9, 1), rgba(255, 0, 0));
    EXPECT_EQ(img->pixelAt(44 + 13, 13), rgba(255, 255, 255));
    EXPECT_EQ(img->pixelAt(1, 1), rgba(255, 255, 255));  // outside the rounded corner
    EXPECT_EQ(img->pixelAt(20, 20), rgba(255, 0, 0));
    std::uint32_t border = img->pixelAt(20, 0);           // border at the top edge
    EXPECT_LT(int(border >> 24), 10);
    EXPECT_GT(int((border >> 8) & 0xFF), 245);
    EXPECT_EQ(img->pixelAt(50, 50), rgba(255, 255, 255));
}

TEST_F(Rendering, StretchableImageKeepsItsCaps) {
    auto frame = Image::imageWithContentsOfFile(fixturePath("ui/frame_9x9.png"));
    ASSERT_TRUE(frame);
    auto stretched = frame->stretchableImage(4, 4);
    auto insets = frame->resizableImage({3, 3, 3, 3});
    // Caps keep their pixels: the 3-pixel border stays 3 pixels wide; plain scaling would widen it.
    for (auto img : {stretched, insets}) {
        ImageContext ctx({40, 20}, false, 1);
        ctx.painter().drawImage(*img, Rect(0, 0, 40, 20));
        auto out = ctx.image();
        EXPECT_EQ(out->pixelAt(2, 10), rgba(0, 0, 0));
        EXPECT_EQ(out->pixelAt(3, 10), rgba(255, 0, 0));
        EXPECT_EQ(out->pixelAt(36, 10), rgba(255, 0, 0));
        EXPECT_EQ(out->pixelAt(37, 10), rgba(0, 0, 0));
        EXPECT_EQ(out->pixelAt(20, 2), rgba(0, 0, 0));
        EXPECT_EQ(out->pixelAt(20, 3), rgba(255, 0, 0));
        EXPECT_EQ(out->pixelAt(20, 17), rgba(0, 0, 0));
    }
}

TEST_F(Rendering, MissingBundleImagesAreLabelledPlaceholdersCountedWhenDrawn) {
    std::vector<std::string> reported;
    Image::setMissingImageHandler([&](const std::string& name) { reported.push_back(name); });
    Image::resetPlaceholderCount();
    EXPECT_EQ(Image::imageNamedIfExists("no_such_picture.png"), nullptr);
    auto placeholder = Image::imageNamed("no_such_logo_21x22.png");
    ASSERT_TRUE(placeholder);
    EXPECT_TRUE(placeholder->isPlaceholder());
    EXPECT_EQ(placeholder->size(), (Size{21, 22}));
    EXPECT_EQ(Image::imageNamed("no_such_bar")->size(), (Size{32, 32}));
    EXPECT_EQ(Image::imageNamed("no_such_logo_21x22.png"), placeholder);  // cached
    Image::clearCache();
    Image::imageNamed("no_such_logo_21x22.png");
    EXPECT_EQ(reported, (std::vector<std::string>{"no_such_logo_21x22.png", "no_such_bar"}));  // each once
    Image::setMissingImageHandler(nullptr);

    // Only drawing counts, whichever way the picture reaches the screen.
    EXPECT_EQ(Image::placeholdersDrawn(), 0);
    ImageContext ctx({40, 40}, false, 1);
    ctx.painter().drawImage(*placeholder, Rect(0, 0, 21, 22));
    ctx.painter().drawImage(*placeholder->stretchableImage(5, 5), Rect(0, 0, 40, 40));
    ctx.painter().drawTiledImage(*Image::imageNamed("no_such_bar"), Rect(0, 0, 40, 40));
    ctx.painter().drawImage(*Image::placeholder("drawn", {4, 4})->withOrientation(ImageOrientation::Up, 1), Point{0, 0});
    EXPECT_EQ(Image::placeholdersDrawn(), 4);
    EXPECT_EQ(Image::placeholderNamesDrawn(), (std::vector<std::string>{"drawn", "no_such_bar", "no_such_logo_21x22.png"}));
    Image::resetPlaceholderCount();
    EXPECT_EQ(Image::placeholdersDrawn(), 0);
}

// Every orientation draws its stored bitmap upright: the stored first pixel (red) lands in the
// corner the orientation names, on a 3 x 2 stored picture.
TEST_F(Rendering, EveryOrientationDrawsItsPictureUpright) {
    ImageContext stored({3, 2}, true, 1);
    stored.painter().setFillColor(Color::rgb255(0, 0, 255));
    stored.painter().fillRect(Rect(0, 0, 3, 2));
    stored.painter().setFillColor(Color::rgb255(255, 0, 0));
    stored.painter().fillRect(Rect(0, 0, 1, 1));
    auto bitmap = stored.image();
    struct Case {
        ImageOrientation o;
        int x, y;  // where the red pixel shows
    } cases[] = {{ImageOrientation::Up, 0, 0},           {ImageOrientation::Down, 2, 1},
                 {ImageOrientation::UpMirrored, 2, 0},   {ImageOrientation::DownMirrored, 0, 1},
                 {ImageOrientation::Left, 0, 2},         {ImageOrientation::Right, 1, 0},
                 {ImageOrientation::LeftMirrored, 0, 0}, {ImageOrientation::RightMirrored, 1, 2}};
    for (const auto& c : cases) {
        auto image = bitmap->withOrientation(c.o, 1);
        const Size size = image->size();
        ImageContext out(size, true, 1);
        out.painter().drawImage(*image, Point{0, 0});
        auto drawn = out.image();
        int reds = 0;
        for (int y = 0; y < int(size.height); ++y)
            for (int x = 0; x < int(size.width); ++x) {
                const bool red = ((drawn->pixelAt(x, y) >> 24) & 0xff) > 200;
                reds += red;
                if (x == c.x && y == c.y) {
                    EXPECT_TRUE(red) << int(c.o) << " at " << x << "," << y;
                }
            }
        EXPECT_EQ(reds, 1) << int(c.o);
    }
    // At the screen's scale too, and placed off the context's origin (as a rotated photo is drawn
    // into its corrected copy): the red corner where it belongs, the opposite one blue.
    {
        const double scale = 2;
        ImageContext big({6, 4}, true, 1);
        big.painter().setFillColor(Color::rgb255(0, 0, 255));
        big.painter().fillRect(Rect(0, 0, 6, 4));
        big.painter().setFillColor(Color::rgb255(255, 0, 0));
        big.painter().fillRect(Rect(0, 0, 2, 2));
        auto stored = big.image();
        for (const auto& c : cases) {
            auto image = stored->withOrientation(c.o, 1);
            const Size size = image->size();
            ImageContext out(Size(size.width + 2, size.height + 1), true, scale);
            out.painter().drawImage(*image, Point{2, 1});
            auto drawn = out.image();
            auto redAt = [&](double x, double y) { return ((drawn->pixelAt(int(x * scale), int(y * scale)) >> 24) & 0xff) > 200; };
            // The red 2-point corner lies where the 1-point one of the small picture did, doubled.
            const double rx = 2 + (c.x ? size.width - 1 : 1), ry = 1 + (c.y ? size.height - 1 : 1);
            EXPECT_TRUE(redAt(rx, ry)) << int(c.o);
            EXPECT_FALSE(redAt(2 + size.width - rx + 2, 1 + size.height - ry + 1)) << int(c.o);
        }
    }
}

TEST_F(Rendering, BundleImagesPreferTallAndRetinaVariants) {
    std::string bundle = fnd::Sandbox::root() + "/bundle";
    std::filesystem::create_directories(bundle);
    fnd::Sandbox::setBundle(bundle);
    auto write = [&](const std::string& name, Size size) {
        ImageContext ctx(size, false, 1);
        auto data = ctx.image()->pngData();
        std::ofstream(bundle + "/" + name, std::ios::binary).write(reinterpret_cast<const char*>(data.data()), std::streamsize(data.size()));
    };
    write("bg.png", {10, 10});
    write("bg@2x.png", {20, 20});
    write("bg-568h@2x.png", {20, 30});
    write("only@2x.png", {20, 40});
    Screen::mainScreen().configure({320, 480}, 1);
    Image::clearCache();
    EXPECT_EQ(Image::imageNamed("bg.png")->size(), (Size{10, 10}));
    EXPECT_EQ(Image::imageNamed("bg.png")->scale(), 1);
    auto halved = Image::imageNamedIfExists("only");  // a retina-only picture still shows, at its point size
    ASSERT_TRUE(halved);
    EXPECT_EQ(halved->size(), (Size{10, 20}));
    // Read by file name: the "@2x" sibling as the phone finds it, the Images/ folder of the bundle.
    std::filesystem::create_directories(bundle + "/Images");
    write("Images/art@2x.png", {8, 8});
    for (const std::string& path : {bundle + "/only.png", bundle + "/art.png"}) {
        auto byFile = Image::imageWithContentsOfFile(path);
        ASSERT_TRUE(byFile) << path;
        EXPECT_EQ(byFile->scale(), 2);
    }
    EXPECT_EQ(Image::imageWithContentsOfFile(bundle + "/nothing.png"), nullptr);
    ASSERT_TRUE(Image::imageFromBundleFile("art.png"));
    EXPECT_EQ(Image::imageFromBundleFile("art.png")->size(), (Size{4, 4}));
    EXPECT_NE(Image::imageFromBundleFile("art.png"), Image::imageFromBundleFile("art.png"));  // never cached
    EXPECT_EQ(Image::imageFromBundleFile("nothing.png"), nullptr);
    Screen::mainScreen().configure({320, 480}, 2);
    EXPECT_EQ(Image::imageNamed("bg")->size(), (Size{10, 10}));
    EXPECT_EQ(Image::imageNamed("bg")->scale(), 2);
    Screen::mainScreen().configure({320, 568}, 2);
    EXPECT_EQ(Image::imageNamed("bg.png")->size(), (Size{10, 15}));
    fnd::Sandbox::setBundle(HALVERN_RESOURCES_DIR);
}

TEST_F(Rendering, DecodingRejectsBrokenDataAndJpegRoundTrips) {
    EXPECT_EQ(Image::imageWithContentsOfFile(fixturePath("ui/truncated.png")), nullptr);
    EXPECT_EQ(Image::imageWithData({0xFF, 0xD8, 0xFF, 0xE0, 0, 0}), nullptr);
    EXPECT_EQ(Image::imageWithData({}), nullptr);
    ImageContext ctx({16, 16}, true, 1);
    ctx.painter().setFillColor(Color::rgb255(32, 96, 192));
    ctx.painter().fillRect(Rect(0, 0, 16, 16));
    auto jpeg = ctx.image()->jpegData(0.9);
    ASSERT_GT(jpeg.size(), 100u);
    auto back = Image::imageWithData(jpeg);
    ASSERT_TRUE(back);
    std::uint32_t p = back->pixelAt(8, 8);
    EXPECT_NEAR(int(p >> 24), 32, 3);
    EXPECT_NEAR(int((p >> 16) & 0xFF), 96, 3);
    EXPECT_NEAR(int((p >> 8) & 0xFF), 192, 3);
    EXPECT_LT(ctx.image()->jpegData(0.1).size(), ctx.image()->jpegData(1.0).size() + 1);
}

TEST_F(Rendering, SmallestPngKeepsEveryPixelAndDropsAnUnusedAlpha) {
    ImageContext ctx({24, 24}, false, 1);  // drawn with alpha, yet every pixel ends opaque
    ctx.painter().drawLinearGradient({Color::rgb255(200, 40, 40), Color::rgb255(40, 40, 200)}, {0, 1}, {0, 0}, {24, 24});
    auto image = ctx.image();
    auto fast = image->pngData(), small = image->pngData(Image::PngEncoding::Smallest);
    ASSERT_GT(small.size(), 26u);
    EXPECT_EQ(small[25], 2);  // colour type RGB
    EXPECT_EQ(fast[25], 6);   // RGBA
    EXPECT_LT(small.size(), fast.size());
    auto back = Image::imageWithData(small);
    ASSERT_TRUE(back);
    for (int y = 0; y < 24; y += 5)
        for (int x = 0; x < 24; x += 5) EXPECT_EQ(back->pixelAt(x, y), image->pixelAt(x, y)) << x << "," << y;
    EXPECT_EQ(image->pngData(Image::PngEncoding::Smallest), small);  // the same bytes every time
}

// A JPEG whose structure breaks after its header (here a second frame header before the end) is
// an error, with nothing left allocated; one cut short still shows, as a partial download does.
TEST_F(Rendering, BrokenJpegIsAnErrorAndACutOneStillShows) {
    ImageContext ctx({32, 24}, true, 1);
    ctx.painter().setFillColor(Color::rgb255(200, 40, 40));
    ctx.painter().fillRect(Rect(0, 0, 32, 24));
    const Image::Bytes jpeg = ctx.image()->jpegData(0.9);
    ASSERT_GT(jpeg.size(), 100u);
    Image::Bytes twoFrames = jpeg;
    const Image::Bytes secondFrame = {0xFF, 0xC0, 0x00, 0x0B, 0x08, 0x00, 0x10, 0x00, 0x10, 0x01, 0x01, 0x11, 0x00};
    twoFrames.insert(twoFrames.end() - 2, secondFrame.begin(), secondFrame.end());
    EXPECT_EQ(Image::imageWithData(twoFrames), nullptr);

    std::size_t scan = 0;  // the start-of-scan marker: the picture's data follow it
    for (std::size_t i = 0; i + 1 < jpeg.size() && !scan; ++i)
        if (jpeg[i] == 0xFF && jpeg[i + 1] == 0xDA) scan = i;
    ASSERT_GT(scan, 0u);
    const Image::Bytes cut(jpeg.begin(), jpeg.begin() + std::ptrdiff_t(scan + (jpeg.size() - scan) * 3 / 4));
    auto partial = Image::imageWithData(cut);
    ASSERT_TRUE(partial);
    EXPECT_EQ(partial->pixelWidth(), 32);
    EXPECT_EQ(partial->pixelHeight(), 24);
    EXPECT_NEAR(int(partial->pixelAt(1, 1) >> 24), 200, 4);  // the rows before the cut are there

    auto fixture = Image::imageWithContentsOfFile(fixturePath("vault/exif-long-header.jpg"));
    ASSERT_TRUE(fixture);
    EXPECT_GT(fixture->pixelWidth(), 0);
}

// A 1-bit grey PNG of w x h pixels, every row zero: a few kilobytes for any size.
Image::Bytes zeroPng(std::uint32_t w, std::uint32_t h) {
    Image::Bytes out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    auto chunk = [&](const char* type, const Image::Bytes& body) {
        for (int i = 3; i >= 0; --i) out.push_back(std::uint8_t(body.size() >> (8 * i)));
        const std::size_t start = out.size();
        out.insert(out.end(), type, type + 4);
        out.insert(out.end(), body.begin(), body.end());
        const uLong crc = crc32(0, out.data() + start, uInt(out.size() - start));
        for (int i = 3; i >= 0; --i) out.push_back(std::uint8_t(crc >> (8 * i)));
    };
    Image::Bytes ihdr;
    for (std::uint32_t v : {w, h})
        for (int i = 3; i >= 0; --i) ihdr.push_back(std::uint8_t(v >> (8 * i)));
    ihdr.insert(ihdr.end(), {1, 0, 0, 0, 0});  // 1 bit, grey, deflate, no filter, no interlace
    chunk("IHDR", ihdr);
    const Image::Bytes rows(std::size_t(h) * (1 + (w + 7) / 8), 0);
    Image::Bytes idat(compressBound(uLong(rows.size())));
    uLongf length = uLongf(idat.size());
    EXPECT_EQ(compress2(idat.data(), &length, rows.data(), uLong(rows.size()), 1), Z_OK);
    idat.resize(length);
    chunk("IDAT", idat);
    chunk("IEND", {});
    return out;
}

// A real baseline JPEG whose frame header is told w x h, cut after its scan header: TurboJPEG
// decodes it with a warning and fills the whole claimed size with grey.
Image::Bytes claimedJpeg(int w, int h) {
    ImageContext ctx({16, 16}, true, 1);
    Image::Bytes jpeg = ctx.image()->jpegData(0.5);
    std::size_t frame = 0, scan = 0;
    for (std::size_t i = 0; i + 4 < jpeg.size(); ++i) {
        if (jpeg[i] != 0xFF) continue;
        if (jpeg[i + 1] == 0xC0 && !frame) frame = i;
        if (jpeg[i + 1] == 0xDA && !scan) scan = i;
    }
    EXPECT_TRUE(frame && scan);
    jpeg[frame + 5] = std::uint8_t(h >> 8), jpeg[frame + 6] = std::uint8_t(h);
    jpeg[frame + 7] = std::uint8_t(w >> 8), jpeg[frame + 8] = std::uint8_t(w);
    jpeg.resize(scan + 2 + std::size_t(jpeg[scan + 2] << 8 | jpeg[scan + 3]));
    return jpeg;
}

// A picture's header is a few bytes; one that claims more pixels than any phone photo is refused
// before a bitmap is made for it, and a camera's own still size still decodes.
TEST_F(Rendering, PicturesAboveThePixelCapAreRefusedBeforeDecoding) {
    struct Case {
        const char* what;
        Image::Bytes bytes;
        bool decodes;
    };
    const Case cases[] = {
        {"an 8-megapixel still, JPEG", claimedJpeg(3264, 2448), true},
        {"an 8-megapixel still, PNG", zeroPng(3264, 2448), true},
        {"229 megapixels in a JPEG of a few hundred bytes", claimedJpeg(15108, 15163), false},
        {"229 megapixels of PNG", zeroPng(15108, 15163), false},
        {"a strip within the side limit but 65 megapixels", zeroPng(16384, 4000), false},
        {"wider than the side limit", zeroPng(16385, 1), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto image = Image::imageWithData(c.bytes);
        EXPECT_EQ(bool(image), c.decodes);
    }
    EXPECT_LT(claimedJpeg(15108, 15163).size(), 700u);
}

TEST(TextMeasurement, StableForLatinAndChinese) {
    // Recorded once with the bundled font map; a different font or hinting changes them.
    struct Case {
        std::string text;
        Font font;
        Size size;
    };
    const Case cases[] = {
        {"Hello, world", Font::systemFontOfSize(17), {0, 0}},
        {"流量监控", Font::systemFontOfSize(17), {0, 0}},
        {"流量监控", Font::boldSystemFontOfSize(14), {0, 0}},
        {"Mixed 混合 text", Font::fontWithName("STHeitiSC-Medium", 13), {0, 0}},
    };
    for (const auto& c : cases) {
        Size first = sizeWithFont(c.text, c.font);
        for (int i = 0; i < 3; ++i) EXPECT_EQ(sizeWithFont(c.text, c.font), first) << c.text;
        EXPECT_GT(first.width, 0);
        EXPECT_EQ(c.font.familyName(), "WenQuanYi Micro Hei");
    }
    // Each CJK ideograph is a full em wide in this font; Latin is narrower.
    EXPECT_EQ(sizeWithFont("流量监控", Font::systemFontOfSize(17)).width, 68);
    EXPECT_LT(sizeWithFont("abcd", Font::systemFontOfSize(17)).width, 68);
    // Wrapping: the same text in a narrow box takes more lines; a height limit keeps whole lines.
    Font f = Font::systemFontOfSize(15);
    Size one = sizeWithFont("工具", f);
    Size wrapped = sizeWithFont("安全工具 安全工具 安全工具", f, Size{40, 0}, LineBreakMode::WordWrap);
    EXPECT_LE(wrapped.width, 40);
    EXPECT_GE(wrapped.height, 3 * one.height - 1);
    Size limited = sizeWithFont("安全工具 安全工具 安全工具", f, Size{40, one.height * 2 + 1}, LineBreakMode::WordWrap);
    EXPECT_NEAR(limited.height, 2 * one.height, 1);

    // A label of any number of lines cuts nothing that fits: every paragraph wraps whole, in the
    // label's default tail-truncating mode too.
    Label label(Rect(0, 0, 60, 200));
    label.setFont(f);
    label.setNumberOfLines(0);
    label.setText("工具\n安全工具 安全工具 安全工具");
    EXPECT_GE(label.sizeThatFits({60, 0}).height, 4 * one.height - 1);
    label.setNumberOfLines(2);
    EXPECT_NEAR(label.sizeThatFits({60, 0}).height, 2 * one.height, 1);
}

// A line that breaks inside a word draws the word's own characters and nothing else (no hyphen a
// reader would copy): the screen looks exactly as with the same text broken by hand at the same
// places, in every wrapping mode and at both screen heights.
TEST_F(Rendering, AWordBrokenAcrossLinesDrawsOnlyItsOwnCharacters) {
    struct Case {
        const char* text;
        LineBreakMode mode;
    };
    const Case cases[] = {
        {"WIFI:T:WPA;S:HomeNetworkOfTheZhangFamilyUpstairs;P:averyveryverylongpasswordwithoutspaces;;", LineBreakMode::WordWrap},
        {"MECARD:N:张三;EMAIL:zs@example.com;;", LineBreakMode::WordWrap},
        {"averyveryverylongpasswordwithoutspaces", LineBreakMode::CharacterWrap},
        {"averyveryverylongpasswordwithoutspaces", LineBreakMode::TailTruncation},
    };
    const Font font = Font::systemFontOfSize(17);
    const double width = 150;
    for (int height : {480, 568}) {
        Screen::mainScreen().configure({320, double(height)}, 2);
        window->setFrame(Rect(0, 0, 320, height));
        window->setBackgroundColor(Color::whiteColor());
        for (const auto& c : cases) {
            SCOPED_TRACE(std::to_string(height) + " " + c.text);
            const std::string text = c.text;
            int lines = 0;
            const std::string byHand = brokenByHand(text, font, width, 0, c.mode, &lines);
            ASSERT_GE(lines, 2);
            auto draw = [&](const std::string& shown) {
                auto label = std::make_shared<Label>(Rect(20, height - 200, width, 180));
                label->setFont(font);
                label->setNumberOfLines(0);
                label->setLineBreakMode(c.mode);
                label->setText(shown);
                window->addSubview(label);
                auto img = renderScreen(2);
                label->removeFromSuperview();
                return img;
            };
            auto wrapped = draw(text), broken = draw(byHand);
            ASSERT_TRUE(wrapped && broken);
            EXPECT_EQ(differingPixels(*wrapped, *broken), 0);
        }
    }
}

// A multi-line label in 13 points laid out at every width from three characters to a dozen, so
// that a break falls before, after and inside every mark or run of marks at one width or another.
class WrappedLabel : public UITest {
protected:
    WrappedLabel() {
        label.setFont(font);
        label.setNumberOfLines(0);
    }

    std::vector<Rect> rects(double width, std::size_t start, std::size_t length) const {
        return rectsForTextRange(label.text(), font, width, 0, label.lineBreakMode(), TextAlignment::Left, start, length);
    }

    // Whether drawing the label leaves any of its text out: a line ellipsized or not drawn.
    bool cutWhenDrawn() const {
        textengine::Request r;
        r.text = label.text(), r.font = font, r.mode = label.lineBreakMode(), r.lines = label.numberOfLines();
        r.width = label.bounds().width(), r.maxHeight = label.bounds().height();
        cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 1, 1);
        cairo_t* cr = cairo_create(surface);
        bool cut = false;
        textengine::draw(cr, r, {0, 0}, [&](const textengine::Placement& p) { cut = p.cut; });
        cairo_destroy(cr);
        cairo_surface_destroy(surface);
        return cut;
    }

    // No line runs past the label, and where the label truncates, one that grows to its text shows
    // all of it; then `check` at that width.
    void atEveryWidth(const std::string& text, std::initializer_list<LineBreakMode> modes,
                      const std::function<void(double)>& check) {
        if (HasFailure()) return;  // one case tells the fault
        label.setText(text);
        for (LineBreakMode mode : modes) {
            label.setLineBreakMode(mode);
            const bool truncates = mode == LineBreakMode::TailTruncation;
            for (double width = 39; width <= 160; width += 1) {
                SCOPED_TRACE(text + " at " + std::to_string(int(width)) + " " +
                             (mode == LineBreakMode::CharacterWrap ? "character" : truncates ? "tail" : "word"));
                for (const Rect& line : rects(width, 0, text.size())) ASSERT_LE(line.maxX(), width + 1e-6) << line.width();
                if (truncates) {
                    label.setFrame(Rect(0, 0, width, label.sizeThatFits({width, 0}).height));
                    ASSERT_FALSE(cutWhenDrawn());
                }
                check(width);
                if (HasFailure()) return;
            }
        }
    }

    const Font font = Font::systemFontOfSize(13);
    Label label;
};

// Chinese type never starts a line with closing punctuation nor ends one with opening punctuation,
// whichever way a multi-line label wraps and however wide it is, unless the line breaks inside a
// run of marks too long to keep whole (see the runs below).
TEST_F(WrappedLabel, NoLineOfAWrappedLabelStartsWithClosingOrEndsWithOpeningPunctuation) {
    const char* const texts[] = {
        "界面清爽，上手就会，常用的功能都放在最顺手的地方。支持离线使用！真的吗？是的：分号；顿号、结束。",
        "他说：“你好。”她答：‘好。’（括号里的话）《书名号》「引号」『双引号』【方括号】",
        "「Transit Maps 公交通」出门在外，认路不求人。",
        "Hello, world. (Yes) [no] {maybe}! Is it so? Yes: it is; really.",
    };
    for (const char* text : texts)
        atEveryWidth(text, {LineBreakMode::CharacterWrap, LineBreakMode::WordWrap, LineBreakMode::TailTruncation}, [&](double width) {
            const std::string broken = brokenByHand(label.text(), font, width, 0, label.lineBreakMode());
            auto fits = [&](const std::string& s) { return sizeWithFont(s, font).width <= width; };
            ASSERT_EQ(linesWithPunctuationAtTheirEdges(broken, fits, label.lineBreakMode() != LineBreakMode::CharacterWrap), "") << broken;
        });
    // Bytes that are no UTF-8 among the marks still lay out, on as many lines as the width takes.
    EXPECT_GE(sizeWithFont("好。\xff好，「\xe5\xa5好」。", font, Size{30, 0}, LineBreakMode::CharacterWrap).height,
              3 * sizeWithFont("好", font).height);
}

// A run of 1 to 80 of one mark between texts. It stays on one line with what it holds together (the
// character before a closing mark, after an opening one; in word wrap the whole English word)
// unless that is wider than the label; then it wraps inside the run, each end still with what it
// holds, rather than running past the label, being cut or breaking a word that fits a line.
struct MarkRun {
    const char* name;
    const char *before, *mark, *after;
    const char *heldBefore, *heldAfter;  // in word wrap; character wrap holds one character
};
void PrintTo(const MarkRun& run, std::ostream* out) { *out << run.before << run.mark << "×n" << run.after; }
class RunOfMarks : public WrappedLabel, public testing::WithParamInterface<MarkRun> {};

TEST_P(RunOfMarks, WrapsInsideItselfOnlyWhenItCannotBeKeptWhole) {
    const MarkRun& run = GetParam();
    auto continuation = [](char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; };
    const std::string word[2] = {run.heldBefore, run.heldAfter};
    std::string character[2] = {word[0], word[1]};
    std::size_t last = character[0].size();
    while (last > 0 && continuation(character[0][--last])) {}
    character[0].erase(0, last);
    std::size_t first = character[1].empty() ? 0 : 1;
    while (first < character[1].size() && continuation(character[1][first])) ++first;
    character[1].erase(first);
    const std::size_t at = std::strlen(run.before), mark = std::strlen(run.mark);
    std::string marks;
    for (int n = 1; n <= 80; ++n) {
        marks += run.mark;
        const double wordWidth = sizeWithFont(word[0] + marks + word[1], font).width;
        const double characterWidth = sizeWithFont(character[0] + marks + character[1], font).width;
        // Tail truncation wraps words as word wrap does, and may cut a line besides.
        atEveryWidth(run.before + marks + run.after, {LineBreakMode::CharacterWrap, LineBreakMode::TailTruncation}, [&](double width) {
            const bool byCharacter = label.lineBreakMode() == LineBreakMode::CharacterWrap;
            const std::string& before = byCharacter ? character[0] : word[0];
            const std::string& after = byCharacter ? character[1] : word[1];
            if ((byCharacter ? characterWidth : wordWidth) <= width) {
                EXPECT_EQ(rects(width, at - before.size(), before.size() + marks.size() + after.size()).size(), 1u) << "broken";
            } else if (!before.empty()) {
                EXPECT_EQ(rects(width, at - before.size(), before.size() + mark).size(), 1u) << "apart from what it follows";
            } else {
                EXPECT_EQ(rects(width, at + marks.size() - mark, mark + after.size()).size(), 1u) << "apart from what it leads";
            }
        });
    }
}

INSTANTIATE_TEST_SUITE_P(Marks, RunOfMarks,
                         testing::Values(MarkRun{"AfterOneCharacter", "好", "！", "", "好", ""},
                                         MarkRun{"AfterAPhrase", "真的吗", "？", "", "吗", ""},
                                         MarkRun{"WithinAPhrase", "好的", "！", "明天见", "的", ""},
                                         MarkRun{"AfterAnEnglishWord", "Wait", ".", "", "Wait", ""},
                                         MarkRun{"OfOpeningMarks", "说", "（", "好的", "", "好"}),
                         [](const testing::TestParamInfo<MarkRun>& info) { return std::string(info.param.name); });

TEST_F(Rendering, LabelsAndButtonsDrawTheirText) {
    auto root = std::make_shared<View>(Rect(0, 0, 120, 60));
    root->setBackgroundColor(Color::whiteColor());
    auto label = std::make_shared<Label>(Rect(0, 0, 120, 30));
    label->setText("流量");
    label->setFont(Font::systemFontOfSize(24));
    label->setTextAlignment(TextAlignment::Right);
    auto button = std::make_shared<Button>(Rect(0, 30, 120, 30));
    button->setBackgroundColor(Color::black());
    button->setTitle("OK");
    root->addSubview(label);
    root->addSubview(button);
    auto img = rendered(*root, 1);
    auto darkIn = [&](int x0, int y0, int x1, int y1, bool dark) {
        int count = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) {
                std::uint32_t p = img->pixelAt(x, y);
                count += dark ? (p >> 24) < 100 : (p >> 24) > 155;
            }
        return count;
    };
    EXPECT_GT(darkIn(70, 0, 120, 30, true), 20);  // right-aligned glyphs
    EXPECT_EQ(darkIn(0, 0, 60, 30, true), 0);
    EXPECT_GT(darkIn(40, 30, 80, 60, false), 10);  // white title on black
}

}  // namespace

namespace {

TEST_F(Rendering, ScreenStacksWindowsByLevelUnderTheStatusBar) {
    window->setBackgroundColor(Color::red());
    auto alert = std::make_shared<Window>(Rect(60, 200, 200, 80));
    alert->setWindowLevel(WindowLevelAlert);
    alert->setBackgroundColor(Color::blue());
    alert->setHidden(false);
    auto behind = std::make_shared<Window>(Rect(0, 300, 320, 100));
    behind->setWindowLevel(-1);
    behind->setBackgroundColor(Color::green());
    behind->setHidden(false);
    auto img = renderScreen(1);
    EXPECT_EQ(img->pixelAt(160, 240), rgba(0, 0, 255));
    EXPECT_EQ(img->pixelAt(160, 350), rgba(255, 0, 0));  // the key window covers the lower one
    EXPECT_EQ(img->pixelAt(100, 10), rgba(191, 196, 204));  // status bar
    Application::sharedApplication().setStatusBarHidden(true);
    EXPECT_EQ(renderScreen(1)->pixelAt(100, 10), rgba(255, 0, 0));
    // Touches go to the frontmost window that takes them.
    EXPECT_EQ(Application::sharedApplication().windowAtPoint({100, 250}), alert.get());
    EXPECT_EQ(Application::sharedApplication().windowAtPoint({100, 100}), window.get());
}

}  // namespace
