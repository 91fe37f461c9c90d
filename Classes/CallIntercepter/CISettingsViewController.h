#pragma once
// The interception settings: what a blocked caller hears (set up through the carrier's call
// forwarding, stored once the carrier confirms it) and whether blocked calls raise a notification.
#include <cstdint>
#include <memory>
#include <string>

#include "CallIntercepter/CIPopupGuard.h"
#include "UI/ActionSheet.h"
#include "UI/AlertView.h"
#include "UI/TableView.h"
#include "UI/ViewController.h"

namespace ui {
class Label;
class Switch;
}  // namespace ui

inline constexpr const char* kSettingSaveResult = "kSettingSaveResult";

class CISettingsViewController : public ui::ViewController,
                                 public ui::TableViewDataSource,
                                 public ui::TableViewDelegate,
                                 public ui::ActionSheetDelegate,
                                 public ui::AlertViewDelegate {
public:
    enum { kHangUpSheetTag = 10000, kTelecomAlertTag = 1000 };

    CISettingsViewController();
    ~CISettingsViewController() override;
    std::string className() const override { return "CISettingsViewController"; }

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;

    int numberOfRowsInSection(ui::TableView&, int) override { return 2; }
    std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView&, ui::IndexPath indexPath) override;
    std::optional<double> heightForRowAtIndexPath(ui::TableView&, ui::IndexPath) override { return 44; }
    std::optional<double> heightForHeaderInSection(ui::TableView&, int section) override;
    std::shared_ptr<ui::View> viewForHeaderInSection(ui::TableView&, int section) override;
    void didSelectRowAtIndexPath(ui::TableView&, ui::IndexPath indexPath) override;
    void actionSheetClickedButtonAtIndex(ui::ActionSheet& sheet, int buttonIndex) override;
    void alertViewDidDismissWithButtonIndex(ui::AlertView& alert, int buttonIndex) override;

    // Shows the hang-up sheet and listens for the carrier's refusal.
    void _selectActionCallIntercepter();
    // The label names the stored hang-up mode (0, 4, 5 or 6; other values leave it as it is).
    void _updateCellDetailText();
    void _removeObserver();
    // Entering the background closes the sheet without a choice.
    void _enterBackground();
    void switchNotificationChanged(ui::Switch& s);
    void switchCheckUpdateChanged(ui::Switch& s);
    void _callIntercepterTime() {}

    // The localisation key that names a hang-up mode; empty for other values.
    static const char* keyOfHangUpMode(std::int32_t mode);

    ui::TableView& tableView() const { return *tableView_; }
    const std::shared_ptr<ui::Label>& lblActionMode() const { return lblActionMode_; }
    const std::shared_ptr<ui::ActionSheet>& asMode() const { return asMode_; }

private:
    // Dials the forwarding for the pending mode; the setting is stored only on the carrier's
    // confirmation, and a refusal puts the label back to the stored mode.
    void dialPendingMode();

    std::shared_ptr<ui::TableView> tableView_;
    std::shared_ptr<ui::Label> lblActionMode_;
    std::shared_ptr<ui::ActionSheet> asMode_;
    std::int32_t pendingMode_ = 0;
    std::uint64_t saveResultObserver_ = 0;
    std::uint64_t backgroundObserver_ = 0;
    CIPopupGuard popups_;
};
