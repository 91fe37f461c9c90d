// What the phone itself shows around the app reads in the phone's language: under zh_CN (the
// default) the location question, the switches of the settings and of the battery settings, the
// people picker, a row's delete button, the keyboard, the camera, the movie player, the photo
// picker, the vault's list of the photo library's albums, the mail and message composers and the
// status bar's carrier read in Chinese, under en_US in English; the same script, naming the
// system's buttons by their English words, walks both, every screen checked at both heights.
#include <gmock/gmock.h>

#include <set>
#include <sstream>

#include "Foundation/Bundle.h"
#include "SimWalk.h"
#include "support/Fixtures.h"

namespace {

// The walk, with %L (a button of the location question), %S (a switch that is on), %A (the people
// picker's title), %X (a row's delete button), %C (the camera's shutter), %D (the movie player's
// button), %P (the saved photos in the picker), %V (the saved photos in the vault's list), %M and
// %N (the mail and message composers' titles), %T, %U and %F (the mail's fields) filled in per
// language, and SHOTS the folder of its screenshots (the keyboard's keys and the status bar's
// carrier, which the system draws, show in them). Each of the system's screens prints the texts on
// it (`texts`).
const std::string kWalk = std::string(kFirstRunWalk) + R"walk(expect "%L"
shot SHOTS/location.png
texts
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
contact "李雷" 13800138000
grant contacts
tap "骚扰拦截"
alert "添加"
alert "从通讯录添加"
wait 1
expect "%A"
shot SHOTS/people.png
texts
tap "李雷"
wait 1
tap "黑名单"
wait 1
swipe 250 90 50 90
wait 1
expect "%X"
shot SHOTS/delete.png
texts
tap "Delete"
wait 1
expectnot "李雷"
back
wait 1
)walk" + std::string(kVaultRegistration).substr(std::string(kVaultRegistration).find('\n') + 1) + R"walk(tap "笔记"
wait 1
tap "添加笔记"
wait 1
tap 160 109
wait 1
shot SHOTS/keyboard.png
texts
type "买牛奶\n买面包"
tap "保存"
wait 1
alert "我知道了"
wait 1
tap "买牛奶"
wait 1
tap "分享"
wait 1
alert "短信发送"
wait 1
expect "%N"
shot SHOTS/message.png
texts
tap "Send"
wait 1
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
texts
tap "Record"
wait 3
tap "00:02"
wait 1
expect "%D"
shot SHOTS/player.png
texts
tap "Done"
wait 1
tap "添加视频"
wait 1
alert "从系统相册导入"
wait 1
expect "%P"
shot SHOTS/picker.png
texts
tap "Saved Photos (1)"
wait 1
tap "Cancel"
wait 1
expect "我的视频"
back
wait 1
addmedia PHOTO
tap "照片"
wait 1
tap "添加照片"
wait 1
alert "从系统相册导入"
wait 1
expect "%V"
shot SHOTS/albums.png
texts
tap "%V"
wait 1
tap 42 108
tap "导入"
wait 2
alert "我知道了"
wait 1
tap "我的相册"
wait 1
tap 42 108
wait 1
tap 160 240
wait 1
tap "导出"
wait 1
alert "通过邮件分享"
wait 1
expect "%M"
expect "%T"
expect "%U"
expect "%F"
shot SHOTS/mail.png
texts
tap "Cancel"
wait 1
)walk";

// The words of Latin letters in the texts a script printed (`texts`): none on a Chinese phone's
// own screens but the app's: its name (in the location question) and the name it gives the mailed
// photo.
std::vector<std::string> latinWords(const std::string& printed) {
    const std::set<std::string> app = {fnd::Bundle::main().objectForInfoDictionaryKey("CFBundleDisplayName").asString(""), "pic"};
    std::vector<std::string> out;
    std::istringstream lines(printed);
    for (std::string line; std::getline(lines, line);) {
        for (std::size_t at = 0; at < line.size();) {
            if (!std::isalpha(static_cast<unsigned char>(line[at]))) {
                ++at;
                continue;
            }
            std::size_t end = at;
            while (end < line.size() && std::isalpha(static_cast<unsigned char>(line[end]))) ++end;
            const std::string word = line.substr(at, end - at);
            if (word.size() > 1 && !app.count(word)) out.push_back(word + " in " + line);
            at = end;
        }
    }
    return out;
}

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
        {"zh_CN",
         {{"%L", "不允许"}, {"%S", "开"}, {"%A", "所有联系人"}, {"%X", "删除"}, {"%C", "录像"}, {"%D", "完成"},
          {"%P", "相机胶卷 (1)"}, {"%V", "相机胶卷 (1)"}, {"%M", "新邮件"}, {"%N", "新信息"}, {"%T", "收件人："},
          {"%U", "主题：我的照片"}, {"%F", "附件：pic"}}},
        {"en_US",
         {{"%L", "Don't Allow"}, {"%S", "ON"}, {"%A", "All Contacts"}, {"%X", "Delete"}, {"%C", "Record"}, {"%D", "Done"},
          {"%P", "Saved Photos (1)"}, {"%V", "Saved Photos (1)"}, {"%M", "New Message"}, {"%N", "New Message"},
          {"%T", "To: "}, {"%U", "Subject: 我的照片"}, {"%F", "Attachment: pic"}}},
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
            texts["PHOTO"] = fixturePath("vault/jfif-small.jpg");
            SimRun r = runWalk(home, filled(kWalk, texts), height, std::string("--locale ") + c.locale);
            ASSERT_EQ(r.status, 0) << r.err;
            EXPECT_EQ(r.err.find("missing text"), std::string::npos) << r.err;
            if (std::string(c.locale) == "zh_CN") {
                EXPECT_THAT(latinWords(r.out), testing::IsEmpty()) << r.out;
            }
            for (const char* shot : {"location", "settings", "battery", "people", "delete", "keyboard", "message", "camera",
                                     "player", "picker", "albums", "mail"})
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
