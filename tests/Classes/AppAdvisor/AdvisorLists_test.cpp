// The list tabs, the categories, the tab container and the favourites.
#include "AdvisorTest.h"
#include "AppAdvisor/AlbumCateViewController.h"
#include "AppAdvisor/ContentTableViewCell.h"
#include "AppAdvisor/FeedRequests.h"
#include "AppAdvisor/InstallDataTableViewController.h"
#include "AppAdvisor/InstallRecommendViewController.h"
#include "AppAdvisor/MoreTableViewBtn.h"
#include "AppAdvisor/RZTabBarViewController.h"
#include "Net/JSON.h"
#include "UI/Button.h"
#include "UI/Control.h"
#include "UI/ImageView.h"

namespace {

// A list reply of the rows [from, from + n) of a made-up list.
std::string listReply(int from, int n) {
    fnd::Array rows;
    for (int i = from; i < from + n; ++i) {
        // The ids start at 5000 here and at 9000 in writeCache, so a row's id tells whether it
        // came from a reply or from the cache.
        fnd::Value row;
        row.set("app_id", 5000 + i);
        row.set("name", "App " + std::to_string(i));
        row.set("feetype", 1);
        row.set("icon", "list_icon_50.png");
        rows.push_back(row);
    }
    fnd::Value inner;
    inner.set("app_list", fnd::Value(std::move(rows)));
    fnd::Value v;
    // Rows sit in app_list inside get_app_list_response. The failure replies below put error_no
    // either beside that object or inside it, and the list treats the two differently.
    v.set("get_app_list_response", inner);
    return net::JSON::stringify(v);
}

// A cache file of `n` rows under the list's key.
void writeCache(const std::string& key, int n) {
    Records<AppList> rows;
    for (int i = 0; i < n; ++i) {
        auto r = std::make_shared<AppList>();
        r->app_id = 9000 + i;
        r->name = "Cached " + std::to_string(i);
        rows.push_back(r);
    }
    // The folder is made first because a test may write its cache before any list screen has been
    // opened.
    fnd::FileManager::createDirectory(advisor::recommendAppFolder());
    // The key serves twice, as the file's name and as the key handed over with the rows. A failed
    // ASSERT leaves only this helper: the failure is recorded, but the calling test runs on.
    ASSERT_TRUE(TBInterface::WriteDataToFile(rows, fnd::path::join(advisor::recommendAppFolder(), key + ".plist"), key));
}

// Lists are opened through push, which settles before it returns. By then the first request has
// been answered, so a programmed reply has to be queued before open is called.
class ListTab : public AdvisorTest {
protected:
    std::shared_ptr<InstallDataTableViewController> open(int categoryType) {
        auto list = std::make_shared<InstallDataTableViewController>();
        list->setTitle("list");
        // The category type goes into both the request and the cache key: type 0 asks with
        // cate_id=0 and keeps its rows under "0_new". It therefore has to be set before the push.
        list->setCategoryType(categoryType);
        return push(list);
    }
    // Comparing the ids in order catches a missing, repeated or misplaced row with one check.
    static std::vector<int> ids(const InstallDataTableViewController& list) {
        std::vector<int> out;
        for (auto& r : list.listData()) out.push_back(r->app_id);
        return out;
    }
    // The expected ids for a run of rows: range(9000, 3) gives 9000, 9001, 9002.
    static std::vector<int> range(int from, int n) {
        std::vector<int> out;
        for (int i = 0; i < n; ++i) out.push_back(from + i);
        return out;
    }
};

}  // namespace

// The cache stands in for what the feed does not give: a transport failure shows its first page,
// a reply that reports failure all of it, and further pages come from it one page at a time.
TEST_F(ListTab, TheCacheStandsInForAFailingFeed) {
    useProgrammedFeed();
    // 35 rows are more than one page of 20 and less than two, so a first page and the whole cache
    // cannot be mistaken for each other.
    writeCache("0_new", 35);
    programmed.enqueueReply(svc::Reply::cutShort());
    auto list = open(0);
    EXPECT_EQ(ids(*list), range(9000, 20)) << "a transport failure: the first 20 of 35";
    programmed.enqueueReply(svc::Reply::text(R"({"error_no":"-1"})"));
    // Asks for the first page again on the same screen. The 20 rows already shown must be
    // replaced, not added to, or the list would hold 55.
    list->downloadList(true, InstallDataTableViewController::FirstPage, 1);
    settle();
    EXPECT_EQ(ids(*list), range(9000, 35)) << "a failed reply: all 35";

    // Three full pages this time, so that the pages after the first can be told apart.
    writeCache("0_new", 60);
    programmed.enqueueReply(svc::Reply::cutShort());
    list->downloadList(true, InstallDataTableViewController::FirstPage, 1);
    settle();
    ASSERT_EQ(list->listData().size(), 20u);
    // Each failed reply adds one page from the cache: 20 rows become 40 after page 2 and 60 after
    // page 3. Adding the whole cache, as the failed first page does, would repeat rows.
    for (int page = 2; page <= 3; ++page) {
        programmed.enqueueReply(svc::Reply::text(R"({"error_no":"-1"})"));
        list->loadMoreData();
        settle();
        // The closing "&" keeps "page=2" from also matching a longer number such as "page=20".
        EXPECT_NE(lastQuery().find("&page=" + std::to_string(page) + "&"), std::string::npos) << lastQuery();
    }
    EXPECT_EQ(ids(*list), range(9000, 60)) << "rows 41 to 60 once";
    // 60 rows are still a whole number of pages, so the footer stays. The cast gives both sides
    // the same pointer type for the comparison.
    EXPECT_EQ(list->appListTableView().tableFooterView(), std::static_pointer_cast<ui::View>(list->showMoreBtn().sharedFromThis()));
}

TEST_F(ListTab, PagesUpToTwoHundredRowsWithTheFooterOnFullPages) {
    useProgrammedFeed();
    programmed.enqueueReply(svc::Reply::text(listReply(0, 20)));
    auto list = open(0);
    // The whole query is pinned, order included. Type 0 starts in mode "new" and sends a feetype,
    // which the must-have tab's query does not have.
    EXPECT_EQ(lastQuery(), "action=getAppList&cate_id=0&page=1&count=20&mode=new&feetype=4&device=iphone");
    EXPECT_TRUE(list->appListTableView().tableFooterView());
    programmed.enqueueReply(svc::Reply::text(listReply(20, 20)));
    list->loadMoreData();
    settle();
    ASSERT_EQ(list->listData().size(), 40u);
    EXPECT_TRUE(list->appListTableView().tableFooterView()) << "40 rows: the footer";
    // A single row makes the page short: 41 is no multiple of 20, so the list has ended and the
    // footer must go.
    programmed.enqueueReply(svc::Reply::text(listReply(40, 1)));
    list->loadMoreData();
    settle();
    EXPECT_FALSE(list->appListTableView().tableFooterView()) << "41 rows: none";
    // The whole list went to the cache, under the list's key.
    auto cached = TBInterface::ReadListFromFile<AppList>(fnd::path::join(advisor::recommendAppFolder(), "0_new.plist"), "0_new");
    ASSERT_TRUE(cached);
    // 41 is 20 + 20 + 1: the file holds the rows of all three replies, not just those of the last
    // one.
    EXPECT_EQ(cached->size(), 41u);
    // An empty further page: no more.
    programmed.enqueueReply(svc::Reply::text(listReply(0, 20)));
    // Starting over with a full page brings the footer back. Without this step the footer would
    // already be gone after 41 rows, and its absence below would prove nothing.
    list->downloadList(true, InstallDataTableViewController::FirstPage, 1);
    settle();
    // Here error_no is inside get_app_list_response, which means that there are no more rows. In
    // the cache test it stands at the top level and means that the request failed.
    programmed.enqueueReply(svc::Reply::text(R"({"get_app_list_response":{"error_no":"-1"}})"));
    list->loadMoreData();
    settle();
    EXPECT_FALSE(list->appListTableView().tableFooterView());
    EXPECT_TRUE(driver.expect("没有更多数据了"));
}

// The must-have tab starts from the bundle's list, caches it, and a refresh that fails without a
// cache closes its header instead of loading for good.
TEST_F(ListTab, MustHaveStartsFromTheBundleAndAFailedRefreshClosesItsHeader) {
    useProgrammedFeed();
    programmed.enqueueReply(svc::Reply::cutShort());
    // No cache was written and the only reply is cut short, so the rows can come from nowhere but
    // the bundle.
    auto list = open(10);
    EXPECT_EQ(lastQuery(), "action=getRecommendApps&cate_id=10&page=1&count=20&mode=Velto&device=iphone");
    ASSERT_EQ(list->listData().size(), 10u) << "the bundle's list, back from its cache";
    EXPECT_EQ(list->listData()[0]->name, "Lumo 手电筒");
    EXPECT_TRUE(TBInterface::IsFileExist(fnd::path::join(advisor::recommendAppFolder(), "10_Velto.plist")));

    // Without the file the next failure has nothing to fall back on, which is the case where the
    // header could stay open.
    fnd::FileManager::removeItem(fnd::path::join(advisor::recommendAppFolder(), "10_Velto.plist"));
    programmed.enqueueReply(svc::Reply::cutShort());
    list->reloadTableViewDataSource();
    // Read before settle, while the request is still unanswered; afterwards the flag has to be
    // down again.
    ASSERT_TRUE(list->reloading());
    settle();
    EXPECT_FALSE(list->reloading());
    EXPECT_EQ(list->refreshHeaderView().state(), RefreshTableHeaderView::State::Normal);
    // The failed refresh leaves the rows already on screen in place.
    EXPECT_EQ(list->listData().size(), 10u);
}

// Pulling the table down past the header's mark and letting go reloads the first page.
TEST_F(ListTab, PullingTheTableDownReloads) {
    auto list = open(10);
    // Taken after open has settled, so the list's own first request is not counted as the reload.
    const std::size_t before = feed.feedRequestCount();
    ASSERT_TRUE(driver.swipe({160, 120}, {160, 330}, 0.5));
    settle();
    // Exactly one more: the drag passes many points beyond the mark, but only one request may
    // follow.
    EXPECT_EQ(feed.feedRequestCount(), before + 1);
    EXPECT_FALSE(list->reloading());
}

TEST_F(ListTab, ModesSwapPicturesCachesAndRequests) {
    auto list = open(0);
    ASSERT_TRUE(list->hotImageBtn());
    const auto rowsNew = list->listData().size();
    EXPECT_EQ(rowsNew, 20u);
    // The handler is called directly. Mode, picture and Loading state are read before settle
    // because they have to change at once, not when the reply comes.
    list->modeBtnClicked(*list->hotImageBtn());
    EXPECT_EQ(list->modeType(), advisor::ModeHot);
    EXPECT_EQ(list->hotImageBtn()->backgroundImageForState(ui::ControlStateNormal)->name(), "zhuangj_tab_hot_High.png");
    EXPECT_EQ(list->viewState(), InstallDataTableViewController::Loading);
    settle();
    EXPECT_EQ(list->viewState(), InstallDataTableViewController::Shown);
    // Each mode keeps its own file, so "0_hot" does not overwrite the rows of "0_new".
    EXPECT_TRUE(TBInterface::IsFileExist(fnd::path::join(advisor::recommendAppFolder(), "0_hot.plist")));
    EXPECT_NE(list->lastUrl().find("mode=hot"), std::string::npos);
    // The mode buttons stand over the bar while the list shows, and leave it with the list.
    EXPECT_TRUE(list->hotImageBtn()->superview());
    // The button is only taken out of its superview. The list still owns it, so the next line can
    // go on asking it.
    list->takeModeButtonsOff();
    EXPECT_FALSE(list->hotImageBtn()->superview());
}

TEST_F(ListTab, AStatusOtherThan200ShowsTheErrorPanelWhoseTouchRepeatsTheRequest) {
    useProgrammedFeed();
    programmed.enqueueReply(svc::Reply::withStatus(500));
    auto list = open(0);
    EXPECT_EQ(list->viewState(), InstallDataTableViewController::NetworkError);
    ASSERT_TRUE(list->errorView());
    // Queued before the tap, because the tap itself sends the request that takes this reply.
    programmed.enqueueReply(svc::Reply::text(listReply(0, 3)));
    ASSERT_TRUE(driver.tap("轻触屏幕重新加载"));
    settle();
    EXPECT_EQ(list->viewState(), InstallDataTableViewController::Shown);
    EXPECT_EQ(list->listData().size(), 3u);
    // One request from opening and one from the touch: the panel asks once, and nothing retries by
    // itself.
    EXPECT_EQ(programmed.requestCount(), 2u);
}

// A category's list: its own requests and cache key, the whole screen under the bar.
TEST_F(ListTab, ACategoryOpensItsOwnList) {
    auto categories = std::make_shared<AlbumCateViewController>();
    categories->setTitle("categories");
    push(categories);
    ASSERT_EQ(categories->listData().size(), 6u);
    // No tab container holds the screen in this test, so it acts as its own parent, and the list
    // it opens lands on nav's stack.
    categories->setParentController(categories.get());
    categories->didSelectRowAtIndexPath(categories->cateListTableView(), ui::IndexPath{0, 1});
    settle();
    // The cast gives null if nothing was pushed and the categories are still on top, so the ASSERT
    // covers that case as well.
    auto* list = dynamic_cast<InstallDataTableViewController*>(nav->topViewController());
    ASSERT_TRUE(list);
    EXPECT_EQ(list->lastUrl(), advisor::appListURL(102, 1, advisor::ModeVelto));
    // 416 is the 480-point screen less 20 for the status bar and 44 for the navigation bar; no tab
    // bar is taken off.
    EXPECT_EQ(list->appListTableView().frame().height(), 416);
    EXPECT_TRUE(TBInterface::IsFileExist(fnd::path::join(advisor::recommendAppFolder(), "102_Velto.plist")));
    EXPECT_TRUE(TBInterface::IsFileExist(fnd::path::join(advisor::recommendAppFolder(), "3_Velto.plist")));
    EXPECT_EQ(list->listData().size(), 10u);
}

TEST_F(AdvisorTest, RowsShowStarsFeeKindsAndCounts) {
    auto row = std::make_shared<ContentTableViewCell>(ui::TableViewCellStyle::Default, "SoftTableViewCell");
    auto record = std::make_shared<AppList>();
    // Each star covers two points of the score: picture 1 for both, 2 for one, 3 for none. 7 is 2
    // + 2 + 2 + 1 + 0, hence 1, 1, 1, 2, 3. Scores outside 0 to 10 are held to the ends: 12 looks
    // like 10, and -2 like 0.
    const std::pair<int, std::array<int, 5>> cases[] = {
        {7, {1, 1, 1, 2, 3}}, {0, {3, 3, 3, 3, 3}}, {10, {1, 1, 1, 1, 1}}, {12, {1, 1, 1, 1, 1}}, {1, {2, 3, 3, 3, 3}}, {-2, {3, 3, 3, 3, 3}},
    };
    for (const auto& [score, stars] : cases) {
        // One row and one record serve all the cases, as with reused table cells: the 0 after the
        // 7 must also replace the stars left from before.
        record->score = score;
        row->setup(record);
        row->setStars();
        for (int k = 0; k < 5; ++k)
            EXPECT_EQ(row->star(k).image()->name(), "icon_star" + std::to_string(stars[std::size_t(k)]) + ".png") << score << " star " << k;
    }
    record->feetype = 2;
    row->setup(record);
    EXPECT_EQ(row->priceLabel().text(), "限免");
    EXPECT_FALSE(row->priceImage().isHidden());
    auto favourite = std::make_shared<FavContentTableViewCell>(ui::TableViewCellStyle::Default, "SoftTableViewCell");
    favourite->setup(record);
    EXPECT_TRUE(favourite->priceImage().isHidden()) << "a favourite shows its fee kind without the badge";
    // Editing puts the delete button in the place of the download button and drops the arrow; the
    // call with false brings the download button and the arrow back.
    favourite->SetEditStyle(true, false);
    EXPECT_TRUE(favourite->downbutton().isHidden());
    EXPECT_FALSE(favourite->deletebutton().isHidden());
    EXPECT_EQ(favourite->accessoryType(), ui::TableViewCellAccessoryType::None);
    favourite->SetEditStyle(false, false);
    EXPECT_FALSE(favourite->downbutton().isHidden());
    EXPECT_EQ(favourite->accessoryType(), ui::TableViewCellAccessoryType::DisclosureIndicator);

    auto category = std::make_shared<AlbumTableViewCell>(ui::TableViewCellStyle::Default, "CateNoDataIdentifier");
    auto cat = std::make_shared<CatList>();
    cat->appnum = "12";
    category->setupdata(cat);
    EXPECT_EQ(category->numLabel().text(), "12款");
}

// The tab container: a tab is chosen on touch-down, a touch on the shown one changes nothing, and
// the favourites' Edit button replaces the search button.
TEST_F(AdvisorTest, TabsSwitchOnTouchDownAndTellOnlyTheShownTab) {
    auto entry = push(std::make_shared<InstallRecommendViewController>());
    RZTabBarViewController& tabs = *entry->tabBarViewController();
    ASSERT_EQ(tabs.selectedIndex(), 0u);
    EXPECT_TRUE(driver.expect("每日推荐"));
    auto& tabButton = *tabs.tabBar().tabButtonArray()[4];
    // The point is given in the button's own coordinates and converted to the window's, since
    // touches::down takes no view.
    const ui::Point centre = tabButton.convertPointToView({32, 24}, nullptr);
    // Down and up are separate calls so that the index can be read while the finger is still on
    // the button.
    auto t = touches::down(centre);
    EXPECT_EQ(tabs.selectedIndex(), 4u) << "on touch-down";
    touches::up(t);
    settle();
    EXPECT_FALSE(tabs.viewControllers()[4]->view()->isHidden());
    EXPECT_TRUE(tabs.viewControllers()[0]->view()->isHidden());
    EXPECT_TRUE(driver.expect("编辑") || driver.expect("我的收藏"));
    tabs.setSelectedIndex(4, false);
    // An index without a tab is ignored. -1 becomes 4294967295 as an unsigned number, so it is too
    // large rather than negative.
    tabs.setSelectedIndex(7, false);
    tabs.setSelectedIndex(std::uint32_t(-1), false);
    EXPECT_EQ(tabs.selectedIndex(), 4u);
    render();
    // The count was set to zero in SetUp, so a picture missing on either tab drawn so far would
    // show up here.
    EXPECT_EQ(ui::Image::placeholdersDrawn(), 0);
}
