// The daily recommendations: the 30-day limit, further pages, the date strip, the cards and dots.
#include <algorithm>

#include "AdvisorTest.h"
#include "AppAdvisor/DelayAppContentCell.h"
#include "AppAdvisor/DelayRecommendViewController.h"
#include "AppAdvisor/FeedRequests.h"
#include "AppAdvisor/XMPageControl.h"
#include "Foundation/DateFormatter.h"
#include "Net/JSON.h"
#include "UI/Button.h"

namespace {

// A daily reply of one pick a day on each of the dates.
std::string dailyReply(const std::vector<std::string>& dates) {
    fnd::Array rows;
    int id = 7000;
    for (const auto& d : dates) {
        fnd::Value row;
        row.set("app_id", id++);
        row.set("name", "Pick " + d);
        row.set("recommend_date", d);
        row.set("recommend_img", "recommend_pick_1.jpg");
        rows.push_back(row);
    }
    fnd::Value inner;
    inner.set("daily_recommend_list", fnd::Value(std::move(rows)));
    fnd::Value v;
    v.set("get_daily_recommend_list_response", inner);
    return net::JSON::stringify(v);
}

std::vector<std::string> datesOf(DelayRecommendViewController& daily) {
    std::vector<std::string> out;
    for (auto& r : daily.listData()) out.push_back(r->recommend_time);
    return out;
}

// n consecutive dates counting back from the newest.
std::vector<std::string> daysBack(const std::string& newest, int n) {
    fnd::DateFormatter f;
    f.setDateFormat("yyyy-MM-dd");
    f.setTimeZone(fnd::TimeZone::utc());
    std::vector<std::string> out;
    for (int i = 0; i < n; ++i) out.push_back(f.stringFromDate(f.dateFromString(newest)->adding(-86400.0 * i)));
    return out;
}

class DailyList : public AdvisorTest {
protected:
    std::shared_ptr<DelayRecommendViewController> open() {
        daily = std::make_shared<DelayRecommendViewController>();
        daily->setTitle("daily");
        daily->setParentController(nav.get());
        return push(daily);
    }
    std::shared_ptr<DelayRecommendViewController> daily;
};

}  // namespace

// Thirty calendar days before the newest date are kept, also where summer time begins within them.
TEST_F(DailyList, KeepsThirtyCalendarDaysBeforeTheNewest) {
    useProgrammedFeed();
    struct Case {
        const char* zone;
        std::vector<std::string> dates;
        std::vector<std::string> kept;
    } cases[] = {
        {"Asia/Shanghai", {"2013-05-31", "2013-05-02", "2013-05-01", "2013-04-30", "2013-04-01"}, {"2013-05-31", "2013-05-02", "2013-05-01"}},
        // Summer time began on 10 March: 2013-03-31 less 30 × 86400 seconds is 28 February, 23:00.
        {"America/New_York", {"2013-03-31", "2013-03-01", "2013-02-28"}, {"2013-03-31", "2013-03-01"}},
        {"Europe/Berlin", {"2013-04-15", "2013-03-16", "2013-03-15"}, {"2013-04-15", "2013-03-16"}},
    };
    for (const auto& c : cases) {
        fnd::TimeZone::setSystemTimeZone(*fnd::TimeZone::named(c.zone));
        programmed.enqueueReply(svc::Reply::text(dailyReply(c.dates)));
        open();
        EXPECT_EQ(datesOf(*daily), c.kept) << c.zone;
        // A later page is filtered against the same limit.
        Records<AppInfoList> later;
        for (const auto& d : c.dates) {
            auto r = std::make_shared<AppInfoList>();
            r->recommend_time = d;
            later.push_back(r);
        }
        daily->filterLaterApp(later);
        EXPECT_EQ(later.size(), c.kept.size()) << c.zone;
        nav->popViewControllerAnimated(false);
    }
}

TEST_F(DailyList, AsksForFurtherPagesOnlyWhileTheyCanHoldDaysWithinTheLimit) {
    useProgrammedFeed();
    // 20 records reaching back past the limit: no further page.
    auto dates = daysBack("2013-05-31", 19);
    dates.push_back("2013-04-20");
    programmed.enqueueReply(svc::Reply::text(dailyReply(dates)));
    open();
    ASSERT_EQ(daily->listData().size(), 19u) << "the last is past the limit";
    const std::size_t asked = programmed.requestCount();
    daily->loadMoreData();
    EXPECT_EQ(programmed.requestCount(), asked);

    // 20 within the limit, then 20 more: page 3 next.
    programmed.enqueueReply(svc::Reply::text(dailyReply(daysBack("2013-05-31", 20))));
    daily->downloadList(true, DelayRecommendViewController::FirstPage, 1);
    settle();
    programmed.enqueueReply(svc::Reply::text(dailyReply(daysBack("2013-05-11", 10))));
    daily->loadMoreData();
    settle();
    EXPECT_NE(lastQuery().find("page=2"), std::string::npos);
    EXPECT_EQ(daily->listData().size(), 30u);
    daily->loadMoreData();
    settle();
    EXPECT_NE(lastQuery().find("page=2"), std::string::npos) << "30 is no full page: nothing asked";
}

// After an empty first reply the list is empty, its cache as it was, and the end of the date strip
// asks for page 1 as a further page, whose records are appended.
TEST_F(DailyList, AnEmptyFirstReplyKeepsTheCacheAndTheStripAsksForPageOne) {
    useProgrammedFeed();
    programmed.enqueueReply(svc::Reply::text(dailyReply(daysBack("2013-05-31", 3))));
    open();
    const auto cached = fnd::FileManager::readFile(DelayRecommendViewController::cachePath());
    ASSERT_TRUE(cached);
    programmed.enqueueReply(svc::Reply::text(R"({"get_daily_recommend_list_response":{"daily_recommend_list":[]}})"));
    daily->downloadList(true, DelayRecommendViewController::FirstPage, 1);
    settle();
    EXPECT_TRUE(daily->listData().empty());
    EXPECT_EQ(fnd::FileManager::readFile(DelayRecommendViewController::cachePath()), cached);
    programmed.enqueueReply(svc::Reply::text(dailyReply(daysBack("2013-05-31", 2))));
    daily->needMoreDate(daily->datePickerView());
    settle();
    EXPECT_NE(lastQuery().find("getDailyRecommend&page=1&"), std::string::npos);
    EXPECT_EQ(daily->listData().size(), 2u);
}

TEST_F(DailyList, TheStripCountsSlotsInThreesAndNamesTheRecentDays) {
    open();
    XMDatePickerView& strip = daily->datePickerView();
    strip.dateArray() = daysBack("2013-05-31", 5);
    strip.reloadData();
    EXPECT_EQ(strip.slotCount(), 6);
    EXPECT_FALSE(strip.willSelectRowAtIndexPath(strip.dateSelectView(), ui::IndexPath{0, 5})) << "an empty slot";
    EXPECT_FALSE(strip.setSelection(5, false));
    strip.dateArray() = {};
    EXPECT_EQ(strip.slotCount(), 3);
    const std::pair<const char*, const char*> texts[] = {
        {"2013-05-31", "今日推荐"}, {"2013-05-30", "昨日推荐"}, {"2013-05-29", "前日推荐"}, {"2013-05-27", "5月27日"},
    };
    for (const auto& [date, text] : texts) EXPECT_EQ(XMDatePickerView::slotText(date), text) << date;
}

// Paging the cards (from the feed: two picks today, one yesterday) to another date's first card
// selects that date in the strip and recounts the dots.
TEST_F(DailyList, PagingToAnotherDaySelectsItAndRecountsTheDots) {
    open();
    ASSERT_GE(daily->listData().size(), 3u);
    EXPECT_EQ(daily->datePickerView().selectDate(), "2013-05-31");
    EXPECT_EQ(daily->pageControl().numberOfPages(), 2);
    ASSERT_TRUE(driver.swipe({260, 250}, {60, 250}, 0.3));
    settle();
    EXPECT_EQ(daily->pageControl().currentPage(), 1);
    ASSERT_TRUE(driver.swipe({260, 250}, {60, 250}, 0.3));
    settle();
    EXPECT_EQ(daily->datePickerView().selectDate(), "2013-05-30");
    EXPECT_EQ(daily->pageControl().numberOfPages(), 1);
    EXPECT_EQ(daily->pageControl().currentPage(), 0);
    // Choosing a day in the strip pages to its first card.
    daily->datePickerViewDidSelectRow(daily->datePickerView(), 0, "2013-05-31");
    settle();
    EXPECT_EQ(daily->delayAppView().curpage(), 0);
}

// A card's collect button adds its record to the favourites (first) without telling anyone;
// uncollecting in the favourites tells the daily list, whose card turns back.
TEST_F(DailyList, CollectingOnACardAndUncollectingInTheFavourites) {
    open();
    auto card = std::dynamic_pointer_cast<DelayAppContentCell>(daily->delayAppView().appTabView().cellForRowAtIndexPath(ui::IndexPath{0, 0}));
    ASSERT_TRUE(card);
    const int id = card->appItem()->app_id;
    card->onCollectButtonTouched();
    EXPECT_EQ(card->collectbutton().titleForState(ui::ControlStateNormal), "已收藏");
    auto favourites = FavoritesViewController::sharedController();
    favourites->setDelegate(daily.get());
    ASSERT_FALSE(favourites->listData().empty());
    EXPECT_EQ(favourites->listData().front()->app_id, id);
    favourites->removeAppidInFavoritesAndSave(id);
    daily->favoritesChange(id);
    EXPECT_EQ(card->collectbutton().titleForState(ui::ControlStateNormal), "收藏");
    // The download button's word is drawn as text beside its arrow; the button opens the store page.
    const auto texts = driver.visibleTexts();
    EXPECT_NE(std::find(texts.begin(), texts.end(), "下载"), texts.end());
    card->onDownloadButtonTouched();
    EXPECT_EQ(ui::Application::sharedApplication().openedURLs().back(), card->appItem()->url);
    render();
    EXPECT_EQ(ui::Image::placeholdersDrawn(), 0);
}

// A first reply that does not read is a failed load: the default or cached list stays on the cards
// and the toast says the load failed, where an empty list would have blanked the screen.
TEST_F(DailyList, AnUnreadableFirstReplyKeepsTheListAndSaysSo) {
    useProgrammedFeed();
    for (const char* body : {"<html><body>502 Bad Gateway</body></html>", R"({"get_daily_recommend_list_response":{"daily_rec)", ""}) {
        SCOPED_TRACE(body);
        programmed.enqueueReply(svc::Reply::text(body));
        open();
        EXPECT_FALSE(daily->listData().empty());
        EXPECT_TRUE(driver.expect("网络连接失败，请稍后再试")) << driver.lastError();
        EXPECT_TRUE(driver.checkScreen()) << driver.lastError();
        nav->popViewControllerAnimated(false);
        driver.wait(3);
    }
}

// A card's frame lies wholly between the date strip and the dots, not with its top under the strip.
TEST_F(DailyList, TheCardLiesBetweenTheDateStripAndTheDots) {
    useProgrammedFeed();
    programmed.enqueueReply(svc::Reply::text(dailyReply(daysBack("2013-05-31", 3))));
    open();
    auto card = std::dynamic_pointer_cast<DelayAppContentCell>(daily->delayAppView().appTabView().cellForRowAtIndexPath(ui::IndexPath{0, 0}));
    ASSERT_TRUE(card);
    const ui::View& cardFrame = *card->upright().subviews().front();
    const ui::Rect onScreen = cardFrame.convertRectToView(cardFrame.bounds(), nullptr);
    const ui::Rect strip = daily->datePickerView().convertRectToView(daily->datePickerView().bounds(), nullptr);
    const ui::Rect dots = daily->pageControl().convertRectToView(daily->pageControl().bounds(), nullptr);
    EXPECT_GE(onScreen.minY() + 0.5, strip.maxY());
    EXPECT_LE(onScreen.maxY(), dots.minY());
}
