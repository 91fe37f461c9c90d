/*
 * Keeps three views in step over one list of records owned by the pager: the date strip, the cards
 * and the dots, which count the cards of the selected date. On loading, the list comes from the
 * cache file or else from built-in data, and the first page is then requested to replace it. Later
 * pages are appended when the reader reaches the last date or the strip asks for more. Choosing a
 * date or a dot scrolls the pager, and the pager reports the card in view back to the strip and
 * the dots. urlState_ tells the reply handlers which kind of page they are handling.
 */
#include "AppAdvisor/DelayRecommendViewController.h"

#include "AppAdvisor/AdvisorStyle.h"
#include "AppAdvisor/DelayAppContentCell.h"
#include "AppAdvisor/FeedRequests.h"
#include "AppAdvisor/InstallRecommendViewController.h"
#include "AppAdvisor/XMPageControl.h"
#include "Foundation/Calendar.h"
#include "Foundation/Clock.h"
#include "Foundation/DateFormatter.h"
#include "Foundation/FileManager.h"
#include "TrelvaneWorks/CustomButton.h"
#include "TrelvaneWorks/NavigationController.h"
#include "UI/Screen.h"

namespace {

// With year, month and day in this order and zero-padded, comparing two date strings also compares
// the days. filterLaterApp and loadMoreData depend on that.
fnd::DateFormatter dayFormatter() {
    fnd::DateFormatter f;
    f.setDateFormat("yyyy-MM-dd");
    return f;
}

}  // namespace

DelayRecommendViewController::DelayRecommendViewController() {
    const bool tall = advisor::fourInch();
    datePickerView_ = std::make_shared<XMDatePickerView>(ui::Rect(0, 0, 320, 32));
    datePickerView_->setDelegate(this);
    // Today stands in as the only date until a list is loaded, so that the strip has a row to
    // select.
    datePickerView_->dateArray() = {dayFormatter().stringFromDate(fnd::Clock::now())};
    datePickerView_->reloadData();
    datePickerView_->setSelection(0, false);
    // The cards begin below the 32-point date strip: a card's frame picture lies 10 points into its
    // page, so the pager starts 24 points down on both screens (its last 10 stay clear of the dots).
    delayAppView_ = std::make_shared<DelayAppTabView>(tall ? ui::Rect(0, 24, 320, 400) : ui::Rect(0, 24, 320, 320));
    delayAppView_->setDelegate(this);
    pageControl_ = std::make_shared<XMPageControl>(ui::Rect(0, tall ? 420 : 344, 320, 20));
    pageControl_->addTarget(this, [this] { changePage(); }, ui::ControlEventValueChanged);
    pageControl_->setNumberOfPages(2);
    pageControl_->setCurrentPage(0);
}

DelayRecommendViewController::~DelayRecommendViewController() {
    // Both views are shared and hold a plain pointer to this controller, and a running request
    // would answer to it, so all three are cut off here.
    delayAppView_->setDelegate(nullptr);
    datePickerView_->setDelegate(nullptr);
    if (tbInterface_) tbInterface_->cancelRequest();
}

void DelayRecommendViewController::loadView() {
    auto v = std::make_shared<ui::View>(ui::Rect(0, 0, 320, ui::Screen::mainScreen().applicationFrame().height() - 44));
    setView(v);
}

void DelayRecommendViewController::viewDidLoad() {
    if (!tbInterface_) tbInterface_ = std::make_unique<TBInterface>();
    cacheDataVisitedAndLoad();
    // The pager goes in first: it starts at 24 while the strip reaches down to 32, so the strip
    // has to lie above it.
    view()->addSubview(delayAppView_);
    view()->addSubview(datePickerView_);
    view()->addSubview(pageControl_);
    view()->setBackgroundColor(advisor::pageBackground());
}

void DelayRecommendViewController::viewWillAppear(bool) {
    auto* nav = dynamic_cast<NavigationController*>(advisor::navigationOf(parentController_));
    if (!nav) return;
    nav->setTitle(title());
    nav->setRightButton(InstallRecommendViewController::SearchButton(this, [this] { searchBtnClicked(); }), false);
}

void DelayRecommendViewController::searchBtnClicked() { advisor::pushSearch(advisor::navigationOf(parentController_)); }

// ---- The list and its cache --------------------------------------------------------------------

std::string DelayRecommendViewController::cachePath() {
    return fnd::path::join(advisor::recommendAppFolder(), getCurFileKey() + ".plist");
}

// No value means a missing file or a failed read, which differs from a list that was read and is
// empty.
ListReply<AppInfoList> DelayRecommendViewController::loadCacheData(const std::string& path, const std::string& key) {
    if (!TBInterface::IsFileExist(path)) return std::nullopt;
    return TBInterface::ReadListFromFile<AppInfoList>(path, key);
}

bool DelayRecommendViewController::loadLocalCache() {
    auto cached = loadCacheData(cachePath(), getCurFileKey());
    listData() = cached.value_or(Records<AppInfoList>{});
    return cached.has_value();
}

// The order matters. The dates are rebuilt before the first is selected, and the dots are counted
// after that, because getDateAppCount counts the records of the selected date.
void DelayRecommendViewController::refreshAfterNewList() {
    delayAppView_->reloadData();
    reloadDatePicker();
    datePickerView_->setSelection(0, false);
    reloadPageControl();
    pageControl_->setCurrentPage(0);
}

void DelayRecommendViewController::cacheDataVisitedAndLoad() {
    if (TBInterface::IsFileExist(cachePath())) {
        if (loadLocalCache()) refreshAfterNewList();
    } else {
        loadDefaultRecommendData();
    }
    // Requested in either case; the list loaded above stays on screen until the reply arrives, and
    // also if it fails.
    downloadList(true, FirstPage, 1);
}

// These records are shown but not written to the cache here, so while no cache file exists the
// next load starts from them again.
void DelayRecommendViewController::loadDefaultRecommendData() {
    if (!recommendDefaultData_) recommendDefaultData_ = std::make_unique<RecommendDefaultData>();
    Records<AppInfoList> list;
    for (const fnd::Value& d : recommendDefaultData_->getDelayRecommendDefaultData().value_or(fnd::Array{})) {
        auto r = std::make_shared<AppInfoList>();
        r->setAppInfoList(d);
        list.push_back(std::move(r));
    }
    listData() = std::move(list);
    refreshAfterNewList();
}

void DelayRecommendViewController::writeToFile(const Records<AppInfoList>& list) {
    fnd::FileManager::createDirectory(advisor::recommendAppFolder());
    TBInterface::WriteDataToFile(list, cachePath(), getCurFileKey());
    listData() = list;
}

// Unlike refreshAfterNewList, this keeps the selected date and the current page, since the reader
// is in the middle of the list. The file is rewritten with the whole list, not just the new page.
void DelayRecommendViewController::appendTableWith(const Records<AppInfoList>& list) {
    if (list.empty()) return;
    auto& rows = listData();
    rows.insert(rows.end(), list.begin(), list.end());
    TBInterface::WriteDataToFile(rows, cachePath(), getCurFileKey());
    delayAppView_->reloadData();
    reloadDatePicker();
    reloadPageControl();
}

// ---- Requests -----------------------------------------------------------------------------------

void DelayRecommendViewController::downloadList(bool cancel, int state, int page) {
    // There is a single urlState_ for all requests, so a late reply to an earlier request would be
    // handled as the new kind. Cancelling first, as both callers here ask, prevents that.
    urlState_ = state;
    if (!tbInterface_) tbInterface_ = std::make_unique<TBInterface>();
    if (cancel) tbInterface_->cancelRequest();
    tbInterface_->GrabInBackURL(advisor::dailyRecommendURL(page), this);
}

void DelayRecommendViewController::requestFinished(TBInterface&, const TBRequest& request) {
    // A reply that does not read is a failed load, not an empty list: what is shown stays.
    auto reply = request.statusCode == 200 && TBInterface::readsAsReply(request.responseString)
                     ? TBInterface::AnalysisJsonForGetAppInfoList(request.responseString)
                     : std::nullopt;
    if (!reply) return doNetWorkError();
    // An empty first page clears the screen but leaves the cache file alone; an empty later page
    // changes nothing.
    const bool empty = reply->empty() || TBInterface::isEmptyMarker(*reply);
    if (urlState_ == FirstPage) {
        if (empty) {
            listData().clear();
        } else {
            filterLaterApp(*reply);
            writeToFile(*reply);
        }
        refreshAfterNewList();
    } else if (urlState_ == MorePage && !empty) {
        filterLaterApp(*reply);
        appendTableWith(*reply);
    }
}

void DelayRecommendViewController::requestFailed(TBInterface&, const TBRequest&) {
    // After a failed first page the cached or built-in list is still shown, which is what the
    // other message tells.
    if (urlState_ == MorePage) doNetWorkError();
    else if (urlState_ == FirstPage) showToast(advisor::text("UseLocalData"));
}

void DelayRecommendViewController::doNetWorkError() { showToast(advisor::text("NetError")); }

void DelayRecommendViewController::showToast(const std::string& text) {
    if (isViewLoaded()) advisor::showToast(*view(), text);
}

// Drops records more than thirty days older than the newest one, and notes how far back the reply
// reached. The cutoff is worked out once, from the first record of the first list, and kept for
// later pages; today stands in if that record is null or its date does not parse. A newest date of
// 31 March gives 1 March: records of that day stay, older ones go.
void DelayRecommendViewController::filterLaterApp(Records<AppInfoList>& list) {
    const fnd::DateFormatter days = dayFormatter();
    if (beforemounthdate_.empty()) {
        const bool known = !list.empty() && list.front();
        auto newest = known ? days.dateFromString(list.front()->recommend_time) : std::nullopt;
        const fnd::Calendar calendar;
        const fnd::Date start = calendar.startOfDay(newest.value_or(fnd::Clock::now()));
        // Thirty days on the calendar, not 30 × 86400 seconds: across a change to summer time
        // those land on the day before.
        fnd::DateComponents back;
        back.day = -30;
        beforemounthdate_ = days.stringFromDate(calendar.dateByAddingComponents(back, start));
    }
    if (!list.empty()) {
        // The last entry may be null, in which case the one before it is used. This has to happen
        // before the erase below, since loadMoreData needs the oldest date received, even if that
        // record is dropped.
        const auto& last = list.back() || list.size() < 2 ? list.back() : list[list.size() - 2];
        if (last) reslastappdate_ = last->recommend_time;
    }
    std::erase_if(list, [&](const std::shared_ptr<AppInfoList>& r) { return !r || r->recommend_time < beforemounthdate_; });
}

// A count that is not a whole number of pages means that the last page was short or was trimmed by
// the cutoff, so nothing more is requested. If kPageSize were 20, 40 records would request page 3
// and 45 none. The second test stops once a reply has reached the cutoff date.
void DelayRecommendViewController::loadMoreData() {
    const std::size_t n = listData().size();
    if (n % advisor::kPageSize != 0) return;
    if (!beforemounthdate_.empty() && !reslastappdate_.empty() && reslastappdate_ <= beforemounthdate_) return;
    downloadList(true, MorePage, int(n / advisor::kPageSize) + 1);
}

// ---- Dates and pages ----------------------------------------------------------------------------

void DelayRecommendViewController::reloadDatePicker() {
    auto& dates = datePickerView_->dateArray();
    dates.clear();
    // Each date is taken once, at its first appearance, so the strip follows the order of the
    // list. Null records are skipped.
    for (const auto& r : listData())
        if (r && std::find(dates.begin(), dates.end(), r->recommend_time) == dates.end()) dates.push_back(r->recommend_time);
    datePickerView_->reloadData();
    datePickerView_->reSelection();
}

int DelayRecommendViewController::getDateAppCount() const {
    int n = 0;
    for (const auto& r : delayAppView_->listData()) n += r && r->recommend_time == datePickerView_->selectDate();
    return n;
}

void DelayRecommendViewController::reloadPageControl() { pageControl_->setNumberOfPages(getDateAppCount()); }

// Counts the records of the same date that come before this one: with dates A A B B, the fourth
// record is page 1. Records are matched by address, so the argument has to be the list's own
// object; otherwise the result is 0.
int DelayRecommendViewController::getCurAppPagenum(const AppInfoList& record) const {
    int n = 0;
    for (const auto& r : delayAppView_->listData()) {
        if (r.get() == &record) return n;
        n += r && r->recommend_time == record.recommend_time;
    }
    return 0;
}

// The reverse of getCurAppPagenum: with dates A A B B, B selected and page 1 current, the result
// is row 3. It is -1 if the date has no such card.
int DelayRecommendViewController::getNextPageAppRownum() const {
    int seen = 0;
    const auto& list = delayAppView_->listData();
    for (std::size_t i = 0; i < list.size(); ++i) {
        if (!list[i] || list[i]->recommend_time != datePickerView_->selectDate()) continue;
        if (seen++ == pageControl_->currentPage()) return int(i);
    }
    return -1;
}

int DelayRecommendViewController::getAppRownumByDate(const std::string& date) const {
    const auto& list = delayAppView_->listData();
    for (std::size_t i = 0; i < list.size(); ++i)
        if (list[i] && list[i]->recommend_time == date) return int(i);
    return -1;
}

void DelayRecommendViewController::changePage() {
    pageControl_->updateDots();
    const int row = getNextPageAppRownum();
    if (row >= 0) delayAppView_->scrollToCard(std::size_t(row), true);
}

void DelayRecommendViewController::datePickerViewDidSelectRow(XMDatePickerView&, int, const std::string& date) {
    const int row = getAppRownumByDate(date);
    // Jumps without animation, because scrolling through cards of other dates could report them to
    // delayViewDisplayContentCell and move the selection away from the chosen date.
    if (row >= 0) delayAppView_->scrollToCard(std::size_t(row), false);
    reloadPageControl();
    pageControl_->setCurrentPage(0);
}

void DelayRecommendViewController::needMoreDate(XMDatePickerView&) { loadMoreData(); }

void DelayRecommendViewController::delayViewDisplayContentCell(DelayAppTabView&, DelayAppContentCell& cell) {
    const auto& record = cell.appItem();
    if (!record) return;
    if (datePickerView_->setSelectionDate(record->recommend_time)) {
        reloadPageControl();
        const auto& list = listData();
        // More is requested as soon as a card of the list's last date comes into view, not only at
        // the very last card.
        if (!list.empty() && list.back() && list.back()->recommend_time == datePickerView_->selectDate()) needMoreDate(*datePickerView_);
    }
    // Done even if the date stayed the same, so the dots also follow swipes within one day.
    pageControl_->setCurrentPage(getCurAppPagenum(*record));
}

void DelayRecommendViewController::favoritesChange(std::int32_t appId) {
    auto favourites = FavoritesViewController::sharedController();
    // Only visible cards need this; the others get their flag from the favourites when the pager
    // next supplies their cell.
    for (auto& c : delayAppView_->appTabView().visibleCells()) {
        auto* card = dynamic_cast<DelayAppContentCell*>(c.get());
        if (!card || !card->appItem() || card->appItem()->app_id != appId) continue;
        card->appItem()->isCollected = favourites->isAppInFavorites(appId);
        card->updateCollection();
    }
}
