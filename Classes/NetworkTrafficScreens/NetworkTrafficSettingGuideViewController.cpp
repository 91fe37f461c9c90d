/*
 * Edits the recorder directly while the user works through one table, and relies on entries_ to
 * take the edits back. Taps lead to a number entry, a picker sheet, an alert or another screen,
 * and the results come back through delegate calls that update entries_ and reload the table. The
 * recorder decides how many rows there are, and the switch is set from it before rows are inserted
 * or deleted. Finish, Skip, Back and going to the background all pass through _reSaveData(), which
 * undoes the entries unless Finish has set bShouldSaveData_ first.
 */
#include "NetworkTrafficScreens/NetworkTrafficSettingGuideViewController.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "Foundation/Bundle.h"
#include "Foundation/NotificationCenter.h"
#include "Foundation/RunLoop.h"
#include "NetworkTraffic/IFDataMgr.h"
#include "NetworkTraffic/LocationMonitor.h"
#include "NetworkTrafficScreens/MonitoringPrompts.h"
#include "NetworkTrafficScreens/NTSettingViewController.h"
#include "NetworkTrafficScreens/NumSettingCell.h"
#include "NetworkTrafficScreens/RemainMessageQueryController.h"
#include "NetworkTrafficScreens/ScreenText.h"
#include "NetworkTrafficScreens/ThemeManager.h"
#include "NetworkTrafficScreens/TipView.h"
#include "TrelvaneWorks/CustomPicker.h"
#include "TrelvaneWorks/CustomSwitch.h"
#include "TrelvaneWorks/NavigationController.h"
#include "UI/Application.h"
#include "UI/BarButtonItem.h"
#include "UI/Button.h"
#include "UI/Device.h"
#include "UI/Font.h"
#include "UI/Image.h"
#include "UI/Label.h"
#include "UI/Text.h"
#include "UI/TableViewCell.h"

namespace {
using trafficscreens::L;
// The two counts differ by rows 4 and 5, the warning percentage and the clearing of places, which
// exist only while monitoring is on.
constexpr int kMonitoringRows = 6, kPlainRows = 4;
constexpr std::int64_t kMB = 1024 * 1024;
ui::IndexPath row(int r) { return ui::IndexPath::indexPathForRow(r, 0); }
}  // namespace

// The table is made here and not in viewDidLoad(), so the destructor and tableView() can use it
// even if the view never loads.
NetworkTrafficSettingGuideViewController::NetworkTrafficSettingGuideViewController() {
    // Fills 19 entries, 5 to 95. Index i holds i * 5 + 5, so index 9 is "50";
    // _confirmWarningPointPicker() relies on the same formula.
    for (int p = 5; p <= 95; p += 5) listArray_.push_back(std::to_string(p));
    tableView_ = std::make_shared<ui::TableView>(ui::Rect(0, 0, 320, 416), ui::TableViewStyle::Grouped);
    tableView_->setDataSource(this);
    tableView_->setDelegate(this);
    tableView_->setBackgroundColor(ui::Color::whiteColor());
    tableView_->setBackgroundView(nullptr);
}

// Everything that was given this object as observer, delegate or data source is detached here,
// because those links do not keep the controller alive and would otherwise point at a destroyed
// object.
NetworkTrafficSettingGuideViewController::~NetworkTrafficSettingGuideViewController() {
    fnd::NotificationCenter::defaultCenter().removeObserversFor(this);
    if (locationManager_) {
        locationManager_->setDelegate(nullptr);
        locationManager_->stopUpdatingLocation();
    }
    tableView_->setDataSource(nullptr);
    tableView_->setDelegate(nullptr);
    // The picker is absent if the view never loaded or its interface could not be loaded.
    if (picker_) {
        picker_->pickerView()->setDataSource(nullptr);
        picker_->pickerView()->setDelegate(nullptr);
    }
    if (sheet_) sheet_->setDelegate(nullptr);
    // The list holds weak pointers, so alerts that are already gone are skipped.
    for (auto& a : alerts_)
        if (auto alert = a.lock()) alert->setDelegate(nullptr);
}

void NetworkTrafficSettingGuideViewController::viewDidLoad() {
    ui::ViewController::viewDidLoad();
    const double H = view()->bounds().height();
    // Replaces the provisional height from the constructor and leaves 54 points free at the
    // bottom: a view 460 high gets a table of 406.
    tableView_->setFrame(ui::Rect(0, 0, 320, H - 54));
    view()->addSubview(tableView_);
    view()->setBackgroundColor(ui::Color::whiteColor());

    thresholdSwich_ = CustomSwitch::customSwitch();
    // The switch takes the recorder's state before its action is attached, so changeSwitch() is
    // not yet connected during this first setting.
    adjustLocationSerivceSwitch();
    thresholdSwich_->addTarget(this, [this] { changeSwitch(); }, ui::ControlEventValueChanged);

    IFDataMgr& recorder = IFDataMgr::sharedObject();
    const auto status = dev::LocationManager::authorizationStatus();
    if (status == dev::LocationAuthorizationStatus::NotDetermined) {
        // Only so that the system asks the user for the permission.
        locationManager_ = dev::LocationManager::create();
        locationManager_->setDelegate(this);
        locationManager_->startUpdatingLocation();
    } else if (status == dev::LocationAuthorizationStatus::Authorized) {
        // The switch is read again afterwards, so it shows the monitoring state the recorder
        // reports after this call.
        recorder.setLocationAccuracyLevel(2);
        adjustLocationSerivceSwitch();
    }
    // Taken after the branch above, so in the authorized case the values noted for undo() already
    // include what setting the accuracy level changed.
    entries_.noteStartingValues();

    auto& center = fnd::NotificationCenter::defaultCenter();
    // Both observers are registered under this object, which lets Finish, Skip and the destructor
    // remove them with one call.
    center.addObserverFor(this, ui::ApplicationDidEnterBackgroundNotification, nullptr,
                          [this](const fnd::Notification&) { _enterBackground(); });
    center.addObserverFor(this, ui::ApplicationDidBecomeActiveNotification, nullptr,
                          [this](const fnd::Notification&) { _activeApp(); });

    // Without the interface picker_ stays null, and the methods that open, present or cancel the
    // picker return early.
    if (auto p = CustomPicker::loadFromInterface()) {
        picker_ = p;
        picker_->setBackgroundColor(ui::Color(0, 0, 0, 0.5));
        picker_->pickerView()->setDataSource(this);
        picker_->pickerView()->setDelegate(this);
        if (auto cancel = picker_->cancelButtonItem()) cancel->setAction([this](ui::BarButtonItem&) { _cancelWarningPointPicker(); });
        if (auto confirm = picker_->confirmButtonItem())
            confirm->setAction([this](ui::BarButtonItem&) { _confirmWarningPointPicker(); });
    }
}

void NetworkTrafficSettingGuideViewController::viewWillAppear(bool animated) {
    ui::ViewController::viewWillAppear(animated);
    // The title buttons belong to the custom NavigationController, so under any other navigation
    // controller this setup is skipped.
    if (auto* nav = dynamic_cast<NavigationController*>(navigationController())) {
        nav->setRightButtonTitle(L("跳 过"), this, [this] { _pushWWANNetworkTrafficCtrl(); });
        nav->setLeftButton(trafficBackButton(this, [this] { _popMe(); }), false);
        nav->setNavigationBarHidden(false, false);
        nav->setTitle(L("流量设置"));
    }
    // Reloading first gives the table the recorder's row count; the switch is then set from the
    // same source, so the two agree.
    tableView_->reloadData();
    adjustLocationSerivceSwitch();
}

void NetworkTrafficSettingGuideViewController::viewWillDisappear(bool animated) {
    ui::ViewController::viewWillDisappear(animated);
    // The bar is shared with the other screens on the stack, so the buttons whose actions call
    // into this guide are taken off when it leaves.
    if (auto* nav = dynamic_cast<NavigationController*>(navigationController())) {
        nav->setRightButton(nullptr, false);
        nav->setLeftButton(nullptr, false);
    }
}

int NetworkTrafficSettingGuideViewController::numberOfRowsInSection(ui::TableView&, int) {
    // Reads the recorder and not the switch, so the recorder has to be changed before rows are
    // inserted or deleted.
    return IFDataMgr::sharedObject().isRealtimeMonitoring() ? kMonitoringRows : kPlainRows;
}

// Builds a new view with two lines of text on each call. The first label keeps its default font
// because it passes no size.
std::shared_ptr<ui::View> NetworkTrafficSettingGuideViewController::viewForHeaderInSection(ui::TableView& table, int) {
    const double W = table.bounds().width();
    auto header = std::make_shared<ui::View>(ui::Rect(0, 0, W, 50));
    auto label = [&](ui::Rect frame, const char* key, std::optional<double> size) {
        auto l = std::make_shared<ui::Label>(frame);
        l->setText(L(key));
        l->setTextColor(ui::Color::rgb255(29, 122, 36));  // (40, 169, 50) darkened to read at 4.5:1
        l->setBackgroundColor(ui::Color::clear());
        if (size) l->setFont(ui::Font::systemFontOfSize(*size));
        header->addSubview(l);
    };
    label(ui::Rect(15, 10, W - 20, 20), "请设置手机套餐流量", std::nullopt);
    label(ui::Rect(15, 30, W - 20, 15), "设置后即可与运营商数据保持一致", 12);
    return header;
}

std::shared_ptr<ui::View> NetworkTrafficSettingGuideViewController::viewForFooterInSection(ui::TableView& table, int) {
    const double W = table.bounds().width();
    auto footer = std::make_shared<ui::View>(ui::Rect(0, 0, W, 50));
    auto finish = ui::Button::buttonWithType(ui::ButtonType::Custom);
    finish->setFrame(ui::Rect(15, 10, W - 30, 40));
    finish->setBackgroundImage(ui::Image::imageNamed("navbar_bg.png")->stretchableImage(5, 20));
    finish->setTitle("完成设置");
    finish->setTitleColor(ui::Color::whiteColor());
    finish->addTarget(this, [this] { _saveUserSettingData(); }, ui::ControlEventTouchUpInside);
    footer->addSubview(finish);
    return footer;
}

// Builds a fresh cell for each call. Rows 0, 1, 2 and 4 are value rows, row 3 carries the switch,
// and what remains is the row for clearing places.
std::shared_ptr<ui::TableViewCell> NetworkTrafficSettingGuideViewController::cellForRowAtIndexPath(ui::TableView&,
                                                                                                  ui::IndexPath ip) {
    const bool on = thresholdSwich_ && thresholdSwich_->on();
    // The section and type pair identifies the value, and setTextFieldValue() reads it back: (0,
    // 0) is the plan, (0, 1) this month's use and (1, 1) the warning rate. This section number is
    // not the table's section, since all these rows lie in section 0.
    auto valueRow = [](int section, int type, int position) {
        auto cell = NumSettingCell::loadFromInterface("NumSettingCell");
        cell->setSectionType(section);
        cell->setCellType(type);
        cell->selectionStyle = ui::TableViewCellSelectionStyle::Gray;
        ThemeManager::themeGroupedTableViewCell(*cell, position);
        return cell;
    };
    switch (ip.row) {
    case 0: return valueRow(0, 0, 0);
    case 1: return valueRow(0, 1, 1);
    case 2: return valueRow(0, 3, 1);
    case 4: return valueRow(1, 1, 1);
    default: break;
    }
    auto cell = std::make_shared<ui::TableViewCell>(ui::TableViewCellStyle::Default, "CellStyleDefault");
    if (ip.row == 3) {
        cell->textLabel()->setText(L("Real-Time detection"));
        // The same switch object goes into each new row 3 cell, so its state and action survive a
        // reload.
        if (thresholdSwich_) cell->setAccessoryView(thresholdSwich_);
        ThemeManager::themeGroupedTableViewCell(*cell, on ? 0 : 3);
        cell->selectionStyle = ui::TableViewCellSelectionStyle::None;
        if (!cell->contentView().viewWithTag(kInfoButtonTag)) {
            auto info = ui::Button::buttonWithType(ui::ButtonType::InfoDark);
            // Just after the title rather than at x 75, which lies over its last
            // letter in the cell's font; centred on the row.
            cell->layoutIfNeeded();
            const ui::Label& title = *cell->textLabel();
            const double end = title.frame().x() + ui::sizeWithFont(title.text(), title.font()).width;
            // The button starts 2 points after the text: a title at x 10 that is 150 wide puts it
            // at x 162. In a content view 44 high its y is floor((44 - 32) / 2) = 6.
            info->setFrame(ui::Rect(end + 2, std::floor((cell->contentView().bounds().height() - 32) / 2), 32, 32));
            info->setTag(kInfoButtonTag);
            info->setBackgroundColor(ui::Color::clear());
            info->addTarget(this, [this] { _showTipsWithStartLocation(); }, ui::ControlEventTouchUpInside);
            cell->contentView().addSubview(info);
        }
    } else {
        cell->textLabel()->setText(L("Clear location"));
        cell->setAccessoryView(ThemeManager::tableViewCellAccessoryDisclosureIndicator());
        ThemeManager::themeGroupedTableViewCell(*cell, 2);
        cell->selectionStyle = ui::TableViewCellSelectionStyle::Gray;
    }
    return cell;
}

void NetworkTrafficSettingGuideViewController::didSelectRowAtIndexPath(ui::TableView& table, ui::IndexPath ip) {
    // The switch and the info button are this row's controls, so a tap on the row itself does
    // nothing.
    if (ip.row == 3) return;
    table.deselectRowAtIndexPath(ip, true);
    switch (ip.row) {
    case 0:
    case 1: userDidSelect(ip); break;
    case 2: _sendMessage(); break;
    case 4: showWarningPointPicker(); break;
    case 5: clearLocation(); break;
    default: break;
    }
}

// Remembers the row before the entry opens, because setTextFieldValue() receives only text and
// returns at once without a remembered row.
void NetworkTrafficSettingGuideViewController::userDidSelect(ui::IndexPath ip) {
    selectedIndexPath_ = ip;
    // Today's use in megabytes, kept as the lower limit for the month's figure. The cast to double
    // keeps the fraction: 52,428,800 bytes give 50.0 and 1,572,864 give 1.5.
    todayMB_ = double(IFDataMgr::sharedObject().trafficUsageToday(0)) / kMB;
    auto cell = std::dynamic_pointer_cast<NumSettingCell>(tableView_->cellForRowAtIndexPath(ip));
    // Whole numbers only on the percentage row, which opens its picker instead.
    showNumberEntry(cell.get(), ip.row == 4, this);
}

// Takes the entered text, shows it in the remembered row's cell and stores it according to that
// cell's section and type. Without a remembered row, or if the table returns no number cell for
// it, nothing is stored.
void NetworkTrafficSettingGuideViewController::setTextFieldValue(const std::string& text) {
    if (!selectedIndexPath_) return;
    auto cell = std::dynamic_pointer_cast<NumSettingCell>(tableView_->cellForRowAtIndexPath(*selectedIndexPath_));
    if (!cell) return;
    cell->valueLabel().setText(numberEntryShownValue(text));
    // Parses the text the cell now shows, not the raw input. strtod reads the leading number and
    // gives 0 when there is none.
    const double d = std::strtod(cell->valueLabel().text().c_str(), nullptr);
    if (cell->sectionType() == 0 && cell->cellType() == 1) {
        double to = d;
        // The month includes today, so a smaller figure is raised to today's use: with 50 MB used
        // today, an entry of 30 shows the alert and stores 50 * 1,048,576 = 52,428,800 bytes.
        if (d < todayMB_) {
            showAlert(std::make_shared<ui::AlertView>(L("^~^"), L("Used in month may not be litter than in today"), nullptr,
                                                      L("OK,I know")));
            to = todayMB_;
        }
        entries_.setMonthUse(std::int64_t(std::floor(to * kMB)));
    } else if (cell->sectionType() == 0 && cell->cellType() == 0) {
        // Fractions of a megabyte are kept and only fractions of a byte dropped: 2.5 becomes
        // 2,621,440.
        entries_.setPlan(std::int64_t(std::floor(d * kMB)));
    } else if (cell->sectionType() == 1 && cell->cellType() == 1) {
        entries_.setWarningRate(int(d));
    }
    // The reload rebuilds the cells, so the rows are drawn again after the entry has been stored.
    tableView_->reloadData();
}

std::optional<std::string> NetworkTrafficSettingGuideViewController::titleForRow(ui::PickerView&, int r, int) {
    // A row outside the list gives an empty title instead of reading past the vector.
    if (r < 0 || r >= int(listArray_.size())) return std::string();
    return listArray_[std::size_t(r)] + "%";
}

// Preselects the current rate, then presents an empty sheet that serves as the carrier for the
// picker. The picker is brought in later, in didPresentActionSheet().
void NetworkTrafficSettingGuideViewController::showWarningPointPicker() {
    if (!picker_) return;
    picker_->setFrame(ui::Rect(0, 0, 320, 260));
    // A stored rate outside 5 to 95 still selects a row of the picker.
    picker_->pickerView()->selectRow(NTSettingViewController::warningRateRow(IFDataMgr::sharedObject().warningRate()), 0,
                                     false);
    const double H = view()->bounds().height();
    sheet_ = std::make_shared<ui::ActionSheet>("", this, "", "", std::vector<std::string>{});
    // Hidden before it is shown, so the empty sheet is not seen at its starting place just below
    // the view's bottom edge.
    sheet_->setHidden(true);
    sheet_->showFromRect(ui::Rect(0, H, 320, 260), view().get(), true);
}

void NetworkTrafficSettingGuideViewController::didPresentActionSheet(ui::ActionSheet& sheet) {
    if (!picker_) return;
    slidePickerSheetIn(sheet, *view(), picker_);
}

void NetworkTrafficSettingGuideViewController::_confirmWarningPointPicker() {
    // Turns the row back into a percentage: row 0 gives 5, row 9 gives 50 and row 18 gives 95.
    entries_.setWarningRate(picker_->pickerView()->selectedRowInComponent(0) * 5 + 5);
    tableView_->reloadData();
    _cancelWarningPointPicker();
}

// Closes the sheet for both buttons, as confirming ends here too. The sheet is found as the
// picker's parent view, so the call does nothing while the picker is not in a sheet.
void NetworkTrafficSettingGuideViewController::_cancelWarningPointPicker() {
    if (!picker_) return;
    if (auto* sheet = dynamic_cast<ui::ActionSheet*>(picker_->superview())) sheet->dismissWithClickedButtonIndex(0, true);
}

// Runs when the user moves the switch and carries its state to the recorder, the entries and the
// table, in that order.
void NetworkTrafficSettingGuideViewController::changeSwitch() {
    std::lock_guard<std::recursive_mutex> hold(lock_);
    IFDataMgr& r = IFDataMgr::sharedObject();
    const bool on = thresholdSwich_->on();
    // Must come before the table is changed, because numberOfRowsInSection() asks the recorder and
    // has to give the new count when rows are inserted or deleted.
    r.setRealTimeMonitor(on);
    entries_.monitoringChanged();
    // An alert comes back only in some cases; a null result is not kept.
    if (auto alert = followMonitoringSwitch(on, this, [this] { reverseMonitoringSectionSetting(); })) alerts_.push_back(alert);
}

// The two closures capture a bare this, so the weak reference goes along to let the helper tell
// whether the controller still exists.
void NetworkTrafficSettingGuideViewController::alertViewDidDismissWithButtonIndex(ui::AlertView& alert, int buttonIndex) {
    monitoringAlertClosed(alert, buttonIndex, weak_from_this(), [this] { adjustLocationSerivceSwitch(); },
                          [this] { clearLocationConfirmed(); });
}

// Sets the switch from the recorder and then fits the rows to it. The lock is taken again inside
// reverseMonitoringSectionSetting(), which works because it is recursive.
void NetworkTrafficSettingGuideViewController::adjustLocationSerivceSwitch() {
    std::lock_guard<std::recursive_mutex> hold(lock_);
    if (!thresholdSwich_) return;
    thresholdSwich_->setOn(IFDataMgr::sharedObject().isRealtimeMonitoring());
    reverseMonitoringSectionSetting();
}

// Adds or removes rows 4 and 5 with a fade so that they match the switch. Before the view has
// loaded there is nothing to fit and it returns.
void NetworkTrafficSettingGuideViewController::reverseMonitoringSectionSetting() {
    std::lock_guard<std::recursive_mutex> hold(lock_);
    if (!thresholdSwich_ || !isViewLoaded()) return;
    // The table's present count tells whether the two rows are already there, so a repeated call
    // with an unchanged switch does not insert them twice.
    const int rows = tableView_->numberOfRowsInSection(0);
    const bool on = thresholdSwich_->on();
    const auto visible = tableView_->indexPathsForVisibleRows();
    const bool rowFourShown = std::find(visible.begin(), visible.end(), row(4)) != visible.end();
    tableView_->beginUpdates();
    if (rows == kMonitoringRows && !on && rowFourShown)
        tableView_->deleteRowsAtIndexPaths({row(4), row(5)}, ui::TableViewRowAnimation::Fade);
    else if (rows == kPlainRows && on)
        tableView_->insertRowsAtIndexPaths({row(4), row(5)}, ui::TableViewRowAnimation::Fade);
    tableView_->endUpdates();
}

void NetworkTrafficSettingGuideViewController::clearLocation() { alerts_.push_back(showClearLocationConfirm(this)); }

// Runs from the closure given to monitoringAlertClosed(), and keeps the alert that
// clearLocationNow() returns so the destructor can detach it.
void NetworkTrafficSettingGuideViewController::clearLocationConfirmed() { alerts_.push_back(clearLocationNow()); }

void NetworkTrafficSettingGuideViewController::_sendMessage() {
    if (auto* nav = navigationController()) nav->pushViewController(std::make_shared<RemainMessageQueryController>(), true);
}

void NetworkTrafficSettingGuideViewController::_showTipsWithStartLocation() {
    TipView::initWithTitle(L("为什么要开启实时监控"),
                           L("开启实时监控，可以全面监测手机流量的使用状况，需要开启定位功能实时记录流量，建议开启。"))
        ->showTip();
}

void NetworkTrafficSettingGuideViewController::_saveUserSettingData() {
    fnd::NotificationCenter::defaultCenter().removeObserversFor(this);
    if (clearLowTrafficAlertFlags) clearLowTrafficAlertFlags();
    // Must be set before the next call, which goes through _reSaveData() and would otherwise undo
    // what the user has just confirmed.
    bShouldSaveData_ = true;
    _immediateEnterNetworkTrafficView();
}

// Leaves the flag unset, so the shared exit below undoes the entries before the home screen opens.
void NetworkTrafficSettingGuideViewController::_pushWWANNetworkTrafficCtrl() {
    fnd::NotificationCenter::defaultCenter().removeObserversFor(this);
    _immediateEnterNetworkTrafficView();
}

// The common end of Finish and Skip. The entries are settled before the push, so the home screen
// opens on the final values; without a navigation controller or a home screen only that first step
// happens.
void NetworkTrafficSettingGuideViewController::_immediateEnterNetworkTrafficView() {
    _reSaveData();
    if (auto* nav = navigationController(); nav && networkTrafficCtrl_) nav->pushViewController(networkTrafficCtrl_, true);
}

void NetworkTrafficSettingGuideViewController::_popMe() {
    _reSaveData();
    if (auto* nav = navigationController()) nav->popViewControllerAnimated(false);
}

// Unconfirmed entries are undone on the way to the background, so none stay in the recorder if the
// app is ended there. The reload then shows the restored values.
void NetworkTrafficSettingGuideViewController::_enterBackground() {
    _reSaveData();
    tableView_->reloadData();
}

// The recorder's state is read again on return, so a change made in the meantime reaches both the
// switch and the rows.
void NetworkTrafficSettingGuideViewController::_activeApp() {
    adjustLocationSerivceSwitch();
    tableView_->reloadData();
}

// Can run more than once for one guide, for example on going to the background and then on Back,
// so undo() has to bear repeated calls. The switch is set again because undoing may change the
// monitoring state.
void NetworkTrafficSettingGuideViewController::_reSaveData() {
    if (bShouldSaveData_) return;
    entries_.undo();
    adjustLocationSerivceSwitch();
}

void NetworkTrafficSettingGuideViewController::didUpdateToLocation(dev::LocationManager&, const dev::Location&,
                                                                  const dev::Location* oldLocation) {
    // The first place after the user allowed the app.
    if (oldLocation) return;
    IFDataMgr::sharedObject().setLocationAccuracyLevel(2);
    adjustLocationSerivceSwitch();
}

// Keeps only a weak pointer, enough for the destructor to detach the delegate but not to hold the
// alert in memory.
void NetworkTrafficSettingGuideViewController::showAlert(const std::shared_ptr<ui::AlertView>& alert) {
    alert->show();
    alerts_.push_back(alert);
}
