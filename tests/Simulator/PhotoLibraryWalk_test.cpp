// The photo library as scripts fill it and the app reads it: a photo added with `addmedia` becomes
// the home panel's background through the settings and the system picker, albums made with
// `album` keep their order from run to run, and the photos permission reaches the library.
#include "Foundation/PropertyList.h"
#include "SimWalk.h"
#include "support/Fixtures.h"

namespace {

TEST(PhotoLibraryWalk, AnAddedPhotoBecomesTheHomeBackground) {
    for (int height : kScreenHeights) {
        SCOPED_TRACE(height);
        const std::string home = fnd::Sandbox::tmp() + "/phone" + std::to_string(height);
        const std::string shot = fnd::Sandbox::tmp() + "/home" + std::to_string(height) + ".png";
        const std::string walk = std::string(kFirstRunWalk) + "alert \"Allow\"\naddmedia " + fixturePath("vault/jfif-small.jpg") +
                                 R"(
tap "Settings"
wait 1
tap "背景图片选择"
wait 1
tap 82 360
wait 1
expect "相机胶卷"
tap "jfif-small.jpg"
wait 1
expect "背景图片预览"
tap "使用"
wait 1
expect "骚扰拦截"
shot )" + shot + "\n";
        SimRun r = runWalk(home, walk, height);
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(slurpFile(shot).substr(1, 3), "PNG");
        // The picture the app keeps is a JPEG of the photo's size.
        const std::string kept = slurpFile(home + "/Library/MainPanelBackground/UserImage.jpg");
        EXPECT_EQ(kept.substr(0, 3), "\xFF\xD8\xFF");
    }
}

TEST(PhotoLibraryWalk, AlbumsStayInTheirOrderAndTheLibraryFollowsThePermission) {
    const std::string home = fnd::Sandbox::tmp() + "/phone";
    for (int height : kScreenHeights) {
        SCOPED_TRACE(height);
        const std::string phone = home + std::to_string(height);
        SimRun r = runWalk(phone, "album \"Trip\" " + fixturePath("vault/jfif-small.jpg") + " " + fixturePath("media/clip-2s.mp4") +
                                      "\nalbum \"Empty\"\naddmedia " + fixturePath("ui/quadrants_8x8.png") + "\n" +
                                      kFirstRunWalk + "alert \"Allow\"\nrevoke photos\n",
                           height);
        ASSERT_EQ(r.status, 0) << r.err;
        // The next launch keeps the refusal: the system picker shows its notice.
        SimRun next = runWalk(phone, R"(tap "Settings"
wait 1
tap "背景图片选择"
wait 1
tap 82 360
wait 1
expect "This app does not have access to your photos or videos."
tap "Cancel"
wait 1
expect "设置背景图片"
)",
                              height);
        EXPECT_EQ(next.status, 0) << next.err;
    }
    auto index = fnd::plist::readFile(home + "480/Device/Photos/Library.plist");
    ASSERT_TRUE(index);
    std::vector<std::string> names;
    for (auto& g : (*index)["groups"].asArray()) names.push_back(g["name"].asString(""));
    EXPECT_EQ(names, (std::vector<std::string>{"Saved Photos", "Trip", "Empty"}));
    EXPECT_EQ((*index)["groups"][1]["assets"].size(), 2u);
    EXPECT_EQ((*index)["assets"][1]["kind"].asString(""), "video");

    const struct {
        const char* script;
        const char* reason;
    } failures[] = {
        {"album\n", "album takes"},
        {"album \"\" /no/such/file.jpg\n", "an album needs a name"},
        {"addmedia a b\n", "addmedia takes FILE"},
    };
    for (const auto& f : failures) {
        SimRun bad = runScript(home, f.script);
        EXPECT_EQ(bad.status, 1) << f.script;
        EXPECT_NE(bad.err.find(f.reason), std::string::npos) << bad.err;
    }
}

}  // namespace
