#include "CallIntercepter/CISettingsViewController.h"

#include "CallIntercepter/CISettings.h"
#include "CallIntercepter/CommonState.h"
#include "Foundation/Bundle.h"
#include "Foundation/NotificationCenter.h"
#include "TrelvaneWorks/NavigationController.h"
#include "UI/Application.h"
#include "UI/Device.h"
#include "UI/ImageView.h"
#include "UI/Label.h"
#include "UI/Switch.h"
#include "UI/TableViewCell.h"
#include "UI/Window.h"

namespace {
// Sheet buttons in order: the modes 0, 4, 5, 6, then Cancel.
constexpr std::int32_t kSheetModes[] = {0, 4, 5, 6};
}  // namespace

const char* CISettingsViewController::keyOfHangUpMode(std::int32_t mode) {
    switch (mode) {
    case 0: return "ImmediatelyHangup";
    case 4: return "AlertEmptyPhoneNum";
    case 5: return "AlertPhonePowerOff";
    case 6: return "PhoneServiceOff";
    default: return "";
    }
}

CISettingsViewController::CISettingsViewController() = default;

CISettingsViewController::~CISettingsViewController() {
    auto& center = fnd::NotificationCenter::defaultCenter();
    if (saveResultObserver_) center.removeObserver(saveResultObserver_);
    if (backgroundObserver_) center.removeObserver(backgroundObserver_);
    if (asMode_) asMode_->setDelegate(nullptr);
    if (tableView_) {
        tableView_->setDelegate(nullptr);
        tableView_->setDataSource(nullptr);
    }
}

void CISettingsViewController::viewDidLoad() {
    ui::ViewController::viewDidLoad();
    view()->setBackgroundColor(ui::Color::rgb255(243, 248, 247));
    auto background = std::make_shared<ui::ImageView>(ui::Rect(0, 0, 320, 367));
    background->setImage(ui::Image::imageNamed("background.png"));
    view()->addSubview(background);
    tableView_ = std::make_shared<ui::TableView>(ui::Rect(0, 0, 320, view()->bounds().height()), ui::TableViewStyle::Grouped);
    tableView_->setBackgroundView(nullptr);
    tableView_->setBackgroundColor(ui::Color::clear());
    tableView_->setScrollEnabled(false);
    tableView_->setDelegate(this);
    tableView_->setDataSource(this);
    view()->addSubview(tableView_);
    backgroundObserver_ = fnd::NotificationCenter::defaultCenter().addObserver(
        ui::ApplicationDidEnterBackgroundNotification, [this](const fnd::Notification&) { _enterBackground(); });
}

void CISettingsViewController::viewWillAppear(bool animated) {
    ui::ViewController::viewWillAppear(animated);
    auto* nav = dynamic_cast<NavigationController*>(navigationController());
    if (!nav) return;
    nav->setNavigationBarHidden(false, true);
    nav->setRightButton(nullptr, false);
    nav->setTitle(fnd::localizedString("Setting"));
}

void CISettingsViewController::viewWillDisappear(bool animated) {
    ui::ViewController::viewWillDisappear(animated);
    if (saveResultObserver_) fnd::NotificationCenter::defaultCenter().removeObserver(saveResultObserver_);
    saveResultObserver_ = 0;
}

std::optional<double> CISettingsViewController::heightForHeaderInSection(ui::TableView&, int section) {
    return section == 0 || section == 1 ? 30 : 0;
}

std::shared_ptr<ui::View> CISettingsViewController::viewForHeaderInSection(ui::TableView&, int section) {
    auto header = std::make_shared<ui::View>(ui::Rect(0, 0, 320, 30));
    header->setBackgroundColor(ui::Color::clear());
    auto label = std::make_shared<ui::Label>(ui::Rect(20, section == 0 ? 7 : 0, 300, 20));
    label->setBackgroundColor(ui::Color::clear());
    label->setFont(ui::Font::systemFontOfSize(12));
    label->setTextColor(ui::Color::rgb255(103, 106, 111));  // (152, 157, 164) darkened to 4.5:1
    label->setText(section == 0 ? "拦截设置" : section == 1 ? "其他" : "");
    header->addSubview(label);
    return header;
}

std::shared_ptr<ui::TableViewCell> CISettingsViewController::cellForRowAtIndexPath(ui::TableView&, ui::IndexPath ip) {
    auto cell = std::make_shared<ui::TableViewCell>(ui::TableViewCellStyle::Value1, "cellIdentifi");
    cell->selectionStyle = ui::TableViewCellSelectionStyle::Gray;
    cell->textLabel()->setFont(ui::Font::boldSystemFontOfSize(16));
    if (ip.row == 0) {
        cell->textLabel()->setText("来电拦截动作");
        if (!lblActionMode_) {
            lblActionMode_ = std::make_shared<ui::Label>(ui::Rect(135, 15, 140, 15));
            lblActionMode_->setBackgroundColor(ui::Color::clear());
            lblActionMode_->setTextAlignment(ui::TextAlignment::Right);
            lblActionMode_->setTextColor(ui::Color::rgb255(65, 125, 20));  // (105, 203, 33) darkened to 4.5:1
            lblActionMode_->setFont(ui::Font::fontWithName("STHeitiSC-Medium", 14));
            lblActionMode_->setText(fnd::localizedString("ImmediatelyHangup"));
        }
        _updateCellDetailText();
        cell->contentView().addSubview(lblActionMode_);
        auto arrow = std::make_shared<ui::ImageView>(ui::Rect(280, 14, 10, 15));
        arrow->setImage(ui::Image::imageNamed("settingCellArrow.png"));
        cell->contentView().addSubview(arrow);
    } else {
        cell->textLabel()->setText("来电拦截推送通知");
        cell->selectionStyle = ui::TableViewCellSelectionStyle::None;
        const bool tinted = ui::Device::currentDevice().majorVersion() >= 5;
        auto s = std::make_shared<ui::Switch>(ui::Rect(tinted ? 212 : 190, 8, 80, 25));
        if (tinted) s->onTintColor = ui::Color::rgb255(120, 197, 79);
        s->setOn(CISettings::objectForKey(kCIPushNotificationOpen).truth());
        s->addTarget(this, [this](ui::Control& c, const ui::Event*) { switchNotificationChanged(static_cast<ui::Switch&>(c)); },
                     ui::ControlEventValueChanged);
        cell->contentView().addSubview(s);
    }
    return cell;
}

void CISettingsViewController::didSelectRowAtIndexPath(ui::TableView& table, ui::IndexPath ip) {
    if (ip.row != 0) return;
    table.deselectRowAtIndexPath(ip, true);
    if (CommonState::isAirplaneOn() || CommonState::isNoSignalStrength()) {
        popups_.show(std::make_shared<ui::AlertView>("", fnd::localizedString("No signal!"), nullptr,
                                                     fnd::localizedString("I have known")));
        return;
    }
    _selectActionCallIntercepter();
}

void CISettingsViewController::_selectActionCallIntercepter() {
    auto& center = fnd::NotificationCenter::defaultCenter();
    if (saveResultObserver_) center.removeObserver(saveResultObserver_);
    saveResultObserver_ = center.addObserver(kSettingSaveResult, [this](const fnd::Notification&) { _updateCellDetailText(); });
    std::vector<std::string> titles;
    for (auto mode : kSheetModes) titles.push_back(fnd::localizedString(keyOfHangUpMode(mode)));
    asMode_ = std::make_shared<ui::ActionSheet>(fnd::localizedString("来电拦截动作"), this, fnd::localizedString("Cancel"),
                                                "", titles);
    asMode_->actionSheetStyle = ui::ActionSheetStyle::BlackTranslucent;
    asMode_->setTag(kHangUpSheetTag);
    popups_.show(asMode_, ui::Application::sharedApplication().keyWindow());
}

void CISettingsViewController::actionSheetClickedButtonAtIndex(ui::ActionSheet& sheet, int buttonIndex) {
    if (sheet.tag() != kHangUpSheetTag) return;
    asMode_.reset();
    if (buttonIndex < 0 || buttonIndex >= int(std::size(kSheetModes))) {
        _removeObserver();
        pendingMode_ = CISettings::intForKey(kCIHangUpMode);
        return;
    }
    pendingMode_ = kSheetModes[buttonIndex];
    if (lblActionMode_) lblActionMode_->setText(fnd::localizedString(keyOfHangUpMode(pendingMode_)));
    if (!CISettings::isTelecom()) {
        dialPendingMode();
        return;
    }
    const bool immediately = pendingMode_ == 0;
    auto alert = std::make_shared<ui::AlertView>(
        fnd::localizedString("Telecom User Information"),
        fnd::localizedString(immediately ? "Alert message of type CIHangUpImmediately"
                                         : "Alert message of set CallTransfer by telecom user"),
        this, fnd::localizedString("Cancel"), std::vector<std::string>{fnd::localizedString(immediately ? "OK" : "Open to set")});
    alert->setTag(kTelecomAlertTag);
    popups_.show(alert);
}

void CISettingsViewController::alertViewDidDismissWithButtonIndex(ui::AlertView& alert, int buttonIndex) {
    if (alert.tag() != kTelecomAlertTag) return;
    if (buttonIndex == 1) {
        dialPendingMode();
        return;
    }
    _removeObserver();
    _updateCellDetailText();
}

void CISettingsViewController::dialPendingMode() {
    // The carrier's answer may come after this screen is gone: it settles the setting through the
    // settings store, and a refusal reaches whichever screen listens then.
    const bool dialled = CISettings::applyHangUpMode(pendingMode_, [](bool saved) {
        if (!saved) fnd::NotificationCenter::defaultCenter().post(kSettingSaveResult);
    });
    // Nothing could be dialled, so no answer will come: the label shows what is in force.
    if (!dialled) _updateCellDetailText();
}

void CISettingsViewController::_updateCellDetailText() {
    // A mode never stored reads as the immediate hang-up, as the row first shows it.
    std::int32_t stored = CISettings::intForKey(kCIHangUpMode);
    if (stored == CISettings::kNoInt) stored = 0;
    const char* key = keyOfHangUpMode(stored);
    if (lblActionMode_ && *key) lblActionMode_->setText(fnd::localizedString(key));
}

void CISettingsViewController::_removeObserver() {
    if (saveResultObserver_) fnd::NotificationCenter::defaultCenter().removeObserver(saveResultObserver_);
    saveResultObserver_ = 0;
}

void CISettingsViewController::_enterBackground() {
    if (asMode_ && asMode_->isVisible()) asMode_->dismissWithClickedButtonIndex(asMode_->cancelButtonIndex(), false);
    _removeObserver();
    asMode_.reset();
}

void CISettingsViewController::switchNotificationChanged(ui::Switch& s) {
    CISettings::setObject(fnd::Value(s.isOn()), kCIPushNotificationOpen);
}

void CISettingsViewController::switchCheckUpdateChanged(ui::Switch& s) {
    CISettings::setObject(fnd::Value(s.isOn()), "KeyAllowAutoCheckUpdate");
}
