/*
 * Fetches a list of app categories from the feed, shows it in a table and opens an app list for
 * the tapped row. Loading the view starts the fetch. A good reply is saved to a plist and shown, a
 * reply that cannot be read falls back to that plist, and a failed request raises an error panel
 * whose tap fetches again. The table reads its rows straight from listData_, so a change to that
 * list has to be followed by a reload. Title, search button and pushes go through the navigation
 * found from parentController_.
 */
#include "AppAdvisor/AlbumCateViewController.h"

#include "AppAdvisor/AdvisorStyle.h"
#include "AppAdvisor/ContentTableViewCell.h"
#include "AppAdvisor/FeedRequests.h"
#include "AppAdvisor/InstallDataTableViewController.h"
#include "AppAdvisor/InstallRecommendViewController.h"
#include "Foundation/FileManager.h"
#include "TrelvaneWorks/CustomButton.h"
#include "TrelvaneWorks/NavigationController.h"
#include "UI/Control.h"

namespace {
constexpr const char* kCategoryRowIdentifier = "CateNoDataIdentifier";
}

AlbumCateViewController::AlbumCateViewController() : tbInterface_(std::make_unique<TBInterface>()) {
    cateListTableView_ = std::make_shared<ui::TableView>(ui::Rect(0, 0, 320, advisor::fourInch() ? 455 : 367), ui::TableViewStyle::Plain);
    cateListTableView_->setDataSource(this);
    cateListTableView_->setDelegate(this);
    cateListTableView_->setBackgroundColor(ui::Color::clear());
    cateListTableView_->pagingEnabled = false;
}

// The request and the table were both given a plain pointer to this object. The table is also held
// by the view, so it may outlive the controller and has to let go of the pointer here.
AlbumCateViewController::~AlbumCateViewController() {
    tbInterface_->cancelRequest();
    cateListTableView_->setDataSource(nullptr);
    cateListTableView_->setDelegate(nullptr);
}

void AlbumCateViewController::loadView() {
    setView(std::make_shared<ui::View>(ui::Rect(0, 0, 320, advisor::fourInch() ? 499 : 411)));
}

void AlbumCateViewController::viewDidLoad() {
    view()->addSubview(cateListTableView_);
    view()->setBackgroundColor(advisor::pageBackground());
    cacheDataVisitedAndLoad();
}

void AlbumCateViewController::viewWillAppear(bool) {
    // Without a parent, or with a navigation of another type, the cast gives null and the bar is
    // left as it is.
    auto* nav = dynamic_cast<NavigationController*>(advisor::navigationOf(parentController_));
    if (!nav) return;
    nav->setTitle(title());
    nav->setRightButton(InstallRecommendViewController::SearchButton(this, [this] { searchBtnClicked(); }), false);
}

void AlbumCateViewController::searchBtnClicked() { advisor::pushSearch(advisor::navigationOf(parentController_)); }

void AlbumCateViewController::cacheDataVisitedAndLoad() { downloadList(true, 0); }

// Serves both as the file name and as the key inside the file, so each category type keeps its own
// cache.
std::string AlbumCateViewController::getCurFileKey() const { return std::to_string(categoryType_) + "_" + advisor::modeText(advisor::ModeVelto); }

std::string AlbumCateViewController::cachePath() const {
    return fnd::path::join(advisor::recommendAppFolder(), getCurFileKey() + ".plist");
}

// A missing file gives nullopt, which callers can tell apart from a stored list that is empty.
ListReply<CatList> AlbumCateViewController::loadCacheData(const std::string& path, const std::string& key) {
    if (!TBInterface::IsFileExist(path)) return std::nullopt;
    return TBInterface::ReadListFromFile<CatList>(path, key);
}

ListReply<CatList> AlbumCateViewController::loadLocalCache() const { return loadCacheData(cachePath(), getCurFileKey()); }

// The folder has to exist before the write. The list also becomes the table's data here, so the
// caller only needs to reload the table.
void AlbumCateViewController::writeToFile(const Records<CatList>& list) {
    fnd::FileManager::createDirectory(advisor::recommendAppFolder());
    TBInterface::WriteDataToFile(list, cachePath(), getCurFileKey());
    listData_ = list;
}

void AlbumCateViewController::loadDefaultRecommendData() {
    if (!recommendDefaultData_) recommendDefaultData_ = std::make_unique<RecommendDefaultData>();
    listData_.clear();
    // With no bundled data value_or supplies an empty array, and the table ends up with no rows.
    for (const fnd::Value& d : recommendDefaultData_->getCateRecommendDefaultData().value_or(fnd::Array{})) {
        auto c = std::make_shared<CatList>();
        c->setCatList(d);
        listData_.push_back(std::move(c));
    }
    cateListTableView_->reloadData();
}

// The state is kept for requestFinished, which fills the table only when it is 0. With cancel set,
// an earlier request is dropped before the new one starts.
void AlbumCateViewController::downloadList(bool cancel, int state) {
    urlState_ = state;
    lastUrl_ = advisor::categoryListURL(categoryType_);
    if (cancel) tbInterface_->cancelRequest();
    tbInterface_->GrabInBackURL(lastUrl_, this);
}

void AlbumCateViewController::requestFinished(TBInterface&, const TBRequest& request) {
    if (request.statusCode != 200) return doNetWorkError();
    // The status check comes first, so a bad status raises the error panel whatever the state.
    if (urlState_ != 0) return;
    cateListTableView_->setHidden(false);
    // The pointer is reset as well as the view removed, because initErrorView returns early while
    // it is set. If the reply and the cache both fail below, a fresh panel can then go up.
    if (errorView_) {
        errorView_->removeFromSuperview();
        errorView_.reset();
    }
    view()->setBackgroundColor(advisor::pageBackground());
    auto reply = TBInterface::AnalysisJsonForGetCategoryList(request.responseString);
    if (!reply) {
        reply = loadLocalCache();
        if (!reply) return doNetWorkError();
        showToast(advisor::text("UseLocalData"));
    }
    // An empty list or the empty marker clears the rows but leaves the cache file as it was.
    // Otherwise writeToFile both saves the list and assigns listData_.
    if (reply->empty() || TBInterface::isEmptyMarker(*reply)) listData_.clear();
    else writeToFile(*reply);
    cateListTableView_->reloadData();
}

void AlbumCateViewController::requestFailed(TBInterface&, const TBRequest&) { initErrorView(); }

void AlbumCateViewController::doNetWorkError() { initErrorView(); }

void AlbumCateViewController::initErrorView() {
    // Repeated failures keep the one panel that is already up.
    if (errorView_) return;
    errorView_ = advisor::makeNetworkErrorPanel(ui::Rect(0, 49, 320, 367), [this] { errorBackgroundTap(); });
    view()->addSubview(errorView_);
    cateListTableView_->setHidden(true);
    view()->setBackgroundColor(ui::Color::whiteColor());
}

// The panel goes before the new fetch, so another failure can raise it again. The table stays
// hidden until requestFinished gets a 200 reply.
void AlbumCateViewController::errorBackgroundTap() {
    if (errorView_) {
        errorView_->removeFromSuperview();
        errorView_.reset();
    }
    downloadList(true, 0);
}

void AlbumCateViewController::showToast(const std::string& text) {
    // The view is dereferenced for the toast, so nothing is shown before it is loaded.
    if (isViewLoaded()) advisor::showToast(*view(), text);
}

int AlbumCateViewController::numberOfRowsInSection(ui::TableView&, int) { return int(listData_.size()); }

std::shared_ptr<ui::TableViewCell> AlbumCateViewController::cellForRowAtIndexPath(ui::TableView& table, ui::IndexPath ip) {
    auto cell = std::dynamic_pointer_cast<AlbumTableViewCell>(table.dequeueReusableCellWithIdentifier(kCategoryRowIdentifier));
    if (!cell) cell = std::make_shared<AlbumTableViewCell>(ui::TableViewCellStyle::Default, kCategoryRowIdentifier);
    cell->selectionStyle = ui::TableViewCellSelectionStyle::Gray;
    cell->setupdata(listData_[std::size_t(ip.row)]);
    return cell;
}

void AlbumCateViewController::didSelectRowAtIndexPath(ui::TableView& table, ui::IndexPath ip) {
    table.deselectRowAtIndexPath(ip, false);
    // Guards both a row beyond the list and a null entry: with 5 categories, row 5 is ignored.
    if (std::size_t(ip.row) >= listData_.size() || !listData_[std::size_t(ip.row)]) return;
    const CatList& category = *listData_[std::size_t(ip.row)];
    // The list controller gets its category, mode and parent before it is pushed. If no navigation
    // is found below, it is simply released on return.
    auto list = std::make_shared<InstallDataTableViewController>();
    list->setTitle(category.name);
    list->setCategoryType(category.cate_id);
    list->setModeType(advisor::ModeVelto);
    list->setParentController(parentController_);
    list->setIsfullscreen(true);
    auto* nav = dynamic_cast<NavigationController*>(advisor::navigationOf(parentController_));
    if (!nav) return;
    nav->setTitle(category.name);
    nav->pushViewController(list, true);
}
