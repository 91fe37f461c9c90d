// The import road's screens, the photo-safe password screen and the name entry at both screen heights.
#include "Device/AssetsLibrary.h"
#include "Foundation/Format.h"
#include "MediaScreenTest.h"
#include "UI/Image.h"
#include "UI/Screen.h"
#include "UI/TableView.h"
#include "ZadiviDav/Controllers/ImageChooseViewController.h"
#include "ZadiviDav/Controllers/VideoChooseViewController.h"
#include "ZadiviDav/Controllers/MediaPickerViewController.h"
#include "ZadiviDav/Controllers/PrivacyViewController.h"
#include "ZadiviDav/Views/Base/UIAlbumNameInput.h"
#include "ZadiviDav/Views/Media/MediaListView.h"
#include "support/Fixtures.h"

namespace {
// Every media screen of the import road, drawn at both screen heights, passes the screen check:
// bundle pictures and table texts only, no text cut, covered or hard to read.
class MediaScreensLook : public MediaScreenTest, public testing::WithParamInterface<int> {
protected:
    // The assert leaves only this helper, so when a picture can't be made the test goes on to its
    // next step without the screen check. The height in the file name keeps the two runs' pictures
    // apart.
    void shot(const std::string& name) {
        ASSERT_TRUE(driver.shot(fnd::Sandbox::tmp() + "/" + name + "-" + std::to_string(GetParam()) + ".png"));
        EXPECT_TRUE(driver.checkScreen()) << name << ": " << driver.lastError();
    }
};

TEST_P(MediaScreensLook, EveryScreenPassesTheScreenCheck) {
    const int h = GetParam();
    // SetUp has already put the navigation into a window, so the window's own frame is set along
    // with the screen's size.
    ui::Screen::mainScreen().configure({320, double(h)}, 2);
    window->setFrame(ui::Rect(0, 0, 320, h));
    std::vector<std::string> files;
    // Seven pictures, 60 to 120 pixels wide, and one video share one album, so the same album
    // reads 7 on the picture road and 1 on the video road.
    for (int i = 0; i < 7; ++i) files.push_back(writeFile("p" + std::to_string(i) + ".jpg", jpeg(60 + 10 * i, 40)));
    files.push_back(fixturePath("media/clip-2s.mp4"));
    ASSERT_TRUE(dev::AssetsLibrary::addToAlbum("旅行", files));
    auto picker = std::make_shared<ImagePickerViewController>();
    picker->setDataDirId(0);
    push(picker);
    shot("picker");

    ASSERT_TRUE(driver.tap("旅行 (7)"));
    auto* chooser = dynamic_cast<ImageChooseViewController*>(nav->topViewController());
    ASSERT_TRUE(chooser);
    // The tap has just brought the chooser up; its table needs laying out before the first row can
    // be asked for its cell.
    window->layoutIfNeeded();
    auto row = std::dynamic_pointer_cast<AlbumContentsCell>(chooser->mediaListView().tableViewImage().cellForRowAtIndexPath({0, 0}));
    ASSERT_TRUE(row);
    tap(centreOf(*row->arrayThumbs()[1]));
    shot("chooser");
    // Both indicators are called up directly with no import running, so nothing changes their
    // texts during the shots. The progress is hidden before the bubble comes, which keeps each
    // shot to one of them.
    chooser->showImportExportIndicator(fnd::format(text("Rolling the pictures from system ablum, %d / %d, please waiting...,for your "
                                                        "privace，after rolling, please delete the rolled pictures in system ablum"),
                                                   {1L, 2L}));
    shot("progress");
    chooser->hideImportExportIndicator();
    chooser->indicatorWarning(text("Sorry! 20 pictures each time"));
    shot("bubble");
    nav->popToRootViewControllerAnimated(false);

    // The video road: the albums holding a video, then the album's videos.
    auto videos = std::make_shared<VideoPickerViewController>();
    videos->setDataDirId(0);
    push(videos);
    shot("video-picker");
    ASSERT_TRUE(driver.tap("旅行 (1)")) << driver.lastError();
    ASSERT_TRUE(dynamic_cast<VideoChooseViewController*>(nav->topViewController()));
    driver.wait(1);
    shot("video-chooser");
    nav->popToRootViewControllerAnimated(false);

    ASSERT_TRUE(vault().createAudio("1234", 2));
    push(std::make_shared<PrivacyViewController>());
    shot("privacy");
    nav->popToRootViewControllerAnimated(false);
    driver.wait(1);

    // There is no owner here, so the entry has to come up with nobody to ask or tell.
    auto input = std::make_shared<UIAlbumNameInput>("", nullptr, text("Rename Audio Title"));
    input->showKeyBoard();
    driver.wait(1);
    shot("input");
    // The entry was never pushed, so popping the navigation would not close it.
    input->passWordInputExitWithoutAnimation();
}

// Heights in points over a fixed width of 320.
INSTANTIATE_TEST_SUITE_P(PhoneSizes, MediaScreensLook, testing::Values(480, 568));

}  // namespace
