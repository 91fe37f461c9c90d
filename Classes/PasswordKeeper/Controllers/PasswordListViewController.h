#pragma once
// The keeper's main screen: the accounts grouped by category, one category open at a time under its
// header. Each time it shows it first finishes what the store left undone (a master-password change
// whose re-encryption was interrupted, an older store to upgrade), each behind a progress overlay,
// then reloads and shows its reminders. A pass or an upgrade that fails is reported once and not
// retried during the same visit; the list then shows no categories.
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "PasswordKeeper/Controllers/KeeperPassFollower.h"
#include "Store/ManagedObject.h"
#include "Store/MigrationManager.h"
#include "UI/AlertView.h"
#include "UI/TableView.h"
#include "ZadiviDav/Controllers/BasicViewController.h"

class PasswordListView;
namespace ui {
class Button;
}

class PasswordListViewController : public BasicViewController,
                                   public ui::TableViewDataSource,
                                   public ui::TableViewDelegate,
                                   public ui::AlertViewDelegate,
                                   public store::MigrationProgressObserver,
                                   private KeeperPassFollower {
public:
    static constexpr int kHeaderTagBase = 1000;
    static constexpr double kHeaderHeight = 59;
    static constexpr double kPromptDelay = 0.5;
    static constexpr double kResumeDelay = 0.2;
    static constexpr double kReminderInterval = 604800;  // a week without a visit

    PasswordListViewController();
    ~PasswordListViewController() override;
    std::string className() const override { return "PasswordListViewController"; }

    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;

    PasswordListView& pwdListv() const { return *pwdListv_; }
    const std::vector<store::ObjectPtr>& categories() const { return categories_; }
    int sectionSelected() const { return sectionSelected_; }
    // Stores the open section without any animation.
    void setSelectedSection(int section) { sectionSelected_ = section; }
    // Opens or closes a section as a header tap does.
    void setSectionSelected(int section);
    bool dataChanged() const { return bDataChanged_; }
    void setDataChanged(bool changed) { bDataChanged_ = changed; }
    bool hasShowPrompt() const { return bHasShowPrompt_; }
    void setHasShowPrompt(bool shown) { bHasShowPrompt_ = shown; }
    void setParentController(ui::ViewController* parent) { parentController_ = parent; }  // not owned
    void reloadCategoryInfos();
    // The accounts of the category at `section`.
    const std::vector<store::ObjectPtr>& accountsInSection(int section) const;

    void headerClicked(int section);
    void btnAddClick();
    void btnSettingClick();
    void btnBackClick();
    void pressBtnList();
    void showPrompt();

    // Resuming an interrupted re-encryption, and the store upgrade.
    void updateAllUserInfos();
    void updateAllUserInfosDone() override;
    void updateAllUserInfosFailed() override;
    void upgradeDatabase();
    void didFinishedDatabaseUpgrade();
    void setMigrationProgress(float progress);
    void migrationProgressDidChange(store::MigrationManager&, float progress) override;
    void applicationWillResignActive() override;
    void applicationDidBecomeActive() override;

    // Table.
    int numberOfSectionsInTableView(ui::TableView&) override;
    int numberOfRowsInSection(ui::TableView&, int section) override;
    std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView& table, ui::IndexPath indexPath) override;
    std::optional<bool> canEditRowAtIndexPath(ui::TableView&, ui::IndexPath) override { return true; }
    bool respondsToCommitEditingStyle() const override { return true; }
    void commitEditingStyle(ui::TableView&, ui::TableViewCellEditingStyle style, ui::IndexPath indexPath) override;
    std::shared_ptr<ui::View> viewForHeaderInSection(ui::TableView&, int section) override;
    std::optional<double> heightForHeaderInSection(ui::TableView&, int) override { return kHeaderHeight; }
    void didSelectRowAtIndexPath(ui::TableView& table, ui::IndexPath indexPath) override;
    std::optional<std::string> titleForDeleteConfirmationButtonForRowAtIndexPath(ui::TableView&, ui::IndexPath) override;
    void alertViewClickedButtonAtIndex(ui::AlertView& alert, int buttonIndex) override;

    // The alert that reported a failed pass or upgrade, while it exists.
    ui::AlertView* alertFailure() const { return alertFailure_.get(); }

private:
    void setAllUserInfosData();
    void doSecondStepAnimation(int section);
    void goToDetailPage(const store::ObjectID& objectID, const store::ObjectPtr& category);
    void scrollToOpenSection();
    bool sectionHasAccounts(int section) const;
    void reportFailure(const std::string& message);

    std::shared_ptr<PasswordListView> pwdListv_;
    std::vector<store::ObjectPtr> categories_;
    std::map<std::int64_t, std::vector<store::ObjectPtr>> pwds_;
    int sectionSelected_ = -1;
    bool bDataChanged_ = true, bHasShowPrompt_ = false;
    // One attempt per visit: a pass or an upgrade that failed is not started again.
    bool passFailed_ = false, upgradeAttempted_ = false, upgradeFailed_ = false;
    std::shared_ptr<ui::AlertView> alertDelete_, alertFailure_;
    store::ObjectPtr userInfoToDelete_;
    std::shared_ptr<ui::Button> btnShowGuide_;
    ui::ViewController* parentController_ = nullptr;
    char upgradeObservers_ = 0;
};
