// The panel's rules: shake threshold, daily nuisance-file check, background settings, tilt and crop.
#include "AppShell/Configuration.h"
#include "Device/MotionManager.h"
#include "Foundation/Clock.h"
#include "HomePanel/Image+scale.h"
#include "HomePanel/MainPanelRules.h"
#include "HomeTest.h"
#include "UI/Color.h"
#include "UI/Painter.h"

namespace {

// Checks the panel's decisions through static functions, with no screen involved, and then the
// image helpers that cut, turn and scale a photo. Several of the rules write to Configuration
// while answering: they store a date, fill in a default or move an older key. The order of calls
// within those tests therefore matters, and a repeated question can get another answer.
class Rules : public HomeTest {};

TEST_F(Rules, ShakeNeedsMoreThanFiveG) {
    // The measure is the sum of the absolute values on the three axes, not the length of the
    // vector: (-2, 2, -1) adds up to exactly 5 and is no shake, although its length is 3. Just
    // over 5 is one.
    struct Case {
        dev::Acceleration a;
        bool shake;
    } cases[] = {
        {{5, 0, 0}, false},       {{5.01, 0, 0}, true},  {{-2, 2, -1}, false},
        {{-2, 2, -1.01}, true},   {{0, 0, -1}, false},   {{1.7, -1.7, 1.61}, true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MainPanelRules::isShake(c.a), c.shake) << c.a.x << " " << c.a.y << " " << c.a.z;
}

TEST_F(Rules, NuisanceFileCheckedAtMostOnceADay) {
    const fnd::Date t0 = fnd::Clock::now();
    EXPECT_FALSE(MainPanelRules::shouldCheckCloudSpamList(t0));  // first activation: plants 1970
    EXPECT_EQ(Configuration::objectForKey(MainPanelRules::kCloudSpamListCheckDate).asDate(), fnd::Date::fromUnix(0));
    // The planted 1970 date is more than a day old, so this call agrees and stores t0 as the new
    // date.
    EXPECT_TRUE(MainPanelRules::shouldCheckCloudSpamList(t0));
    EXPECT_FALSE(MainPanelRules::shouldCheckCloudSpamList(t0.adding(86400)));
    // Exactly 86400 s is not enough; half a second more is, and it moves the stored date. The next
    // call is then only 0.5 s after the last check and is refused.
    EXPECT_TRUE(MainPanelRules::shouldCheckCloudSpamList(t0.adding(86400.5)));
    EXPECT_FALSE(MainPanelRules::shouldCheckCloudSpamList(t0.adding(86401)));
}

TEST_F(Rules, BackgroundTypeMovesTheOlderFlagOnce) {
    EXPECT_EQ(MainPanelRules::backgroundType(), 0);  // nothing stored: picture, now stored
    EXPECT_EQ(Configuration::intForKey("KeyMainPanelBackgroundType"), 0);

    // The first call stored a type, which would win over the older flag, so it is removed first.
    Configuration::removeObjectForKey("KeyMainPanelBackgroundType");
    Configuration::setObject(fnd::Value(false), "KeyMainPanelBackViewType");  // older "no picture": camera
    EXPECT_EQ(MainPanelRules::backgroundType(), 1);
    EXPECT_FALSE(Configuration::hasKey("KeyMainPanelBackViewType"));
    EXPECT_EQ(Configuration::intForKey("KeyMainPanelBackgroundType"), 1);

    // A stored type wins over an older flag, which still goes away.
    Configuration::setObject(fnd::Value(false), "KeyMainPanelBackViewType");
    Configuration::setInt(0, "KeyMainPanelBackgroundType");
    EXPECT_EQ(MainPanelRules::backgroundType(), 0);
    EXPECT_FALSE(Configuration::hasKey("KeyMainPanelBackViewType"));
    // A stored number comes back as it is, with no check of its range.
    Configuration::setInt(7, "KeyMainPanelBackgroundType");
    EXPECT_EQ(MainPanelRules::backgroundType(), 7);
}

TEST_F(Rules, MotionFlagMovesTheOlderFlagOnce) {
    Configuration::setObject(fnd::Value(true), "KeyMainPanelBackViewIsMove");
    EXPECT_TRUE(MainPanelRules::isBackgroundMotionOn());
    EXPECT_FALSE(Configuration::hasKey("KeyMainPanelBackViewIsMove"));
    EXPECT_TRUE(Configuration::objectForKey("KeyMainPanelBackgroundMotionOn").truth());
    // Once the new key exists, even as false, the older flag no longer decides.
    Configuration::setObject(fnd::Value(false), "KeyMainPanelBackgroundMotionOn");
    Configuration::setObject(fnd::Value(true), "KeyMainPanelBackViewIsMove");
    EXPECT_FALSE(MainPanelRules::isBackgroundMotionOn());
}

TEST_F(Rules, TiltIsClamped) {
    // x is 140 * roll - 210 held within -130 to 0, and y is 170 * pitch - 255 held within -140 to
    // 0. Roll and pitch of 1.0 give -70 and -85, inside both ranges.
    struct Case {
        double roll, pitch, x, y;
    } cases[] = {
        {215.0 / 140, 1.5, 0, 0},                  // fx +5 stays at 0
        {10.0 / 140, 1.5, -130, 0},                // fx -200 stops at -130
        {1.0, 1.0, -70, -85},                      // inside the range
        {80.0 / 140, 115.0 / 170, -130, -140},     // fx exactly -130, fy exactly -140
        {0, 0, -130, -140},
    };
    for (const auto& c : cases) {
        ui::Point p = MainPanelRules::tiltOffset(c.roll, c.pitch);
        EXPECT_NEAR(p.x, c.x, 1e-9) << c.roll;
        EXPECT_NEAR(p.y, c.y, 1e-9) << c.pitch;
    }
}

// A blue bitmap with one red pixel at the top left and one green at the bottom right; these two
// show where a cut or a turn has moved the picture.
std::shared_ptr<ui::Image> corners(int w, int h) {
    ui::ImageContext ctx({double(w), double(h)}, true, 1);
    auto& g = ctx.painter();
    g.setFillColor(ui::Color::blue());
    g.fillRect(ui::Rect(0, 0, w, h));
    g.setFillColor(ui::Color::red());
    g.fillRect(ui::Rect(0, 0, 1, 1));  // top left
    g.setFillColor(ui::Color::green());
    g.fillRect(ui::Rect(w - 1, h - 1, 1, 1));  // bottom right
    return ctx.image();
}

TEST_F(Rules, CropAtZoomOneAndTwo) {
    // The size is 1200 x 1600 divided by the zoom, and the origin is (x + 40) * 5 / zoom by (y +
    // 10) * 5 / zoom. An offset of (60, 150) at zoom 2 gives 100 * 2.5 = 250 and 160 * 2.5 = 400.
    ui::Rect r1 = MainPanelRules::cropRect({-40, -10}, 1);
    EXPECT_EQ(r1, ui::Rect(0, 0, 1200, 1600));
    ui::Rect r2 = MainPanelRules::cropRect({-40, -10}, 2);
    EXPECT_EQ(r2, ui::Rect(0, 0, 600, 800));
    EXPECT_EQ(MainPanelRules::cropRect({60, 150}, 2), ui::Rect(250, 400, 600, 800));

    auto photo = corners(1000, 2000);
    auto cut = imageByCropping(*photo, r1);  // cut to the bitmap's width
    ASSERT_TRUE(cut);
    EXPECT_EQ(cut->pixelWidth(), 1000);
    EXPECT_EQ(cut->pixelHeight(), 1600);
    EXPECT_EQ(cut->pixelAt(0, 0), ui::rgba(255, 0, 0));
    // Starts on the last pixel, so just that green one is left; a rectangle wholly outside the
    // photo gives no image at all.
    auto tail = imageByCropping(*photo, ui::Rect(999, 1999, 600, 800));
    ASSERT_TRUE(tail);
    EXPECT_EQ(tail->pixelWidth(), 1);
    EXPECT_EQ(tail->pixelAt(0, 0), ui::rgba(0, 255, 0));
    EXPECT_FALSE(imageByCropping(*photo, ui::Rect(1000, 0, 10, 10)));
}

TEST_F(Rules, SidewaysPhotoTurnsUpright) {
    auto raw = corners(4, 2);
    auto upright = autoCorrectOrientaion(*raw->withOrientation(ui::ImageOrientation::Up, 1));
    EXPECT_EQ(upright->pixelWidth(), 4);
    EXPECT_EQ(upright->pixelAt(0, 0), ui::rgba(255, 0, 0));
    // Taken with the camera turned: shown rotated a quarter turn clockwise.
    auto turned = autoCorrectOrientaion(*raw->withOrientation(ui::ImageOrientation::Right, 1));
    // Width and height change places. The red pixel goes from the top left to the top right, and
    // the green one from the bottom right to the bottom left.
    EXPECT_EQ(turned->pixelWidth(), 2);
    EXPECT_EQ(turned->pixelHeight(), 4);
    EXPECT_EQ(turned->pixelAt(1, 0), ui::rgba(255, 0, 0));
    EXPECT_EQ(turned->pixelAt(0, 3), ui::rgba(0, 255, 0));
    auto down = autoCorrectOrientaion(*raw->withOrientation(ui::ImageOrientation::Down, 1));
    // Half a turn keeps the size and takes the top left pixel to the opposite corner.
    EXPECT_EQ(down->pixelAt(3, 1), ui::rgba(255, 0, 0));
}

TEST_F(Rules, ScaleToSize) {
    // The picture is stretched to the exact size asked, without keeping its proportions. A side of
    // zero gives no image, so callers have to check the result.
    auto s = scaleToSize(*corners(10, 10), {5, 20});
    EXPECT_EQ(s->pixelWidth(), 5);
    EXPECT_EQ(s->pixelHeight(), 20);
    EXPECT_FALSE(scaleToSize(*corners(10, 10), {0, 20}));
}

}  // namespace
