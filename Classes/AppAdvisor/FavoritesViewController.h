#pragma once
// The favourites: a process-wide store of the applications the user collected (newest first,
// written through to Library/Configuration/TabMyFavorites.db) that is also the advisor's fifth tab,
// with a delete mode and an empty state.
#include <cstdint>
#include <memory>

#include "AppAdvisor/ContentTableViewCell.h"
#include "AppAdvisor/FavouritesFile.h"
#include "AppAdvisor/TBInterface.h"
#include "UI/TableView.h"
#include "UI/ViewController.h"

class CustomButton;
namespace ui {
class Control;
}

class XMFavoritesChangeDelegate {
public:
    virtual ~XMFavoritesChangeDelegate() = default;
    virtual void favoritesChange(std::int32_t appId) = 0;
};

class FavoritesViewController : public ui::ViewController,
                                public ui::TableViewDataSource,
                                public ui::TableViewDelegate,
                                public RZFavDeleteDelegate {
public:
    static constexpr const char* kFileName = "TabMyFavorites.db";
    static constexpr const char* kKey = "myfavorites";

    // The one instance, made on first use; released by the advisor's entry screen as it goes.
    static std::shared_ptr<FavoritesViewController> sharedController();
    static void releasInstance();

    FavoritesViewController();
    ~FavoritesViewController() override;
    std::string className() const override { return "FavoritesViewController"; }

    void appendAppInFavoritesAndSave(const std::shared_ptr<AppList>& record);
    // That very record object.
    void removeAppInFavoritesAndSave(const std::shared_ptr<AppList>& record);
    // Every record with the identifier; the file is written even when none matched.
    void removeAppidInFavoritesAndSave(std::int32_t appId);
    bool isAppInFavorites(std::int32_t appId) const;
    const Records<AppList>& listData() const { return listData_; }

    static std::string getConfigDirectory();
    static std::string getAppLogFilePath();
    // The stored list (the file with its journal of changes); none without a readable file.
    static ListReply<AppList> loadAppLogData();
    void writeToFile(const Records<AppList>& list);

    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void onEditButtonTouched();
    void initErrorView();

    void setCategoryType(std::int32_t t) { categoryType_ = t; }
    std::int32_t categoryType() const { return categoryType_; }
    void setParentController(ui::ViewController* p) { parentController_ = p; }
    ui::ViewController* parentController() const { return parentController_; }
    void setDelegate(XMFavoritesChangeDelegate* d) { delegate_ = d; }  // not owned
    XMFavoritesChangeDelegate* delegate() const { return delegate_; }
    bool isEditStyle() const { return isEditStyle_; }
    ui::TableView& appListTableView() const { return *appListTableView_; }
    CustomButton* editbutton() const { return editbutton_.get(); }
    ui::Control* errorView() const { return errorView_.get(); }

    void deleteItem(FavContentTableViewCell& cell) override;
    int numberOfRowsInSection(ui::TableView&, int section) override;
    std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView&, ui::IndexPath ip) override;
    std::optional<double> heightForRowAtIndexPath(ui::TableView&, ui::IndexPath) override { return 77; }
    void didSelectRowAtIndexPath(ui::TableView&, ui::IndexPath ip) override;

private:
    void showEmptyState(bool empty);
    void setRowsEditStyle(bool animated);

    std::shared_ptr<CustomButton> editbutton_;
    TBInterface tbInterface_;
    std::shared_ptr<ui::TableView> appListTableView_;
    Records<AppList> listData_;
    std::shared_ptr<ui::Control> errorView_;
    ui::ViewController* parentController_ = nullptr;
    bool isEditStyle_ = false;
    XMFavoritesChangeDelegate* delegate_ = nullptr;
    std::int32_t categoryType_ = 1000000;
    std::unique_ptr<FavouritesFile> file_;
};
