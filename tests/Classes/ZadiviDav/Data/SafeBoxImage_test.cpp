// The vault's image helpers: thumbnails, full-screen copies, orientation, stored pictures, button
// faces and guide pictures.
#include "SafeBoxTestSupport.h"
#include "UI/Screen.h"
#include "ZadiviDav/Data/Data+SafeBox.h"
#include "ZadiviDav/Data/Image+SafeBox.h"

namespace {

// Draws small pictures of known colours, runs them through the image functions and reads single
// pixels back, so that a wrong crop, bar or turn shows as a wrong colour at a known spot. Tests
// whose result may depend on the screen set its scale first, and the fixture puts the screen back
// afterwards. The stored-picture test goes through the vault instead: it adds a picture under a
// held key, then opens the copies by name and watches the error code as well as the answer.
constexpr std::uint32_t kRed = ui::rgba(255, 0, 0), kBlue = ui::rgba(0, 0, 255), kGreen = ui::rgba(0, 255, 0),
                        kBlack = ui::rgba(0, 0, 0), kClear = 0;

class SafeBoxImageTest : public SafeBoxTest {
protected:
    // The screen is one object shared by the tests, so a scale of 1 left behind would change the
    // pixel sizes that later tests get.
    void TearDown() override {
        ui::Screen::mainScreen().configure({320, 480}, 2);
        SafeBoxTest::TearDown();
    }
    static void screenScale(double s) { ui::Screen::mainScreen().configure({320, 480}, s); }
    // Drawn at scale 1, so a side of 20 gives exactly 20 pixels; the rows and columns worked out
    // in the button and guide tests count on that.
    static std::shared_ptr<ui::Image> square(double side, const ui::Color& c) {
        ui::ImageContext ctx(ui::Size{side, side}, true, 1);
        ctx.painter().setFillColor(c);
        ctx.painter().fillRect(ui::Rect(0, 0, side, side));
        return ctx.takeImage();
    }
    struct Probe {
        int x, y;
        std::uint32_t rgba;
    };
    // Colours must match exactly, so where a picture is scaled the probes keep off its colour
    // borders. EXPECT lets one run report each wrong spot.
    static void expectPixels(const ui::Image& image, std::initializer_list<Probe> probes) {
        for (const Probe& p : probes) EXPECT_EQ(image.pixelAt(p.x, p.y), p.rgba) << "at " << p.x << "," << p.y;
    }
};

}  // namespace

TEST_F(SafeBoxImageTest, TheThumbnailFillsItsSquareWithTheMiddleOfThePicture) {
    screenScale(2);
    // The square is cut from columns 75 to 224, which puts the centre line, column 150, at 75 in
    // the thumbnail: 70 is still red and 80 already blue.
    auto thumb = thumbImage(*picture(300, 150));
    ASSERT_TRUE(thumb);
    EXPECT_EQ(thumb->pixelWidth(), 150);
    EXPECT_EQ(thumb->pixelHeight(), 150);
    // The screen's scale of 2 must not reach the thumbnail, which stays 150 pixels at scale 1.
    EXPECT_EQ(thumb->scale(), 1);
    // The picture's middle 150 x 150: red up to its centre line, blue after; its top row on top.
    expectPixels(*thumb, {{10, 75, kRed}, {70, 75, kRed}, {80, 75, kBlue}, {140, 75, kBlue}, {75, 0, kGreen}, {10, 149, kRed}});
}

TEST_F(SafeBoxImageTest, TheFullScreenCopyFitsLargePicturesBetweenBars) {
    screenScale(1);
    auto small = picture(300, 400);
    // 300 x 400 is 120000 pixels against the screen's 153600, so the very same object comes back,
    // not a copy.
    EXPECT_EQ(fullScreenImage(small), small);
    auto full = fullScreenImage(picture(960, 640));
    ASSERT_TRUE(full);
    EXPECT_EQ(full->pixelWidth(), 320);
    EXPECT_EQ(full->pixelHeight(), 480);
    // 320 wide, 213 high, from y = floor((480 - 213.3) / 2) = 133; black above and below.
    expectPixels(*full, {{160, 10, kBlack}, {160, 132, kBlack}, {10, 135, kRed}, {310, 345, kBlue}, {310, 347, kBlack}, {160, 470, kBlack}});
    // The first picture row may be blended with the bar, so it is only required not to be black.
    EXPECT_NE(full->pixelAt(160, 133), kBlack);
    screenScale(2);
    EXPECT_EQ(fullScreenImage(picture(960, 640))->pixelWidth(), 640);
    // A stretch fills the canvas whatever the shape.
    auto stretched = rescaleImageWithSize(*picture(10, 40), ui::Size{20, 10}, false, true, ui::Color::black());
    // 20 x 10 points at scale 2 are 40 x 20 pixels. Fitted with its shape kept, the 10 x 40
    // picture would be 5 pixels wide in the middle, and both probes would hit black bars.
    expectPixels(*stretched, {{1, 10, kRed}, {38, 10, kBlue}});
}

// Every orientation comes out upright. Where each displayed pixel comes from, for a stored bitmap
// of sw x sh pixels (the phone's orientations, as the matching EXIF orientations define them).
TEST_F(SafeBoxImageTest, EveryOrientationComesOutUpright) {
    screenScale(1);
    // Unequal sides make a missing swap of width and height show up.
    auto bitmap = picture(8, 6);
    const int sw = bitmap->pixelWidth(), sh = bitmap->pixelHeight();
    using O = ui::ImageOrientation;
    // Gives the stored pixel that belongs at a displayed position. For Right on the 8 x 6 bitmap,
    // displayed (0, 0) is stored (0, 5): the left column, read from the bottom up, becomes the top
    // row.
    auto source = [&](O o, int x, int y) -> std::pair<int, int> {
        switch (o) {
            case O::Up: return {x, y};
            case O::Down: return {sw - 1 - x, sh - 1 - y};
            case O::Left: return {sw - 1 - y, x};
            case O::Right: return {y, sh - 1 - x};
            case O::UpMirrored: return {sw - 1 - x, y};
            case O::DownMirrored: return {x, sh - 1 - y};
            case O::LeftMirrored: return {y, x};
            case O::RightMirrored: return {sw - 1 - y, sh - 1 - x};
        }
        return {x, y};
    };
    for (int o = 0; o < 8; ++o) {
        auto oriented = bitmap->withOrientation(O(o), 1);
        auto upright = rescaleImageWithSize(*oriented, oriented->size(), false, false, ui::Color::clear());
        // Left, Right and their mirrored forms swap the sides; the numbers rely on the order of
        // the enumeration.
        const bool sideways = o == 2 || o == 3 || o == 6 || o == 7;
        ASSERT_EQ(upright->pixelWidth(), sideways ? sh : sw) << o;
        ASSERT_EQ(upright->pixelHeight(), sideways ? sw : sh) << o;
        for (int y = 0; y < upright->pixelHeight(); ++y)
            for (int x = 0; x < upright->pixelWidth(); ++x) {
                auto [sx, sy] = source(O(o), x, y);
                ASSERT_EQ(upright->pixelAt(x, y), bitmap->pixelAt(sx, sy)) << "orientation " << o << " at " << x << "," << y;
            }
    }
    ui::Transform right;
    orientationTransform(&right, 3, 40, 30);
    // The matrix itself, checked with unequal sides: the origin moves by the 30 and not by the 40.
    EXPECT_EQ(right.apply(ui::Point{0, 0}), (ui::Point{0, 30}));
}

TEST_F(SafeBoxImageTest, StoredPicturesOpenByNameKeyAndType) {
    vault().setDefaultAudioName(std::string(kKey));
    ASSERT_EQ(vault().addPic(picture(30, 20), picture(10, 10), 0, 1), 0);
    const std::string name = *vault().getLastestPicNameWithDirId(0);
    // A value that none of the calls below sets, so any write to the code shows.
    int code = -7;
    // One addPic leaves three copies, and types 0, 1 and 2 each open one of them.
    for (int type : {0, 1, 2}) EXPECT_TRUE(imageWithName(name, kKey, type, &code)) << type;
    EXPECT_EQ(code, -7);  // untouched on success
    EXPECT_EQ(initImageWithName(name, kKey, 2, &code)->pixelWidth(), 10);
    EXPECT_FALSE(imageWithName(name, kKey, 4, &code));
    EXPECT_EQ(code, -7);
    EXPECT_FALSE(imageWithName(std::nullopt, kKey, 0, &code));
    EXPECT_FALSE(initImageWithName(name, kKey, 3, &code));
    // A file that does not decipher gives 2; a file that is not there gives 32.
    EXPECT_FALSE(imageWithName(name, "wrong key", 0, &code));
    EXPECT_EQ(code, 2);
    code = -7;
    EXPECT_FALSE(imageWithName("no-such-name", kKey, 3, &code));
    EXPECT_EQ(code, 32);
    // A video thumbnail is a container file.
    ASSERT_GT(storeMediaWithFormat(picture(12, 12)->jpegData(0.7), kKey, fnd::path::join(videoThumbFolderPath(), "clip"), &code, 1), 0u);
    // Type 3 looks in the video thumbnail folder.
    EXPECT_EQ(imageWithName(std::string("clip"), kKey, 3, &code)->pixelWidth(), 12);
}

TEST_F(SafeBoxImageTest, ButtonFacesCentreIconAndTitleTogether) {
    auto icon = square(20, ui::Color(1, 0, 0));
    auto bare = getButtionImageWithIcon(icon, "", 15, ui::Color::whiteColor(), ui::Size{100, 40});
    ASSERT_TRUE(bare);
    // No title: the icon sits half the 20-pixel gap left of the centre, columns 30 to 49, and from
    // row floor((40 - 20) / 2) - 1 = 9 to 28.
    expectPixels(*bare, {{29, 20, kClear}, {30, 20, kRed}, {49, 20, kRed}, {50, 20, kClear},
                         {40, 8, kClear}, {40, 9, kRed}, {40, 28, kRed}, {40, 29, kClear}});

    auto titled = getButtionImageWithIcon(icon, "Import", 15, ui::Color(0, 0, 1), ui::Size{160, 40});
    int blue = 0, redLeftOfText = 0;
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 160; ++x) {
            const std::uint32_t p = titled->pixelAt(x, y);
            // Alpha is the low byte and blue the next one, so this counts drawn pixels that are
            // more than half blue, which are the title's.
            if ((p & 0xFF) && (p >> 8 & 0xFF) > 128) ++blue;
            if (p == kRed && x < 60) ++redLeftOfText;
        }
    EXPECT_GT(blue, 20);
    // The whole 20 x 20 icon, 400 pure red pixels, must lie left of column 60 with no title drawn
    // over it.
    EXPECT_EQ(redLeftOfText, 400);
    EXPECT_FALSE(getButtionImageWithIcon(icon, "x", 15, ui::Color::black(), ui::Size{0, 40}));
}

TEST_F(SafeBoxImageTest, GuidePicturesStackIconIndicatorAndArrow) {
    auto icon = square(20, ui::Color(1, 0, 0)), indicator = square(10, ui::Color(0, 0, 1)), arrow = square(6, ui::Color(0, 1, 0));
    // The 10 lifts the icon from y0, the 4 is the gap between icon and indicator (78 + 20 + 4 =
    // 102), and the 8 is the margin under the arrow.
    auto guide = getGuideImageWithIcon(icon, indicator, arrow, 10, 0, 4, 8, ui::Size{100, 200});
    ASSERT_TRUE(guide);
    // y0 = floor((200 - 20 - 10 - 4 + 10) / 2) = 88: the icon on rows 78..97, the indicator on
    // 102..111, the arrow on 186..191 (200 - 8 - 6).
    expectPixels(*guide, {{50, 77, kClear}, {50, 78, kRed}, {50, 97, kRed}, {50, 100, kClear}, {50, 102, kBlue},
                          {50, 111, kBlue}, {50, 186, kGreen}, {50, 191, kGreen}, {50, 193, kClear}});
    // A missing picture draws nothing and moves nothing else.
    auto noArrow = getGuideImageWithIcon(icon, indicator, nullptr, 10, 0, 4, 8, ui::Size{100, 200});
    expectPixels(*noArrow, {{50, 186, kClear}, {50, 102, kBlue}});
}
