#pragma once
// The advisor's keyword search: a search bar, the last eight keywords (kept in
// Library/Configuration/SearchLog.db) while no result shows, and the results in pages of twenty with
// a footer that asks for more. A log file that cannot be read now is never written over; a damaged
// one is set aside ("SearchLog1.db") before a new log is kept.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "AppAdvisor/TBInterface.h"
#include "UI/AlertView.h"
#include "UI/SearchBar.h"
#include "UI/TableView.h"
#include "UI/ViewController.h"

namespace ui {
class ActivityIndicatorView;
class Control;
}  // namespace ui
class MoreTableViewBtn;

class SearchViewController : public ui::ViewController,
                             public ui::SearchBarDelegate,
                             public ui::TableViewDataSource,
                             public ui::TableViewDelegate,
                             public ui::AlertViewDelegate,
                             public TBInterfaceDelegate {
public:
    enum ViewState { Searching = 0, Results = 1, Error = 2, Log = 3 };
    enum UrlState { NewSearch = 0, MorePage = 2 };
    static constexpr std::size_t kLogSize = 8;
    static constexpr std::size_t kKeywordLength = 100;
    static constexpr const char* kFileName = "SearchLog.db";
    static constexpr const char* kKey = "searchlog";

    SearchViewController();
    ~SearchViewController() override;
    std::string className() const override { return "SearchViewController"; }

    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

    void request();
    void downloadList(bool cancel, int state, int page);
    void requestFinished(TBInterface&, const TBRequest& request) override;
    void requestFailed(TBInterface&, const TBRequest& request) override;
    void loadMoreData();
    void checkShowMoreBtn();
    // The text for a query value: escaped as UTF-8, then the reserved characters as their codes.
    static std::string URLencode(const std::string& text);
    bool CheckKeyWordValid() const;
    void switchState(unsigned state);
    void appendSearchLogAndSave(const std::string& keyword);
    static std::optional<fnd::Array> loadSearchLogData();
    // The log as the file holds it, for the screen to show and add to.
    std::optional<fnd::Array> takeInLog();
    void writeToFile(const std::vector<std::string>& log);
    static std::string getConfigDirectory();
    static std::string getSearchLogFilePath();
    void initErrorView();
    void backgroundTap();

    void searchBarSearchButtonClicked(ui::SearchBar&) override;
    void searchBarTextDidChange(ui::SearchBar&, const std::string& text) override;
    int numberOfRowsInSection(ui::TableView& table, int section) override;
    std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView& table, ui::IndexPath ip) override;
    std::optional<double> heightForRowAtIndexPath(ui::TableView& table, ui::IndexPath) override;
    void didSelectRowAtIndexPath(ui::TableView& table, ui::IndexPath ip) override;
    void scrollViewWillBeginDragging(ui::ScrollView&) override;
    void alertViewClickedButtonAtIndex(ui::AlertView& alert, int buttonIndex) override;

    ui::SearchBar& searchBar() const { return *searchBar_; }
    ui::TableView& searchLoglistView() const { return *searchLoglistView_; }
    ui::TableView& appListTableView() const { return *appListTableView_; }
    MoreTableViewBtn& showMoreBtn() const { return *showMoreBtn_; }
    ui::Control* errorView() const { return errorView_.get(); }
    const std::vector<std::string>& keyWordLog() const { return keyWordLog_; }
    const Records<AppList>& listData() const { return listData_; }
    const std::string& keyWord() const { return keyWord_; }
    unsigned viewState() const { return viewState_; }

private:
    void showNetworkActivity(bool on);
    bool hostReachable() const;

    std::shared_ptr<ui::SearchBar> searchBar_;
    std::shared_ptr<ui::TableView> searchLoglistView_, appListTableView_;
    std::shared_ptr<MoreTableViewBtn> showMoreBtn_;
    std::unique_ptr<TBInterface> tbInterface_;
    std::string keyWord_;
    Records<AppList> listData_;
    std::shared_ptr<ui::Control> errorView_;
    std::shared_ptr<ui::ActivityIndicatorView> loadingView_;
    std::vector<std::string> keyWordLog_;
    bool logKept_ = false;  // the log's file could not be taken in: it is never written over
    std::shared_ptr<ui::AlertView> alertView_;
    int urlState_ = NewSearch;
    unsigned viewState_ = Log;
    bool spinning_ = false;  // the status bar's network spinner is this screen's
};
