// The full-screen photo viewer: the step buttons at the ends, deleting the photo shown as the user
// moved forwards or backwards, the bars and the status bar, an export and its delete question, and
// pages that are never deciphered once far away or once the vault locked.
#include <atomic>
#include <chrono>
#include <thread>

#include "AlbumScreenTest.h"
#include "AppShell/FeatureCount.h"
#include "UI/Application.h"
#include "UI/Button.h"
#include "UI/ImageView.h"
#include "UI/NavigationController.h"
#include "ZadiviDav/Controllers/PictureFullscreenViewController.h"

namespace {

class PhotoViewer : public AlbumScreenTest {
protected:
    // The album's grid, then the viewer on photo `page` as a tap in the grid opens it.
    std::shared_ptr<PictureFullscreenViewController> openViewer(int photos, int page) {
        storePhotos(0, photos);
        grid = openGrid(0);
        EXPECT_TRUE(settle());
        names = itemNames(*grid);
        tapItem(*grid, page);
        driver.wait(1);
        auto viewer = std::dynamic_pointer_cast<PictureFullscreenViewController>(nav->topViewController()->shared_from_this());
        EXPECT_TRUE(viewer);
        EXPECT_TRUE(settle());
        return viewer;
    }
    static std::string title(PictureFullscreenViewController& v) { return v.lblTitle().text(); }
    static std::string shownAs(int page, int count) { return fnd::format(" %d / %d", {long(page), long(count)}); }
    // A swipe of one page across the viewer, to the right (back) or to the left (on).
    void swipe(bool back) {
        ASSERT_TRUE(back ? driver.swipe(ui::Point{60, 240}, ui::Point{300, 240}) : driver.swipe(ui::Point{300, 240}, ui::Point{60, 240}));
        driver.wait(1);
    }

    std::shared_ptr<ImageShowViewController> grid;
    std::vector<std::string> names;
};

TEST_F(PhotoViewer, TheStepButtonsStopAtTheEnds) {
    const struct {
        int photos, page;
        bool previous, next;
    } cases[] = {{3, 0, false, true}, {3, 1, true, true}, {3, 2, true, false}, {1, 0, false, false}};
    for (const auto& c : cases) {
        auto viewer = openViewer(c.photos, c.page);
        EXPECT_EQ(title(*viewer), shownAs(c.page + 1, c.photos));
        EXPECT_EQ(viewer->btnPre().isEnabled(), c.previous) << c.photos << " " << c.page;
        EXPECT_EQ(viewer->btnNext().isEnabled(), c.next) << c.photos << " " << c.page;
        nav->popToRootViewControllerAnimated(false);
        removeAllPhotos(0);
    }
}

// Deleting the last photo after moving forwards shows the new last one; deleting photo 0 after
// moving backwards shows the new photo 0; the title follows.
TEST_F(PhotoViewer, ADeletionShowsTheNeighbourTheUserMovedTowards) {
    const struct {
        int open;
        bool swipeBack;
        int shown;  // the page shown after the deletion
        int deleted;
    } cases[] = {{1, false, 1, 2}, {1, true, 0, 0}};
    for (const auto& c : cases) {
        auto viewer = openViewer(3, c.open);
        swipe(c.swipeBack);
        ASSERT_EQ(viewer->imageViewer().currentPageIndex(), c.deleted);
        const int before = FeatureCount::sharedFetureCount().counts()[std::size_t(FeatureCount::slotOf(10022))];
        viewer->showDeleteActionSheet();
        ASSERT_TRUE(driver.pressAlertButton(text("Delete")));
        driver.wait(1);
        ASSERT_TRUE(settle());
        EXPECT_EQ(viewer->imageViewer().currentPageIndex(), c.shown);
        EXPECT_EQ(title(*viewer), shownAs(c.shown + 1, 2));
        EXPECT_FALSE(pictureFilesExist(names[std::size_t(c.deleted)]));
        EXPECT_EQ(vault().getTotalPicsWithDirId(0), 2u);
        EXPECT_EQ(FeatureCount::sharedFetureCount().counts()[std::size_t(FeatureCount::slotOf(10022))], before + 1);
        auto* page = dynamic_cast<ImageViewerCell*>(viewer->imageViewer().laidPage(c.shown));
        ASSERT_TRUE(page);
        EXPECT_TRUE(page->imgvContent().image());
        EXPECT_TRUE(grid->isDataChanged());
        nav->popToRootViewControllerAnimated(false);
        removeAllPhotos(0);
    }
}

TEST_F(PhotoViewer, DeletingTheOnlyPhotoGoesBackToTheGrid) {
    auto viewer = openViewer(1, 0);
    viewer->showDeleteActionSheet();
    ASSERT_TRUE(driver.pressAlertButton(text("Delete")));
    driver.wait(1);
    EXPECT_EQ(nav->topViewController(), grid.get());
    EXPECT_TRUE(grid->itemInfos().empty());  // read again as it came back
}

TEST_F(PhotoViewer, TapsShowAndHideTheBarsWithTheStatusBar) {
    auto viewer = openViewer(2, 0);
    auto& app = ui::Application::sharedApplication();
    EXPECT_TRUE(app.isStatusBarHidden());
    EXPECT_EQ(viewer->imageViewTop().alpha(), 0);
    for (bool shown : {true, false}) {
        tap({160, 240});
        EXPECT_EQ(viewer->barsHidden(), !shown);
        EXPECT_EQ(app.isStatusBarHidden(), !shown);
        driver.wait(0.6);
        EXPECT_EQ(viewer->imageViewTop().alpha(), shown ? 1 : 0);
        EXPECT_EQ(viewer->imageViewBase().alpha(), shown ? 1 : 0);
    }
}

// The exported picture lands in the saved photos; "Delete" then removes it from the vault. An
// export whose screen has gone asks nothing.
TEST_F(PhotoViewer, AnExportOffersToDeleteUnlessTheScreenWent) {
    auto viewer = openViewer(2, 0);
    viewer->exportPic();
    ASSERT_TRUE(settle());
    EXPECT_EQ(dev::AssetsLibrary::numberOfAssetsInGroup("Saved Photos"), 1);
    EXPECT_EQ(alertMessage(), text("Done export photos, do you need to delete the potos you exported. if deleted, you also can "
                                   "import from your ablum"));
    ASSERT_TRUE(driver.pressAlertButton(text("Delete")));
    driver.wait(1);
    EXPECT_EQ(vault().getTotalPicsWithDirId(0), 1u);

    viewer->exportPic();
    nav->popViewControllerAnimated(false);
    ASSERT_TRUE(settle());
    EXPECT_EQ(dev::AssetsLibrary::numberOfAssetsInGroup("Saved Photos"), 2);
    EXPECT_TRUE(driver.alertButtons().empty());
}

// A page is deciphered on the viewer's queue while the main thread may fetch the album again, as
// the grid does when the user goes back to it. Here the page's load waits until that fetch has run;
// the flags that hold and free it order nothing between the threads, so anything of the album's
// records the load read itself would be a race every time, not only when the timing is unlucky.
TEST_F(PhotoViewer, APageLoadHeldPastTheGridsNewFetchStillShowsItsPhoto) {
    storePhotos(0, 2);
    grid = openGrid(0);
    ASSERT_TRUE(settle());
    struct Flags {
        std::atomic<bool> held{false}, released{false};
    };
    auto flags = std::make_shared<Flags>();
    struct Ungate {
        std::shared_ptr<Flags> flags;
        ~Ungate() {
            flags->released.store(true, std::memory_order_relaxed);
            PictureFullscreenViewController::setPageLoadGate(nullptr);
        }
    } ungate{flags};
    PictureFullscreenViewController::setPageLoadGate([flags](int) {
        flags->held.store(true, std::memory_order_relaxed);
        while (!flags->released.load(std::memory_order_relaxed)) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    });
    tapItem(*grid, 0);
    driver.wait(1);
    auto viewer = std::dynamic_pointer_cast<PictureFullscreenViewController>(nav->topViewController()->shared_from_this());
    ASSERT_TRUE(viewer);
    for (int i = 0; i < 30000 && !flags->held.load(std::memory_order_relaxed); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_TRUE(flags->held.load(std::memory_order_relaxed));

    grid->setDataChanged(true);
    nav->popViewControllerAnimated(false);  // the grid fetches its photos again as it comes back
    ASSERT_EQ(nav->topViewController(), grid.get());
    flags->released.store(true, std::memory_order_relaxed);
    ASSERT_TRUE(settle());
    auto* page = dynamic_cast<ImageViewerCell*>(viewer->imageViewer().laidPage(0));
    ASSERT_TRUE(page);
    EXPECT_TRUE(page->imgvContent().image());
}

// Far pages are not worth deciphering: only the loads around the last page asked for wait. Once
// the vault locked, no page is deciphered at all.
TEST_F(PhotoViewer, PagesFarAwayOrAfterTheLockAreNotDeciphered) {
    auto viewer = openViewer(12, 0);
    for (int page = 0; page < 12; ++page) viewer->loadPageAtIndex(page, nullptr);
    EXPECT_LE(viewer->queuedPageLoads(), 4u);  // the running one, and 9, 10, 11 at most
    ASSERT_TRUE(settle());

    nav->popToRootViewControllerAnimated(false);

    viewer = openViewer(0, 0);
    vault().setDefaultAudioName(std::nullopt);
    swipe(false);  // page 1 is laid and asked for as the swipe begins
    ASSERT_TRUE(settle());
    auto* next = dynamic_cast<ImageViewerCell*>(viewer->imageViewer().laidPage(1));
    ASSERT_TRUE(next);
    EXPECT_FALSE(next->imgvContent().image());
    EXPECT_TRUE(dynamic_cast<ImageViewerCell*>(viewer->imageViewer().laidPage(0))->imgvContent().image());
    vault().setDefaultAudioName(std::string(kKey));
}

}  // namespace
