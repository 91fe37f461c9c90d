// The vault's media views: duration texts, thumbnail rows (columns, hiding, edit-mode looks,
// selections), the paging viewer's laying and reuse of pages.
#include <cmath>
#include <limits>

#include "UI/Driver.h"
#include "UI/Image.h"
#include "UI/Label.h"
#include "UI/ScreenCheck.h"
#include "UI/ScrollView.h"
#include "VaultUITest.h"
#include "ZadiviDav/Controllers/AudioListViewController.h"
#include "ZadiviDav/Views/Media/AlbumContentsCell.h"
#include "ZadiviDav/Views/Media/CustomViewer.h"

namespace {

TEST(MediaDurations, KnownAnswersAndValuesWithoutAText) {
    const double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
    const struct {
        double seconds;
        std::optional<std::string> text;
    } cases[] = {
        {0, "00:01"},   {-3, "00:01"},        {0.4, "00:01"},          {59.5, "01:00"},       {3599, "59:59"},
        {3600, "01:00:00"}, {86399, "23:59:59"}, {86399.5, std::nullopt}, {86400, std::nullopt},
        {nan, std::nullopt}, {inf, std::nullopt}, {1e300, std::nullopt}, {-inf, "00:01"},
    };
    for (const auto& c : cases) EXPECT_EQ(AlbumContentsCell::getDuration(c.seconds), c.text) << c.seconds;
    // The recordings list shares the rule: a huge or missing duration gives no text there either.
    for (double s : {nan, inf, 1e300}) EXPECT_EQ(AudioListViewController::getDuration(s), std::nullopt) << s;
}

class ThumbnailRow : public VaultUITest, public AlbumContentsCellSelectionDelegate {
protected:
    std::vector<unsigned> taps;
    void albumContentsCellSelectedPhotoAtIndex(AlbumContentsCell&, unsigned column) override { taps.push_back(column); }

    std::shared_ptr<AlbumContentsCell> row(double gap, ui::Point margin) {
        auto cell = std::make_shared<AlbumContentsCell>(ui::TableViewCellStyle::Default, "row");
        cell->setFrame(ui::Rect(0, 0, 320, 80));
        cell->setColumn(4, {77, 77}, gap, margin);
        cell->setSelectionDelegate(this);
        window->addSubview(cell);
        return cell;
    }
    static std::shared_ptr<const ui::Image> picture() { return ui::Image::imageNamed("pic_bg.png"); }
};

TEST_F(ThumbnailRow, ColumnsSitWhereTheOwnersPutThem) {
    const struct {
        double gap;
        ui::Point margin;
        double x[4];
    } cases[] = {
        {2, {3, 3}, {3, 82, 161, 240}},  // the import choosers
        {3, {2, 2}, {2, 82, 162, 242}},  // the album and video grids
    };
    for (const auto& c : cases) {
        auto cell = row(c.gap, c.margin);
        for (int i = 0; i < 4; ++i) {
            const ui::Rect f = cell->arrayThumbs()[std::size_t(i)]->frame();
            EXPECT_EQ(f.x(), c.x[i]) << i;
            EXPECT_EQ(f.y(), c.margin.y);
            EXPECT_EQ(f.width(), 77);
        }
        cell->removeFromSuperview();
    }
}

TEST_F(ThumbnailRow, AShortRowHidesTheRestAndAnUnreadItemKeepsItsColumn) {
    auto cell = row(3, {2, 2});
    cell->setAlbumContents({nullptr, picture()});  // item 0 not read yet, item 1 read
    const auto& t = cell->arrayThumbs();
    EXPECT_FALSE(t[0]->isHidden());
    EXPECT_EQ(t[0]->contentImageView()->image(), nullptr);  // an empty frame
    EXPECT_EQ(t[1]->contentImageView()->image(), picture());
    EXPECT_TRUE(t[2]->isHidden());
    EXPECT_TRUE(t[3]->isHidden());
    tap(centreOf(*t[1]));
    EXPECT_EQ(taps, (std::vector<unsigned>{1}));
    cell->setAlbumContents({picture(), picture(), picture(), picture()});
    for (auto& thumb : t) EXPECT_FALSE(thumb->isHidden());

    cell->setVideoAlbumContents({{picture(), 59.5}, {nullptr, std::numeric_limits<double>::quiet_NaN()}});
    ASSERT_TRUE(t[0]->durationLabel() && t[1]->durationLabel());
    EXPECT_EQ(t[0]->durationLabel()->text(), "01:00");
    EXPECT_EQ(t[1]->durationLabel()->text(), "");
    EXPECT_TRUE(t[2]->isHidden());
}

TEST_F(ThumbnailRow, EditModeDimsTheUnselectedAndReuseLeavesNoStaleMarks) {
    auto cell = row(3, {2, 2});
    cell->setAlbumContents({picture(), picture(), picture(), picture()});
    cell->setEditing(true, false);
    cell->clearSelection();
    cell->selectColumns({"1", "3", "7", "x"});  // columns outside the row and no numbers change nothing
    cell->selectColumn(9);
    cell->clearSelectionAtColumn(4);
    const auto& t = cell->arrayThumbs();
    const bool shown[] = {false, true, false, true};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(t[std::size_t(i)]->isShowingSelection(), shown[i]) << i;
        EXPECT_EQ(t[std::size_t(i)]->isDimmed(), !shown[i]) << i;
    }
    cell->clearSelectionAtColumn(1);
    EXPECT_FALSE(t[1]->isShowingSelection());
    EXPECT_TRUE(t[1]->isDimmed());
    // Filled again for another row: the owner clears before it marks.
    cell->clearSelection();
    cell->selectColumns({"0"});
    EXPECT_TRUE(t[0]->isShowingSelection());
    EXPECT_FALSE(t[3]->isShowingSelection());
    cell->setEditing(false, false);
    for (auto& thumb : t) {
        EXPECT_FALSE(thumb->isShowingSelection());
        EXPECT_FALSE(thumb->isDimmed());
    }
}

// In edit mode the durations of the videos read as well as outside it: the dimming takes the
// pictures only, and the check mark of a selected video leaves its duration clear.
TEST_F(ThumbnailRow, EditModeKeepsTheDurationsReadable) {
    auto cell = row(3, {2, 2});
    cell->setVideoAlbumContents({{ui::Image::imageNamed("videoIcon.png"), 2}, {ui::Image::imageNamed("videoIcon.png"), 2}});
    cell->setEditing(true, false);
    cell->clearSelection();
    cell->selectColumn(1);
    const auto& t = cell->arrayThumbs();
    ASSERT_TRUE(t[0]->isDimmed());
    ASSERT_FALSE(t[1]->isDimmed());
    EXPECT_EQ(ui::screenCheckReport(), "");
}

// A viewer over numbered pages whose page views record which page they show.
class PagedViewer : public VaultUITest, public CustomViewerDataSource, public CustomViewerDelegate {
protected:
    int pages = 10;
    std::vector<int> titles;
    std::vector<ui::View*> handedBack;  // the reuse views the data source was given, in order
    std::unique_ptr<CustomViewer> viewer;

    int numOfPages(CustomViewer&) override { return pages; }
    std::shared_ptr<ui::View> loadPageAtIndex(int index, std::shared_ptr<ui::View> reuse) override {
        if (reuse) handedBack.push_back(reuse.get());
        auto page = reuse ? reuse : std::make_shared<ViewerCell>(ui::Rect(0, 0, 320, 480));
        page->setTag(index);
        return page;
    }
    void addGesture(ui::ScrollView&) override {}
    void setPageTitle(int index) override { titles.push_back(index); }

    void make(int start) { viewer = std::make_unique<CustomViewer>(ui::Rect(0, 0, 320, 480), start, this, this); }
    std::vector<int> laid() const {
        std::vector<int> out;
        for (int i = 0; i < pages + 1; ++i)
            if (viewer->laidPage(i)) out.push_back(i);
        return out;
    }
    void scrollTo(double pagesAcross) { viewer->scrollView().setContentOffset({pagesAcross * 320, 0}); }
};

TEST_F(PagedViewer, PagesAreLaidAroundTheMarkedPageOnly) {
    make(0);
    EXPECT_TRUE(laid().empty());  // the owner marks the first page
    viewer->setPageIndexNeedLoad(0);
    EXPECT_EQ(laid(), (std::vector<int>{0}));
    ui::View* first = viewer->laidPage(0);
    viewer->setPageIndexNeedLoad(5);
    EXPECT_EQ(laid(), (std::vector<int>{4, 5}));
    EXPECT_EQ(handedBack, (std::vector<ui::View*>{first}));  // page 0 went aside, and page 4 took its view
    EXPECT_EQ(viewer->reusePageCount(), 0u);
    viewer->setPageIndexNeedLoad(6);
    viewer->setPageIndexNeedLoad(5);
    EXPECT_EQ(laid(), (std::vector<int>{4, 5, 6}));  // 6 stays because it was laid
    for (int n : {5, -1, 10}) viewer->setPageIndexNeedLoad(n);
    EXPECT_EQ(laid(), (std::vector<int>{4, 5, 6}));
    EXPECT_EQ(viewer->pageIndexNeedLoad(), 5);
    EXPECT_LE(viewer->laidPageCount(), 3u);
}

TEST_F(PagedViewer, ASwipeLoadsTheNextPageOnceItPassesAFifth) {
    make(3);
    viewer->setPageIndexNeedLoad(3);
    titles.clear();
    scrollTo(3.19);
    EXPECT_EQ(laid(), (std::vector<int>{2, 3}));
    scrollTo(3.2);
    EXPECT_EQ(laid(), (std::vector<int>{3, 4}));
    scrollTo(3.99);
    EXPECT_EQ(titles.back(), 3);
    scrollTo(4);
    EXPECT_EQ(titles.back(), 4);
    EXPECT_EQ(viewer->currentPageIndex(), 4);
    scrollTo(3.5);  // back: below the page marked last
    EXPECT_EQ(viewer->swipDir(), 1);
}

TEST_F(PagedViewer, AReloadReusesEveryPageViewInTheOrderSetAside) {
    make(4);
    viewer->setPageIndexNeedLoad(5);
    viewer->setPageIndexNeedLoad(4);
    std::vector<ui::View*> before;
    for (int i : {3, 4, 5}) before.push_back(viewer->laidPage(i));
    ASSERT_EQ(laid(), (std::vector<int>{3, 4, 5}));
    handedBack.clear();
    pages = 6;
    viewer->reloadDataWithCurrentPageIndex(6);  // the last photo went: the new last shows
    EXPECT_EQ(viewer->getTotalPage(), 6);
    ui::Driver().wait(1);
    EXPECT_EQ(viewer->scrollView().contentOffset().x, 5 * 320);
    EXPECT_EQ(laid(), (std::vector<int>{4, 5}));
    // The pages asked for took the views set aside, first set aside first (page 3's, then 4's).
    ASSERT_EQ(handedBack.size(), 2u);
    EXPECT_EQ(handedBack, (std::vector<ui::View*>{before[0], before[1]}));

    // A picture for a page that is not laid finds nothing; one for a laid page hides its loading picture.
    viewer->setContent(ui::Image::imageNamed("pic_bg.png"), 0);
    auto* page = dynamic_cast<ViewerCell*>(viewer->laidPage(5));
    ASSERT_TRUE(page);
    page->setContent(nullptr);
    EXPECT_FALSE(page->imgLoadingView().isHidden());
    viewer->setContent(ui::Image::imageNamed("pic_bg.png"), 5);
    EXPECT_TRUE(page->imgLoadingView().isHidden());
}

}  // namespace
