// The vault's photo albums: the grid of tiles and its empty shelves at both screen heights, edit
// mode and what the default album refuses, making and renaming albums against the names already
// taken, deleting albums with their pictures, and counts after photos moved.
#include "AlbumScreenTest.h"
#include "UI/ActionSheet.h"
#include "UI/Button.h"
#include "UI/NavigationController.h"
#include "UI/Screen.h"
#include "ZadiviDav/Controllers/AlbumChooseViewController.h"
#include "ZadiviDav/Controllers/PictureSafeViewController.h"
#include "ZadiviDav/Views/Base/UIAlbumNameInput.h"
#include "ZadiviDav/Views/Media/AlbumLayerCell.h"
#include "ZadiviDav/Views/Media/PicSafeView.h"

namespace {

class PhotoAlbums : public AlbumScreenTest {
protected:
    std::shared_ptr<PictureSafeViewController> openAlbums() {
        auto albums = std::make_shared<PictureSafeViewController>();
        push(albums);
        window->layoutIfNeeded();
        return albums;
    }
    static AlbumLayerCell* row(PictureSafeViewController& s, int r) {
        return dynamic_cast<AlbumLayerCell*>(s.picSafeView().albumTableView().cellForRowAtIndexPath({0, r}).get());
    }
    // The tiles a row shows: each album's name and count label ("" when hidden), "+" for the add tile.
    static std::vector<std::string> tiles(PictureSafeViewController& s, int r) {
        std::vector<std::string> shown;
        AlbumLayerCell* cell = row(s, r);
        if (!cell) return shown;
        for (const auto& tile : cell->arrayAlbums()) {
            if (tile->isHidden()) continue;
            const std::string name = tile->lblAlbumName().text();
            const std::string count = tile->lblAlbumCount().isHidden() ? "" : " " + tile->lblAlbumCount().text();
            shown.push_back(name.empty() ? "+" : name + count);
        }
        return shown;
    }
    void tapAddTile(PictureSafeViewController& s) {
        tapTile(s, int(s.albumLayers().size()) - 1, int(s.albumLayers().back().size()) - 1);
    }
    void tapTile(PictureSafeViewController& s, int r, int column) {
        window->layoutIfNeeded();
        AlbumLayerCell* cell = row(s, r);
        ASSERT_TRUE(cell);
        tap(centreOf(cell->arrayAlbums()[std::size_t(column)]->btnAlbumIcon()));
    }
    static std::string defaultName() { return kDefaultAlbum; }
};

// Only the default album: one row of two tiles over empty shelves, two of them on the 3.5-inch
// screen and three on the 4-inch one; editing counts one album and the default album refuses to
// be chosen.
TEST_F(PhotoAlbums, TheDefaultAlbumAloneAndWhatEditingAllowsOnIt) {
    for (int height : {480, 568}) {
        ui::Screen::mainScreen().configure({320, double(height)}, 1);
        window->setFrame(ui::Rect(0, 0, 320, height));
        auto albums = openAlbums();
        EXPECT_EQ(albums->picSafeView().albumTableView().numberOfRowsInSection(0), height == 480 ? 3 : 4) << height;
        EXPECT_EQ(tiles(*albums, 0), (std::vector<std::string>{defaultName(), "+"}));
        EXPECT_TRUE(tiles(*albums, 1).empty());

        albums->editOrCancelOnAlbum();
        window->layoutIfNeeded();
        EXPECT_EQ(albums->picSafeView().lblSelectedNum().text(), fnd::format(text("Total Albums %d"), {1L}));
        EXPECT_EQ(tiles(*albums, 0), (std::vector<std::string>{defaultName()}));  // no add tile while editing
        tapTile(*albums, 0, 0);
        ASSERT_TRUE(albums->indicatorWarning());
        EXPECT_FALSE(albums->indicatorWarning()->isHidden());
        EXPECT_EQ(albums->indicatorWarning()->lblIndicator()->text(), text("Default Album can not be edited"));
        EXPECT_TRUE(albums->selection().empty());
        advance(1.1);
        EXPECT_TRUE(albums->indicatorWarning()->isHidden());
        nav->popToRootViewControllerAnimated(false);
    }
    ui::Screen::mainScreen().configure({320, 480}, 1);
}

// Edit mode asked for through the plain view-controller interface (as an edit button or a container
// asks) is the screen's own: its tools show, the add tile goes, and leaving it puts them back.
TEST_F(PhotoAlbums, EditingAskedThroughTheBaseControllerIsTheScreensOwn) {
    makeAlbum("Trip");
    auto albums = openAlbums();
    ui::ViewController& base = *albums;
    base.setEditing(true, false);
    window->layoutIfNeeded();
    EXPECT_TRUE(albums->isEditing());
    EXPECT_FALSE(albums->picSafeView().btnDeleteAlbum().isHidden());
    EXPECT_TRUE(albums->picSafeView().btnAddPics().isHidden());
    EXPECT_EQ(tiles(*albums, 0), (std::vector<std::string>{defaultName(), "Trip"}));
    base.setEditing(false, false);
    window->layoutIfNeeded();
    EXPECT_FALSE(base.isEditing());
    EXPECT_TRUE(albums->picSafeView().btnDeleteAlbum().isHidden());
    EXPECT_EQ(tiles(*albums, 0), (std::vector<std::string>{defaultName(), "Trip", "+"}));
}

// Two more albums make a full first row; the add tile alone on the second goes while editing. A
// tile ticks and unticks; two ticked leave nothing to rename.
TEST_F(PhotoAlbums, TilesTickInEditModeAndRenameWantsExactlyOne) {
    makeAlbum("Trip");
    makeAlbum("Family");
    storePhotos(0, 2);
    auto albums = openAlbums();
    ASSERT_TRUE(settle());
    EXPECT_EQ(tiles(*albums, 0), (std::vector<std::string>{defaultName() + " " + fnd::format(text("%@张"), {"2"}), "Family", "Trip"}));
    EXPECT_EQ(tiles(*albums, 1), (std::vector<std::string>{"+"}));
    ASSERT_TRUE(row(*albums, 0)->arrayAlbums()[0]->btnAlbumIcon().imageForState(ui::ControlStateNormal));  // the cover came

    albums->editOrCancelOnAlbum();
    window->layoutIfNeeded();
    EXPECT_TRUE(tiles(*albums, 1).empty());
    tapTile(*albums, 0, 1);
    EXPECT_EQ(albums->albumNeedRename()->valueForKey("dirName").asString(""), "Family");
    EXPECT_TRUE(albums->picSafeView().btnRenameAlbum().isEnabled());
    tapTile(*albums, 0, 2);
    EXPECT_EQ(albums->selection(), (std::set<int>{1, 2}));
    EXPECT_FALSE(albums->albumNeedRename());
    EXPECT_FALSE(albums->picSafeView().btnRenameAlbum().isEnabled());
    EXPECT_EQ(albums->picSafeView().lblSelectedNum().text(), fnd::format(text("Selected %d Albums"), {2L}));
    tapTile(*albums, 0, 2);
    EXPECT_EQ(albums->selection(), (std::set<int>{1}));
    EXPECT_TRUE(row(*albums, 0)->arrayAlbums()[1]->showCheckImgv());
}

// A photo album's exact name is taken; a video folder's name or another letter case is not; an
// album renamed to its own name meets its own.
TEST_F(PhotoAlbums, NamesAlreadyTakenAreRefusedAndTheEntryStaysOpen) {
    makeAlbum("Trip");
    ASSERT_EQ(vault().createDirectory("Clips", SafeBoxFileType::kVideo), 0);
    auto albums = openAlbums();
    const struct {
        const char* name;
        bool refused;
    } cases[] = {{"Trip", true}, {"Clips", false}, {"trip", false}};
    for (const auto& c : cases) {
        tapAddTile(*albums);
        ASSERT_TRUE(albums->albumInput()) << c.name;
        ASSERT_TRUE(driver.type(std::string(c.name) + "\n")) << driver.lastError() << c.name;
        if (c.refused) {
            EXPECT_EQ(alertMessage(), fnd::format(text("This album had exist,Pls re-edit"), {c.name}));
            EXPECT_TRUE(albums->albumInput()->isShown());
            ASSERT_TRUE(driver.pressAlertButton(text("OK")));
            albums->albumInput()->passWordInputExitWithoutAnimation();
        } else {
            EXPECT_FALSE(albums->albumInput()->isShown()) << c.name;
            // The first albums made bring the advice to export before uninstalling.
            EXPECT_EQ(alertMessage(), text("Album is created.If you uninstall the app, you will lost your all data. please export "
                                           "your data before uninstall the app."));
            ASSERT_TRUE(driver.pressAlertButton(text("I know it")));
        }
    }
    EXPECT_EQ(albums->albumLayers().size(), 2u);  // default, Trip, Clips, trip and the add tile

    albums->editOrCancelOnAlbum();
    window->layoutIfNeeded();
    tapTile(*albums, 0, 1);
    const std::string own = albums->albumNeedRename()->valueForKey("dirName").asString("");
    press(albums->picSafeView().btnRenameAlbum());
    ASSERT_TRUE(driver.type(own + "\n"));
    EXPECT_EQ(alertMessage(), fnd::format(text("This album had exist,Pls re-edit"), {own}));
}

// Deleting two albums removes them with every file of their pictures; the default album stays.
TEST_F(PhotoAlbums, DeletedAlbumsTakeTheirPicturesWithThem) {
    const std::int64_t trip = makeAlbum("Trip"), family = makeAlbum("Family");
    storePhotos(trip, 2);
    storePhotos(family, 1);
    storePhotos(0, 1);
    std::vector<std::string> gone = photoNames(trip);
    gone.push_back(photoNames(family)[0]);
    auto screen = openAlbums();
    screen->editOrCancelOnAlbum();
    window->layoutIfNeeded();
    tapTile(*screen, 0, 1);
    tapTile(*screen, 0, 2);
    press(screen->picSafeView().btnDeleteAlbum());
    ASSERT_TRUE(driver.pressAlertButton(text("Delete albums")));
    ASSERT_TRUE(settle());
    EXPECT_EQ(loadingText(*screen), text("Delete Album is completed"));
    EXPECT_EQ(albums().size(), 1u);
    for (const auto& name : gone) EXPECT_FALSE(pictureFilesExist(name)) << name;
    EXPECT_EQ(vault().getTotalPicsWithDirId(0), 1u);
    EXPECT_TRUE(screen->selection().empty());
    EXPECT_TRUE(screen->isEditing());
}

// Photos moved in an album's grid show in the counts when the albums come back.
TEST_F(PhotoAlbums, MovedPhotosShowInTheCountsWhenTheAlbumsComeBack) {
    makeAlbum("Trip");
    storePhotos(0, 3);
    auto albums = openAlbums();
    tapTile(*albums, 0, 0);
    driver.wait(1);
    auto* grid = dynamic_cast<ImageShowViewController*>(nav->topViewController());
    ASSERT_TRUE(grid);
    ASSERT_TRUE(settle());
    grid->changeEditCancelStatus();
    tapItem(*grid, 0);
    tapItem(*grid, 1);
    press(*grid->btnMove());
    ASSERT_TRUE(driver.tap("Trip"));
    ASSERT_TRUE(driver.pressAlertButton(text("OK")));
    driver.wait(1);
    ASSERT_TRUE(driver.back());
    driver.wait(1);
    window->layoutIfNeeded();
    const std::string one = " " + fnd::format(text("%@张"), {"1"}), two = " " + fnd::format(text("%@张"), {"2"});
    EXPECT_EQ(tiles(*albums, 0), (std::vector<std::string>{defaultName() + one, "Trip" + two, "+"}));
}

}  // namespace
