// The thumbnail grid base: rows of four, thumbnails read in the background into their own columns,
// taps in and out of edit mode, going back while thumbnails load, and the mail results.
#include "Foundation/FileManager.h"
#include "MediaScreenTest.h"
#include "UI/MailComposeViewController.h"
#include "UI/TableView.h"
#include "ZadiviDav/Controllers/MediaListViewController.h"
#include "ZadiviDav/Data/String+SafeBox.h"
#include "ZadiviDav/Views/Media/MediaListView.h"

namespace {

// The album grid's part, as small as the base needs: the default album's pictures.
class PhotoGrid : public MediaListViewController {
public:
    std::vector<int> opened;
    void edit(bool on) {
        bEditMode_ = on;
        mediaListView().tableViewImage().setEditing(on);
        mediaListView().tableViewImage().reloadData();
    }

protected:
    void getItemInfos() override {
        marrItemInfos_ = SafeBoxDataProvider::sharedSafeBoxDataProvider().getAllPicsWithDirId(0, true).value_or(SafeBoxDataProvider::Objects{});
    }
    void selectItem(int index) override { opened.push_back(index); }
};

class MediaGrid : public MediaScreenTest {
protected:
    void store(int pictures) {
        const fnd::Data photo = jpeg(40, 30), thumb = jpeg(16, 16);
        for (int i = 0; i < pictures; ++i) ASSERT_EQ(vault().addPicWithData(photo, thumb, 0, 2), 0);
    }
    std::shared_ptr<PhotoGrid> open() {
        auto grid = std::make_shared<PhotoGrid>();
        // No run of the main loop: what the rows' batches read waits for it.
        nav->pushViewController(grid, false);
        window->layoutIfNeeded();  // the rows on screen are filled
        return grid;
    }
    static AlbumContentsCell* row(PhotoGrid& grid, int r) {
        return dynamic_cast<AlbumContentsCell*>(grid.mediaListView().tableViewImage().cellForRowAtIndexPath({0, r}).get());
    }
};

TEST_F(MediaGrid, RowsHoldFourItems) {
    for (const auto& [items, rows] : std::vector<std::pair<int, int>>{{0, 0}, {4, 1}, {5, 2}}) {
        store(items - vault().getTotalPics());
        auto grid = open();
        EXPECT_EQ(grid->mediaListView().tableViewImage().numberOfRowsInSection(0), rows) << items;
        nav->popViewControllerAnimated(false);
    }
}

// The second item is read while the first is not: it stays in column 1, and a tap there opens
// item 1.
TEST_F(MediaGrid, AThumbnailReadAloneStaysInItsColumn) {
    store(2);
    const auto pics = *vault().getAllPicsWithDirId(0, true);
    fnd::FileManager::removeItem(fnd::path::join(imageThumbFolderPath(), pics[0]->valueForKey("fileName").asString("")));
    auto grid = open();
    ASSERT_TRUE(settle());
    AlbumContentsCell* cell = row(*grid, 0);
    ASSERT_TRUE(cell);
    const auto& t = cell->arrayThumbs();
    EXPECT_FALSE(t[0]->isHidden());
    EXPECT_EQ(t[0]->contentImageView()->image(), nullptr);
    ASSERT_TRUE(t[1]->contentImageView()->image());
    EXPECT_EQ(t[1]->contentImageView()->image()->pixelWidth(), 16);
    EXPECT_TRUE(t[2]->isHidden());
    EXPECT_EQ(grid->thumbnailCache().size(), 1u);
    tap(centreOf(*t[1]));
    EXPECT_EQ(grid->opened, (std::vector<int>{1}));
    EXPECT_FALSE(t[1]->isShowingSelection());  // a tap outside edit mode leaves no highlight
}

TEST_F(MediaGrid, EditModeTicksAndUnticksEachItemOnce) {
    store(6);
    auto grid = open();
    ASSERT_TRUE(settle());
    grid->edit(true);
    AlbumContentsCell* second = row(*grid, 1);
    ASSERT_TRUE(second);
    tap(centreOf(*second->arrayThumbs()[1]));  // item 5
    tap(centreOf(*second->arrayThumbs()[0]));  // item 4
    tap(centreOf(*second->arrayThumbs()[1]));  // item 5 again: unticked
    EXPECT_EQ(grid->selectedItems(), (std::set<int>{4}));
    EXPECT_TRUE(second->arrayThumbs()[0]->isShowingSelection());
    EXPECT_TRUE(second->arrayThumbs()[1]->isDimmed());
    EXPECT_TRUE(grid->opened.empty());
}

// Going back drops the queued batches and lets nothing a stopped batch read reach the screen.
TEST_F(MediaGrid, GoingBackStopsTheLoader) {
    store(40);
    auto grid = open();  // the rows on screen have queued their batches; what they read waits for the main loop
    grid->back();
    EXPECT_LE(grid->pendingThumbnailBatches(), 2u);  // at most the running ones
    EXPECT_EQ(nav->topViewController(), root.get());
    ASSERT_TRUE(settle());
    EXPECT_TRUE(grid->thumbnailCache().empty());
    grid->loadImageWithPara({0, 0}, {"x"});
    EXPECT_EQ(grid->pendingThumbnailBatches(), 0u);
}

TEST_F(MediaGrid, MailResultsShowTheirMessagesAndTheComposerCloses) {
    auto grid = open();
    const struct {
        ui::MailComposeResult result;
        const char* message;
    } cases[] = {
        {ui::MailComposeResult::Saved, "邮件已存为草稿"},
        {ui::MailComposeResult::Sent, "邮件已发送"},
        {ui::MailComposeResult::Failed, "邮件发送失败"},
        {ui::MailComposeResult::Cancelled, nullptr},
    };
    for (const auto& c : cases) {
        auto composer = std::make_shared<ui::MailComposeViewController>();
        composer->setMailComposeDelegate(grid.get());
        grid->presentViewController(composer, false);
        composer->finishWithResult(c.result);
        driver.wait(1);
        EXPECT_EQ(grid->presentedViewController(), nullptr);
        if (c.message) {
            EXPECT_TRUE(driver.expect(c.message)) << c.message;
            ASSERT_TRUE(driver.pressAlertButton(text("OK")));
        } else {
            EXPECT_TRUE(driver.alertButtons().empty());
        }
    }
    ui::MailComposeViewController::setCanSendMail(false);
    grid->explorToEmail();
    EXPECT_TRUE(driver.expect(text("You do not have config your Email")));
    ui::MailComposeViewController::setCanSendMail(true);
}

}  // namespace
