/*
 * Declares a controller that is at once the data source and delegate of its table and the delegate
 * of its own feed requests. Category type and parent have to be set before the view loads, since
 * loading it starts the fetch at once. Rows, error panel and request state live in the private
 * fields, and the public getters give read access to some of them.
 */
#pragma once
// The advisor's categories: one row a category with its banner and count, each opening that
// category's list; cached in Library/RecommendApp/3_Velto.plist for a reply that reports failure.
#include <cstdint>
#include <memory>
#include <string>

#include "AppAdvisor/RecommendDefaultData.h"
#include "AppAdvisor/TBInterface.h"
#include "UI/TableView.h"
#include "UI/ViewController.h"

namespace ui {
class Control;
}

class AlbumCateViewController : public ui::ViewController,
                                public ui::TableViewDataSource,
                                public ui::TableViewDelegate,
                                public TBInterfaceDelegate {
public:
    AlbumCateViewController();
    ~AlbumCateViewController() override;
    std::string className() const override { return "AlbumCateViewController"; }

    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

    void cacheDataVisitedAndLoad();
    // Nothing calls it: the tab starts from the feed and its cache.
    void loadDefaultRecommendData();
    // State 0 is the one whose reply reaches the table.
    void downloadList(bool cancel, int state);
    std::string getCurFileKey() const;
    std::string cachePath() const;
    // Gives nullopt when this category has no saved file.
    ListReply<CatList> loadLocalCache() const;
    static ListReply<CatList> loadCacheData(const std::string& path, const std::string& key);
    void writeToFile(const Records<CatList>& list);
    void showToast(const std::string& text);
    void doNetWorkError();
    void initErrorView();
    void errorBackgroundTap();
    void searchBtnClicked();

    void requestFinished(TBInterface&, const TBRequest& request) override;
    void requestFailed(TBInterface&, const TBRequest& request) override;
    int numberOfRowsInSection(ui::TableView&, int section) override;
    std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView&, ui::IndexPath ip) override;
    // Each row has the same height, whatever its category holds.
    std::optional<double> heightForRowAtIndexPath(ui::TableView&, ui::IndexPath) override { return 130; }
    void didSelectRowAtIndexPath(ui::TableView&, ui::IndexPath ip) override;

    void setCategoryType(std::int32_t t) { categoryType_ = t; }
    std::int32_t categoryType() const { return categoryType_; }
    void setParentController(ui::ViewController* p) { parentController_ = p; }
    ui::ViewController* parentController() const { return parentController_; }
    // The reference is good only as long as this controller holds the table.
    ui::TableView& cateListTableView() const { return *cateListTableView_; }
    const Records<CatList>& listData() const { return listData_; }
    ui::Control* errorView() const { return errorView_.get(); }

private:
    // The rows of the table, in display order. Replace it and reload the table together.
    Records<CatList> listData_;
    std::string lastUrl_;
    std::unique_ptr<TBInterface> tbInterface_;
    std::shared_ptr<ui::TableView> cateListTableView_;
    int urlState_ = 0;
    // Goes into both the feed URL and the cache key, so a change takes effect with the next
    // download.
    std::int32_t categoryType_ = 3;
    // Non-null exactly while the error panel is up; initErrorView relies on this to avoid a second
    // one.
    std::shared_ptr<ui::Control> errorView_;
    // Created on the first call of loadDefaultRecommendData and kept for later ones.
    std::unique_ptr<RecommendDefaultData> recommendDefaultData_;
    // Not owned, so it has to stay alive while this controller uses it.
    ui::ViewController* parentController_ = nullptr;
};
