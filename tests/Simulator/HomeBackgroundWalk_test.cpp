// The home picture with 开启背景动画 on, as a person sees it tilt the phone: the picture follows the
// phone's attitude, which the simulator's `tilt` gives as a phone held still would.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "SimWalk.h"
#include "UI/Image.h"

namespace {

// The horizontal shift, in pixels, that best lays `before` over `after`: the one under which most of
// the pixels that changed between the two come out as they were, among shifts up to `reach`. Only
// what changed counts: what stays put (the tiles' texts, the buttons) says nothing of how the
// picture under it moved.
int bestShift(const ui::Image& before, const ui::Image& after, int top, int reach) {
    const int width = before.pixelWidth();
    auto close = [](std::uint32_t a, std::uint32_t b) {
        int d = 0;
        for (int channel = 8; channel < 32; channel += 8) d += std::abs(int((a >> channel) & 0xFF) - int((b >> channel) & 0xFF));
        return d <= 6;
    };
    int best = 0;
    double bestShare = -1;
    for (int shift = -reach; shift <= reach; ++shift) {
        long compared = 0, matched = 0;
        for (int y = top; y < before.pixelHeight(); y += 4)
            for (int x = std::max(0, shift); x < std::min(width, width + shift); ++x) {
                const std::uint32_t now = after.pixelAt(x, y);
                if (now == before.pixelAt(x, y)) continue;
                matched += close(before.pixelAt(x - shift, y), now);
                ++compared;
            }
        const double share = compared ? double(matched) / double(compared) : 0;
        if (share > bestShare) bestShare = share, best = shift;
    }
    return best;
}

}  // namespace

// Held at the same pitch, the phone rolled further to the right (its right edge lower) moves the
// picture right by 140 points a radian: from roll 0.75 to 0.95, 28 points. The same tilt again
// draws the same screen.
TEST(HalvernSim, TiltingThePhoneMovesTheHomePictureAsItsAttitudeSays) {
    const char* const walk = R"(alert "Allow"
tap "Settings"
wait 1
# the switch of 开启背景动画
tap 259 311
wait 1
back
wait 1
tilt 0.4499 -0.7513 -0.4829
wait 1
shot SHOTS/a.png
tilt 0.5369 -0.7513 -0.3839
wait 1
shot SHOTS/b.png
tilt 0.4499 -0.7513 -0.4829
wait 1
shot SHOTS/a-again.png
)";
    for (const int height : kScreenHeights) {
        SCOPED_TRACE(height);
        const std::string dir = fnd::Sandbox::tmp() + "/" + std::to_string(height);
        fs::create_directories(dir);
        std::string script = std::string(kFirstRunWalk) + walk;
        for (auto at = script.find("SHOTS"); at != std::string::npos; at = script.find("SHOTS", at)) script.replace(at, 5, dir);
        SimRun r = runWalk(dir + "/phone", script, height, "--start 2026-03-02T10:00:00 --tz Asia/Shanghai");
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_TRUE(slurpFile(dir + "/a.png") == slurpFile(dir + "/a-again.png")) << "the same tilt drew another screen";
        ASSERT_FALSE(slurpFile(dir + "/a.png") == slurpFile(dir + "/b.png")) << "another tilt drew the same screen";
        const auto a = ui::Image::imageWithContentsOfFile(dir + "/a.png");
        const auto b = ui::Image::imageWithContentsOfFile(dir + "/b.png");
        ASSERT_TRUE(a && b);
        const int scale = a->pixelWidth() / 320;
        // Below the status bar, down to the foot of the screen.
        EXPECT_NEAR(bestShift(*a, *b, 20 * scale, 60 * scale), 28 * scale, 1);
    }
}

// The picture moves only past a roll to the right of about 33° or a raise of about 39°, as the
// README tells a user who tries `tilt`: short of both it stays where lying flat leaves it.
TEST(HalvernSim, OnlyARollRightOrARaisePastTheirThresholdsMovesTheHomePicture) {
    struct Attitude {
        const char* name;
        const char* reading;
        bool moves;
    };
    const Attitude attitudes[] = {
        {"rolled left, as the README's example", "-0.5 0 -0.87", false},
        {"top lowered", "0 0.6 -0.8", false},
        {"rolled right 31°", "0.5150 0 -0.8572", false},
        {"raised 37°", "0 -0.6018 -0.7986", false},
        {"rolled right 36°", "0.5878 0 -0.8090", true},
        {"raised 42°", "0 -0.6691 -0.7431", true},
    };
    std::string walk = "alert \"Allow\"\ntap \"Settings\"\nwait 1\ntap 259 311\nwait 1\nback\nwait 1\n"
                       "tilt 0 0 -1\nwait 1\nshot SHOTS/flat.png\n";
    for (std::size_t i = 0; i < std::size(attitudes); ++i)
        walk += std::string("tilt ") + attitudes[i].reading + "\nwait 1\nshot SHOTS/" + std::to_string(i) + ".png\n";
    for (const int height : kScreenHeights) {
        SCOPED_TRACE(height);
        const std::string dir = fnd::Sandbox::tmp() + "/thresholds-" + std::to_string(height);
        fs::create_directories(dir);
        std::string script = std::string(kFirstRunWalk) + walk;
        for (auto at = script.find("SHOTS"); at != std::string::npos; at = script.find("SHOTS", at)) script.replace(at, 5, dir);
        SimRun r = runWalk(dir + "/phone", script, height, "--start 2026-03-02T10:00:00 --tz Asia/Shanghai");
        ASSERT_EQ(r.status, 0) << r.err;
        const std::string flat = slurpFile(dir + "/flat.png");
        for (std::size_t i = 0; i < std::size(attitudes); ++i)
            EXPECT_EQ(slurpFile(dir + "/" + std::to_string(i) + ".png") != flat, attitudes[i].moves) << attitudes[i].name;
    }
}
