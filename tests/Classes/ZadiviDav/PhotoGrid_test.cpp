// An album's photo grid: exporting the selected photos one after another into the saved photos
// (what a peer decoder reads of them), stopping and going on, deleting the exported ones, an
// export cut short and reported when its album opens, moving photos through the album chooser.
#include <cstdio>

#include "AlbumScreenTest.h"
#include "AppShell/FeatureCount.h"
#include "Foundation/NotificationCenter.h"
#include "TrelvaneWorks/UpdateIndicator.h"
#include "UI/Application.h"
#include "UI/ActionSheet.h"
#include "UI/Button.h"
#include "UI/NavigationController.h"
#include "ZadiviDav/Controllers/AlbumChooseViewController.h"
#include "ZadiviDav/Views/Base/BaseListView.h"

namespace {

int counted(int event) { return FeatureCount::sharedFetureCount().counts()[std::size_t(FeatureCount::slotOf(event))]; }

// What djpeg makes of a JPEG: the width and height of the picture it decodes.
std::pair<int, int> djpegSize(const std::string& file) {
    FILE* p = ::popen(("djpeg -pnm '" + file + "' 2>/dev/null").c_str(), "r");
    if (!p) return {-1, -1};
    char magic[3] = {};
    int w = -1, h = -1;
    if (std::fscanf(p, "%2s %d %d", magic, &w, &h) != 3 || std::string(magic) != "P6") w = h = -1;
    char buf[4096];
    while (std::fread(buf, 1, sizeof buf, p) > 0) {
    }
    return ::pclose(p) == 0 ? std::pair{w, h} : std::pair{-1, -1};
}

class PhotoGrid : public AlbumScreenTest {
protected:
    std::shared_ptr<ImageShowViewController> gridWithSelection(std::int64_t dirId, std::vector<int> items) {
        auto grid = openGrid(dirId);
        EXPECT_TRUE(settle());
        grid->changeEditCancelStatus();
        for (int i : items) tapItem(*grid, i);
        return grid;
    }
    // Export and "Export to Cameraroll" (a sheet of one choice for several photos).
    // The sheet's button is pressed in place, so that nothing of the export runs before the test
    // looks.
    void startExport(ImageShowViewController& grid) {
        press(grid.mediaListView().btnLeft());
        auto shown = ui::PopupView::shownPopups();
        ASSERT_FALSE(shown.empty());
        shown.back()->pressButton(shown.back()->indexOfButtonTitle(text("Export to Cameraroll")));
    }
    static std::string progress(ImageShowViewController& grid) {
        auto* panel = grid.updateIndicator();
        return panel && !panel->isHidden() ? panel->lblIndicator().text() : std::string();
    }
    // Runs the main loop until the export has ended, noting each progress text it showed.
    std::vector<std::string> runExport(ImageShowViewController& grid) {
        std::vector<std::string> seen{progress(grid)};
        while (grid.isExporting()) {
            const std::string before = progress(grid);
            if (!fnd::RunLoop::main().runUntil([&] { return progress(grid) != before || !grid.isExporting(); }, 20)) break;
            if (grid.isExporting()) seen.push_back(progress(grid));
        }
        return seen;
    }
    static std::string exporting(long done, long total) {
        return fnd::format(text("Exporting the photos （%d/%d）, please waiting"), {done, total});
    }
    static std::vector<std::string> savedPhotoFiles() {
        std::vector<std::string> files;
        for (const auto& name : fnd::FileManager::contentsOfDirectory(dev::AssetsLibrary::folderPath()))
            if (name != "Library.plist") files.push_back(fnd::path::join(dev::AssetsLibrary::folderPath(), name));
        std::sort(files.begin(), files.end());
        return files;
    }
};

// The three saves follow one another, each counted; what lands in the saved photos is the
// full-size picture, as a peer decoder reads it.
TEST_F(PhotoGrid, ExportingThreePhotosSavesThemWholeOneAfterAnother) {
    storePhotos(0, 3, 600);
    auto grid = gridWithSelection(0, {0, 1, 2});
    const int before = counted(10020);
    startExport(*grid);
    EXPECT_EQ(runExport(*grid), (std::vector<std::string>{exporting(0, 3), exporting(1, 3), exporting(2, 3)}));
    EXPECT_EQ(counted(10020), before + 3);
    EXPECT_EQ(dev::AssetsLibrary::numberOfAssetsInGroup("Saved Photos"), 3);
    EXPECT_EQ(driver.alertButtons(), (std::vector<std::string>{text("Cancel"), text("Delete")}));
    std::vector<std::pair<int, int>> sizes;
    for (const auto& file : savedPhotoFiles()) sizes.push_back(djpegSize(file));
    std::sort(sizes.begin(), sizes.end());
    EXPECT_EQ(sizes, (std::vector<std::pair<int, int>>{{600, 30}, {601, 30}, {602, 30}}));
}

// Stopping during the second save lets it complete and starts no third; going on exports the
// third and then asks about deleting. Deleting removes exactly the exported photos.
TEST_F(PhotoGrid, AStoppedExportGoesOnAndItsPhotosCanBeDeleted) {
    storePhotos(0, 4);
    auto grid = gridWithSelection(0, {0, 2, 3});
    const auto names = itemNames(*grid);
    startExport(*grid);
    ASSERT_TRUE(fnd::RunLoop::main().runUntil([&] { return grid->exportedCount() == 2; }, 20));
    grid->btnUpdateCancelClick();  // the second save is on its way
    ASSERT_TRUE(settle());
    EXPECT_EQ(dev::AssetsLibrary::numberOfAssetsInGroup("Saved Photos"), 2);
    EXPECT_EQ(driver.alertButtons(), (std::vector<std::string>{text("Quit exporting"), text("Continue export")}));
    ASSERT_TRUE(driver.pressAlertButton(text("Continue export")));
    ASSERT_TRUE(settle());
    EXPECT_EQ(dev::AssetsLibrary::numberOfAssetsInGroup("Saved Photos"), 3);

    const int deleted = counted(10022);
    ASSERT_TRUE(driver.pressAlertButton(text("Delete")));
    driver.wait(1);
    EXPECT_EQ(photoNames(0), (std::vector<std::string>{names[1]}));
    for (int i : {0, 2, 3}) EXPECT_FALSE(pictureFilesExist(names[std::size_t(i)])) << i;
    EXPECT_TRUE(pictureFilesExist(names[1]));
    EXPECT_EQ(counted(10022), deleted + 3);
    EXPECT_EQ(grid->itemInfos().size(), 1u);
}

// A picture whose full-size file does not read ends the export with its error, and the vault's
// inactivity lock is back.
TEST_F(PhotoGrid, AnUnreadablePictureEndsTheExportWithItsError) {
    storePhotos(0, 2);
    auto grid = gridWithSelection(0, {0, 1});
    fnd::FileManager::writeFile(fnd::path::join(imageFolderPath(), itemNames(*grid)[1]), fnd::Data(64, 'x'));
    vault().setCanAutoLock(false);
    startExport(*grid);
    runExport(*grid);
    EXPECT_EQ(dev::AssetsLibrary::numberOfAssetsInGroup("Saved Photos"), 1);
    EXPECT_EQ(alertMessage(), text("Sorry! the photos export fail"));
    EXPECT_TRUE(vault().canAutoLock());
    EXPECT_FALSE(grid->isEditMode());
}

// Going to the background during an export of album A: the record waits for A's grid, which tells
// it once; B's grid leaves it alone.
TEST_F(PhotoGrid, AnExportCutShortIsToldOnceWhenItsAlbumOpens) {
    const std::int64_t a = makeAlbum("A"), b = makeAlbum("B");
    storePhotos(a, 3);
    storePhotos(b, 1);
    auto grid = gridWithSelection(a, {0, 1, 2});
    startExport(*grid);
    fnd::NotificationCenter::defaultCenter().post(ui::ApplicationDidEnterBackgroundNotification);
    nav->popToRootViewControllerAnimated(false);
    grid.reset();
    ASSERT_TRUE(settle());
    ASSERT_TRUE(vault().getInterruptOperation());
    const std::string told = fnd::format(text("something interrupt the application last time, total image is %d, operation success "
                                              "operation photos is %d"),
                                         {3L, 1L});
    auto other = openGrid(b);
    EXPECT_NE(loadingText(*other), told);
    EXPECT_TRUE(vault().getInterruptOperation());
    nav->popToRootViewControllerAnimated(false);
    auto own = openGrid(a);
    EXPECT_EQ(loadingText(*own), told);
    EXPECT_FALSE(vault().getInterruptOperation());
    nav->popToRootViewControllerAnimated(false);
    auto again = openGrid(a);
    EXPECT_NE(loadingText(*again), told);
}

}  // namespace

namespace {

// The chooser lists the other albums; Cancel moves nothing, OK moves the photos and the grid reads
// its album again when it shows.
TEST_F(PhotoGrid, ThePhotosMoveOnlyAfterConfirmation) {
    const std::int64_t a = makeAlbum("旅行");
    makeAlbum("Family");
    storePhotos(0, 2);
    auto grid = gridWithSelection(0, {1});
    ASSERT_TRUE(grid->btnMove());
    ui::TableView* table = nullptr;
    for (const char* answer : {"Cancel", "OK"}) {
        press(*grid->btnMove());
        auto* chooser = dynamic_cast<AlbumChooseViewController*>(nav->topViewController());
        ASSERT_TRUE(chooser);
        table = &chooser->listView().tableView();
        std::vector<std::string> rows;
        for (int r = 0; r < table->numberOfRowsInSection(0); ++r)
            rows.push_back(dynamic_cast<ui::Label*>(table->cellForRowAtIndexPath({0, r})->contentView().viewWithTag(
                                                        AlbumChooseViewController::kNameTag))
                               ->text());
        EXPECT_EQ(rows, (std::vector<std::string>{"Family", "旅行"}));  // newest first, as the store orders them
        ASSERT_TRUE(driver.tap("旅行"));
        EXPECT_EQ(alertMessage(), fnd::format(text("Do you want to move the selected %d photos to %@ ?"), {1L, "旅行"}));
        ASSERT_TRUE(driver.pressAlertButton(text(answer)));
        driver.wait(1);
        EXPECT_EQ(nav->topViewController(), grid.get());
        if (std::string(answer) == "Cancel") {
            EXPECT_EQ(vault().getTotalPicsWithDirId(a), 0u);
            grid->changeEditCancelStatus();
            grid->changeEditCancelStatus();
            tapItem(*grid, 1);
        }
    }
    EXPECT_EQ(vault().getTotalPicsWithDirId(a), 1u);
    EXPECT_EQ(vault().getTotalPicsWithDirId(0), 1u);
    EXPECT_EQ(grid->itemInfos().size(), 1u);
}

TEST_F(PhotoGrid, EveryPhotoShowsItsThumbnail) {
    storePhotos(0, 5);
    auto grid = openGrid(0);
    ASSERT_TRUE(settle());
    window->layoutIfNeeded();
    for (int r = 0; r < 2; ++r) {
        auto cell = std::dynamic_pointer_cast<AlbumContentsCell>(grid->mediaListView().tableViewImage().cellForRowAtIndexPath({0, r}));
        ASSERT_TRUE(cell);
        for (int c = 0; c < (r == 0 ? 4 : 1); ++c) EXPECT_TRUE(cell->arrayThumbs()[std::size_t(c)]->contentImageView()->image()) << r << c;
    }
}

}  // namespace
