/*
 * Searches the app feed by keyword and keeps a saved log of past keywords. A keyword comes from
 * the field or from a log row, goes out through downloadList, and its reply lands in
 * requestFinished or requestFailed, where urlState_ tells a new search from a further page.
 * switchState sets which table or panel is hidden. Both tables use this object as data source and
 * delegate. viewDidLoad has to take the log in before anything is saved, because that read decides
 * whether the file may be written.
 */
#include "AppAdvisor/SearchViewController.h"

#include "AppAdvisor/AdvisorStyle.h"
#include "AppAdvisor/ContentTableViewCell.h"
#include "AppAdvisor/FeedRequests.h"
#include "AppAdvisor/MoreTableViewBtn.h"
#include "AppShell/CoreDataProvider.h"
#include "AppShell/ServiceHosts.h"
#include "Device/AudioPlayer.h"
#include "Foundation/FileManager.h"
#include "Foundation/Text.h"
#include "Net/Reachability.h"
#include "TrelvaneWorks/NavigationController.h"
#include "UI/ActivityIndicatorView.h"
#include "UI/Application.h"
#include "UI/Control.h"
#include "UI/Label.h"
#include "UI/Screen.h"

namespace {
constexpr const char* kResultRowIdentifier = "SoftTableViewCell";
constexpr const char* kLogRowIdentifier = "SearchLogIdentifier";
// The tags are how the shared table methods know which table is asking.
constexpr int kLogTableTag = 1;
constexpr int kResultTableTag = 0;
}  // namespace

SearchViewController::SearchViewController() {
    const double height = advisor::fourInch() ? 460 : 372;
    searchBar_ = std::make_shared<ui::SearchBar>(ui::Rect(0, 0, 320, 44));
    searchBar_->setDelegate(this);
    searchBar_->setBackgroundColor(ui::Color::rgb255(215, 215, 215));
    searchBar_->setPlaceholder("请输入搜索内容");
    // Both tables get the same frame and lie on top of each other; switchState decides which one
    // is seen.
    auto table = [&](int tag) {
        auto t = std::make_shared<ui::TableView>(ui::Rect(0, 44, 320, height), ui::TableViewStyle::Plain);
        t->setBackgroundColor(ui::Color::clear());
        t->setDataSource(this);
        t->setDelegate(this);
        t->setTag(tag);
        return t;
    };
    searchLoglistView_ = table(kLogTableTag);
    appListTableView_ = table(kResultTableTag);
    showMoreBtn_ = std::make_shared<MoreTableViewBtn>(ui::Rect(0, 0, 320, 44));
    showMoreBtn_->addTarget(this, [this] { loadMoreData(); }, ui::ControlEventTouchUpInside);
    appListTableView_->setTableFooterView(showMoreBtn_);
    tbInterface_ = std::make_unique<TBInterface>();
    loadingView_ = std::make_shared<ui::ActivityIndicatorView>(ui::ActivityIndicatorStyle::Gray);
    loadingView_->setHidesWhenStopped(true);
    // This has to come after loadingView_ is made, since the panel measures it and takes it as a
    // subview.
    initErrorView();
}

SearchViewController::~SearchViewController() {
    tbInterface_->cancelRequest();
    // A search cancelled here never answers, so the status bar's spinner stops with the screen.
    showNetworkActivity(false);
    // The bar, the tables and the alert are shared objects that may outlive this screen, so their
    // plain pointers to it are cleared.
    searchBar_->setDelegate(nullptr);
    for (auto* t : {searchLoglistView_.get(), appListTableView_.get()}) {
        t->setDataSource(nullptr);
        t->setDelegate(nullptr);
    }
    if (alertView_) {
        alertView_->setDelegate(nullptr);
        alertView_->dismissUnheard();
    }
}

void SearchViewController::initErrorView() {
    // A tap on the panel runs the search again through backgroundTap.
    errorView_ = advisor::makeNetworkErrorPanel(ui::Rect(0, 50, 320, 366), [this] { backgroundTap(); });
    const ui::Size s = loadingView_->sizeThatFits({});
    // Centres the spinner in the 320 by 366 panel: one 20 points square would sit at 150, 173.
    loadingView_->setFrame(ui::Rect((320 - s.width) / 2, (366 - s.height) / 2, s.width, s.height));
    errorView_->addSubview(loadingView_);
}

void SearchViewController::loadView() {
    auto v = std::make_shared<ui::View>(ui::Rect(0, 0, 320, ui::Screen::mainScreen().applicationFrame().height() - 44));
    v->setBackgroundColor(advisor::pageBackground());
    setView(v);
}

void SearchViewController::viewDidLoad() {
    keyWordLog_.clear();
    // Entries that are not strings are skipped. takeInLog also sets logKept_, which later saves
    // obey.
    for (const fnd::Value& k : takeInLog().value_or(fnd::Array{}))
        if (k.isString()) keyWordLog_.push_back(k.asString());
    view()->addSubview(searchBar_);
    view()->addSubview(searchLoglistView_);
    view()->addSubview(appListTableView_);
    view()->addSubview(errorView_);
    view()->bringSubviewToFront(searchLoglistView_.get());
    switchState(Log);
    searchBar_->becomeFirstResponder();
}

void SearchViewController::viewWillAppear(bool) {
    // Under another kind of navigation controller, or none, the title and button are left alone.
    auto* nav = dynamic_cast<NavigationController*>(navigationController());
    if (!nav) return;
    nav->setTitle(advisor::text("SearchView"));
    nav->setRightButton(nullptr, true);
}

void SearchViewController::switchState(unsigned state) {
    viewState_ = state;
    switch (state) {
        // The log table is not touched here, so a search started from the log leaves it in view
        // until the reply arrives.
        case Searching:
            appListTableView_->setHidden(true);
            loadingView_->startAnimating();
            errorView_->setHidden(true);
            break;
        case Results:
            // The Log state took the footer off, so it is worked out again from the number of
            // items.
            checkShowMoreBtn();
            appListTableView_->setHidden(false);
            searchLoglistView_->setHidden(true);
            loadingView_->stopAnimating();
            errorView_->setHidden(true);
            break;
        case Error:
            appListTableView_->setHidden(true);
            searchLoglistView_->setHidden(true);
            loadingView_->stopAnimating();
            errorView_->setHidden(false);
            // request() can come here without a reply, so the status bar's spinner is stopped in
            // this state too.
            showNetworkActivity(false);
            break;
        case Log:
            appListTableView_->setHidden(true);
            appListTableView_->setTableFooterView(nullptr);
            searchLoglistView_->setHidden(false);
            loadingView_->stopAnimating();
            errorView_->setHidden(true);
            break;
        default: break;
    }
}

// ---- Searching ----------------------------------------------------------------------------------

std::string SearchViewController::URLencode(const std::string& text) { return advisor::escapeKeyword(text); }

// Only spaces count as blank here. A text of tabs passes, and request() deals with it after its
// own trimming.
bool SearchViewController::CheckKeyWordValid() const {
    const std::string& t = searchBar_->text();
    return t.find_first_not_of(' ') != std::string::npos;
}

// Asks about the feed's own host, not the network in general; request() uses it to choose between
// the log and the error panel.
bool SearchViewController::hostReachable() const {
    const std::string host = ServiceHosts::baseURL(ServiceHosts::Service::AppFeed);
    return net::Reachability::reachabilityWithHostName(host)->currentReachabilityStatus() != net::Reachability::NotReachable;
}

void SearchViewController::searchBarSearchButtonClicked(ui::SearchBar&) {
    // A blank field gets a vibration instead of a request, and the state stays as it is.
    if (!CheckKeyWordValid()) {
        dev::SystemSound::play(dev::kSystemSoundID_Vibrate);
        return;
    }
    request();
}

void SearchViewController::backgroundTap() {
    if (!CheckKeyWordValid()) {
        dev::SystemSound::play(dev::kSystemSoundID_Vibrate);
        return;
    }
    loadingView_->startAnimating();
    searchBar_->resignFirstResponder();
    request();
}

void SearchViewController::searchBarTextDidChange(ui::SearchBar&, const std::string& text) {
    // The field's clear button (and a text deleted to nothing) brings the log back.
    if (text.empty()) switchState(Log);
}

void SearchViewController::showNetworkActivity(bool on) {
    // Only the spinner this screen started is stopped by it: another screen's stays as it was.
    if (on == spinning_) return;
    spinning_ = on;
    ui::Application::sharedApplication().setNetworkActivityIndicatorVisible(on);
}

// Trims and shortens the field's text, logs it, and starts a new search at page 1. The network
// spinner is turned on first, so the path that leaves early has to turn it off.
void SearchViewController::request() {
    showNetworkActivity(true);
    std::string keyword = searchBar_->text();
    const auto first = keyword.find_first_not_of(" \t"), last = keyword.find_last_not_of(" \t");
    // For "  chess " first is 2 and last is 6, so five characters from position 2 are kept. A text
    // with nothing but spaces and tabs has no first, and is made empty before the subtraction.
    keyword = first == std::string::npos ? std::string() : keyword.substr(first, last - first + 1);
    // At most 100 UTF-16 units, never half of a character outside the basic plane.
    keyword = fnd::text::prefixUtf16(keyword, kKeywordLength);
    if (keyword.empty()) {
        showNetworkActivity(false);
        switchState(hostReachable() ? Log : Error);
        return;
    }
    // The log gets the readable text, before the reply is known, so a search that fails is
    // remembered too.
    appendSearchLogAndSave(keyword);
    searchBar_->resignFirstResponder();
    // The escaped keyword is kept for later pages, so editing the field does not change what "Show
    // more" continues.
    keyWord_ = URLencode(keyword);
    switchState(Searching);
    downloadList(true, NewSearch, 1);
}

void SearchViewController::downloadList(bool cancel, int state, int page) {
    urlState_ = state;
    // The old request is cancelled because its reply would be read under the new urlState_, and a
    // page of one search could land in another's list.
    if (cancel) tbInterface_->cancelRequest();
    tbInterface_->GrabInBackURL(advisor::searchURL(keyWord_, page), this);
    showMoreBtn_->moreIndicator().startAnimating();
}

void SearchViewController::requestFinished(TBInterface&, const TBRequest& request) {
    showMoreBtn_->moreIndicator().stopAnimating();
    showNetworkActivity(false);
    // This covers further pages as well: a status other than 200 replaces the results with the
    // error panel.
    if (request.statusCode != 200) return switchState(Error);
    auto reply = TBInterface::AnalysisJsonForGetSearchAppList(request.responseString);
    if (urlState_ == NewSearch) {
        // A reply that cannot be read, or holds no entries at all, is an error. The empty marker
        // is different: it is a valid answer of no matches, which clears the list and leaves the
        // table its single "no data" row.
        if (!reply || reply->empty()) return switchState(Error);
        if (TBInterface::isEmptyMarker(*reply)) listData_.clear();
        else listData_ = std::move(*reply);
        checkShowMoreBtn();
        appListTableView_->reloadData();
        switchState(Results);
    } else if (urlState_ == MorePage) {
        if (!reply || reply->empty()) return switchState(Error);
        if (TBInterface::isEmptyMarker(*reply)) {
            // The marker on a further page means the results have ended, so the footer goes and
            // the items already loaded stay.
            appListTableView_->setTableFooterView(nullptr);
        } else {
            listData_.insert(listData_.end(), reply->begin(), reply->end());
            checkShowMoreBtn();
        }
        appListTableView_->reloadData();
    }
    // appendSearchLogAndSave changes the log without reloading its table, so the table catches up
    // here.
    searchLoglistView_->reloadData();
}

void SearchViewController::requestFailed(TBInterface&, const TBRequest&) {
    showMoreBtn_->moreIndicator().stopAnimating();
    showNetworkActivity(false);
    // When a further page fails, the results stay on show, and another tap asks for the same page
    // because the list has not grown.
    if (urlState_ == NewSearch) switchState(Error);
    searchLoglistView_->reloadData();
}

// A full last page suggests there may be another. If the page size were 20, 40 items would show
// the footer and 45 would not. The lower bound is needed because 0 also divides evenly.
void SearchViewController::checkShowMoreBtn() {
    const std::size_t n = listData_.size();
    appListTableView_->setTableFooterView(n >= std::size_t(advisor::kPageSize) && n % advisor::kPageSize == 0 ? showMoreBtn_ : nullptr);
}

void SearchViewController::loadMoreData() {
    const std::size_t n = listData_.size();
    if (n % advisor::kPageSize != 0) {
        appListTableView_->setTableFooterView(nullptr);
        return;
    }
    // Pages count from 1: with a page size of 20, 40 items make the next page 3. A second tap
    // while one loads cancels it and asks for the same page, so items are not added twice.
    downloadList(true, MorePage, int(n / advisor::kPageSize) + 1);
}

// ---- The log ------------------------------------------------------------------------------------

std::string SearchViewController::getConfigDirectory() { return advisor::configurationFolder(); }
std::string SearchViewController::getSearchLogFilePath() { return fnd::path::join(getConfigDirectory(), kFileName); }

std::optional<fnd::Array> SearchViewController::loadSearchLogData() {
    if (!TBInterface::IsFileExist(getSearchLogFilePath())) return std::nullopt;
    auto v = TBInterface::ReadValueFromFile(getSearchLogFilePath(), kKey);
    if (!v || !v->isArray()) return std::nullopt;
    return v->asArray();
}

// One that is there but cannot be read now (a read the disk fails, no right to it) is left for a
// later launch and not written over meanwhile; one that reads as no log (damaged) is moved aside
// under the next numbered name ("SearchLog1.db") and the log starts empty, or is kept as the first
// is when it cannot be moved.
std::optional<fnd::Array> SearchViewController::takeInLog() {
    const std::string path = getSearchLogFilePath();
    auto bytes = fnd::FileManager::readFile(path, TBInterface::kMaxCacheBytes);
    if (!bytes) {
        // A file that is simply absent leaves logKept_ false, so the first search can create it.
        logKept_ = !fnd::FileManager::doesNotExist(path);
        return std::nullopt;
    }
    logKept_ = false;
    const auto v = TBInterface::ReadValueFromData(std::move(*bytes), kKey);
    if (v && v->isArray()) return v->asArray();
    logKept_ = !fnd::FileManager::moveItem(path, CoreDataProvider::numberedBackupPath(path));
    return std::nullopt;
}

void SearchViewController::writeToFile(const std::vector<std::string>& log) {
    // While the file on disk is being kept, the log still works in memory but is not saved.
    if (logKept_) return;
    fnd::FileManager::createDirectory(getConfigDirectory());
    fnd::Array texts(log.begin(), log.end());
    TBInterface::WriteDataToFile(fnd::Value(std::move(texts)), getSearchLogFilePath(), kKey);
}

// Puts the keyword at the front, without a duplicate: searching b with a, b, c in the log gives b,
// a, c.
void SearchViewController::appendSearchLogAndSave(const std::string& keyword) {
    // The argument must not refer to an element of keyWordLog_, since erasing moves the elements
    // while it is still being compared.
    std::erase(keyWordLog_, keyword);
    keyWordLog_.insert(keyWordLog_.begin(), keyword);
    // A call adds at most one entry, so removing one is enough to keep a log already within
    // kLogSize there.
    if (keyWordLog_.size() > kLogSize) keyWordLog_.pop_back();
    writeToFile(keyWordLog_);
}

// ---- Tables -------------------------------------------------------------------------------------

int SearchViewController::numberOfRowsInSection(ui::TableView& table, int) {
    // The extra row is the one that clears the log: three keywords make four rows, and row 3
    // clears. An empty log has nothing to clear and no rows.
    if (table.tag() == kLogTableTag) return keyWordLog_.empty() ? 0 : int(keyWordLog_.size()) + 1;
    // An empty result still has one row, which cellForRowAtIndexPath fills with the "no data"
    // cell.
    return listData_.empty() ? 1 : int(listData_.size());
}

std::optional<double> SearchViewController::heightForRowAtIndexPath(ui::TableView& table, ui::IndexPath) {
    return table.tag() == kLogTableTag ? 35.0 : 77.0;
}

std::shared_ptr<ui::TableViewCell> SearchViewController::cellForRowAtIndexPath(ui::TableView& table, ui::IndexPath ip) {
    const std::size_t row = std::size_t(ip.row);
    if (table.tag() != kLogTableTag && listData_.empty()) return advisor::noDataCell(table);
    if (table.tag() == kLogTableTag) {
        auto cell = table.dequeueReusableCellWithIdentifier(kLogRowIdentifier);
        if (!cell) cell = std::make_shared<ui::TableViewCell>(ui::TableViewCellStyle::Default, kLogRowIdentifier);
        ui::Label& label = *cell->textLabel();
        label.setText(row < keyWordLog_.size() ? keyWordLog_[row] : advisor::text("ClearSearchLog"));
        label.setTextAlignment(ui::TextAlignment::Left);
        label.setTextColor(advisor::darkGrey());
        label.setFont(ui::Font::systemFontOfSize(16));
        cell->selectionStyle = ui::TableViewCellSelectionStyle::Gray;
        return cell;
    }
    // The two tables use different identifiers; the cast also turns a cell of another class into
    // null, and a new one is made.
    auto cell = std::dynamic_pointer_cast<ContentTableViewCell>(table.dequeueReusableCellWithIdentifier(kResultRowIdentifier));
    if (!cell) cell = std::make_shared<ContentTableViewCell>(ui::TableViewCellStyle::Default, kResultRowIdentifier);
    cell->setup(listData_[row]);
    return cell;
}

void SearchViewController::didSelectRowAtIndexPath(ui::TableView& table, ui::IndexPath ip) {
    table.deselectRowAtIndexPath(ip, true);
    const std::size_t row = std::size_t(ip.row);
    if (table.tag() == kLogTableTag) {
        // A logged keyword was trimmed and shortened when it was first searched, so this path
        // skips request() and goes straight to the download.
        if (row < keyWordLog_.size()) {
            const std::string keyword = keyWordLog_[row];
            searchBar_->resignFirstResponder();
            searchBar_->setText(keyword);
            keyWord_ = URLencode(keyword);
            switchState(Searching);
            downloadList(true, NewSearch, 1);
            // Moves the chosen keyword to the front of the log. It comes last, as row numbers no
            // longer match the old order afterwards.
            appendSearchLogAndSave(searchBar_->text());
        } else if (row == keyWordLog_.size()) {
            // An earlier alert is detached before a new one replaces it, so it can no longer
            // answer.
            if (alertView_) {
                alertView_->setDelegate(nullptr);
                alertView_->dismissUnheard();
            }
            alertView_ = std::make_shared<ui::AlertView>("", advisor::text("ClearSearchLogAlert"), this, "取消", std::vector<std::string>{"确定"});
            alertView_->setTag(0);
            alertView_->show();
        }
        return;
    }
    // The "no data" row is tappable but has no item behind it.
    if (listData_.empty() || row >= listData_.size()) return;
    advisor::pushDetails(navigationController(), listData_[row]->app_id);
}

void SearchViewController::alertViewClickedButtonAtIndex(ui::AlertView& alert, int buttonIndex) {
    // Only the confirming button of the current alert clears the log; cancelling changes nothing.
    if (&alert != alertView_.get() || buttonIndex != alert.firstOtherButtonIndex()) return;
    keyWordLog_.clear();
    // Saves an empty log over the old one, so the keywords do not return at the next launch,
    // unless logKept_ holds the write back.
    writeToFile(keyWordLog_);
    searchLoglistView_->reloadData();
}

// Dragging either table puts the keyboard away, uncovering the rows beneath it.
void SearchViewController::scrollViewWillBeginDragging(ui::ScrollView&) { searchBar_->resignFirstResponder(); }
