/*
 * Shows a list for choosing how many days pass between traffic warnings. Rows map to values
 * through valueOfRow(); the row matching WarningMgr's current value has the check mark, and a tap
 * stores the new value and leaves the screen. The setting lives in WarningMgr, so the screen keeps
 * no copy. The navigation bar is set up each time the screen appears.
 */
#include "NetworkTrafficScreens/AlarmFrequencyViewController.h"

#include "Foundation/Bundle.h"
#include "Foundation/Format.h"
#include "NetworkTrafficScreens/ThemeManager.h"
#include "NetworkTraffic/WarningMgr.h"
#include "TrelvaneWorks/NavigationController.h"
#include "UI/Button.h"
#include "UI/Label.h"
#include "UI/TableViewCell.h"

namespace {
// Rows 0 to 6 are 1 to 7 days; the last is no repeated warning.
int valueOfRow(int row) { return row < 7 ? row + 1 : WarningMgr::kNeverFrequency; }
}  // namespace

// The table was given bare pointers to this object and may outlive it through another owner, so
// they are cleared here. The table is null if the view was never loaded.
AlarmFrequencyViewController::~AlarmFrequencyViewController() {
    if (myTableView_) {
        myTableView_->setDataSource(nullptr);
        myTableView_->setDelegate(nullptr);
    }
}

void AlarmFrequencyViewController::viewDidLoad() {
    ui::ViewController::viewDidLoad();
    view()->setBackgroundColor(ThemeManager::backgroundColor());
    myTableView_ = std::make_shared<ui::TableView>(view()->bounds(), ui::TableViewStyle::Grouped);
    myTableView_->setAutoresizingMask(ui::FlexibleWidth | ui::FlexibleHeight);
    myTableView_->setDataSource(this);
    myTableView_->setDelegate(this);
    ThemeManager::themeTableView(*myTableView_);
    view()->addSubview(myTableView_);
}

void AlarmFrequencyViewController::viewWillAppear(bool animated) {
    ui::ViewController::viewWillAppear(animated);
    auto* nav = dynamic_cast<NavigationController*>(navigationController());
    if (!nav) return;
    nav->setTitle(fnd::localizedString("Traffic Frequency"));
    nav->setHideBackButtonItemAnimated(false);
    nav->setLeftButton(trafficBackButton(this, [this] { popMe(); }), false);
}

void AlarmFrequencyViewController::viewWillDisappear(bool animated) {
    ui::ViewController::viewWillDisappear(animated);
    // The button's action captures this, so the button must not stay in the bar once the screen
    // has gone.
    if (auto* nav = dynamic_cast<NavigationController*>(navigationController())) nav->setLeftButton(nullptr, false);
}

void AlarmFrequencyViewController::popMe() {
    if (auto* nav = navigationController()) nav->popViewControllerAnimated(true);
}

std::shared_ptr<ui::TableViewCell> AlarmFrequencyViewController::cellForRowAtIndexPath(ui::TableView&, ui::IndexPath ip) {
    auto cell = std::make_shared<ui::TableViewCell>(ui::TableViewCellStyle::Value1);
    const int row = ip.row;
    ThemeManager::themeGroupedTableViewCell(*cell, row == 0 ? 0 : row == 7 ? 2 : 1);
    cell->textLabel()->setText(row < 7 ? fnd::format("%d天", {row + 1}) : fnd::localizedString("No alarm"));
    // notificationFrequency() returns only 1 to 7 or 100, so exactly one row is ticked; with
    // nothing stored it is the first.
    const bool ticked = WarningMgr::sharedObject().notificationFrequency() == valueOfRow(row);
    cell->setAccessoryType(ticked ? ui::TableViewCellAccessoryType::Checkmark : ui::TableViewCellAccessoryType::None);
    return cell;
}

void AlarmFrequencyViewController::didSelectRowAtIndexPath(ui::TableView&, ui::IndexPath ip) {
    // Row 2 stores 3 and row 7 stores 100. The table is not reloaded, as the screen closes right
    // after.
    WarningMgr::sharedObject().setNotificationFrequency(valueOfRow(ip.row));
    popMe();
}
