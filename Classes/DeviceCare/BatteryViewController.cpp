/*
 * Drives the battery screen from the charge model. A model callback, or the screen's appearing,
 * brings a state, a level and a time; the goto methods settle the once-per-charge alert, the time
 * goes to the digits, and refreshCurrentChargeState passes the rest to the status view and reloads
 * the table. The table's figures are worked out as cells are filled, so a reload is what brings
 * them up to date. The screen holds the model's delegate role between viewWillAppear and
 * viewWillDisappear, and catches up from the model's current values when it takes the role again.
 * The status view and table are built in viewDidLoad, and the update methods use them without a
 * null check.
 */
#include "DeviceCare/BatteryViewController.h"

#include <algorithm>
#include <cmath>

#include "AppShell/Configuration.h"
#include "AppShell/Helper.h"
#include "AppShell/SysUtils.h"
#include "Device/Battery.h"
#include "DeviceCare/BatteryHealthy.h"
#include "DeviceCare/BatteryInfoViewController.h"
#include "DeviceCare/BatterySettingController.h"
#include "DeviceCare/BatteryStatusView.h"
#include "DeviceCare/DeviceCareText.h"
#include "Foundation/Bundle.h"
#include "Foundation/Format.h"
#include "Foundation/NotificationCenter.h"
#include "Foundation/PropertyList.h"
#include "Foundation/RunLoop.h"
#include "HomePanel/HomePanelSettings.h"
#include "TrelvaneWorks/CustomAlertView.h"
#include "TrelvaneWorks/NavigationController.h"
#include "UI/Application.h"
#include "UI/Button.h"
#include "UI/Image.h"
#include "UI/ImageView.h"
#include "UI/Label.h"
#include "UI/Screen.h"
#include "UI/TableViewCell.h"

namespace {

constexpr const char* kRecommendKey = "KeyRecommendBattery";
constexpr const char* kAlertKey = BatterySettingController::kChargeCompleteAlertKey;
const ui::Color kScreenBackground = ui::Color::rgb255(250, 254, 255);
const ui::Color kRowText = ui::Color::rgb255(38, 54, 68);

double batteryScreenHeight() { return ui::Screen::mainScreen().bounds().height(); }

// A level of -1 (no reading) counts as an empty battery in every time and on screen.
float levelShown(float level) { return std::clamp(level, 0.0f, 1.0f); }

// Seconds of use left when nothing charges, in proportion to the level: 0.25 gives 0.25 * 18 *
// 3600 = 16200 seconds, which is 4 hours 30 minutes. A level of -1 gives 0.
long useSeconds(float level) {
    return long(levelShown(level) * BatteryViewController::kUseHoursPerCharge * 3600.0f);
}

// An index from a computed number, within what the stage panel has: -1 (none) to 5.
long clampedStageIndex(double index) {
    // Written as a negated comparison because a comparison with NaN is false, so NaN lands here
    // too. A value such as -0.5 passes and is cut to 0, while 7.2 is held at 5; the limit is
    // applied before the cast, so a huge value cannot overflow the long.
    if (!(index > -1)) return -1;  // also not a number
    return long(std::min(index, 5.0));
}

}  // namespace

BatteryViewController::BatteryViewController() = default;

// The observer block, the delayed removal of the promotion, the model and the child views refer to
// this object by plain pointer, so each link is cut here. The views are shared and can outlive the
// controller. They are null if the view was never loaded, hence the checks.
BatteryViewController::~BatteryViewController() {
    fnd::NotificationCenter::defaultCenter().removeObserversFor(this);
    fnd::RunLoop::main().cancelPerforms(this);
    ChargeStateMachine::resignDelegate(this);
    if (bottomTableView_) {
        bottomTableView_->setDataSource(nullptr);
        bottomTableView_->setDelegate(nullptr);
    }
    if (prView_) prView_->setDelegate(nullptr);
}

// Returned unclamped, so it can be -1. The time calculations pass it through levelShown first; the
// status view and the stage index get it as it is.
float BatteryViewController::modelLevel() { return ChargeStateMachine::chargeLevel(); }

void BatteryViewController::loadView() {
    auto v = std::make_shared<ui::View>(ui::Rect(0, 0, 320, batteryScreenHeight() - 20 - 44));
    v->setBackgroundColor(kScreenBackground);
    setView(v);
}

void BatteryViewController::viewDidLoad() {
    ui::ViewController::viewDidLoad();
    dev::Battery::currentDevice().setBatteryMonitoringEnabled(true);
    // Must be set before filterDeviceFunctions, which picks the table's rows by this platform name
    // and leaves the table empty when it is blank.
    platform_ = SysUtils::platform();
    filterDeviceFunctions();
    // The default is written just when the key is absent, so a choice made in the settings
    // survives later loads.
    if (!Configuration::hasKey(kAlertKey)) Configuration::setObject(fnd::Value("1"), kAlertKey);

    statusView_ = std::make_shared<BatteryStatusView>(ui::Rect(0, 0, 320, kStatusHeight));
    view()->addSubview(statusView_);
    tipButton_ = std::make_shared<ui::Button>(ui::Rect(157, 100, 135, 40));
    tipButton_->setTitle("电池保养");
    tipButton_->titleLabel().setFont(ui::Font::systemFontOfSize(16));
    // White: a green title does not read on the green button.
    tipButton_->setTitleColor(ui::Color::whiteColor());
    tipButton_->setTitleColor(ui::Color::rgb255(38, 54, 68), ui::ControlStateHighlighted);
    const ui::EdgeInsets caps{20, 7, 20, 7};
    tipButton_->setBackgroundImage(ui::Image::imageNamed("light_green_button.png")->resizableImage(caps));
    tipButton_->setBackgroundImage(ui::Image::imageNamed("light_gray_button.png")->resizableImage(caps),
                                   ui::ControlStateHighlighted);
    tipButton_->addTarget(this, [this] { tipAction(); }, ui::ControlEventTouchUpInside);
    view()->addSubview(tipButton_);

    // The height is what remains under kTableTop, so the table's bottom edge meets the bottom of
    // the view made in loadView. setChargingFrame uses the same sum and keeps that edge in place.
    bottomTableView_ = std::make_shared<ui::TableView>(ui::Rect(0, kTableTop, 320, batteryScreenHeight() - 20 - kTableTop - 44));
    bottomTableView_->separatorStyle = ui::TableViewCellSeparatorStyle::None;
    bottomTableView_->allowsSelection = false;
    bottomTableView_->setBackgroundColor(kScreenBackground);
    bottomTableView_->setDataSource(this);
    bottomTableView_->setDelegate(this);
    view()->addSubview(bottomTableView_);
    tableTopLine_ = std::make_shared<ui::ImageView>(ui::Rect(0, kTableTop, 320, 2));
    tableTopLine_->setImage(ui::Image::imageNamed("tableview_top_line.png"));
    view()->addSubview(tableTopLine_);

    // A first estimate of use time, so the digits are filled before the charge state is known;
    // viewWillAppear then replaces it with the charge time if there is one.
    statusView_->setRemainChargeTime(useSeconds(modelLevel()));
    statusView_->setBatteryLevel(modelLevel());
    // The block captures this, and the registration is made under this object so that the
    // destructor can remove it.
    fnd::NotificationCenter::defaultCenter().addObserverFor(
        this, ui::ApplicationDidBecomeActiveNotification, nullptr,
        [this](const fnd::Notification&) { applicationDidBecomeActiveOfBattery(); });

    // The companion battery application, once, while it is not installed.
    if (!canOpenCompanion("BatteryAppScheme") && Configuration::objectForKey(kRecommendKey).truth()) {
        // Over the whole screen, so that no row stays bright beside the poster.
        prView_ = std::make_shared<ProductRecommendView>(view()->bounds());
        prView_->setAppId(homePanelSettingString("BatteryAppStoreId"));
        prView_->setPoster(ui::Image::imageNamed("adv_battery_poster.png"));
        prView_->setIcon(ui::Image::imageNamed(homePanelSettingString("BatteryAppIcon")));
        prView_->setDelegate(this);
        view()->addSubview(prView_);
        prView_->show(true);
        // Cleared when the promotion is shown, not when it finishes, so leaving the screen halfway
        // still counts as having seen it.
        Configuration::setObject(fnd::Value(false), kRecommendKey);
    }
}

void BatteryViewController::viewWillAppear(bool animated) {
    ui::ViewController::viewWillAppear(animated);
    // The title and button calls belong to the app's own NavigationController; under another kind
    // of container they are skipped and the rest still runs.
    if (auto* nav = dynamic_cast<NavigationController*>(navigationController())) {
        nav->setNavigationBarHidden(false, false);
        nav->setTitle(deviceCareText("BatteryMonitor"));
        nav->setRightButtonTitle(deviceCareText("Setting"), this, [this] { settingsAction(); });
    }
    _changeChargeMachineDelegateAndUpdateUI();
    bottomTableView_->setContentOffset(ui::Point(0, 0));
    bottomTableView_->reloadData();
}

// Takes the delegate role and then reads the model's present state, which makes up for changes
// that happened while the screen was away. State 5 has no goto step, but the refresh at the end
// still shows it as charging.
void BatteryViewController::_changeChargeMachineDelegateAndUpdateUI() {
    ChargeStateMachine::setDelegate(this);
    const int state = ChargeStateMachine::chargeState();
    switch (state) {
    case 1: gotoNotCharging(); break;
    case 2: gotoFastCharging(); break;
    case 3: gotoComplementaryCharging(); break;
    case 4: gotoTrickleCharging(); break;
    case 6: gotoFullCharging(); break;
    default: break;
    }
    showTime(ChargeStateMachine::remanentChargeTime());
    refreshCurrentChargeState(state, modelLevel());
}

void BatteryViewController::viewWillDisappear(bool animated) {
    ui::ViewController::viewWillDisappear(animated);
    if (auto* nav = dynamic_cast<NavigationController*>(navigationController())) {
        nav->setLeftButton(nullptr, false);
        nav->setRightButton(nullptr, false);
    }
    // The promotion does not come back with the screen. Clearing the pointer also turns a removal
    // still pending from productRecommendCompleteAnimation into a no-op, because that method
    // checks it first.
    if (prView_) {
        prView_->setDelegate(nullptr);
        prView_->removeFromSuperview();
        prView_.reset();
    }
    // From here the model no longer updates this screen; viewWillAppear takes the role back and
    // rereads everything it shows.
    ChargeStateMachine::resignDelegate(this);
}

void BatteryViewController::tipAction() {
    if (auto* nav = navigationController()) nav->pushViewController(std::make_shared<BatteryInfoViewController>(), true);
}

void BatteryViewController::settingsAction() {
    if (auto* nav = navigationController()) nav->pushViewController(std::make_shared<BatterySettingController>(), true);
}

// ---- what the charge model tells ----

void BatteryViewController::stateMachineChangeFromState(ChargeStateMachine&, int from, int to, float level, double time) {
    switch (to) {
    case 1: gotoNotCharging(); break;
    case 2: gotoFastCharging(); break;
    case 3: gotoComplementaryCharging(); break;
    case 4: gotoTrickleCharging(); break;
    // Full from not charging or fast charging is no charge completing: the app started with a
    // full battery, or the model came back to full after a silent fall.
    case 6:
        // Coming from state 4, the charge has completed and the alert may follow. Coming from 2,
        // only the time and refresh calls below run, so the screen shows full without an alert and
        // the alert flag stays as it was.
        if (from >= 3) gotoFullCharging();
        break;
    default: break;
    }
    showTime(time);
    refreshCurrentChargeState(to, level);
}

// The state is the same but its figures are corrected, so no goto method runs and the alert flag
// is untouched. The time goes straight to the digits, without showTime's change to use time at 0.
void BatteryViewController::stateMachineReviseToState(ChargeStateMachine&, int state, float level, double time) {
    refreshCurrentChargeState(state, level);
    showRemnantChargingTime(long(time));
}

void BatteryViewController::stateMachineReviseRemenantTime(ChargeStateMachine&, double time) {
    // Only a time arrives, so state and level are read from the model. The refresh is needed
    // because in states 4 and 5 the stage index depends on the time left.
    refreshCurrentChargeState(ChargeStateMachine::chargeState(), modelLevel());
    showRemnantChargingTime(long(time));
}

void BatteryViewController::showTime(double chargeTime) {
    if (chargeTime > 0)
        showRemnantChargingTime(long(chargeTime));
    else
        statusView_->setRemainChargeTime(useSeconds(modelLevel()));
}

void BatteryViewController::showRemnantChargingTime(long seconds) { statusView_->setRemainChargeTime(seconds); }

// ---- states ----

void BatteryViewController::gotoNotCharging() {
    statusView_->setBatteryLevel(modelLevel());
    // Ready for the next charge: once the flag is cleared, reaching full can raise the alert
    // again.
    hasShowChargeCompleteAlert_ = false;
}

// This and the next two methods only make the alert available again. What the screen shows for
// these states comes from the refresh that the caller runs afterwards.
void BatteryViewController::gotoFastCharging() { hasShowChargeCompleteAlert_ = false; }
void BatteryViewController::gotoComplementaryCharging() { hasShowChargeCompleteAlert_ = false; }
void BatteryViewController::gotoTrickleCharging() { hasShowChargeCompleteAlert_ = false; }

void BatteryViewController::gotoFullCharging() {
    // Any one of these keeps the alert and its sound back: already shown for this charge, switched
    // off in the settings, or inside the quiet hours. The screen still changes to its full look.
    if (hasShowChargeCompleteAlert_ || !Configuration::objectForKey(kAlertKey).truth() ||
        BatterySettingController::isInTipFreeTime(0)) {
        chargeDidComplete();
        return;
    }
    // Stays set until a goto method for states 1 to 4 clears it, so further reports of a full
    // battery only refresh the screen.
    hasShowChargeCompleteAlert_ = true;
    showChargeCompleteAlert();
}

void BatteryViewController::chargeDidComplete() {
    refreshChargingState(false);
    statusView_->setBatteryLevel(modelLevel());
}

void BatteryViewController::showChargeCompleteAlert() {
    chargeDidComplete();
    Helper::playSound(0);
    std::make_shared<ui::AlertView>(deviceCareText("Velto Contact Alert"), deviceCareText("ChargeCompleteAlertContent"),
                                    nullptr, deviceCareText("I understand"))
        ->show();
}

long BatteryViewController::chargeStageIndex(int state, float level, double trickleTime, double remanentTime) {
    switch (state) {
    case 2:
        // One step for each 16 percent, since 0.0625 is 1/16: a level of 0.5 gives 50 * 0.0625 =
        // 3.125, so 3, and 0.8 reaches 5.
        return clampedStageIndex(std::trunc(double(long(level * 100.0f)) * 0.0625));
    case 3: {
        const float above = std::ceil(float((double(level) - 0.8) * 100));
        // From 0.8 upwards, one step for each 5 points, by integer division and starting at 1:
        // 0.92 is 12 points above, so 12 / 5 + 1 = 3, and 1.0 gives 20 / 5 + 1 = 5. A level of 0.7
        // gives -1, so no arrows.
        return clampedStageIndex(double(long(above) / 5 + 1));
    }
    case 4:
    case 5:
        // A learned trickle phase can shrink to nothing: then the phase is all done.
        if (!(trickleTime > 0)) return 5;
        // The index counts the finished fifths of the phase. With 3600 seconds in all and 2400
        // left, 1200 / 720 = 1.67 gives 1. The check above keeps the division away from zero.
        return clampedStageIndex(std::trunc((trickleTime - remanentTime) / (trickleTime / 5.0)));
    default:
        return -1;
    }
}

// States 1 and 6 show the plain screen and 2 to 5 the charging one; any other state leaves that
// choice as it was but still updates the level, the stages and the table. The trickle figures are
// read from the model at this moment, even when state and level came with a callback.
void BatteryViewController::refreshCurrentChargeState(int state, float level) {
    if (state == 1 || state == 6) refreshChargingState(false);
    if (state >= 2 && state <= 5) refreshChargingState(true);
    const long index = chargeStageIndex(state, level, ChargeStateMachine::trickleChargeTime(),
                                        ChargeStateMachine::remanentChargeTime());
    statusView_->setBatteryLevel(level);
    statusView_->showCurrentChargeState(state, index);
    // The activities' times follow the level the picture shows.
    bottomTableView_->reloadData();
}

// The status view's own flag and the layout change together here, so the stage panel and the room
// made for it stay in step.
void BatteryViewController::refreshChargingState(bool charging) {
    statusView_->setCharging(charging);
    setChargingFrame(charging);
}

void BatteryViewController::setChargingFrame(bool charging) {
    const double top = charging ? kTableChargingTop : kTableTop;
    // The block captures top and charging by reference, which holds only while animate runs it
    // before returning. Charging moves the table's top from 146 to 220 and takes the same 74
    // points off its height, and the line on top of it moves along.
    ui::View::animate(0.5, [&] {
        statusView_->setFrame(ui::Rect(0, 0, 320, charging ? kStatusChargingHeight : kStatusHeight));
        statusView_->vImgChargingAnimate().setAlpha(charging ? 1 : 0);
        bottomTableView_->setFrame(ui::Rect(0, top, 320, batteryScreenHeight() - 20 - top - 44));
        tableTopLine_->setFrame(ui::Rect(0, top, 320, 2));
    });
}

// ---- the activity table ----

void BatteryViewController::filterDeviceFunctions() {
    // Emptied first, so a repeated call does not double the rows, and an unknown platform or an
    // unreadable plist leaves a table with no rows.
    listData_.clear();
    if (platform_.empty()) return;
    const std::string path = fnd::Bundle::main().pathForResource("BatteryInformation", "plist");
    auto rows = path.empty() ? std::nullopt : fnd::plist::readFile(path);
    if (!rows) return;
    // Each row is looked up by the platform name, which gives the hours for this device. A
    // missing, non-numeric or zero figure drops the row, so the later reads of this entry find a
    // number.
    for (const fnd::Value& row : rows->asArray())
        if (row[platform_].isNumber() && row[platform_].asInt() != 0) listData_.push_back(row);
}

// The hours for a full charge are multiplied by the health factor and the level: 10 hours with a
// factor of 1 at level 0.75 give 7.5, shown as 7 hours 30 minutes. An index outside the list
// counts as 0 hours.
std::string BatteryViewController::availableTimeStringAtIndex(int index) const {
    const float level = levelShown(modelLevel());
    const float healthy = float(BatteryHealthy::healthyPercent());
    const float hours = index >= 0 && index < int(listData_.size())
                            ? float(listData_[std::size_t(index)][platform_].asInt())
                            : 0.0f;
    const float t = hours * healthy * level;
    // Whole hours and whole minutes, each cut off (in single precision, as the figure is kept).
    const long whole = long(t);
    const long minutes = long((t - float(whole)) * 60.0f);
    return fnd::format(deviceCareText("%d hours %02d minutes"), {whole, minutes});
}

std::shared_ptr<ui::TableViewCell> BatteryViewController::cellForRowAtIndexPath(ui::TableView& table, ui::IndexPath ip) {
    // A reused cell still has its subviews and an older row's content. They are therefore built
    // just once, found again by tag, and filled below for both new and reused cells.
    auto cell = table.dequeueReusableCellWithIdentifier("MemoryTableViewCell");
    if (!cell) {
        cell = std::make_shared<ui::TableViewCell>(ui::TableViewCellStyle::Value1, "MemoryTableViewCell");
        cell->setBackgroundColor(kScreenBackground);
        auto icon = std::make_shared<ui::ImageView>(ui::Rect(16, 7, 22, 22));
        icon->setTag(kIconTag);
        auto name = std::make_shared<ui::Label>(ui::Rect(46, 0, 100, kRowHeight));
        name->setTag(kNameTag);
        auto time = std::make_shared<ui::Label>(ui::Rect(104, 0, 200, kRowHeight));
        time->setTag(kTimeTag);
        time->setTextAlignment(ui::TextAlignment::Right);
        for (auto& label : {name, time}) {
            label->setFont(ui::Font::systemFontOfSize(15));
            label->setTextColor(kRowText);
            label->setBackgroundColor(ui::Color::clear());
        }
        auto line = std::make_shared<ui::ImageView>(ui::Rect(0, 34, 320, 2));
        line->setTag(kLineTag);
        line->setImage(ui::Image::imageNamed("BatteryListLine.png"));
        // The list's type is spelled out because the four pointers have different view types, from
        // which a braced list cannot deduce a common one.
        for (const std::shared_ptr<ui::View>& v : std::initializer_list<std::shared_ptr<ui::View>>{icon, name, time, line})
            cell->contentView().addSubview(v);
    }
    // Not range-checked: it relies on the table asking only for rows that numberOfRowsInSection
    // reported from this same list.
    const fnd::Value& row = listData_[std::size_t(ip.row)];
    if (auto* icon = dynamic_cast<ui::ImageView*>(cell->contentView().viewWithTag(kIconTag)))
        icon->setImage(ui::Image::imageNamed(row["Image"].asString(std::string())));
    if (auto* name = dynamic_cast<ui::Label*>(cell->contentView().viewWithTag(kNameTag)))
        name->setText(deviceCareText(row["Name"].asString(std::string())));
    if (auto* time = dynamic_cast<ui::Label*>(cell->contentView().viewWithTag(kTimeTag)))
        time->setText(availableTimeStringAtIndex(ip.row));
    return cell;
}

void BatteryViewController::scrollViewWillBeginDragging(ui::ScrollView&) {
    // The sound starts after the touch is handled, so the scrolling never waits for it.
    fnd::RunLoop::main().post([] { Helper::playSound(1); });
}

void BatteryViewController::applicationDidBecomeActiveOfBattery() { bottomTableView_->reloadData(); }

// The health factor is read whenever a row's time is built, so reloading is enough to apply a new
// choice.
void BatteryViewController::batteryHealthSelected() { bottomTableView_->reloadData(); }

std::string BatteryViewController::remainUseTime() const {
    float standBy = 0;
    const std::string name = deviceCareText("StandByName");
    // Both names are compared after going through the text table, so the match works in whatever
    // language is shown. If several rows match, the last one counts; with none, the result is 0
    // hours.
    for (const fnd::Value& row : listData_)
        if (deviceCareText(row["Name"].asString(std::string())) == name) standBy = float(row[platform_].asInt());
    const float t = standBy * (levelShown(modelLevel()) * 0.3f);
    const int hours = int(t);
    // From 24 hours on, days and hours are given and the minutes dropped: 300 hours at level 0.5
    // give 300 * 0.15 = 45, so 1 day 21 hours. An exact multiple of 24 shows days alone.
    if (hours > 23) {
        if (hours % 24 == 0) return fnd::format(deviceCareText("%d days"), {hours / 24});
        return fnd::format(deviceCareText("%d days %d hours"), {hours / 24, hours % 24});
    }
    const int minutes = int((t - float(hours)) * 60.0f);
    if (minutes == 0) return fnd::format(deviceCareText("%d hours"), {hours});
    return fnd::format(deviceCareText("%d hours %d minutes"), {hours, minutes});
}

void BatteryViewController::lowPowerWarning() {
    auto warning = std::make_shared<CustomAlertView>(deviceCareText("LowPowerWarning"), 0, 3);
    warning->showInView(*view());
}

void BatteryViewController::alertViewClickedButtonAtIndex(ui::AlertView&, int buttonIndex) {
    if (buttonIndex == 1) tipAction();
}

// ---- the promotion ----

void BatteryViewController::productRecommendCompleteAnimation(ProductRecommendView&) {
    if (!prView_) return;
    ui::View::animate(1.5, [this] { prView_->setAlpha(0); });
    // The removal waits 1.6 seconds so that the 1.5-second fade has ended. It is registered under
    // this object, so the destructor can cancel it.
    fnd::RunLoop::main().performAfter(this, "_removeProductRecommendation", 1.6, [this] { _removeProductRecommendation(); });
}

void BatteryViewController::_removeProductRecommendation() {
    // The promotion may already be gone, since viewWillDisappear drops it even while the fade is
    // running.
    if (!prView_) return;
    prView_->setDelegate(nullptr);
    prView_->removeFromSuperview();
    prView_.reset();
}
