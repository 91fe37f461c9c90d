#include "CallIntercepter/CIModeViewController.h"

#include "CallIntercepter/CallIntercepterController.h"
#include "CallIntercepter/CallIntercepterKit/Model/CIDataManager.h"
#include "CallIntercepter/CIModeCell.h"
#include "CallIntercepter/CISettings.h"
#include "CallIntercepter/CISettingsViewController.h"
#include "Foundation/Bundle.h"
#include "Foundation/Format.h"
#include "Foundation/Timer.h"
#include "TrelvaneWorks/CustomAlertView.h"
#include "UI/ImageView.h"
#include "UI/Label.h"
#include "UI/Screen.h"

namespace {
const char* const kIcons[] = {"mode_ci_Black.png", "mode_ci_white.png", "mode_contacts.png", "mode_ci_all.png",
                              "mode_close.png"};
constexpr int kModeOff = 4;
constexpr int kModeContacts = 2;

int storedMode() { return CISettings::intForKey(kCIInterceptMode); }

bool listIsEmpty(int type) {
    auto& store = CIDataManager::shareCallIntercepterData();
    return (type == kCIListTypeBlack ? store.numberOfCIBalckList() : store.numberOfCIWhiteList()) == 0;
}
}  // namespace

const std::vector<std::string>& CIModeViewController::modeTitles() {
    static const std::vector<std::string> titles = {"只拦截黑名单", "只接受白名单", "只接受联系人", "拦截全部来电",
                                                    "关闭拦截来电"};
    return titles;
}

const std::vector<std::string>& CIModeViewController::modeDetails() {
    static const std::vector<std::string> details = {"只拦截黑名单中的号码", "只接受白名单号码，其他来电全部拦截",
                                                     "只接受通讯录中的号码，其他来电全部拦截",
                                                     "将拦截包括联系人在内的所有来电", "不拦截，接受所有来电"};
    return details;
}

CIModeViewController::~CIModeViewController() {
    if (tableView_) {
        tableView_->setDelegate(nullptr);
        tableView_->setDataSource(nullptr);
    }
}

void CIModeViewController::viewDidLoad() {
    ui::ViewController::viewDidLoad();
    view()->setBackgroundColor(ui::Color::rgb255(243, 248, 247));
    if (storedMode() == kModeContacts && !CISettings::sharedSettings().doesAllowAcessAdressBook()) {
        CISettings::setCallIntercepterBlackMode();
        if (listIsEmpty(kCIListTypeBlack)) showOffer(kOfferBlackList);
    }

    const double screenHeight = ui::Screen::mainScreen().bounds().height();
    const ui::Rect frame(0, 28, 320, screenHeight - 160);
    auto background = std::make_shared<ui::ImageView>(frame);
    background->setImage(ui::Image::imageNamed("ci_mode_bg.png")->stretchableImage(0, 20));
    view()->addSubview(background);
    tableView_ = std::make_shared<ui::TableView>(
        ui::Rect(frame.x() + 10, frame.y() + 5, frame.width() - 20, frame.height() - 13), ui::TableViewStyle::Plain);
    tableView_->layer().setBorderColor(ui::Color::whiteColor());
    tableView_->layer().setBorderWidth(0.2);
    tableView_->layer().setCornerRadius(7);
    tableView_->setBackgroundColor(ui::Color::clear());
    tableView_->separatorStyle = ui::TableViewCellSeparatorStyle::None;
    tableView_->showsVerticalScrollIndicator = false;
    tableView_->setScrollEnabled(true);
    tableView_->setDelegate(this);
    tableView_->setDataSource(this);
    view()->addSubview(tableView_);

    currentMode_ = storedMode();
    if (currentMode_ == CISettings::kNoInt) {
        // The first opening: the black-list mode, and the offer whatever the list holds.
        currentMode_ = 0;
        CISettings::setInt(0, kCIInterceptMode);
        showOffer(kOfferBlackList);
    }
    selectStoredMode();
}

void CIModeViewController::viewWillAppear(bool animated) {
    ui::ViewController::viewWillAppear(animated);
    auto* nav = dynamic_cast<NavigationController*>(navigationController());
    if (!nav) return;
    nav->setCustomNavDelegate(std::shared_ptr<NavigationControllerDelegate>(shared_from_this(), this));
    // The White List and History tabs hide the container's back button; this tab shows it again.
    if (auto back = nav->leftButton()) back->setHidden(false);
    nav->setTitle(fnd::localizedString("Mode"));
    nav->setRightButtonTitle(fnd::localizedString("Settings"), this, [this] { _goSettingViewCtrl(); });
}

void CIModeViewController::showOffer(int tag) {
    const char* text = tag == kOfferBlackList ? "将号码添加到黑名单，可以拦截来电，现在添加吗？"
                                              : "将号码添加到白名单，可以只接受白名单号码来电，现在添加吗？";
    auto alert = std::make_shared<ui::AlertView>("", text, this, "取消", std::vector<std::string>{"添加"});
    alert->setTag(tag);
    popups_.show(alert);
}

void CIModeViewController::hideToast() {
    if (!customAlertView_) return;
    customAlertView_->hide();
    if (auto& timer = customAlertView_->timer(); timer && timer->isValid()) timer->invalidate();
    customAlertView_.reset();
}

void CIModeViewController::popupAlert(const std::string& text) {
    hideToast();
    customAlertView_ = std::make_shared<CustomAlertView>(text, CustomAlertView::Top);
    customAlertView_->showInView(*view());
}

void CIModeViewController::_showAlertWithMessage(const std::string& text) {
    auto alert = std::make_shared<ui::AlertView>(fnd::localizedString("alert"), text, this, fnd::localizedString("OK"));
    alert->setTag(kNotice);
    popups_.show(alert);
}

void CIModeViewController::_goSettingViewCtrl() {
    if (auto* nav = navigationController()) nav->pushViewController(std::make_shared<CISettingsViewController>(), true);
    CallIntercepterController::countEvent(19050);
}

std::shared_ptr<ui::TableViewCell> CIModeViewController::cellForRowAtIndexPath(ui::TableView& table, ui::IndexPath ip) {
    static const std::string kIdentifier = "ciModeCellIdentifier";
    auto cell = std::dynamic_pointer_cast<CIModeCell>(table.dequeueReusableCellWithIdentifier(kIdentifier));
    if (!cell) {
        cell = std::make_shared<CIModeCell>(kIdentifier);
        auto line = std::make_shared<ui::ImageView>(ui::Rect(0, 55, 300, 2));
        line->setImage(ui::Image::imageNamed("cell_line_bg.png"));
        cell->addSubview(line);
    }
    const int row = ip.row;
    if (row >= 0 && row < int(std::size(kIcons))) cell->imgVIcon->setImage(ui::Image::imageNamed(kIcons[row]));
    if (row >= 0 && row < int(modeTitles().size()) && row < int(modeDetails().size())) {
        cell->lblTitle->setText(modeTitles()[std::size_t(row)]);
        cell->lblDetail->setText(modeDetails()[std::size_t(row)]);
    }
    const bool checked = row == currentMode_ && currentMode_ != CISettings::kNoInt;
    cell->imgVCheckBox->setImage(ui::Image::imageNamed(checked ? "cell_checkbox_click.png" : "cell_checkbox_mormal.png"));
    return cell;
}

void CIModeViewController::setCheckBox(int row, bool checked) {
    auto cell = std::dynamic_pointer_cast<CIModeCell>(tableView_->cellForRowAtIndexPath(ui::IndexPath::indexPathForRow(row, 0)));
    if (cell)
        cell->imgVCheckBox->setImage(ui::Image::imageNamed(checked ? "cell_checkbox_click.png" : "cell_checkbox_mormal.png"));
}

void CIModeViewController::didSelectRowAtIndexPath(ui::TableView&, ui::IndexPath ip) {
    const int row = ip.row;
    setCheckBox(row, true);
    if (row == 0 && listIsEmpty(kCIListTypeBlack)) showOffer(kOfferBlackList);
    if (row == 1 && listIsEmpty(kCIListTypeWhite)) showOffer(kOfferWhiteList);
    if (row < kModeOff || storedMode() == kModeOff) {
        if (row == kModeContacts && !CISettings::sharedSettings().doesAllowAcessAdressBook()) {
            _showAlertWithMessage("无法启用此模式，没有权限访问您的通讯录，请前往“设置”->“隐私”->“通讯录”启用Morvane的访问权限！");
            return;
        }
        currentMode_ = row;
        CISettings::setInt(row, kCIInterceptMode);
        popupAlert(fnd::format("已将拦截模式切换为“%@”", {modeTitles()[std::size_t(row)]}));
        return;
    }
    hideToast();
    auto alert = std::make_shared<ui::AlertView>("", "将关闭拦截来电功能，确认吗？", this, "取消", std::vector<std::string>{"确认"});
    alert->setTag(kConfirmOff);
    popups_.show(alert);
}

void CIModeViewController::didDeselectRowAtIndexPath(ui::TableView&, ui::IndexPath ip) { setCheckBox(ip.row, false); }

void CIModeViewController::selectStoredMode() {
    tableView_->reloadData();
    const int mode = storedMode();
    if (mode >= 0 && mode <= kModeOff)
        tableView_->selectRowAtIndexPath(ui::IndexPath::indexPathForRow(mode, 0), true, ui::TableViewScrollPosition::None);
}

void CIModeViewController::alertViewClickedButtonAtIndex(ui::AlertView& alert, int buttonIndex) {
    switch (alert.tag()) {
    case kOfferBlackList:
    case kOfferWhiteList:
        if (buttonIndex != 1) return;
        alert.dismissWithClickedButtonIndex(buttonIndex, false);
        if (auto* container = dynamic_cast<CallIntercepterController*>(tabBarController()))
            container->openAddSheet(alert.tag() == kOfferBlackList ? kCIListTypeBlack : kCIListTypeWhite);
        return;
    case kConfirmOff:
        if (buttonIndex == 1) {
            currentMode_ = kModeOff;
            CISettings::setInt(kModeOff, kCIInterceptMode);
            popupAlert("已将拦截模式切换为“关闭拦截来电”");
            return;
        }
        selectStoredMode();
        return;
    case kNotice: selectStoredMode(); return;
    default: return;
    }
}
