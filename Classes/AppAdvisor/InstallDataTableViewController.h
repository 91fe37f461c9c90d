/*
 * Declares one controller that serves as data source and delegate of its table, and as delegate of
 * the refresh header and of its requests. The creator sets the category type, mode, parent and
 * full-screen flag before the view loads, since viewDidLoad reads them and starts the first
 * request at once. After that the user's actions lead to downloadList, and the answers come back
 * through the two request callbacks.
 */
#pragma once
// A paged list of applications: the limited-time-free tab (with its "new" and "hot" modes), the
// must-have tab and a category's list. Pages of twenty up to two hundred rows, a pull-to-refresh
// header, a show-more footer, and a cache file per list and mode that stands in when the feed fails.
#include <cstdint>
#include <memory>
#include <string>

#include "AppAdvisor/RecommendDefaultData.h"
#include "AppAdvisor/TBInterface.h"
#include "TrelvaneWorks/RefreshTableHeaderView.h"
#include "UI/TableView.h"
#include "UI/ViewController.h"

namespace ui {
// These types appear here only behind pointers, references and shared_ptr, so declaring them is
// enough.
class ActivityIndicatorView;
class Button;
class Control;
}  // namespace ui
class MoreTableViewBtn;

class InstallDataTableViewController : public ui::ViewController,
                                       public ui::TableViewDataSource,
                                       public ui::TableViewDelegate,
                                       public RefreshTableHeaderDelegate,
                                       public TBInterfaceDelegate {
public:
    // What the request under way is for: FirstPage and Refresh replace the rows, MorePage appends
    // to them. Only FirstPage hides the table meanwhile.
    enum UrlState { FirstPage = 0, Refresh = 1, MorePage = 2 };
    // Which of the three is on view: the spinner, the table or the error panel.
    enum Look { Loading = 0, Shown = 1, NetworkError = 2 };
    // Ten pages of 20: at 180 rows page 10 is still asked for, at 200 no further one.
    static constexpr std::size_t kMaxRows = 200;

    InstallDataTableViewController();
    ~InstallDataTableViewController() override;
    std::string className() const override { return "InstallDataTableViewController"; }

    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;

    void cacheDataVisitedAndLoad();
    void loadDefaultRecommendData();
    // Takes a UrlState and a page counted from 1. The view must be loaded, as the request object
    // and footer are made in viewDidLoad.
    void downloadList(bool cancel, int state, std::uint32_t page);
    void loadMoreData();
    void appendTableWith(const Records<AppList>& list);
    void checkShowMoreBtn();
    // Not const, because it sets the mode of a type 10 list.
    std::string getCurFileKey();
    std::string cachePath();
    // The list stored in the cache file under the current key; nothing without one.
    ListReply<AppList> loadLocalCache();
    static ListReply<AppList> loadCacheData(const std::string& path, const std::string& key);
    void writeToFile(const Records<AppList>& list);
    void modeBtnClicked(ui::Button& button);
    void searchBtnClicked();
    void errorBackgroundTap();
    void switchState(int look);
    void doNetWorkError();
    void showToast(const std::string& text);
    void reloadTableViewDataSource();
    void doneLoadingTableViewData();
    // The mode buttons leave the navigation bar (the list is left, or the advisor).
    void takeModeButtonsOff();

    void requestFinished(TBInterface&, const TBRequest& request) override;
    void requestFailed(TBInterface&, const TBRequest& request) override;
    void refreshTableHeaderDidTriggerRefresh(RefreshTableHeaderView&) override { reloadTableViewDataSource(); }
    bool refreshTableHeaderDataSourceIsLoading(RefreshTableHeaderView&) override { return reloading_; }
    std::optional<fnd::Date> refreshTableHeaderDataSourceLastUpdated(RefreshTableHeaderView&) override;

    int numberOfRowsInSection(ui::TableView&, int section) override;
    std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView&, ui::IndexPath ip) override;
    // Fixed for every row, the "no data" one included.
    std::optional<double> heightForRowAtIndexPath(ui::TableView&, ui::IndexPath) override { return 77; }
    void didSelectRowAtIndexPath(ui::TableView&, ui::IndexPath ip) override;
    void scrollViewDidScroll(ui::ScrollView&) override;
    void scrollViewDidEndDragging(ui::ScrollView&, bool willDecelerate) override;

    // A later change shows only with the next load, which takes its address and cache file from
    // the type.
    void setCategoryType(std::int32_t t) { categoryType_ = t; }
    std::int32_t categoryType() const { return categoryType_; }
    // Lasts only for a full-screen list: viewDidLoad sets other lists to ModeNew, and type 10 is
    // held to ModeVelto.
    void setModeType(int m) { modeType_ = m; }
    int modeType() const { return modeType_; }
    void setParentController(ui::ViewController* p) { parentController_ = p; }
    ui::ViewController* parentController() const { return parentController_; }
    void setIsfullscreen(bool f) { isfullscreen_ = f; }
    bool isfullscreen() const { return isfullscreen_; }
    // Null, like hotImageBtn(), for lists of a type other than 0 and before the view has loaded.
    ui::Button* latestImageBtn() const { return latestImageBtn_.get(); }
    ui::Button* hotImageBtn() const { return hotImageBtn_.get(); }
    const Records<AppList>& listData() const { return listData_; }
    int viewState() const { return viewState_; }
    bool reloading() const { return reloading_; }
    // This and the next two accessors may be called only after viewDidLoad has made the views;
    // before that they would dereference null.
    ui::TableView& appListTableView() const { return *appListTableView_; }
    MoreTableViewBtn& showMoreBtn() const { return *showMoreBtn_; }
    RefreshTableHeaderView& refreshHeaderView() const { return *refreshHeaderView_; }
    ui::Control* errorView() const { return errorView_.get(); }
    const std::string& lastUrl() const { return lastUrl_; }

private:
    // The rows of the requested page of the cache list, appended.
    void appendCachedPage(const Records<AppList>& cache);
    ui::NavigationController* parentNavigation() const;

    // The rows on show. Their count decides the next page to ask for and whether the footer
    // appears.
    Records<AppList> listData_;
    std::shared_ptr<RefreshTableHeaderView> refreshHeaderView_;
    bool reloading_ = false;
    // The page last asked for, which need not have arrived.
    std::uint32_t currentPage_ = 1;
    // Kept so that a tap on the error panel can send the same request again.
    std::string lastUrl_;
    std::unique_ptr<TBInterface> tbInterface_;
    std::shared_ptr<ui::TableView> appListTableView_;
    std::shared_ptr<MoreTableViewBtn> showMoreBtn_;
    std::shared_ptr<ui::Control> errorView_;
    std::shared_ptr<ui::ActivityIndicatorView> loadingView_;
    std::int32_t categoryType_ = 0;
    int modeType_ = 0;
    int urlState_ = FirstPage;
    int viewState_ = Loading;
    // Made on first need, when a type 10 list has no cache file.
    std::unique_ptr<RecommendDefaultData> recommendDefaultData_;
    // Not owned; the parent has to outlive this list or be reset.
    ui::ViewController* parentController_ = nullptr;
    // Owned here even while they lie on the navigation controller's view.
    std::shared_ptr<ui::Button> latestImageBtn_, hotImageBtn_;
    bool isfullscreen_ = false;
};
