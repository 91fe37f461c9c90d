// What the phone itself shows around the app reads in the phone's language: under zh_CN (the
// default) the location question, the switches of the settings and of the battery settings, the
// keyboard, the camera, the movie player, the photo picker and the status bar's carrier read in
// Chinese, under en_US in English; the same script, naming the system's buttons by their English
// words, walks both, every screen checked at both heights.
#include "SimWalk.h"
#include "support/Fixtures.h"

namespace {

// The walk, with %L (a button of the location question), %S (a switch that is on), %C (the camera's
// shutter), %D (the movie player's button) and %P (the saved photos in the picker) filled in per
// language, and SHOTS the folder of its screenshots (the keyboard's keys and the status bar's
// carrier, which the system draws, show in them).
const std::string kWalk = std::string(kFirstRunWalk) + R"walk(expect "%L"
shot SHOTS/location.png
alert "Allow"
tap "Settings"
wait 1
expect "%S"
shot SHOTS/settings.png
back
wait 1
battery 50 charging
swipe 250 250 50 250
tap "电池管家"
wait 1
tap "关闭"
wait 2
tap "设置"
wait 1
expect "%S"
shot SHOTS/battery.png
back
wait 1
back
wait 1
swipe 50 250 250 250
wait 1
)walk" + std::string(kVaultRegistration).substr(std::string(kVaultRegistration).find('\n') + 1) + R"walk(tap "笔记"
wait 1
tap "添加笔记"
wait 1
tap 160 109
wait 1
shot SHOTS/keyboard.png
back
wait 1
back
wait 1
addmedia CLIP
camera CLIP
tap "视频"
wait 1
tap "添加视频"
wait 1
alert "拍摄视频"
wait 1
expect "%C"
shot SHOTS/camera.png
tap "Record"
wait 3
tap "00:02"
wait 1
expect "%D"
shot SHOTS/player.png
tap "Done"
wait 1
tap "添加视频"
wait 1
alert "从系统相册导入"
wait 1
expect "%P"
shot SHOTS/picker.png
tap "Saved Photos (1)"
wait 1
tap "Cancel"
wait 1
expect "我的视频"
)walk";

std::string filled(std::string walk, const std::map<std::string, std::string>& values) {
    for (const auto& [key, value] : values)
        for (auto at = walk.find(key); at != std::string::npos; at = walk.find(key, at + value.size()))
            walk.replace(at, key.size(), value);
    return walk;
}

}  // namespace

TEST(PhoneLanguageWalk, TheSystemsOwnScreensSpeakThePhonesLanguageAndScriptsUseTheEnglishWords) {
    struct Case {
        const char* locale;
        std::map<std::string, std::string> texts;
    } cases[] = {
        {"zh_CN", {{"%L", "不允许"}, {"%S", "开"}, {"%C", "录像"}, {"%D", "完成"}, {"%P", "相机胶卷 (1)"}}},
        {"en_US", {{"%L", "Don't Allow"}, {"%S", "ON"}, {"%C", "Record"}, {"%D", "Done"}, {"%P", "Saved Photos (1)"}}},
    };
    for (const Case& c : cases) {
        for (int height : kScreenHeights) {
            SCOPED_TRACE(std::string(c.locale) + " at " + std::to_string(height));
            const std::string name = std::string(c.locale) + "-" + std::to_string(height);
            const std::string home = fnd::Sandbox::tmp() + "/phone-" + name, shots = fnd::Sandbox::tmp() + "/shots-" + name;
            fs::create_directories(shots);
            auto texts = c.texts;
            texts["SHOTS"] = shots;
            texts["CLIP"] = fixturePath("media/clip-2s.mp4");
            SimRun r = runWalk(home, filled(kWalk, texts), height, std::string("--locale ") + c.locale);
            ASSERT_EQ(r.status, 0) << r.err;
            EXPECT_EQ(r.err.find("missing text"), std::string::npos) << r.err;
            for (const char* shot : {"location", "settings", "battery", "keyboard", "camera", "player", "picker"})
                EXPECT_TRUE(fs::exists(shots + "/" + shot + ".png")) << shot;
        }
    }
}

// The keeper's category list opened with a category chosen, after the account added on the first
// visit and after a new choice: the chosen row's white name reads on its mark, and a tap on the
// dimmed area closes the list with the choice kept.
TEST(PhoneLanguageWalk, TheKeepersCategoryListReopenedWithAChoiceReads) {
    for (int height : kScreenHeights) {
        SCOPED_TRACE(height);
        const std::string home = fnd::Sandbox::tmp() + "/keeper-" + std::to_string(height);
        const std::string shot = fnd::Sandbox::tmp() + "/category-list-" + std::to_string(height) + ".png";
        SimRun r = runWalk(home, std::string(kFirstRunWalk) + kVaultRegistration + kKeeperFirstVisitWalk + R"(tap "添加帐号"
wait 1
# a new account starts in the category the list showed: the list opens with it chosen
tap "邮箱"
wait 1
expect "聊天"
shot )" + shot + R"(
tap "游戏"
wait 1
tap "游戏"
wait 1
expect "聊天"
tap 160 460
wait 1
expectnot "聊天"
expect "游戏"
)",
                           height);
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_TRUE(fs::exists(shot));
    }
}
