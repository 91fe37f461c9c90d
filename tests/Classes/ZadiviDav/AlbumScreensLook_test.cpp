// The albums, the album chooser, the photo grid and viewer, the system picker's import bar, the
// video grid and the player, drawn at both screen heights: only bundle pictures, and every fixed
// text inside its frame.
#include "AlbumScreenTest.h"
#include "Device/LocationManager.h"
#include "Device/SystemVersion.h"
#include "UI/Button.h"
#include "UI/Image.h"
#include "UI/MoviePlayerViewController.h"
#include "UI/NavigationController.h"
#include "UI/Screen.h"
#include "UI/Text.h"
#include "ZadiviDav/Controllers/AlbumChooseViewController.h"
#include "ZadiviDav/Controllers/PictureFullscreenViewController.h"
#include "ZadiviDav/Controllers/PictureSafeViewController.h"
#include "ZadiviDav/Controllers/VideoShowViewController.h"
#include "support/Fixtures.h"

namespace {

// The parameter is the screen height in points; it sets the screen and window size and ends up in
// the picture file names.
class AlbumScreensLook : public AlbumScreenTest, public testing::WithParamInterface<int> {
protected:
    void TearDown() override {
        // The test changes the system version and the main screen for the whole process, so both
        // are put back before the base teardown, also when an assertion ended the test early.
        dev::setSystemVersion("6.1.3");
        ui::Screen::mainScreen().configure({320, 480}, 1);
        AlbumScreenTest::TearDown();
    }
    // Lays out, settles, waits and lays out again, so that late changes are in the picture. A
    // failed ASSERT in here leaves only this helper; the calling test goes on with its next step.
    void shot(const std::string& name) {
        window->layoutIfNeeded();
        ASSERT_TRUE(settle());
        driver.wait(0.5);  // animations end
        window->layoutIfNeeded();
        // The count is cleared right before the drawing, so the names read afterwards belong to
        // this picture alone.
        ui::Image::resetPlaceholderCount();
        ASSERT_TRUE(driver.shot(fnd::Sandbox::tmp() + "/" + name + "-" + std::to_string(GetParam()) + ".png"));
        EXPECT_EQ(ui::Image::placeholderNamesDrawn(), std::vector<std::string>{}) << name;
        for (ui::Window* w : {window.get()}) expectTextsFit(*w, name);
    }
    // Every label that shows a text the app chose holds it whole on its lines.
    static void expectTextsFit(ui::View& v, const std::string& name) {
        // A hidden or fully transparent view is skipped together with its subviews, since none of
        // them can be seen.
        if (v.isHidden() || v.alpha() == 0) return;
        if (auto* label = dynamic_cast<ui::Label*>(&v); label && !label->text().empty() && label->numberOfLines() == 1) {
            // Only one-line labels are measured. Half a point is allowed for rounding: a text of
            // 100.4 fits a label 100 wide, one of 100.6 doesn't.
            const double needed = ui::sizeWithFont(label->text(), label->font()).width;
            EXPECT_LE(needed, label->bounds().width() + 0.5) << name << ": \"" << label->text() << "\"";
        }
        for (auto& child : v.subviews()) expectTextsFit(*child, name);
    }
};

TEST_P(AlbumScreensLook, TheAlbumScreensDrawOnlyBundlePicturesAndWholeTexts) {
    const int h = GetParam();
    // The screen is configured before any controller is made, and the window is resized to match
    // it, so both heights get their own layout.
    ui::Screen::mainScreen().configure({320, double(h)}, 2);
    window->setFrame(ui::Rect(0, 0, 320, h));
    const std::int64_t trip = makeAlbum("旅行");
    makeAlbum("家人");
    // Six photos, 300 to 305 wide, fill one grid row of four and half of the next.
    storePhotos(0, 6, 300);
    storePhotos(trip, 1);

    auto albums = std::make_shared<PictureSafeViewController>();
    push(albums);
    shot("albums");
    albums->editOrCancelOnAlbum();
    shot("albums-editing");
    // The same call that started the editing ends it, so the albums are left in their normal
    // state.
    albums->editOrCancelOnAlbum();

    auto grid = openGrid(0);
    shot("grid");
    grid->changeEditCancelStatus();
    tapItem(*grid, 1);
    shot("grid-editing");
    press(*grid->btnMove());
    shot("chooser");
    // Leaves the chooser for the grid, which is still in editing mode; that has to be switched off
    // before the tap on item 0 can open the viewer.
    nav->popViewControllerAnimated(false);
    grid->changeEditCancelStatus();
    tapItem(*grid, 0);
    driver.wait(1);
    tap({160, 240});
    driver.wait(1);
    shot("viewer");
    nav->popToRootViewControllerAnimated(false);

    // The system picker dressed for an import on an older system.
    dev::setSystemVersion("5.1");
    dev::LocationManager::setAuthorizationStatus(dev::LocationAuthorizationStatus::Denied);
    vault().setShowAlertWhenLocationServiceOff(3);
    ASSERT_TRUE(dev::AssetsLibrary::addToAlbum("Trip", {writeFile("p.jpg", jpeg(80, 60))}));
    push(albums);
    albums->adding().importPhotosWithNoLocation();
    driver.wait(1);
    // The picker's rows show the album name with its number of items, hence "Trip (1)" for one
    // added file.
    ASSERT_TRUE(driver.tap("Trip (1)"));
    ASSERT_TRUE(driver.tap("p.jpg"));
    shot("picker-bar");
    albums->adding().picker()->cancel();
    driver.wait(1);
    nav->popToRootViewControllerAnimated(false);

    auto videos = std::make_shared<VideoShowViewController>();
    push(videos);
    ASSERT_TRUE(dev::AssetsLibrary::addToAlbum("Clips", {fixturePath("media/clip-3s-turned.mov")}));
    videos->importVideosWithNoLocation();
    driver.wait(1);
    ASSERT_TRUE(driver.tap("Clips (1)"));
    ASSERT_TRUE(driver.tap("clip-3s-turned.mov"));
    // Alerts left by the import are pressed away one by one through their first button. A press
    // that fails ends the test, so the loop can't spin on an alert that stays.
    driver.wait(1);
    while (!driver.alertButtons().empty()) ASSERT_TRUE(driver.pressAlertButton(driver.alertButtons().front()));
    shot("videos");
    tapItem(*videos, 0);
    ASSERT_TRUE(settle());
    driver.wait(1);
    shot("player");
}

// Runs the whole walk twice, at 480 and at 568 points.
INSTANTIATE_TEST_SUITE_P(PhoneSizes, AlbumScreensLook, testing::Values(480, 568));

}  // namespace
