/*
 * Runs the traffic settings table: the monthly figures, the real-time monitoring switch with its
 * warning percentage, and the erasing of stored places. Typed numbers come back through
 * setTextFieldValue, while the contract day and the percentage share one picker inside an action
 * sheet, with gPickerKind telling which of them is shown. Values go straight into IFDataMgr and
 * WarningMgr, and the table is then reloaded. The switch follows IFDataMgr's monitoring state, and
 * the second row of section 1 exists while the switch is on. When onlyShowTrafficAdjust_ is set,
 * viewDidLoad makes no switch, and the code that depends on it allows for that.
 */
#include "NetworkTrafficScreens/NTSettingViewController.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "AppShell/LocalNotificationSchedule.h"
#include "Foundation/Bundle.h"
#include "Foundation/NotificationCenter.h"
#include "Foundation/RunLoop.h"
#include "NetworkTraffic/DateUtil.h"
#include "NetworkTraffic/IFDataMgr.h"
#include "NetworkTraffic/LocationMonitor.h"
#include "NetworkTrafficScreens/MonitoringPrompts.h"
#include "NetworkTrafficScreens/NumSettingCell.h"
#include "NetworkTrafficScreens/RemainMessageQueryController.h"
#include "NetworkTrafficScreens/ScreenText.h"
#include "NetworkTrafficScreens/ThemeManager.h"
#include "NetworkTraffic/WarningMgr.h"
#include "TrelvaneWorks/CustomSwitch.h"
#include "TrelvaneWorks/NavigationController.h"
#include "UI/Application.h"
#include "UI/Button.h"
#include "UI/Device.h"
#include "UI/Image.h"
#include "UI/Label.h"
#include "UI/TableViewCell.h"
#include "UI/Window.h"

namespace {

// The list the shared picker currently holds. The picker's data source, its titles and the confirm
// button all read it, so it must be set before the picker reloads.
int gPickerKind = 0;
// Today's usage in MB, taken when a number row is tapped and used by setTextFieldValue as the
// lower limit for the month's figure.
double gTodayMB = 0;

using trafficscreens::L;

}  // namespace

int NTSettingViewController::pickerKind() { return gPickerKind; }

// Turns a percentage into its picker row, the reverse of row * 5 + 5 on confirming. 80 gives row
// 15; 83 also gives 15 because the division drops the rest. 0 and 100 would give -1 and 19, which
// are clamped to the 19 rows there are.
int NTSettingViewController::warningRateRow(int rate) { return std::clamp(rate / 5 - 1, 0, 18); }

NTSettingViewController::NTSettingViewController() {
    for (int p = 5; p <= 95; p += 5) listArray_.push_back(std::to_string(p));
}

NTSettingViewController::~NTSettingViewController() {
    // The observers, the table, the sheet and the alerts all hold a bare pointer to this screen.
    // Some of them may outlive it, so each link is cut here.
    fnd::NotificationCenter::defaultCenter().removeObserversFor(this);
    if (settingsTableView_) {
        settingsTableView_->setDelegate(nullptr);
        settingsTableView_->setDataSource(nullptr);
    }
    if (sheet_) sheet_->setDelegate(nullptr);
    for (auto& a : alerts_)
        if (auto* alert = dynamic_cast<ui::AlertView*>(a.get())) alert->setDelegate(nullptr);
}

void NTSettingViewController::loadView() {
    // A window 480 points high leaves 416, the same height that is used when there is no key
    // window.
    auto v = std::make_shared<ui::View>(ui::Rect(0, 0, 320, ui::Application::sharedApplication().keyWindow()
                                                                  ? ui::Application::sharedApplication().keyWindow()->bounds().height() - 64
                                                                  : 416));
    v->setBackgroundColor(ui::Color::rgb255(243, 247, 248));
    setView(v);
    settingsTableView_ = std::make_shared<ui::TableView>(v->bounds(), ui::TableViewStyle::Grouped);
    settingsTableView_->setDataSource(this);
    settingsTableView_->setDelegate(this);
    v->addSubview(settingsTableView_);

    // The picker panel is built here but not added to the view; it is put on screen once its
    // action sheet has been presented.
    contractContainerView_ = std::make_shared<ui::View>(ui::Rect(0, 0, 320, 260));
    lblTitle_ = std::make_shared<ui::Label>(ui::Rect(10, 4, 300, 36));
    lblTitle_->setNumberOfLines(2);
    lblTitle_->setFont(ui::Font::systemFontOfSize(12));
    lblTitle_->setTextColor(ui::Color::whiteColor());
    lblTitle_->setBackgroundColor(ui::Color::clear());
    contractContainerView_->addSubview(lblTitle_);
    auto button = [this](const char* title, double x, std::function<void()> action) {
        auto b = ui::Button::buttonWithType(ui::ButtonType::Custom);
        b->setFrame(ui::Rect(x, 42, 60, 29));
        b->setBackgroundImage(ui::Image::imageNamed("btn_right_green.png"));
        b->setBackgroundImage(ui::Image::imageNamed("btn_right_green_click.png"), ui::ControlStateHighlighted);
        b->setTitle(L(title));
        b->setTitleColor(ui::Color::whiteColor());
        b->titleLabel().setFont(ui::Font::boldSystemFontOfSize(13));
        b->addTarget(this, std::move(action), ui::ControlEventTouchUpInside);
        contractContainerView_->addSubview(b);
    };
    button("Cancel", 10, [this] { clickCancelContractDay(); });
    button("Confirm", 250, [this] { clickConfirmContractDay(); });
    contractDayPicker_ = std::make_shared<ui::PickerView>(ui::Rect(0, 76, 320, 184));
    contractDayPicker_->setDataSource(this);
    contractDayPicker_->setDelegate(this);
    contractContainerView_->addSubview(contractDayPicker_);
}

void NTSettingViewController::viewDidLoad() {
    ui::ViewController::viewDidLoad();
    ThemeManager::themeTableView(*settingsTableView_);
    contractContainerView_->setBackgroundColor(ui::Color::black().withAlpha(0.5));
    settingsTableView_->reloadData();
    if (!onlyShowTrafficAdjust_) {
        thresholdSwich_ = CustomSwitch::customSwitch();
        // Sets the switch before its target is added, so this first setOn cannot run changeSwitch
        // and store a preference the user did not choose. The table has already been loaded with
        // one row in section 1, and this call inserts the second if monitoring is on.
        adjustLocationSerivceSwitch();
        thresholdSwich_->addTarget(this, [this] { changeSwitch(); }, ui::ControlEventValueChanged);
    }
}

void NTSettingViewController::viewWillAppear(bool animated) {
    ui::ViewController::viewWillAppear(animated);
    settingsTableView_->reloadData();
    auto* nav = dynamic_cast<NavigationController*>(navigationController());
    if (nav) {
        nav->setNavigationBarHidden(false, false);
        nav->setTitle(L("Setting"));
        nav->setLeftButton(trafficBackButton(this, [this] { _popMe(); }), false);
    }
    if (onlyShowTrafficAdjust_) return;
    auto& center = fnd::NotificationCenter::defaultCenter();
    // Clears earlier registrations first, so that a screen appearing again does not get each
    // notification twice.
    center.removeObserversFor(this);
    center.addObserverFor(this, "LocationServiceStatus", nullptr, [this](const fnd::Notification&) { adjustLocationSerivceSwitch(); });
    // The user may have changed the location settings while the app was in the background, so the
    // switch is read again on return.
    center.addObserverFor(this, ui::ApplicationDidBecomeActiveNotification, nullptr,
                          [this](const fnd::Notification&) { adjustLocationSerivceSwitch(); });
}

void NTSettingViewController::viewWillDisappear(bool animated) {
    ui::ViewController::viewWillDisappear(animated);
    // The switch is thus updated by notifications while the screen is showing; viewWillAppear
    // registers them again.
    fnd::NotificationCenter::defaultCenter().removeObserversFor(this);
    if (auto* nav = dynamic_cast<NavigationController*>(navigationController())) {
        nav->setLeftButton(nullptr, false);
        nav->setRightButton(nullptr, false);
        nav->setShowBackButtonItemAnimated(false);
    }
}

int NTSettingViewController::numberOfRowsInSection(ui::TableView&, int section) {
    if (section == 0) return 4;
    // The percentage row exists while the switch is on. Without a switch the section keeps its
    // single row.
    if (section == 1) return thresholdSwich_ && thresholdSwich_->on() ? 2 : 1;
    return 1;
}

std::shared_ptr<ui::View> NTSettingViewController::viewForHeaderInSection(ui::TableView&, int section) {
    static const char* const keys[3] = {"Traffic Seting", "Limit Alert", "Location section"};
    auto l = std::make_shared<ui::Label>(ui::Rect(0, 0, 320, 40));
    l->setFont(ui::Font::systemFontOfSize(15));
    l->setTextColor(ui::Color::rgb255(103, 106, 111));  // (152, 157, 164) darkened to read at 4.5:1
    l->setBackgroundColor(ui::Color::clear());
    // The clamp keeps the index inside the three titles whatever section is asked for.
    l->setText("   " + L(keys[std::clamp(section, 0, 2)]));
    return l;
}

std::shared_ptr<ui::TableViewCell> NTSettingViewController::cellForRowAtIndexPath(ui::TableView&, ui::IndexPath ip) {
    if (ip.section == 0) {
        auto cell = NumSettingCell::loadFromInterface("NumSettingCell");
        // The section and cell types stay with the cell, and setTextFieldValue later uses them to
        // tell which setting was edited.
        cell->setSectionType(0);
        cell->setCellType(ip.row);
        cell->selectionStyle = ui::TableViewCellSelectionStyle::Gray;
        // The last argument is the row's place in its group: 0 for the top, 1 for the middle, 2
        // for the bottom and 3 for a row that stands alone.
        ThemeManager::themeGroupedTableViewCell(*cell, ip.row == 0 ? 0 : ip.row == 3 ? 2 : 1);
        return cell;
    }
    if (ip.section == 1 && ip.row == 1) {
        auto cell = NumSettingCell::loadFromInterface("NumSettingPercentCell");
        cell->setSectionType(1);
        cell->setCellType(1);
        ThemeManager::themeGroupedTableViewCell(*cell, 2);
        return cell;
    }
    auto cell = std::make_shared<ui::TableViewCell>(ui::TableViewCellStyle::Default, "CellStyleDefault");
    cell->textLabel()->setFont(ui::Font::boldSystemFontOfSize(16));
    if (ip.section == 1) {
        cell->textLabel()->setText(L("Real-Time detection"));
        if (thresholdSwich_) cell->setAccessoryView(thresholdSwich_);
        // With the switch on, the percentage row follows, so this becomes the top of a group of
        // two instead of a lone row.
        ThemeManager::themeGroupedTableViewCell(*cell, thresholdSwich_ && thresholdSwich_->on() ? 0 : 3);
        // Theming gives every row the grey highlight; this one has none.
        cell->selectionStyle = ui::TableViewCellSelectionStyle::None;
    } else {
        cell->textLabel()->setText(L("Clear location"));
        cell->setAccessoryView(ThemeManager::tableViewCellAccessoryDisclosureIndicator());
        ThemeManager::themeGroupedTableViewCell(*cell, 3);
    }
    return cell;
}

void NTSettingViewController::didSelectRowAtIndexPath(ui::TableView& table, ui::IndexPath ip) {
    // Rows 0 and 1 take a typed number, row 2 opens the day picker and row 3 the message query.
    // The switch row in section 1 matches no branch, since its switch handles the touch.
    if (ip.section == 0) {
        table.deselectRowAtIndexPath(ip, true);
        if (ip.row <= 1) userDidSelect(ip);
        else if (ip.row == 2) _showPickerWithType(kContractDayPicker);
        else smsQuery();
    } else if (ip.section == 1 && ip.row == 1) {
        table.deselectRowAtIndexPath(ip, true);
        _showPickerWithType(kWarningRatePicker);
    } else if (ip.section == 2) {
        table.deselectRowAtIndexPath(ip, true);
        clearLocation();
    }
}

int NTSettingViewController::numberOfRowsInComponent(ui::PickerView&, int) {
    // Row r stands for day r + 1, so the 31 rows cover days 1 to 31.
    if (gPickerKind == kContractDayPicker) return 31;
    if (gPickerKind == kWarningRatePicker) return int(listArray_.size());
    return 0;
}

std::optional<std::string> NTSettingViewController::titleForRow(ui::PickerView&, int row, int) {
    if (gPickerKind == kContractDayPicker) return std::to_string(row + 1) + " " + L("Unit Jiesuanri");
    if (gPickerKind == kWarningRatePicker && row >= 0 && row < int(listArray_.size())) return listArray_[std::size_t(row)] + "%";
    return std::string();
}

void NTSettingViewController::userDidSelect(ui::IndexPath ip) {
    selectedIndexPath_ = ip;
    // Taken before the entry opens, so the typed value is later compared with the usage at the
    // time of the tap.
    gTodayMB = double(IFDataMgr::sharedObject().trafficUsageToday(0)) / 1024 / 1024;
    auto cell = std::dynamic_pointer_cast<NumSettingCell>(settingsTableView_->cellForRowAtIndexPath(ip));
    showNumberEntry(cell.get(), ip.section == 1 && ip.row == 1, this);
}

// Receives the typed text for the row remembered by userDidSelect. Without a remembered row, or
// when the table gives no number cell for it, nothing is stored.
void NTSettingViewController::setTextFieldValue(const std::string& text) {
    if (!selectedIndexPath_) return;
    auto cell = std::dynamic_pointer_cast<NumSettingCell>(settingsTableView_->cellForRowAtIndexPath(*selectedIndexPath_));
    if (!cell) return;
    cell->valueLabel().setText(numberEntryShownValue(text));
    // Parses the text as the label shows it, not as it was typed, so the stored number agrees with
    // the one on screen. Text that does not begin with a number counts as 0.
    const double d = std::strtod(cell->valueLabel().text().c_str(), nullptr);
    IFDataMgr& r = IFDataMgr::sharedObject();
    WarningMgr& w = WarningMgr::sharedObject();
    // The contract branch below does not use this helper, because there the flag depends on
    // whether the amount is above 0.
    auto resetWarnings = [&w] {
        w.setNoNeedNotified(false);
        w.setNotificationContractDate(std::nullopt);
        w.setNotificationYujingDate(std::nullopt);
    };
    if (cell->sectionType() == 0 && cell->cellType() == 1) {
        resetWarnings();
        double to = d;
        // The month's total cannot be less than today's part of it. If 10 is typed when today
        // stands at 25 MB, the user is told and 25 MB is stored.
        if (d < gTodayMB) {
            auto alert = std::make_shared<ui::AlertView>(L("^~^"), L("Used in month may not be litter than in today"), nullptr,
                                                         L("OK,I know"));
            alert->show();
            alerts_.push_back(alert);
            to = gTodayMB;
        }
        // Megabytes become whole bytes, rounded down: 1.5 gives 1572864.
        r.adjustIFData(0, r.trafficUsageThisMonth(0), std::int64_t(std::floor(to * 1024 * 1024)), 2);
    }
    if (cell->sectionType() == 0 && cell->cellType() == 0) {
        r.setContractBytes(std::int64_t(std::floor(d * 1024 * 1024)));
        w.setNotificationContractDate(std::nullopt);
        w.setNotificationYujingDate(std::nullopt);
        // An amount of 0 means no contract is set: notifications are switched off and observers
        // are told. A positive amount switches them on again.
        if (d > 0) {
            w.setNoNeedNotified(false);
        } else {
            w.setNoNeedNotified(true);
            fnd::NotificationCenter::defaultCenter().post("NotSetContractNotificationShow");
        }
    }
    if (cell->sectionType() == 1 && cell->cellType() == 1) {
        r.setWarningRate(int(d));
        resetWarnings();
    }
    settingsTableView_->reloadData();
}

void NTSettingViewController::_showPickerWithType(int kind) {
    gPickerKind = kind;
    // Must follow the change of kind, since the reload asks numberOfRowsInComponent and
    // titleForRow for the new list. The row is selected after that, in showPickerSheet.
    contractDayPicker_->reloadComponent(0);
    if (kind == kWarningRatePicker) {
        lblTitle_->setText("本月已用流量达到预警值时，将发送通知提醒您节省流量。");
        showWarningPointPicker();
    } else if (kind == kContractDayPicker) {
        lblTitle_->setText("结算日通常为1日，或您入网时的日期，您可以与运营商进行确认。");
        showContractPicker();
    }
}

void NTSettingViewController::showContractPicker() {
    showPickerSheet(IFDataMgr::sharedObject().contractDay() - 1, kContractSheetTag);
}

void NTSettingViewController::showWarningPointPicker() {
    showPickerSheet(warningRateRow(IFDataMgr::sharedObject().warningRate()), kWarningSheetTag);
}

void NTSettingViewController::showPickerSheet(int row, int tag) {
    if (!contractContainerView_) return;
    // Puts the panel back at its starting frame before each showing, as it is reused from one
    // sheet to the next.
    contractContainerView_->setFrame(ui::Rect(0, 0, 320, 260));
    contractDayPicker_->selectRow(row, 0, false);
    sheet_ = std::make_shared<ui::ActionSheet>("", this, "", "", std::vector<std::string>{});
    sheet_->setTag(tag);
    if (onlyShowTrafficAdjust_) sheet_->showInView(view().get());
    else sheet_->showFromRect(ui::Rect(0, view()->bounds().height() + 20, 320, 260), view().get(), true);
}

// The second half of showPickerSheet: the sheet is shown empty, and the picker panel slides into
// it here once it is up. Sheets with other tags are left alone.
void NTSettingViewController::didPresentActionSheet(ui::ActionSheet& sheet) {
    if (sheet.tag() != kContractSheetTag && sheet.tag() != kWarningSheetTag) return;
    slidePickerSheetIn(sheet, *view(), contractContainerView_, onlyShowTrafficAdjust_ ? std::optional<double>(112) : std::nullopt);
}

void NTSettingViewController::closeSheet() {
    // The sheet is found as the panel's superview, so it has to be dismissed before the panel is
    // removed. If the panel is not in a sheet, there is nothing to dismiss.
    if (auto* sheet = dynamic_cast<ui::ActionSheet*>(contractContainerView_->superview()))
        sheet->dismissWithClickedButtonIndex(0, true);
    contractContainerView_->removeFromSuperview();
}

void NTSettingViewController::clickConfirmContractDay() {
    const int row = contractDayPicker_->selectedRowInComponent(0);
    IFDataMgr& r = IFDataMgr::sharedObject();
    if (gPickerKind == kContractDayPicker) {
        // Row 0 is day 1, matching the contractDay() - 1 used to select the row.
        r.setContractDay(row + 1);
        settingsTableView_->reloadData();
        // Needs the reload above, because it compares today's usage with the figure the table
        // shows for the month.
        maybeAdjustTraffic();
        LocalNotificationSchedule::refreshLocalnotificationAtYueJieRi(r.contractDay(), true);
    } else if (gPickerKind == kWarningRatePicker) {
        // Row 15 stores 80 percent.
        r.setWarningRate(row * 5 + 5);
        settingsTableView_->reloadData();
    }
    clickCancelContractDay();
}

void NTSettingViewController::clickCancelContractDay() { closeSheet(); }

void NTSettingViewController::maybeAdjustTraffic() {
    // reloadData may leave the new cells to the next layout pass. Laying out now lets the lookup
    // below find the month's cell.
    settingsTableView_->layoutIfNeeded();
    auto cell = std::dynamic_pointer_cast<NumSettingCell>(settingsTableView_->cellForRowAtIndexPath({0, 1}));
    const double shown = cell ? std::strtod(cell->valueLabel().text().c_str(), nullptr) : 0;
    const double today = double(IFDataMgr::sharedObject().trafficUsageToday(0)) / 1024 / 1024;
    // Warns when today's usage exceeds the month's shown figure, for example 30 MB today against
    // 12 MB shown. It changes no value itself; the user is asked to correct the figure.
    if (cell && today > shown) {
        auto alert = std::make_shared<ui::AlertView>(L("^~^"), L("Used in month may be litter than in today, please adust used in month"),
                                                     this, L("OK,I know"));
        alert->setTag(kAdjustAlertTag);
        alert->show();
        alerts_.push_back(alert);
    }
}

void NTSettingViewController::changeSwitch() {
    // The lock is recursive because reverseMonitoringSectionSetting takes it again on the same
    // thread while this method holds it.
    std::lock_guard<std::recursive_mutex> hold(lock_);
    IFDataMgr& r = IFDataMgr::sharedObject();
    const bool on = thresholdSwich_->on();
    // The preference is stored before followMonitoringSwitch acts on it, which is the order that
    // function expects.
    r.setRealTimeMonitor(on);
    // A returned alert means that monitoring has not been started here. It is kept so that the
    // destructor can clear its delegate.
    if (auto alert = followMonitoringSwitch(on, this, [this] { reverseMonitoringSectionSetting(); })) alerts_.push_back(alert);
}

void NTSettingViewController::alertViewDidDismissWithButtonIndex(ui::AlertView& alert, int buttonIndex) {
    // The weak pointer lets the delayed reading of the switch find out that the screen has gone
    // before it touches this.
    monitoringAlertClosed(alert, buttonIndex, weak_from_this(), [this] { adjustLocationSerivceSwitch(); },
                          [this] { clearLocationConfirmed(); });
}

void NTSettingViewController::adjustLocationSerivceSwitch() {
    std::lock_guard<std::recursive_mutex> hold(lock_);
    if (!thresholdSwich_) return;
    // Takes the state from IFDataMgr rather than from the switch's position, so the switch moves
    // back if monitoring did not come on.
    thresholdSwich_->setOn(IFDataMgr::sharedObject().isRealtimeMonitoring());
    reverseMonitoringSectionSetting();
}

void NTSettingViewController::reverseMonitoringSectionSetting() {
    std::lock_guard<std::recursive_mutex> hold(lock_);
    if (!settingsTableView_ || !thresholdSwich_) return;
    // Compares the table's row count with the switch and inserts or deletes the percentage row if
    // they differ. The switch must already have its new value, since numberOfRowsInSection reads
    // it and a table view requires its data source to agree with the rows after an update.
    const int rows = settingsTableView_->numberOfRowsInSection(1);
    const bool on = thresholdSwich_->on();
    settingsTableView_->beginUpdates();
    if (rows == 2 && !on) settingsTableView_->deleteRowsAtIndexPaths({{1, 1}}, ui::TableViewRowAnimation::Fade);
    else if (rows == 1 && on) settingsTableView_->insertRowsAtIndexPaths({{1, 1}}, ui::TableViewRowAnimation::Fade);
    settingsTableView_->endUpdates();
}

void NTSettingViewController::smsQuery() {
    if (auto* nav = navigationController()) nav->pushViewController(std::make_shared<RemainMessageQueryController>(), true);
}

void NTSettingViewController::clearLocation() {
    // Erases nothing yet: clearLocationConfirmed runs when the alert is closed with a button other
    // than Cancel.
    alerts_.push_back(showClearLocationConfirm(this));
}

void NTSettingViewController::clearLocationConfirmed() { alerts_.push_back(clearLocationNow()); }

bool NTSettingViewController::currentDayIsYuejieri() const {
    return DateUtil::getDayByDate(DateUtil::getDateForCurrentTimeZone()) == IFDataMgr::sharedObject().contractDay();
}

void NTSettingViewController::_popMe() {
    if (auto* nav = navigationController()) nav->popViewControllerAnimated(true);
}
