// The details screen: its looks, the warning box, the screenshots, the cache of this run, collecting.
#include <algorithm>

#include "AdvisorTest.h"
#include "AppAdvisor/AppDetailViewController.h"
#include "AppAdvisor/AppShareViewController.h"
#include "AppAdvisor/UIStrikeLable.h"
#include "UI/Button.h"
#include "UI/Control.h"
#include "UI/ImageView.h"
#include "UI/Label.h"
#include "UI/PageControl.h"
#include "UI/Screen.h"
#include "support/TextBreaks.h"

namespace {

// A details screen is pushed and settled by open, so its reply or cached record has been handled
// by the time a test looks at it.
class Details : public AdvisorTest {
protected:
    std::shared_ptr<AppDetailViewController> open(int appId) {
        auto d = std::make_shared<AppDetailViewController>();
        d->setAppId(appId);
        return push(d);
    }
};

struct Listener : XMFavoritesChangeDelegate {
    // Keeps every id in the order told, so a test can check the number of calls as well as their
    // content.
    std::vector<std::int32_t> changes;
    void favoritesChange(std::int32_t id) override { changes.push_back(id); }
};

}  // namespace

TEST_F(Details, WithoutAnApplicationShowsOnlyItsBackground) {
    // An id of -1 stands for no application: the screen must not ask the feed at all.
    auto d = open(-1);
    EXPECT_EQ(feed.feedRequestCount(), 0u);
    EXPECT_TRUE(d->scrollView().isHidden());
}

TEST_F(Details, LooksFollowTheReply) {
    useProgrammedFeed();
    // networkMessage tells which of the panel's two messages is expected. Only an error_no inside
    // get_app_info_response means that the application has no data; the other failures count as
    // network errors.
    struct Case {
        svc::Reply reply;
        AppDetailViewController::State state;
        bool networkMessage;
    } cases[] = {
        {svc::Reply::withStatus(404), AppDetailViewController::NetworkError, true},
        {svc::Reply::text(R"({"error_no":"-1"})"), AppDetailViewController::NetworkError, true},
        {svc::Reply::text(R"({"get_app_info_response":{}})"), AppDetailViewController::NetworkError, true},
        {svc::Reply::text(R"({"get_app_info_response":{"error_no":"-1"}})"), AppDetailViewController::NoData, false},
        {svc::Reply::cutShort(), AppDetailViewController::NetworkError, true},
    };
    for (const auto& c : cases) {
        programmed.enqueueReply(c.reply);
        auto d = open(5);
        EXPECT_EQ(d->state(), c.state) << c.reply.status;
        EXPECT_FALSE(d->errorTapView().isHidden());
        // The views tagged 1002 and 1005 are opposites: one is hidden exactly when the other
        // shows.
        EXPECT_EQ(d->errorTapView().viewWithTag(1002)->isHidden(), !c.networkMessage);
        EXPECT_EQ(d->errorTapView().viewWithTag(1005)->isHidden(), c.networkMessage);
        // The loop depends on this too. Every case opens id 5, and a cached failure would let the
        // next screen skip its request and leave its reply in the queue.
        EXPECT_FALSE(TBInterface::IsFileExist(AppDetailViewController::cachePath(5))) << "nothing cached";
        nav->popViewControllerAnimated(false);
    }
    // A touch on the panel asks again.
    programmed.enqueueReply(svc::Reply::withStatus(500));
    auto d = open(1012);
    useProgrammedFeed();
    // The first request got the programmed 500; the repeated one goes to the catalogue feed, which
    // knows 1012.
    ServiceHosts::setBaseURL(ServiceHosts::Service::AppFeed, feed.baseURL());
    ASSERT_TRUE(driver.tap("轻触屏幕重新加载"));
    settle();
    EXPECT_EQ(d->state(), AppDetailViewController::Shown);
}

// Transit Maps (1012): limited-time free, five screenshots, the contacts warning.
TEST_F(Details, ThePageOfAnApplication) {
    auto d = open(1012);
    ASSERT_EQ(d->state(), AppDetailViewController::Shown);
    EXPECT_TRUE(d->priceLabel()->isWithStrikeThrough());
    EXPECT_EQ(d->feeLabel()->text(), "限免");
    // The fee word follows the end of the struck-out price by 3 points, so its place depends on
    // the width of the price.
    EXPECT_EQ(d->feeLabel()->frame().x(), d->priceLabel()->frame().maxX() + 3);
    ASSERT_TRUE(d->permissionBox());
    EXPECT_EQ(d->permissionBox()->frame(), ui::Rect(15, 145, 290, 33)) << "one row";
    EXPECT_EQ(d->imageScrollView().contentSize().width, 1240) << "55 + 5 × 210 + 4 × 20 + 55";
    EXPECT_EQ(d->pageControl().numberOfPages(), 5);
    render();
    EXPECT_EQ(ui::Image::placeholdersDrawn(), 0);
    // The download button's word is drawn as text beside its arrow, where the screen check reads it.
    const auto texts = driver.visibleTexts();
    EXPECT_NE(std::find(texts.begin(), texts.end(), "下载"), texts.end());
    EXPECT_TRUE(driver.checkScreen()) << driver.lastError();
    // The dot follows the shot in view, 230 points apart, to the last of eight (at 220 points apart
    // the seventh would show the eighth dot).
    auto& shots = const_cast<AppInfo*>(d->appInfo())->image;
    // The record belongs to the screen and is handed out const, so the test casts that away to
    // lengthen it. Copies of the first shot fill the new places, and setup then lays the page out
    // again.
    shots.resize(8, shots.front());
    d->setup();
    for (int page = 0; page < 8; ++page) {
        // One step is a shot of 210 points and its gap of 20; the last page lies at 230 × 7 =
        // 1610.
        d->imageScrollView().setContentOffset(ui::Point(230.0 * page, 0));
        EXPECT_EQ(d->pageControl().currentPage(), page);
    }
    // Now the other way round: the dot is set first, and changePage moves the shots to it, to
    // 1380.
    d->pageControl().setCurrentPage(6);
    d->changePage();
    EXPECT_EQ(d->imageScrollView().contentOffset().x, 230 * 6);
}

TEST_F(Details, WarningBoxAndStarsOfTheRecord) {
    auto d = open(1012);
    AppInfo info = *d->appInfo();
    // One row makes a box of 33 points and two rows one of 58. Code 9 adds no row, so {"1", "9",
    // "3"} is as tall as two codes. An empty first code means no box, even with a valid code after
    // it.
    const std::pair<std::vector<std::string>, double> boxes[] = {
        {{"2", "4"}, 58}, {{"1", "9", "3"}, 58}, {{}, 0}, {{"", "1"}, 0},
    };
    for (const auto& [codes, height] : boxes) {
        const_cast<AppInfo*>(d->appInfo())->permission = codes;
        // The return value is the y below the box, whose top is at 145: two rows give 203, and no
        // box gives 145 itself.
        const double below = d->setupPermission();
        EXPECT_EQ(below, 145 + (height ? height : 0)) << codes.size();
        // Each call has to drop the box of the call before: the third case follows one that had a
        // box and must end with none.
        EXPECT_EQ(d->permissionBox() != nullptr, height > 0);
    }
    const_cast<AppInfo*>(d->appInfo())->permission = {"2", "4"};
    d->setup();
    // With the box ending at 203 the description starts at 231. Without a box it starts at 173, 20
    // points under the caption.
    EXPECT_EQ(d->desText()->frame().y() - 28, 145 + 58);
    const_cast<AppInfo*>(d->appInfo())->permission = {};
    d->setup();
    EXPECT_EQ(d->desText()->frame().y() - 20, 153) << "the caption at 153 without a box";

    // The stars are found by their tags, 10 to 14, in whatever view is passed. A score of 7 gives
    // the same five pictures as in the list rows.
    AppDetailViewController::setStars(*d->view(), 7);
    const char* stars[] = {"icon_star1.png", "icon_star1.png", "icon_star1.png", "icon_star2.png", "icon_star3.png"};
    for (int k = 0; k < 5; ++k) EXPECT_EQ(dynamic_cast<ui::ImageView*>(d->view()->viewWithTag(10 + k))->image()->name(), stars[k]);
}

// A description no taller than 80 points has no More button; a longer one opens and closes.
TEST_F(Details, MoreOpensTheWholeDescription) {
    auto d = open(1002);  // a short description
    EXPECT_TRUE(d->morebutton()->isHidden());
    auto longer = open(1008);  // a long one
    ASSERT_FALSE(longer->morebutton()->isHidden());
    // Closed, a long description is cut at exactly 80 points, the same limit that decides whether
    // the button shows.
    EXPECT_EQ(longer->desText()->frame().height(), 80);
    longer->onMoreButtonTouched();
    EXPECT_GT(longer->desText()->frame().height(), 80);
    EXPECT_EQ(longer->morebutton()->titleForState(ui::ControlStateNormal), "收起");
    // The screenshots' background and the content height are both measured from the end of the
    // text. Opening must move both, or the longer text would run into the shots and the page could
    // not scroll to its end.
    EXPECT_EQ(longer->imgBG()->frame().y(), longer->desText()->frame().maxY() + 23);
    EXPECT_EQ(longer->scrollView().contentSize().height, longer->desText()->frame().maxY() + 380);
}

// Details fetched once in a run come from the temporary folder; a mark whose file went fetches again.
TEST_F(Details, DetailsOfThisRunComeFromTheTemporaryFolder) {
    open(1012);
    EXPECT_EQ(feed.feedRequestCount(), 1u);
    // The mark is kept under "detail" and the id. SetUp released the dictionary, so the first open
    // found no mark and had to fetch.
    EXPECT_EQ(SharedDictionary::getSharedDictionary()->at("detail1012"), "1");
    nav->popViewControllerAnimated(false);
    // This is a new controller, so it can know of the earlier fetch only through the mark and the
    // file.
    open(1012);
    EXPECT_EQ(feed.feedRequestCount(), 1u) << "from the cache file";
    nav->popViewControllerAnimated(false);
    // Only the file goes; the mark stays and must not be enough to skip the request.
    fnd::FileManager::removeItem(AppDetailViewController::cachePath(1012));
    auto again = open(1012);
    EXPECT_EQ(feed.feedRequestCount(), 2u) << "the mark without its file fetches";
    EXPECT_EQ(again->state(), AppDetailViewController::Shown);
}

TEST_F(Details, CollectingAndUncollectingTellsTheListener) {
    Listener listener;
    FavoritesViewController::sharedController()->setDelegate(&listener);
    auto d = open(1012);
    d->onCollectButtonTouched();
    EXPECT_EQ(d->collectbutton().titleForState(ui::ControlStateNormal), "已收藏");
    ASSERT_EQ(FavoritesViewController::sharedController()->listData().size(), 1u);
    // The favourite takes the fee kind over from the details: 2, the limited-time free one.
    EXPECT_EQ(FavoritesViewController::sharedController()->listData()[0]->feetype, 2);
    d->onCollectButtonTouched();
    // Adding and removing make the same call with the same id, so a listener cannot tell them
    // apart from the call alone.
    EXPECT_EQ(listener.changes, (std::vector<std::int32_t>{1012, 1012}));
    auto stored = FavoritesViewController::loadAppLogData();
    // The stored list must exist and be empty: removing the last favourite writes the list again.
    ASSERT_TRUE(stored);
    EXPECT_TRUE(stored->empty());
    // The listener lives on this test's stack, while the shared controller lasts until TearDown,
    // so the pointer is taken back first.
    FavoritesViewController::sharedController()->setDelegate(nullptr);
}

TEST_F(Details, ThePriceButtonOpensTheStorePageAndShareOpensTheShareScreen) {
    auto d = open(1001);
    d->priceBtnPressed();
    EXPECT_EQ(ui::Application::sharedApplication().openedURLs().back(), d->appInfo()->url);
    d->shareAppToWeibo();
    settle();
    auto* share = dynamic_cast<AppShareViewController*>(nav->topViewController());
    ASSERT_TRUE(share);
    EXPECT_EQ(share->appInfo()->name, d->appInfo()->name);
}

// Every application's description wraps as Chinese type does, on either screen: no line starts with
// closing punctuation (。，、) nor ends with opening punctuation (「).
TEST_F(Details, NoLineOfADescriptionStartsWithClosingPunctuation) {
    for (double height : {480.0, 568.0}) {
        appscreens::close(window, nav, driver);
        appscreens::show(window, nav, driver);
        // Screen and window get their height before any details screen is pushed, so each page is
        // laid out for it from the start.
        ui::Screen::mainScreen().configure({320, height}, 1);
        window->setFrame(ui::Rect(0, 0, 320, height));
        for (int id = 1001; id <= 1060; ++id) {
            SCOPED_TRACE(std::to_string(int(height)) + ": " + std::to_string(id));
            auto d = open(id);
            ASSERT_EQ(d->state(), AppDetailViewController::Shown);
            const ui::Label& l = *d->desText();
            // The helper gets the label's own font, width, line count and break mode, so its lines
            // are broken under the label's conditions.
            const std::string broken = brokenByHand(l.text(), l.font(), l.bounds().width(), l.numberOfLines(), l.lineBreakMode());
            EXPECT_EQ(linesWithPunctuationAtTheirEdges(broken), "") << broken;
            // Popping keeps the stack from growing by one screen for each of the 60 applications.
            nav->popViewControllerAnimated(false);
        }
    }
}
