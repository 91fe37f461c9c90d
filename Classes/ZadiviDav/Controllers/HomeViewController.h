#pragma once
// The vault's home list: one row per kind of protected content (photos, videos, recordings,
// notes, password notes) with its count and size, each opening that kind's screen on the app's
// navigation. Before the rows show it upgrades an outdated vault store, and it asks for a security
// question when none exists (or offers the reminder prompts).
#include <cstdint>
#include <optional>
#include <string>

#include "Store/MigrationManager.h"
#include "UI/AlertView.h"
#include "ZadiviDav/Controllers/SafeBoxTableViewController.h"

namespace ui {
class NavigationController;
}

class HomeViewController : public SafeBoxTableViewController,
                           public ui::AlertViewDelegate,
                           public store::MigrationProgressObserver {
public:
    static constexpr int kRows = 5;
    static constexpr double kPromptDelay = 2.0;

    HomeViewController();
    ~HomeViewController() override;
    std::string className() const override { return "HomeViewController"; }

    // The app's navigation, on which every screen of the list is pushed; not owned.
    ui::NavigationController* navParent() const { return navParent_; }
    void setNavParent(ui::NavigationController* nav) { navParent_ = nav; }

    // The statistics line of a row: the kind's invitation while empty, else the count and size
    // ("1.50" then "KB"). Nothing for an unknown kind.
    static std::optional<std::string> getStatisticsInfoWithFileNumber(std::uint32_t count, std::uint64_t size, int type);

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

    std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView& table, ui::IndexPath indexPath) override;
    std::optional<double> heightForRowAtIndexPath(ui::TableView&, ui::IndexPath) override;
    void didSelectRowAtIndexPath(ui::TableView& table, ui::IndexPath indexPath) override;

    void gotoSetting();
    // Locks the vault and returns to the home panel.
    void btnRetClick();
    void showSafeQuestionAlert();
    void showPrompt();
    void alertViewDidDismissWithButtonIndex(ui::AlertView& alert, int buttonIndex) override;

    void upgradeDatabase();
    void setMigrationProgress(double progress);
    void didFinishedDatabaseUpgrade();
    void migrationProgressDidChange(store::MigrationManager& manager, float progress) override;
    void btnUpdateCancelClick() override;
    void applicationWillResignActive() override {}
    void applicationDidEnterBackground() override;

    ui::AlertView* alertSafeQuestion() const { return alertSafeQuestion_.get(); }
    ui::AlertView* alertUpgradeFailed() const { return alertUpgradeFailed_.get(); }
    ui::AlertView* alertDamagedStore() const { return alertDamagedStore_.get(); }
    ui::AlertView* alertReadOnlyStore() const { return alertReadOnlyStore_.get(); }
    ui::AlertView* alertUnreadableStore() const { return alertUnreadableStore_.get(); }
    ui::AlertView* alertWaitingForRoom() const { return alertWaitingForRoom_.get(); }

private:
    // The row's count and size in bytes.
    static void figuresOfRow(int row, std::uint32_t& count, std::uint64_t& size);
    void fillRows();
    void alertOnce(std::shared_ptr<ui::AlertView>& alert, const char* message);

    ui::NavigationController* navParent_ = nullptr;
    double rowHeight_ = 83;
    bool hasShowPrompt_ = false;
    bool upgrading_ = false;
    bool upgradeTried_ = false;  // this entry's one upgrade ran
    std::shared_ptr<ui::AlertView> alertSafeQuestion_, alertUpgradeFailed_, alertDamagedStore_, alertReadOnlyStore_, alertUnreadableStore_,
        alertWaitingForRoom_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
    char upgradeObserver_ = 0;
};
