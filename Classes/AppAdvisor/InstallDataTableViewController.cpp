/*
 * Fills a table from a cache file, asks the feed for page 1 and then grows the list page by page.
 * viewDidLoad builds the views and calls cacheDataVisitedAndLoad, which ends in downloadList; that
 * records the kind of request, the page and the address before sending. The answer arrives in
 * requestFinished or requestFailed, which go by urlState_ to replace the rows or append to them
 * and fall back on the cache file. The category type and mode together choose both the address and
 * the file, so a change of mode has to go through cacheDataVisitedAndLoad again.
 */
#include "AppAdvisor/InstallDataTableViewController.h"

#include "AppAdvisor/AdvisorStyle.h"
#include "AppAdvisor/ContentTableViewCell.h"
#include "AppAdvisor/FeedRequests.h"
#include "AppAdvisor/InstallRecommendViewController.h"
#include "AppAdvisor/MoreTableViewBtn.h"
#include "Foundation/Clock.h"
#include "Foundation/FileManager.h"
#include "TrelvaneWorks/CustomButton.h"
#include "TrelvaneWorks/NavigationController.h"
#include "UI/ActivityIndicatorView.h"
#include "UI/Button.h"
#include "UI/Control.h"
#include "UI/Image.h"
#include "UI/Label.h"

namespace {
// Used both to ask for a reusable cell and to create one; the two must match for cells to be
// reused.
constexpr const char* kListRowIdentifier = "SoftTableViewCell";
// modeBtnClicked tells the two buttons apart by these tags.
constexpr int kNewTag = 100, kHotTag = 101;
}  // namespace

InstallDataTableViewController::InstallDataTableViewController() = default;

// The request, the table and the header were all given a plain pointer to this controller. The
// table and header are shared objects that may outlive it, so they are told to forget it, and the
// request is cancelled so that no answer comes to a dead delegate.
InstallDataTableViewController::~InstallDataTableViewController() {
    if (tbInterface_) tbInterface_->cancelRequest();
    if (appListTableView_) {
        appListTableView_->setDataSource(nullptr);
        appListTableView_->setDelegate(nullptr);
    }
    if (refreshHeaderView_) refreshHeaderView_->setDelegate(nullptr);
    takeModeButtonsOff();
}

void InstallDataTableViewController::loadView() {
    auto v = std::make_shared<ui::View>(ui::Rect(0, 0, 320, advisor::fourInch() ? 499 : 411));
    v->setBackgroundColor(advisor::pageBackground());
    setView(v);
}

void InstallDataTableViewController::viewDidLoad() {
    const bool tall = advisor::fourInch();
    if (isfullscreen_) view()->setFrame(ui::Rect(0, 0, 320, tall ? 504 : 416));
    if (!appListTableView_) {
        // Outside full screen the list is 49 points shorter: 455 against 504 on the tall screen,
        // 367 against 416 on the other.
        const double h = isfullscreen_ ? (tall ? 504 : 416) : (tall ? 455 : 367);
        appListTableView_ = std::make_shared<ui::TableView>(ui::Rect(0, 0, 320, h), ui::TableViewStyle::Plain);
        appListTableView_->setDataSource(this);
        appListTableView_->setDelegate(this);
        appListTableView_->setBackgroundColor(ui::Color::clear());
        appListTableView_->pagingEnabled = false;
        view()->addSubview(appListTableView_);
    }
    if (!showMoreBtn_) {
        showMoreBtn_ = std::make_shared<MoreTableViewBtn>(ui::Rect(0, 0, 320, 44));
        showMoreBtn_->addTarget(this, [this] { loadMoreData(); }, ui::ControlEventTouchUpInside);
        appListTableView_->setTableFooterView(showMoreBtn_);
    }
    if (!refreshHeaderView_) {
        const ui::Rect t = appListTableView_->bounds();
        // Placed one table height above the first row, so it is out of sight until the list is
        // pulled down: a 367-point table puts it at y = -367.
        refreshHeaderView_ = std::make_shared<RefreshTableHeaderView>(ui::Rect(0, -t.height(), t.width(), t.height()), "blackArrow.png",
                                                                      ui::Color::black());
        refreshHeaderView_->setDelegate(this);
        appListTableView_->addSubview(refreshHeaderView_);
    }
    refreshHeaderView_->refreshLastUpdatedDate();
    if (!tbInterface_) tbInterface_ = std::make_unique<TBInterface>();
    loadingView_ = std::make_shared<ui::ActivityIndicatorView>(ui::ActivityIndicatorStyle::Gray);
    loadingView_->setHidesWhenStopped(true);
    const ui::Size s = loadingView_->sizeThatFits({});
    loadingView_->setFrame(ui::Rect((320 - s.width) / 2, (367 - s.height) / 2, s.width, s.height));
    view()->addSubview(loadingView_);
    // A category's list keeps the mode its creator gave it.
    if (!isfullscreen_) modeType_ = advisor::ModeNew;
    // Has to come after the table, footer button, TBInterface and spinner are made: downloadList
    // and switchState use them without checking.
    cacheDataVisitedAndLoad();
    // Only the type 0 list has modes to choose from. The buttons are made here but put on the bar
    // in viewWillAppear; "new" starts with its highlighted picture, in line with the ModeNew set
    // above.
    if (categoryType_ == 0 && !latestImageBtn_) {
        auto mode = [&](int tag, const ui::Rect& frame, const char* key, const char* picture) {
            auto b = std::make_shared<ui::Button>(frame, ui::ButtonType::Custom);
            b->setTag(tag);
            b->adjustsImageWhenHighlighted = false;
            b->setTitle(advisor::text(key));
            b->setTitleColor(ui::Color::whiteColor());
            b->setTitleColor(ui::Color::lightGray(), ui::ControlStateHighlighted);
            b->titleLabel().setFont(ui::Font::systemFontOfSize(14));
            b->setBackgroundColor(ui::Color::clear());
            b->setBackgroundImage(ui::Image::imageNamed(picture));
            // The action captures a plain pointer because a button holding a shared_ptr to itself
            // would never be freed.
            ui::Button* raw = b.get();
            b->addTarget(this, [this, raw] { modeBtnClicked(*raw); }, ui::ControlEventTouchUpInside);
            return b;
        };
        latestImageBtn_ = mode(kNewTag, ui::Rect(100, 27, 57, 31), "new", "zhuangj_tab_new_High.png");
        hotImageBtn_ = mode(kHotTag, ui::Rect(157, 27, 57, 31), "hot", "zhuangj_tab_hot.png");
    }
}

// A list inside the tabs is given the screen that holds them as its parent and uses that screen's
// navigation; a list without a parent uses its own.
ui::NavigationController* InstallDataTableViewController::parentNavigation() const {
    return parentController_ ? parentController_->navigationController() : navigationController();
}

void InstallDataTableViewController::viewWillAppear(bool) {
    auto* nav = dynamic_cast<NavigationController*>(parentNavigation());
    if (!nav) return;
    // The mode buttons stand where the title would: the bar shows them instead of it.
    nav->setTitle(latestImageBtn_ ? std::string() : title());
    nav->setRightButton(InstallRecommendViewController::SearchButton(this, [this] { searchBtnClicked(); }), false);
    // Both buttons are made together, so one check covers the two. They go on the navigation
    // controller's view, not on this list's view, which is why they must be taken off by hand.
    if (latestImageBtn_) {
        nav->view()->addSubview(latestImageBtn_);
        nav->view()->addSubview(hotImageBtn_);
    }
}

void InstallDataTableViewController::viewWillDisappear(bool) { takeModeButtonsOff(); }

// Several ways out call this: the destructor, viewWillDisappear, a search, a row tap and the
// screen that holds the tabs. The checks let it run for lists that have no mode buttons.
void InstallDataTableViewController::takeModeButtonsOff() {
    if (latestImageBtn_) latestImageBtn_->removeFromSuperview();
    if (hotImageBtn_) hotImageBtn_->removeFromSuperview();
}

// The buttons come off before the push, because they lie on the navigation controller's view,
// which the search screen will share.
void InstallDataTableViewController::searchBtnClicked() {
    takeModeButtonsOff();
    advisor::pushSearch(parentNavigation());
}

void InstallDataTableViewController::modeBtnClicked(ui::Button& button) {
    // The request started below cancels a running refresh, whose answer would have closed the
    // header, so the header is closed here first.
    if (reloading_) doneLoadingTableViewData();
    if (button.tag() == kHotTag) {
        modeType_ = advisor::ModeHot;
        latestImageBtn_->setBackgroundImage(ui::Image::imageNamed("zhuangj_tab_new.png"));
        hotImageBtn_->setBackgroundImage(ui::Image::imageNamed("zhuangj_tab_hot_High.png"));
    } else if (button.tag() == kNewTag) {
        modeType_ = advisor::ModeNew;
        latestImageBtn_->setBackgroundImage(ui::Image::imageNamed("zhuangj_tab_new_High.png"));
        hotImageBtn_->setBackgroundImage(ui::Image::imageNamed("zhuangj_tab_hot.png"));
    } else {
        return;
    }
    // The new mode means another cache key as well as another address, for example "0_new"
    // becoming "0_hot", so the list starts again from that mode's file and page 1.
    cacheDataVisitedAndLoad();
}

// ---- Cache --------------------------------------------------------------------------------------

std::string InstallDataTableViewController::getCurFileKey() {
    // Asking for the key can change modeType_: type 10 is forced to ModeVelto, so its key is the
    // same whatever mode was set. Other types keep theirs, and type 0 in ModeHot gives "0_hot".
    if (categoryType_ == 10) modeType_ = advisor::ModeVelto;
    return std::to_string(categoryType_) + "_" + advisor::modeText(modeType_);
}

// The key is both the file's name and the key the list is stored under inside it, so the path and
// key must be taken under the same mode.
std::string InstallDataTableViewController::cachePath() {
    return fnd::path::join(advisor::recommendAppFolder(), getCurFileKey() + ".plist");
}

// No value means there is no list to use, while an empty list is still a value; callers test for
// the first before looking at the second.
ListReply<AppList> InstallDataTableViewController::loadCacheData(const std::string& path, const std::string& key) {
    if (!TBInterface::IsFileExist(path)) return std::nullopt;
    return TBInterface::ReadListFromFile<AppList>(path, key);
}

ListReply<AppList> InstallDataTableViewController::loadLocalCache() { return loadCacheData(cachePath(), getCurFileKey()); }

// Rows come from the cache file if there is one. Type 10 without a file gets the default list
// instead, and other types keep the rows they had. All of these ways end in a request for page 1,
// which replaces the rows when it succeeds.
void InstallDataTableViewController::cacheDataVisitedAndLoad() {
    if (TBInterface::IsFileExist(cachePath())) {
        if (auto cached = loadLocalCache()) {
            listData_ = std::move(*cached);
            appListTableView_->reloadData();
            if (viewState_ != Shown) switchState(Shown);
            checkShowMoreBtn();
        }
    } else if (categoryType_ == 10) {
        loadDefaultRecommendData();
        appListTableView_->setTableFooterView(nullptr);
    }
    downloadList(true, FirstPage, 1);
}

void InstallDataTableViewController::loadDefaultRecommendData() {
    if (!recommendDefaultData_) recommendDefaultData_ = std::make_unique<RecommendDefaultData>();
    Records<AppList> list;
    // Without default data the loop runs over an empty array, and an empty list is stored.
    for (const fnd::Value& d : recommendDefaultData_->getRecommendDefaultData().value_or(fnd::Array{})) {
        auto r = std::make_shared<AppList>();
        r->setAppList(d);
        list.push_back(std::move(r));
    }
    // Storing the defaults as the cache file lets the request handlers find them if the first
    // download fails, and the next visit reads them as an ordinary cache.
    writeToFile(list);
    appListTableView_->reloadData();
}

// Replaces both the file and the rows, so it suits a first page or a refresh; later pages go
// through appendTableWith. The folder is created first because the file is written into it.
void InstallDataTableViewController::writeToFile(const Records<AppList>& list) {
    fnd::FileManager::createDirectory(advisor::recommendAppFolder());
    TBInterface::WriteDataToFile(list, cachePath(), getCurFileKey());
    listData_ = list;
}

void InstallDataTableViewController::appendTableWith(const Records<AppList>& list) {
    if (!list.empty()) {
        listData_.insert(listData_.end(), list.begin(), list.end());
        // The whole list is written, not just the new page. The file therefore holds the pages in
        // order from the first row, which appendCachedPage counts on.
        TBInterface::WriteDataToFile(listData_, cachePath(), getCurFileKey());
    }
    appListTableView_->reloadData();
}

void InstallDataTableViewController::appendCachedPage(const Records<AppList>& cache) {
    // Page 3 covers indexes 40 to 59. A cache of 45 rows then adds five, and one of 40 adds none.
    // Pages count from 1; a page of 0 would wrap round in the unsigned subtraction.
    const std::size_t from = std::size_t(currentPage_ - 1) * advisor::kPageSize;
    for (std::size_t i = from; i < cache.size() && i < from + advisor::kPageSize; ++i) listData_.push_back(cache[i]);
}

// ---- Requests -----------------------------------------------------------------------------------

void InstallDataTableViewController::downloadList(bool cancel, int state, std::uint32_t page) {
    // The answer carries no page or kind of its own here, so the handlers read these two fields;
    // they must describe the request that is about to go out.
    urlState_ = state;
    currentPage_ = page;
    if (categoryType_ == 10) modeType_ = advisor::ModeVelto;
    lastUrl_ = advisor::appListURL(categoryType_, page, modeType_);
    // Without the cancel, a late answer to the earlier request would be handled under the new
    // urlState_ and page.
    if (cancel) tbInterface_->cancelRequest();
    tbInterface_->GrabInBackURL(lastUrl_, this);
    showMoreBtn_->moreIndicator().startAnimating();
    // Only a first page hides the table behind the spinner; a refresh or a further page leaves the
    // rows in view.
    if (state == FirstPage) switchState(Loading);
}

void InstallDataTableViewController::reloadTableViewDataSource() {
    // Raised before the request goes out, as this is what the header receives when it asks whether
    // loading is under way.
    reloading_ = true;
    downloadList(true, Refresh, 1);
}

void InstallDataTableViewController::doneLoadingTableViewData() {
    refreshHeaderView_->refreshScrollViewDataSourceDidFinishedLoading(*appListTableView_);
    reloading_ = false;
}

// The date given is the moment of asking; no time of the last answer is kept.
std::optional<fnd::Date> InstallDataTableViewController::refreshTableHeaderDataSourceLastUpdated(RefreshTableHeaderView&) {
    return fnd::Clock::now();
}

// A count that is a multiple of 20 means the last page was full and another may follow: 40 rows
// ask for page 3. At 200 rows the footer goes with a notice, at 45 it goes silently, and at 7
// nothing happens.
void InstallDataTableViewController::loadMoreData() {
    const std::size_t c = listData_.size();
    if (c % advisor::kPageSize == 0 && c < kMaxRows) {
        downloadList(true, MorePage, std::uint32_t(c / advisor::kPageSize) + 1);
    } else if (c % advisor::kPageSize == 0) {
        showToast(advisor::text("NoMoreData"));
        appListTableView_->setTableFooterView(nullptr);
        appListTableView_->reloadData();
    } else if (c >= std::size_t(advisor::kPageSize)) {
        appListTableView_->setTableFooterView(nullptr);
    }
}

// Shows the footer for 20 or 40 rows and removes it for none or 27. It reads listData_, so it must
// run after the rows have changed. At 200 rows the footer remains, and loadMoreData then gives the
// notice.
void InstallDataTableViewController::checkShowMoreBtn() {
    const std::size_t n = listData_.size();
    appListTableView_->setTableFooterView(n >= std::size_t(advisor::kPageSize) && n % advisor::kPageSize == 0 ? showMoreBtn_ : nullptr);
}

void InstallDataTableViewController::requestFinished(TBInterface&, const TBRequest& request) {
    showMoreBtn_->moreIndicator().stopAnimating();
    // Any other status leads straight to the error panel; the cache is tried here only when a 200
    // answer cannot be read as a list.
    if (request.statusCode != 200) return doNetWorkError();
    auto reply = TBInterface::AnalysisJsonForGetAppList(request.responseString);
    if (urlState_ == FirstPage || urlState_ == Refresh) {
        if (!reply) {
            // The whole stored list stands in, with all the pages it holds, not only the first.
            reply = loadLocalCache();
            if (!reply) return doNetWorkError();
            showToast(advisor::text("UseLocalData"));
        }
        // An empty answer clears the rows but leaves the cache file as it was. The table then
        // shows its single "no data" row.
        if (reply->empty() || TBInterface::isEmptyMarker(*reply)) listData_.clear();
        else writeToFile(*reply);
        checkShowMoreBtn();
        appListTableView_->reloadData();
        switchState(Shown);
        if (urlState_ == Refresh) doneLoadingTableViewData();
        return;
    }
    if (urlState_ != MorePage) return;
    if (!reply) {
        auto cache = loadLocalCache();
        if (!cache) {
            appListTableView_->reloadData();
            return doNetWorkError();
        }
        showToast(advisor::text("UseLocalData"));
        // Only the requested page is taken from the cache, since the earlier rows are already in
        // the list.
        appendCachedPage(*cache);
        appListTableView_->reloadData();
        checkShowMoreBtn();
        return;
    }
    // Happens when the total is an exact multiple of 20: after 40 rows page 3 is asked for and
    // comes back empty, so the footer is taken away.
    if (reply->empty() || TBInterface::isEmptyMarker(*reply)) {
        appListTableView_->setTableFooterView(nullptr);
        showToast(advisor::text("NoMoreData"));
        appListTableView_->reloadData();
        return;
    }
    appendTableWith(*reply);
    // A short page ends the paging: 20 rows plus 7 make 27, and the footer goes.
    checkShowMoreBtn();
}

// Every failure tries the cache first. A further page takes its own slice of it, and a first page
// or refresh takes the beginning.
void InstallDataTableViewController::requestFailed(TBInterface&, const TBRequest&) {
    showMoreBtn_->moreIndicator().stopAnimating();
    auto cache = loadLocalCache();
    if (urlState_ == MorePage) {
        if (cache) {
            showToast(advisor::text("UseLocalData"));
            if (cache->empty() || TBInterface::isEmptyMarker(*cache)) {
                appListTableView_->setTableFooterView(nullptr);
            } else {
                appendCachedPage(*cache);
                checkShowMoreBtn();
            }
            appListTableView_->reloadData();
        } else {
            appListTableView_->reloadData();
            doNetWorkError();
        }
        return;
    }
    if (cache) {
        showToast(advisor::text("UseLocalData"));
        // At most 20 rows are taken, so that paging carries on from page 2: of 60 cached rows the
        // first 20 show, and if page 2 fails as well, rows 20 to 39 follow. The file is not
        // rewritten, which keeps its later pages.
        listData_.assign(cache->begin(), cache->begin() + std::ptrdiff_t(std::min<std::size_t>(cache->size(), advisor::kPageSize)));
        checkShowMoreBtn();
        appListTableView_->reloadData();
        switchState(Shown);
        if (urlState_ == Refresh) doneLoadingTableViewData();
        return;
    }
    if (urlState_ == Refresh && categoryType_ == 10) {
        // The rows stay; the header closes rather than keep loading for good.
        tbInterface_->cancelRequest();
        showToast(advisor::text("UseLocalData"));
        doneLoadingTableViewData();
        return;
    }
    doNetWorkError();
}

// ---- Looks --------------------------------------------------------------------------------------

void InstallDataTableViewController::switchState(int look) {
    // The one place where viewState_ changes, so that the table, spinner and error panel stay in
    // step. An unknown value is stored but alters no view.
    viewState_ = look;
    switch (look) {
        case Loading:
            appListTableView_->setHidden(true);
            loadingView_->startAnimating();
            if (errorView_) errorView_->removeFromSuperview();
            break;
        case Shown:
            appListTableView_->setHidden(false);
            loadingView_->stopAnimating();
            if (errorView_) errorView_->removeFromSuperview();
            break;
        case NetworkError:
            loadingView_->stopAnimating();
            appListTableView_->setHidden(true);
            // The panel is built at the first error and kept; the other looks only detach it, and
            // a later error adds the same one again.
            if (!errorView_) errorView_ = advisor::makeNetworkErrorPanel(ui::Rect(0, 49, 320, 367), [this] { errorBackgroundTap(); });
            view()->addSubview(errorView_);
            break;
        default: break;
    }
}

void InstallDataTableViewController::doNetWorkError() { switchState(NetworkError); }

void InstallDataTableViewController::showToast(const std::string& text) {
    // A notice needs a view to lie on, so before the view is loaded the text is dropped.
    if (isViewLoaded()) advisor::showToast(*view(), text);
}

// Sends lastUrl_ again and leaves urlState_ and currentPage_ alone, so the handlers treat the
// answer as one to the request that failed. The header is closed first because a failed refresh
// can reach the error panel with it still open.
void InstallDataTableViewController::errorBackgroundTap() {
    tbInterface_->cancelRequest();
    doneLoadingTableViewData();
    tbInterface_->GrabInBackURL(lastUrl_, this);
    switchState(Loading);
}

// ---- Rows ---------------------------------------------------------------------------------------

int InstallDataTableViewController::numberOfRowsInSection(ui::TableView&, int) {
    // An empty list still reports one row, which carries the "no data" cell.
    return listData_.empty() ? 1 : int(listData_.size());
}

std::shared_ptr<ui::TableViewCell> InstallDataTableViewController::cellForRowAtIndexPath(ui::TableView& table, ui::IndexPath ip) {
    // Goes with the extra row above: without this check, row 0 of an empty list would be read
    // below.
    if (listData_.empty()) return advisor::noDataCell(table);
    auto cell = std::dynamic_pointer_cast<ContentTableViewCell>(table.dequeueReusableCellWithIdentifier(kListRowIdentifier));
    // The cast gives null both when no cell is waiting for reuse and when the one found is of
    // another type; either way a new cell is made.
    if (!cell) cell = std::make_shared<ContentTableViewCell>(ui::TableViewCellStyle::Value1, kListRowIdentifier);
    cell->selectionStyle = ui::TableViewCellSelectionStyle::Gray;
    cell->setup(listData_[std::size_t(ip.row)]);
    return cell;
}

void InstallDataTableViewController::didSelectRowAtIndexPath(ui::TableView& table, ui::IndexPath ip) {
    table.deselectRowAtIndexPath(ip, true);
    // A tap on the "no data" row arrives as row 0 of an empty list and stops here, as does a row
    // without a record.
    if (std::size_t(ip.row) >= listData_.size() || !listData_[std::size_t(ip.row)]) return;
    takeModeButtonsOff();
    advisor::pushDetails(parentNavigation(), listData_[std::size_t(ip.row)]->app_id);
}

void InstallDataTableViewController::scrollViewDidScroll(ui::ScrollView& sv) {
    // The table gets its delegate before the header exists, so a scroll call could come in
    // between.
    if (refreshHeaderView_) refreshHeaderView_->refreshScrollViewDidScroll(sv);
}

void InstallDataTableViewController::scrollViewDidEndDragging(ui::ScrollView& sv, bool) {
    if (refreshHeaderView_) refreshHeaderView_->refreshScrollViewDidEndDragging(sv);
}
