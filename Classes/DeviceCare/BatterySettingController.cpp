/*
 * Runs a settings screen with a three-row table and two wheels that slide up from the bottom edge,
 * and answers whether a moment falls in the quiet hours. viewDidLoad fills in missing settings,
 * builds the views and sets the wheel from tipFreeTime; a pick then changes only the wheel and its
 * label, and viewWillDisappear writes the window back. Configuration keeps the values between
 * visits, while a wheel's frame is the sole record of whether it is up. isInTipFreeTime reads the
 * stored window, so a pick counts there only once it has been written.
 */
#include "DeviceCare/BatterySettingController.h"

#include <algorithm>

#include "AppShell/Configuration.h"
#include "DeviceCare/BatteryHealthy.h"
#include "DeviceCare/CustomPickerView.h"
#include "DeviceCare/DeviceCareText.h"
#include "Foundation/Calendar.h"
#include "Foundation/Clock.h"
#include "Foundation/Format.h"
#include "Foundation/NotificationCenter.h"
#include "Foundation/TimeZone.h"
#include "TrelvaneWorks/CustomSwitchCell.h"
#include "TrelvaneWorks/KitSupport.h"
#include "TrelvaneWorks/NavigationController.h"
#include "UI/Button.h"
#include "UI/Label.h"
#include "UI/Screen.h"
#include "UI/Switch.h"
#include "UI/TableViewCell.h"

namespace {

constexpr const char* kQuietStartKey = "KeyChargeTipFreeTimeStart";
constexpr const char* kQuietEndKey = "KeyChargeTipFreeTimeEnd";

// The settings' green, dark enough for its texts to read at 4.5:1 on white.
const ui::Color kSettingsGreen = ui::Color::rgb255(30, 128, 40);

// A stored end of the quiet hours: a number, else 0.
long storedSeconds(const char* key) {
    const fnd::Value v = Configuration::objectForKey(key);
    return v.isNumber() ? long(v.asInt()) : 0;
}

std::shared_ptr<ui::Label> greenLabel(const ui::Rect& frame, double size) {
    auto l = std::make_shared<ui::Label>(frame);
    l->setFont(ui::Font::systemFontOfSize(size));
    l->setTextAlignment(ui::TextAlignment::Right);
    l->setTextColor(kSettingsGreen);
    l->setBackgroundColor(ui::Color::clear());
    return l;
}

}  // namespace

std::pair<long, long> BatterySettingController::tipFreeTime() {
    const long start = storedSeconds(kQuietStartKey), end = storedSeconds(kQuietEndKey);
    // Missing keys read as 0, so two zeros stand for nothing stored. One zero alone is a real
    // midnight: 0 and 21600 stay 00:00 to 06:00. didSelectRow moves equal ends apart, which keeps
    // a picked window from looking like an unset one.
    if (start == 0 && end == 0) return {kDefaultStart, kDefaultEnd};
    return {start, end};
}

bool BatterySettingController::isInTipFreeTime(long offset) {
    // Local wall-clock time counted in whole minutes: the seconds are dropped, so with an end of
    // 08:00 (28800) the time 08:00:59 still gives 28800 and lies inside.
    const fnd::DateComponents now = fnd::Calendar(fnd::TimeZone::systemTimeZone()).components(fnd::Clock::now());
    const auto [start, end] = tipFreeTime();
    // Compared without sign, as the settings always were.
    const unsigned long n = static_cast<unsigned long>(offset + now.hour * 3600 + now.minute * 60);
    const unsigned long s = static_cast<unsigned long>(start), e = static_cast<unsigned long>(end);
    // Over midnight the window is two pieces, hence the "or". With 82800 to 28800, 07:00 (25200)
    // passes the first test and 23:30 (84600) the second, while 12:00 (43200) passes neither.
    if (s > e) return n <= e || n >= s;
    return s <= n && n <= e;
}

BatterySettingController::BatterySettingController() {
    // Row n shows the number n in both lists, so the rest of the class uses row numbers directly
    // as hours and minutes. Reordering or filtering a list would break pickedStart, pickedEnd and
    // the row selection in viewDidLoad.
    for (int m = 0; m < 60; ++m) minutes_.push_back(fnd::format("%02d", {m}));
    for (int h = 0; h < 24; ++h) hours_.push_back(fnd::format("    %02d", {h}));
}

BatterySettingController::~BatterySettingController() {
    fnd::NotificationCenter::defaultCenter().removeObserversFor(this);
    // The table and the wheel are shared objects that may outlive this controller, so they must
    // let go of it. They are null when the view was never loaded.
    if (tableView_) {
        tableView_->setDataSource(nullptr);
        tableView_->setDelegate(nullptr);
    }
    if (datePicker_) {
        datePicker_->setDelegate(nullptr);
        datePicker_->setDataSource(nullptr);
    }
}

void BatterySettingController::loadView() {
    auto v = std::make_shared<ui::View>(ui::Rect(0, 0, 320, ui::Screen::mainScreen().applicationFrame().height() - 44));
    v->setBackgroundColor(ui::Color::whiteColor());
    setView(v);
}

void BatterySettingController::viewDidLoad() {
    ui::ViewController::viewDidLoad();
    // Written only when the key is missing, so the alert starts switched on and a stored "0"
    // survives. This has to come before the switch reads the key below.
    if (!Configuration::hasKey(kChargeCompleteAlertKey)) Configuration::setObject(fnd::Value("1"), kChargeCompleteAlertKey);
    if (!Configuration::hasKey("KeyDeviceLifeSelectedRow")) BatteryHealthy::setSelectedRow(0);
    const double height = view()->bounds().height();

    tableView_ = std::make_shared<ui::TableView>(ui::Rect(0, 10, 320, 406), ui::TableViewStyle::Grouped);
    tableView_->setBackgroundColor(ui::Color::whiteColor());
    tableView_->setBackgroundView(nullptr);
    tableView_->setScrollEnabled(false);
    tableView_->setDataSource(this);
    tableView_->setDelegate(this);
    view()->addSubview(tableView_);

    // The switch and the two labels must exist before the table asks for its first row, since
    // cellForRowAtIndexPath dereferences all three.
    tip_ = std::make_shared<CustomSwitchCell>(ui::Rect(0, 0, 300, 40), false);
    ui::Switch& s = tip_->uiSwitch();
    ui::Rect f = s.frame();
    s.setFrame(ui::Rect(f.x() + 29 - (kit::systemVersionBelow(5) ? 10 : 0), f.y() + 1, f.width(), f.height()));
    // Exactly the text "1" means on; another value, or a number 1, depends on how fnd::Value
    // compares and is not what switchChanged writes.
    s.setOn(Configuration::objectForKey(kChargeCompleteAlertKey) == fnd::Value("1"));
    s.addTarget(this, [this] { switchChanged(); }, ui::ControlEventValueChanged);

    workingTimeLable_ = greenLabel(ui::Rect(160, 0, 125, 47), 14);
    timeLabel_ = greenLabel(ui::Rect(185, 0, 100, 44), 15);
    timeLabel_->setText(BatteryHealthy::selectedDuration());

    // A top edge at the view's height puts the wheel just below the visible area, which is what
    // isPickerUp takes for down.
    datePicker_ = std::make_shared<ui::PickerView>(ui::Rect(0, height, 320, kPickerHeight));
    datePicker_->showsSelectionIndicator = true;
    datePicker_->setDataSource(this);
    datePicker_->setDelegate(this);
    const auto [start, end] = tipFreeTime();
    // Splits seconds after midnight into wheel rows: 30600 gives hour 30600 / 3600 = 8 and minute
    // 30600 % 3600 / 60 = 30. Without a stored window the default lands here too, and is saved
    // like a pick when the screen goes away.
    datePicker_->selectRow(int(start / 3600), kStartHour, false);
    datePicker_->selectRow(int(start % 3600 / 60), kStartMinute, false);
    datePicker_->selectRow(int(end / 3600), kEndHour, false);
    datePicker_->selectRow(int(end % 3600 / 60), kEndMinute, false);
    // Reads the rows back from the wheel, so it has to follow the four selections.
    refreshWorkingTime();
    view()->addSubview(datePicker_);

    customPicer_ = std::make_shared<CustomPickerView>(ui::Rect(0, height, 320, kPickerHeight));
    view()->addSubview(customPicer_);

    btnDismissPicker_ = std::make_shared<ui::Button>(ui::Rect(0, 0, 320, height - 260));
    btnDismissPicker_->setHidden(true);
    btnDismissPicker_->addTarget(this, [this] { dismissPicker(); }, ui::ControlEventTouchUpInside);
    view()->addSubview(btnDismissPicker_);
}

void BatterySettingController::viewWillAppear(bool animated) {
    ui::ViewController::viewWillAppear(animated);
    // Under another kind of navigation controller, or none, the cast gives null and the title is
    // left alone.
    if (auto* nav = dynamic_cast<NavigationController*>(navigationController())) {
        nav->setTitle(deviceCareText("BatterySetting"));
        nav->setRightButton(nullptr, false);
    }
    // The view's height may have changed since viewDidLoad placed the wheel, so it is put below
    // the present bottom edge, which also means down.
    ui::Rect f = datePicker_->frame();
    datePicker_->setFrame(ui::Rect(f.x(), view()->bounds().height(), f.width(), f.height()));
    auto& center = fnd::NotificationCenter::defaultCenter();
    // Clearing first keeps a second appearance without a disappearance between from registering
    // the observer twice.
    center.removeObserversFor(this);
    center.addObserverFor(this, kUsedTimeHasSelectedNotification, nullptr,
                          [this](const fnd::Notification&) { batteryHealthSelected(); });
}

void BatterySettingController::viewWillDisappear(bool animated) {
    ui::ViewController::viewWillDisappear(animated);
    fnd::NotificationCenter::defaultCenter().removeObserversFor(this);
    putPickerAway(*datePicker_);
    // The rows are saved whether or not the wheel was touched; sliding it away does not change
    // them.
    setWorkTimeFromDatePicker();
}

// ---- the table ----

std::shared_ptr<ui::View> BatterySettingController::viewForHeaderInSection(ui::TableView&, int) {
    auto header = std::make_shared<ui::View>(ui::Rect(0, 0, 320, 40));
    header->setBackgroundColor(ui::Color::clear());
    auto title = std::make_shared<ui::Label>(ui::Rect(15, 0, 290, 40));
    title->setBackgroundColor(ui::Color::clear());
    title->setTextColor(kSettingsGreen);
    title->setText(deviceCareText("ChargeSetting"));
    header->addSubview(title);
    return header;
}

// Each row holds a part of its own: the switch, the quiet hours, the battery's age.
std::shared_ptr<ui::TableViewCell> BatterySettingController::cellForRowAtIndexPath(ui::TableView& table, ui::IndexPath ip) {
    auto cell = table.dequeueReusableCellWithIdentifier("cellId");
    if (!cell) {
        cell = std::make_shared<ui::TableViewCell>(ui::TableViewCellStyle::Value1, "cellId");
        cell->textLabel()->setFont(ui::Font::fontWithName("STHeitiSC-Light", 15));
        cell->detailTextLabel()->setTextColor(kSettingsGreen);
    }
    static const char* const titles[3] = {"ChargeCompleteAlert", "TipFreeTime", "电池已使用时间"};
    const std::shared_ptr<ui::View> parts[3] = {tip_, workingTimeLable_, timeLabel_};
    // A row outside 0 to 2 takes the nearest one, which keeps both array lookups in range.
    const std::size_t row = std::size_t(std::clamp(ip.row, 0, 2));
    cell->textLabel()->setText(deviceCareText(titles[row]));
    cell->selectionStyle = row == 0 ? ui::TableViewCellSelectionStyle::None : ui::TableViewCellSelectionStyle::Gray;
    // A reused cell may still hold another row's part. If it last showed row 0 and now serves row
    // 2, the switch is taken out here; the label is then pulled from whichever cell held it and
    // added to this one.
    for (const auto& part : parts)
        if (part->superview() == &cell->contentView()) part->removeFromSuperview();
    parts[row]->removeFromSuperview();
    cell->contentView().addSubview(parts[row]);
    return cell;
}

void BatterySettingController::didSelectRowAtIndexPath(ui::TableView& table, ui::IndexPath ip) {
    table.deselectRowAtIndexPath(ip, true);
    if (ip.row == 1) setTipFreeTime();
    if (ip.row == 2) setUseTime();
}

void BatterySettingController::switchChanged() {
    Configuration::setObject(fnd::Value(tip_->uiSwitch().isOn() ? "1" : "0"), kChargeCompleteAlertKey);
}

// ---- the wheels ----

bool BatterySettingController::isPickerUp(const ui::View& picker) const {
    // The state is derived from the frame instead of a flag. In a view 416 high, a raised wheel
    // has its top at 416 - 216 = 200 and counts as up; at 416 it is down, as is a wheel without a
    // superview.
    const ui::View* parent = picker.superview();
    return parent && picker.frame().y() < parent->bounds().height();
}

void BatterySettingController::slide(ui::View& picker, bool up) {
    const double height = view()->bounds().height();
    // The block captures local variables by reference and the button below is judged by the new
    // frames, so both rely on animate running the block before it returns.
    ui::View::animate(kSlide, [&] {
        ui::Rect f = picker.frame();
        picker.setFrame(ui::Rect(f.x(), up ? height - kPickerHeight : height, f.width(), f.height()));
    });
    // The button that catches taps beside the wheels stays while either one is up.
    btnDismissPicker_->setHidden(!isPickerUp(*datePicker_) && !isPickerUp(*customPicer_));
}

void BatterySettingController::putPickerAway(ui::View& picker) {
    // A wheel already down is left alone, so dismissPicker can name both without starting a
    // needless animation.
    if (isPickerUp(picker)) slide(picker, false);
}

void BatterySettingController::setTipFreeTime() { slide(*datePicker_, !isPickerUp(*datePicker_)); }

void BatterySettingController::setUseTime() {
    customPicer_->updateSelectedRow();
    slide(*customPicer_, !isPickerUp(*customPicer_));
}

void BatterySettingController::dismissPicker() {
    putPickerAway(*datePicker_);
    putPickerAway(*customPicer_);
}

int BatterySettingController::numberOfRowsInComponent(ui::PickerView&, int component) {
    switch (component) {
    case kStartHour:
    case kEndHour: return int(hours_.size());
    // The middle component is just the word between the two times, so it has a single row.
    case kTo: return 1;
    default: return int(minutes_.size());
    }
}

std::optional<std::string> BatterySettingController::titleForRow(ui::PickerView&, int row, int component) {
    if (component == kTo) return deviceCareText("To");
    const auto& texts = component == kStartHour || component == kEndHour ? hours_ : minutes_;
    if (row < 0 || row >= int(texts.size())) return std::nullopt;
    return texts[std::size_t(row)];
}

std::optional<double> BatterySettingController::widthForComponent(ui::PickerView&, int component) {
    return component == kTo ? 44 : 62;
}

long BatterySettingController::pickedStart() const {
    return datePicker_->selectedRowInComponent(kStartHour) * 3600L + datePicker_->selectedRowInComponent(kStartMinute) * 60L;
}

long BatterySettingController::pickedEnd() const {
    return datePicker_->selectedRowInComponent(kEndHour) * 3600L + datePicker_->selectedRowInComponent(kEndMinute) * 60L;
}

// A window cannot start where it ends: the end moves a minute on.
void BatterySettingController::didSelectRow(ui::PickerView& picker, int, int) {
    // The changed row and component are ignored, since both times are read afresh. Start and end
    // at 08:00 make the end 08:01; at 23:59 the minute wraps to 0 and the hour to 24 % 24 = 0,
    // giving 00:00.
    if (pickedStart() == pickedEnd()) {
        int hour = picker.selectedRowInComponent(kEndHour), minute = picker.selectedRowInComponent(kEndMinute) + 1;
        if (minute == 60) minute = 0, hour = (hour + 1) % 24;
        picker.selectRow(hour, kEndHour, true);
        picker.selectRow(minute, kEndMinute, true);
    }
    refreshWorkingTime();
}

void BatterySettingController::refreshWorkingTime() {
    // The text comes from the wheel and not from the settings, so it shows a pick before it is
    // saved. The format itself passes through deviceCareText, so its translations must keep four
    // integer places in this order.
    const auto& p = *datePicker_;
    workingTimeLable_->setText(fnd::format(deviceCareText("%02d:%02d To %02d:%02d"),
                                           {p.selectedRowInComponent(kStartHour), p.selectedRowInComponent(kStartMinute),
                                            p.selectedRowInComponent(kEndHour), p.selectedRowInComponent(kEndMinute)}));
}

void BatterySettingController::setWorkTimeFromDatePicker() {
    // The latest time the wheel can give is 23 * 3600 + 59 * 60 = 86340, well within 32 bits.
    Configuration::setInt(std::int32_t(pickedStart()), kQuietStartKey);
    Configuration::setInt(std::int32_t(pickedEnd()), kQuietEndKey);
}

void BatterySettingController::batteryHealthSelected() { timeLabel_->setText(BatteryHealthy::selectedDuration()); }
