// The vault's albums as a user walks them: a photo and a clip in the device's library, the photo
// imported into the default album, opened full screen and exported back into the saved photos;
// the clip added to the vault's videos and played.
#include "Foundation/Bundle.h"
#include "SimWalk.h"
#include "support/Fixtures.h"

namespace {

// A script line that taps or answers with the app's text for a key, as the bundle has it now.
std::string t(const char* key) { return "\"" + fnd::localizedString(key) + "\""; }

class VaultAlbumsWalk : public ::testing::TestWithParam<int> {};

TEST_P(VaultAlbumsWalk, APhotoGoesInAndOutAndAClipPlays) {
    const std::string home = fnd::Sandbox::tmp() + "/phone";
    const std::string shot = fnd::Sandbox::tmp() + "/playing.png";
    const std::string walk = std::string(kFirstRunWalk) + kVaultRegistration + "addmedia " + fixturePath("vault/jfif-small.jpg") +
                             "\naddmedia " + fixturePath("media/clip-3s-turned.mov") + "\n" +
                             "tap " + t("Photo") + "\nwait 1\n" +
                             "tap " + t("Add photos") + "\ntap " + t("Import photos from Album") + "\nwait 1\n" +
                             "tap \"相机胶卷 (1)\"\nwait 1\n" +
                             "tap 42 108\n"  // the photo's thumbnail
                             "tap " + t("Import") + "\nwait 2\n" +
                             "alert " + t("I know it") + "\nwait 1\n" +
                             "tap \"我的相册\"\nwait 1\n"
                             "tap 42 108\nwait 1\n"
                             "tap 160 240\nwait 1\n"  // the bars come
                             "expect \" 1 / 1\"\n"
                             "tap " + t("Export normal") + "\n" +
                             "alert " + t("Export to Cameraroll") + "\nwait 1\n" +
                             "expect " + t("Done export photos") + "\n" +
                             "alert " + t("Cancel") + "\n" +
                             "expectmedia \"Saved Photos\" 3\n"
                             "tap " + t("  Back") + "\nwait 1\n" +
                             "tap " + t("  Back") + "\nwait 1\n" +
                             "tap " + t("  Back") + "\nwait 1\n" +
                             "tap " + t("Video") + "\nwait 1\n" +
                             "tap " + t("Add video") + "\ntap " + t("Import videos from Album") + "\nwait 1\n" +
                             "tap \"相机胶卷 (1)\"\nwait 1\n"
                             "tap \"clip-3s-turned.mov\"\nwait 2\n"
                             "alert " + t("I know it") + "\nwait 1\n" +
                             "tap 42 108\nwait 1\n"
                             "expect \"00:03\"\n"
                             "shot " + shot + "\n"
                             "background\n";
    SimRun r = runWalk(home, walk, GetParam());
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(slurpFile(shot).substr(1, 3), "PNG");
    EXPECT_EQ(r.err.find("missing image"), std::string::npos) << r.err;
    // The vault holds the photo and the clip; the plain copy played went when the app left the
    // foreground and the vault closed.
    const std::string store = home + "/Library/.zadividav/.coredata/SafeBox.sqlite";
    EXPECT_EQ(sqlite(store, "SELECT Z_NAME, COUNT(*) FROM ZFILEINFOS JOIN Z_ENTITIES USING (Z_ENT) GROUP BY Z_NAME;"),
              "PicInfos|1\nVideoInfos|1\n");
    EXPECT_TRUE(fs::is_empty(home + "/Library/.zadividav/.temp"));
}

INSTANTIATE_TEST_SUITE_P(Heights, VaultAlbumsWalk, ::testing::ValuesIn(kScreenHeights));

}  // namespace
