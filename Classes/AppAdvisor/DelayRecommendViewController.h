/*
 * Joins a date strip, a table of cards and page dots into one screen, with the controller itself
 * as delegate of the strip, the table, the list requests and the favourites store. The records
 * live in the card table: listData() hands out that table's own list, so the controller keeps no
 * second copy to hold in step. Requests go out through downloadList and come back in
 * requestFinished or requestFailed. The date and page helpers translate between a record, its
 * page, its row and its date.
 */
#pragma once
// The advisor's first tab: the daily recommendations as one large card a page with a strip of dates
// above and dots below, limited to the 30 days before the newest recommendation, cached in
// Library/RecommendApp/recommend_delay.plist, from the bundle's default list on first use.
#include <cstdint>
#include <memory>
#include <string>

#include "AppAdvisor/AppInfoList.h"
#include "AppAdvisor/DelayAppTabView.h"
#include "AppAdvisor/FavoritesViewController.h"
#include "AppAdvisor/RecommendDefaultData.h"
#include "AppAdvisor/TBInterface.h"
#include "AppAdvisor/XMDatePickerView.h"
#include "UI/ViewController.h"

// A forward declaration is enough here, as the control is held by shared_ptr and handed out by
// reference; code that uses pageControl() has to include its definition.
class XMPageControl;

class DelayRecommendViewController : public ui::ViewController,
                                     public XMDatePickerDelegate,
                                     public XMDelayAppTableDelegate,
                                     public XMFavoritesChangeDelegate,
                                     public TBInterfaceDelegate {
public:
    static constexpr const char* kCacheKey = "recommend_delay";
    // The values are not consecutive. urlState_ holds one of them as a plain int and starts at
    // FirstPage.
    enum UrlState { FirstPage = 0, MorePage = 2 };

    DelayRecommendViewController();
    ~DelayRecommendViewController() override;
    std::string className() const override { return "DelayRecommendViewController"; }

    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void searchBtnClicked();

    void cacheDataVisitedAndLoad();
    void loadDefaultRecommendData();
    bool loadLocalCache();
    // The reply can hold no list at all, which is a different answer from a list without records.
    static ListReply<AppInfoList> loadCacheData(const std::string& path, const std::string& key);
    static std::string getCurFileKey() { return kCacheKey; }
    static std::string cachePath();
    void writeToFile(const Records<AppInfoList>& list);
    void appendTableWith(const Records<AppInfoList>& list);
    void downloadList(bool cancel, int state, int page);
    void requestFinished(TBInterface&, const TBRequest& request) override;
    void requestFailed(TBInterface&, const TBRequest& request) override;
    // Keeps the records of the 30 calendar days up to the newest date of the screen's first reply.
    void filterLaterApp(Records<AppInfoList>& list);
    void loadMoreData();
    void doNetWorkError();
    void showToast(const std::string& text);

    void reloadDatePicker();
    int getDateAppCount() const;
    void reloadPageControl();
    int getCurAppPagenum(const AppInfoList& record) const;
    int getNextPageAppRownum() const;
    int getAppRownumByDate(const std::string& date) const;
    void changePage();

    void datePickerViewDidSelectRow(XMDatePickerView&, int row, const std::string& date) override;
    void needMoreDate(XMDatePickerView&) override;
    void delayViewDisplayContentCell(DelayAppTabView&, DelayAppContentCell& cell) override;
    // Null until setParentController has been called, so whoever opens details through it has to
    // allow for that.
    ui::ViewController* detailsOpener() override { return parentController_; }
    // FavoritesViewController calls this from its delete mode, after the record has left its list,
    // and passes only the identifier.
    void favoritesChange(std::int32_t appId) override;

    void setCategoryType(std::int32_t t) { categoryType_ = t; }
    std::int32_t categoryType() const { return categoryType_; }
    void setParentController(ui::ViewController* p) { parentController_ = p; }
    ui::ViewController* parentController() const { return parentController_; }
    // These accessors dereference their pointers without a check, so the part asked for must exist
    // already; listData() depends on delayAppView_ in the same way.
    XMDatePickerView& datePickerView() const { return *datePickerView_; }
    DelayAppTabView& delayAppView() const { return *delayAppView_; }
    XMPageControl& pageControl() const { return *pageControl_; }
    Records<AppInfoList>& listData() { return delayAppView_->listData(); }
    const std::string& beforemounthdate() const { return beforemounthdate_; }
    const std::string& reslastappdate() const { return reslastappdate_; }
    TBInterface* tbInterface() const { return tbInterface_.get(); }

private:
    void refreshAfterNewList();
    std::shared_ptr<XMDatePickerView> datePickerView_;
    std::shared_ptr<DelayAppTabView> delayAppView_;
    std::int32_t categoryType_ = 57;
    std::shared_ptr<XMPageControl> pageControl_;
    std::unique_ptr<TBInterface> tbInterface_;
    // Not owned: the parent has to outlive its use here or be reset to null.
    ui::ViewController* parentController_ = nullptr;
    std::string beforemounthdate_;
    std::unique_ptr<RecommendDefaultData> recommendDefaultData_;
    int urlState_ = FirstPage;
    std::string reslastappdate_;
};
