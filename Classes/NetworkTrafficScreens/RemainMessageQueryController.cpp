/*
 * Runs the query screen from choice to calibration. A tapped row is remembered in selectedRow_,
 * which tells the shared picker what to list and the confirm step what to change. Sending uses the
 * stored code and number if both are usable; otherwise it asks CarrierServiceHelper, whose answer
 * comes back through the query callbacks and leads to the same composer. A confirmed choice drops
 * the stored pair, because it belongs to the earlier choice. The month row works apart from this:
 * userDidSelect notes today's use, and setTextFieldValue checks the typed figure against it before
 * adjusting the recorder.
 */
#include "NetworkTrafficScreens/RemainMessageQueryController.h"

#include <cmath>

#include "AppShell/Configuration.h"
#include "Foundation/Bundle.h"
#include "Foundation/PropertyList.h"
#include "Net/URLConnection.h"
#include "NetworkTraffic/IFDataMgr.h"
#include "NetworkTrafficScreens/NumSettingCell.h"
#include "NetworkTrafficScreens/ScreenText.h"
#include "NetworkTrafficScreens/ThemeManager.h"
#include "NetworkTraffic/WarningMgr.h"
#include "TrelvaneWorks/CustomPicker.h"
#include "TrelvaneWorks/NavigationController.h"
#include "UI/Application.h"
#include "UI/BarButtonItem.h"
#include "UI/Button.h"
#include "UI/Image.h"
#include "UI/Label.h"
#include "UI/TableViewCell.h"
#include "UI/Window.h"
#include "TrelvaneWorks/UpdateIndicator.h"

namespace {

using trafficscreens::L;

// One brand of a carrier. carrier has the same numbering as kCarriers and netWorkType_, key is
// what gets stored as the user's choice, and row is the brand's place in its carrier's picker.
struct Brand {
    int carrier;
    const char* key;
    const char* name;  // shown
    const char* sent;  // sent to the server
    int row;
};
// Within a carrier the rows must run from 0 without gaps: the picker counts a carrier's entries
// and then looks each one up by row. Row 0 is also the brand chosen when the carrier is picked.
constexpr Brand kBrands[] = {
    {0, "DGDD_Code", "动感地带", "动感地带", 0}, {0, "SZX_Code", "神州行", "神州行", 1}, {0, "QQT_Code", "全球通", "全球通", 2},
    {1, "2G_Code", "联通2G", "联通2G", 0},     {1, "3G_Code", "联通3G", "联通3G", 1},     {2, "Query_Code", "中国电信", "电信", 0},
};
// Indexed by netWorkType_, and sent to the server as well as shown.
constexpr const char* kCarriers[] = {"中国移动", "中国联通", "中国电信"};

// Gives null for an empty or unknown key, which a stored key may be, so callers check the result
// before using it.
const Brand* brandOf(const std::string& key) {
    for (auto& b : kBrands)
        if (key == b.key) return &b;
    return nullptr;
}

// Adds one string for each entry, so a position in the result is the entry's position in the file.
// An unreadable file or one that is not an array gives an empty list.
std::vector<std::string> provinces(const char* file) {
    std::vector<std::string> out;
    auto list = fnd::plist::readFile(fnd::Bundle::main().pathForResource(file, "plist"));
    if (!list || !list->isArray()) return out;
    for (std::size_t i = 0; i < list->size(); ++i) out.push_back((*list)[i]["ProvinceName"].asString(std::string()));
    return out;
}

}  // namespace

// The reference lets other code install the hook. It starts empty, so it is tested before each
// call here.
std::function<void(bool)>& RemainMessageQueryController::logoWindowHook() {
    static std::function<void(bool)> hook;
    return hook;
}

RemainMessageQueryController::RemainMessageQueryController() {
    setTitle("剩余流量查询");
    // The lists must be loaded before the stored province is checked, since its limit comes from
    // the size of YD_Codes_.
    YD_Codes_ = provinces("YD_code");
    LT_Codes_ = provinces("LT_code");
    DX_Codes_ = provinces("DX_code");
    // A stored index outside the lists (an older file, a hand-edited store) counts as no choice.
    const fnd::Value type = Configuration::objectForKey("KeySendSMSNetworkType");
    if (type.isNumber()) {
        const auto t = type.asInt();
        // 0 to 2 are kept; a stored 3 or -1 becomes -1, the mark for no carrier.
        netWorkType_ = t >= 0 && t < 3 ? int(t) : -1;
    }
    const fnd::Value province = Configuration::objectForKey("KeySendSMSProvince");
    if (province.isNumber()) {
        const auto p = province.asInt();
        // The same limit of 31 as the picker uses, so a restored province is one the picker can
        // preselect. With an empty list no index passes.
        const std::size_t shown = std::min<std::size_t>(31, YD_Codes_.size());
        selectedProvince_ = p >= 0 && std::size_t(p) < shown ? int(p) : -1;
    }
    // The key is not checked against the table here; the places that use it go through brandOf.
    // The code and number restored below let a later visit send without asking the server again.
    if (const fnd::Value k = Configuration::objectForKey("KeySendSMSQueryKey"); k.isString()) queryKey_ = k.asString();
    if (const fnd::Value c = Configuration::objectForKey("KeySendSMSQueryCode"); c.isString()) queryCode_ = c.asString();
    if (const fnd::Value r = Configuration::objectForKey("KeySendSMSQueryReciever"); r.isString()) queryReciever_ = r.asString();
}

// The table and the sheet were given a plain pointer to this controller and may be held elsewhere,
// so they are detached before it goes.
RemainMessageQueryController::~RemainMessageQueryController() {
    if (myTableView_) {
        myTableView_->setDelegate(nullptr);
        myTableView_->setDataSource(nullptr);
    }
    if (sheet_) sheet_->setDelegate(nullptr);
}

void RemainMessageQueryController::loadView() {
    auto* w = ui::Application::sharedApplication().keyWindow();
    // Without a key window the height falls back to 416, the same as a window 480 high gives after
    // taking off 64.
    const double h = w ? w->bounds().height() - 64 : 416;
    auto v = std::make_shared<ui::View>(ui::Rect(0, 0, 320, h));
    v->setBackgroundColor(ui::Color::rgb255(243, 247, 248));
    setView(v);
}

void RemainMessageQueryController::viewDidLoad() {
    ui::ViewController::viewDidLoad();
    myTableView_ = std::make_shared<ui::TableView>(ui::Rect(0, 0, 320, view()->bounds().height() - 44), ui::TableViewStyle::Grouped);
    // A grouped table's own background view would cover the colour set next.
    myTableView_->setBackgroundView(nullptr);
    myTableView_->setBackgroundColor(ui::Color::rgb255(243, 247, 248));
    myTableView_->setDataSource(this);
    myTableView_->setDelegate(this);
    view()->addSubview(myTableView_);
    // One picker is built here and reused for province, carrier and brand; its rows are read again
    // each time it is opened.
    picker_ = CustomPicker::loadFromInterface();
    picker_->setBackgroundColor(ui::Color::black().withAlpha(0.5));
    picker_->pickerView()->setDataSource(this);
    picker_->pickerView()->setDelegate(this);
    if (auto c = picker_->cancelButtonItem()) c->setAction([this](ui::BarButtonItem&) { _cancelWarningPointPicker(); });
    if (auto c = picker_->confirmButtonItem()) c->setAction([this](ui::BarButtonItem&) { _confirmWarningPointPicker(); });
}

void RemainMessageQueryController::viewWillAppear(bool animated) {
    ui::ViewController::viewWillAppear(animated);
    // The title and buttons are set only under this app's own NavigationController type; under
    // another container the cast gives null and they are skipped.
    if (auto* nav = dynamic_cast<NavigationController*>(navigationController())) {
        nav->setTitle(strNavCtrlTitle_.empty() ? L("短信查询流量") : strNavCtrlTitle_);
        nav->setRightButton(nullptr, false);
        nav->setLeftButton(trafficBackButton(this, [this] { _popMe(); }), false);
    }
    // Brings back the logo window that _sendMessageWithReciever hides while the composer is up.
    if (auto& hook = logoWindowHook()) hook(false);
}

void RemainMessageQueryController::viewWillDisappear(bool animated) {
    ui::ViewController::viewWillDisappear(animated);
    // With the delegate emptied, an answer that arrives after the screen has gone is not delivered
    // to it.
    CarrierServiceHelper::sharedInstance().setQueryDelegate({});
    // An unmade choice is written as -1, which the constructor reads back as no choice. The key is
    // written only when there is one, so an empty key does not replace a stored one.
    Configuration::setInt(netWorkType_, "KeySendSMSNetworkType");
    Configuration::setInt(selectedProvince_, "KeySendSMSProvince");
    if (!queryKey_.empty()) Configuration::setObject(fnd::Value(queryKey_), "KeySendSMSQueryKey");
    if (alertMessage_) {
        alertMessage_->setDelegate(nullptr);
        if (alertMessage_->isVisible()) alertMessage_->dismissWithClickedButtonIndex(0, false);
        alertMessage_.reset();
    }
    // The query callbacks that normally clear the activity mark and the indicator no longer
    // arrive, so both are cleared here.
    ui::Application::sharedApplication().setNetworkActivityIndicatorVisible(false);
    removeIndicator();
}

std::shared_ptr<ui::View> RemainMessageQueryController::viewForHeaderInSection(ui::TableView&, int section) {
    auto l = std::make_shared<ui::Label>(ui::Rect(0, 0, 320, 40));
    l->setFont(ui::Font::systemFontOfSize(15));
    l->setBackgroundColor(ui::Color::clear());
    l->setTextColor(ui::Color::rgb255(103, 106, 111));  // (152, 157, 164) darkened to read at 4.5:1
    // The leading spaces serve as the left margin, as the label starts at the table's edge.
    l->setText("   " + L(section == 0 ? "First setting" : "Second setting"));
    return l;
}

std::shared_ptr<ui::View> RemainMessageQueryController::viewForFooterInSection(ui::TableView&, int section) {
    if (section != 0) return nullptr;
    auto footer = std::make_shared<ui::View>(ui::Rect(0, 0, 320, 40));
    footer->setBackgroundColor(ui::Color::clear());
    auto b = ui::Button::buttonWithType(ui::ButtonType::Custom);
    b->setFrame(ui::Rect(20, 5, 280, 45));
    b->setTitle("发送免费查询短信");
    b->setTitleColor(ui::Color::rgb255(8, 186, 59));
    b->setTitleColor(ui::Color::rgb255(110, 124, 131), ui::ControlStateHighlighted);
    // The insets keep the image's borders at their own size while its middle stretches to fill the
    // button.
    b->setBackgroundImage(ui::Image::imageNamed("light_green_button.png")->resizableImage(ui::EdgeInsets{20, 7, 20, 7}));
    b->setBackgroundImage(ui::Image::imageNamed("light_gray_button.png")->resizableImage(ui::EdgeInsets{20, 7, 20, 7}),
                          ui::ControlStateHighlighted);
    b->setTitleColor(ui::Color::whiteColor());
    b->addTarget(this, [this] { sendSMSAction(); }, ui::ControlEventTouchUpInside);
    footer->addSubview(b);
    return footer;
}

std::shared_ptr<ui::TableViewCell> RemainMessageQueryController::cellForRowAtIndexPath(ui::TableView&, ui::IndexPath ip) {
    if (ip.section == 1) {
        auto cell = NumSettingCell::loadFromInterface("NumSettingCell");
        // The section comes before the kind, because setCellType fills the row at once: section 0,
        // kind 1 is the month's use.
        cell->setSectionType(0);
        cell->setCellType(1);
        cell->selectionStyle = ui::TableViewCellSelectionStyle::Gray;
        ThemeManager::themeGroupedTableViewCell(*cell, 3);
        return cell;
    }
    auto cell = std::make_shared<ui::TableViewCell>(ui::TableViewCellStyle::Value1, "cell");
    cell->selectionStyle = ui::TableViewCellSelectionStyle::Gray;
    cell->textLabel()->setTextColor(ui::Color::black());
    cell->detailTextLabel()->setTextColor(ui::Color::rgb255(29, 122, 36));  // (40, 169, 50) darkened to read at 4.5:1
    // Stays as the shown value while the row has no valid choice.
    std::string value = "未选择";
    if (ip.row == 0) {
        cell->textLabel()->setText("归属地");
        // The name shown comes from YD_Codes_ whichever carrier is set; the carrier's own list is
        // used only when sending.
        if (selectedProvince_ >= 0 && std::size_t(selectedProvince_) < YD_Codes_.size()) value = YD_Codes_[std::size_t(selectedProvince_)];
    } else if (ip.row == 1) {
        cell->textLabel()->setText("运营商");
        if (netWorkType_ >= 0 && netWorkType_ < 3) value = kCarriers[netWorkType_];
    } else {
        cell->textLabel()->setText("品牌");
        // A stored key that is not in the table shows as empty text, not as the "not chosen" text.
        if (!queryKey_.empty()) value = brandOf(queryKey_) ? brandOf(queryKey_)->name : "";
    }
    cell->detailTextLabel()->setText(value);
    return cell;
}

void RemainMessageQueryController::didSelectRowAtIndexPath(ui::TableView& table, ui::IndexPath ip) {
    table.deselectRowAtIndexPath(ip, true);
    // Must be set before the picker opens, since its row count, titles and confirm step all depend
    // on it.
    selectedRow_ = ip.row;
    if (ip.section == 1) {
        userDidSelect();
        return;
    }
    // The brand list depends on the carrier, so without one the picker would have no rows.
    if (ip.row == 2 && netWorkType_ < 0) {
        showAlert("请先选择运营商");
        return;
    }
    showCustomPicker();
}

int RemainMessageQueryController::numberOfRowsInComponent(ui::PickerView&, int) {
    if (selectedRow_ == 0) return std::min<int>(31, int(YD_Codes_.size()));
    if (selectedRow_ == 1) return 3;
    if (selectedRow_ == 2) {
        int n = 0;
        // Adds 1 for each brand of the chosen carrier: 3 for carrier 0, 2 for carrier 1, 1 for
        // carrier 2, and 0 while none is chosen.
        for (auto& b : kBrands) n += b.carrier == netWorkType_;
        return n;
    }
    return 0;
}

std::optional<std::string> RemainMessageQueryController::titleForRow(ui::PickerView&, int row, int) {
    if (selectedRow_ == 0 && row >= 0 && std::size_t(row) < YD_Codes_.size()) return YD_Codes_[std::size_t(row)];
    if (selectedRow_ == 1 && row >= 0 && row < 3) return std::string(kCarriers[row]);
    if (selectedRow_ == 2)
        for (auto& b : kBrands)
            if (b.carrier == netWorkType_ && b.row == row) return std::string(b.name);
    return std::string();
}

void RemainMessageQueryController::showCustomPicker() {
    picker_->setFrame(ui::Rect(0, 0, 320, 260));
    // Reloading comes before selectRow, because the picker may still hold the rows of the setting
    // it showed last.
    picker_->pickerView()->reloadAllComponents();
    static const char* const titles[3] = {"请选择您爱机的归属地", "请选择您爱机所属的运营商", "请选择您爱机所属运营商的品牌"};
    if (selectedRow_ >= 0 && selectedRow_ < 3) picker_->lblTitle()->setText(titles[selectedRow_]);
    int preselect = -1;
    if (selectedRow_ == 0) preselect = selectedProvince_;
    else if (selectedRow_ == 1) preselect = netWorkType_;
    else if (const Brand* b = brandOf(queryKey_); b && b->carrier == netWorkType_) preselect = b->row;
    if (preselect >= 0) picker_->pickerView()->selectRow(preselect, 0, false);
    // The sheet has no buttons of its own; it is a frame for the picker, which is added once the
    // sheet has been presented.
    sheet_ = std::make_shared<ui::ActionSheet>("", this, "", "", std::vector<std::string>{});
    sheet_->showFromRect(ui::Rect(0, view()->bounds().height() + 20, 320, 260), view().get(), true);
}

void RemainMessageQueryController::didPresentActionSheet(ui::ActionSheet& sheet) {
    slidePickerSheetIn(sheet, *view(), picker_);
}

void RemainMessageQueryController::_confirmWarningPointPicker() {
    // Even confirming the same row again drops the code and number, in memory and in the store, so
    // the next send asks the server.
    queryCode_.clear();
    queryReciever_.clear();
    Configuration::removeObjectForKey("KeySendSMSQueryCode");
    Configuration::removeObjectForKey("KeySendSMSQueryReciever");
    const int a = picker_->pickerView()->selectedRowInComponent(0);
    if (selectedRow_ == 0) {
        selectedProvince_ = a;
    } else if (selectedRow_ == 1) {
        netWorkType_ = a;
        // A new carrier makes the old brand meaningless, so its first brand is taken: carrier 1
        // sets "2G_Code".
        for (auto& b : kBrands)
            if (b.carrier == a && b.row == 0) queryKey_ = b.key;
    } else if (selectedRow_ == 2) {
        for (auto& b : kBrands)
            if (b.carrier == netWorkType_ && b.row == a) queryKey_ = b.key;
    }
    myTableView_->reloadData();
    // Confirming closes the sheet by the same path as cancelling; the choice has already been
    // applied by now.
    _cancelWarningPointPicker();
}

void RemainMessageQueryController::_cancelWarningPointPicker() {
    // The sheet is found as the picker's superview. If the picker is not on a sheet the cast gives
    // null and only the removal is done.
    if (auto* sheet = dynamic_cast<ui::ActionSheet*>(picker_->superview())) sheet->dismissWithClickedButtonIndex(0, true);
    picker_->removeFromSuperview();
}

void RemainMessageQueryController::showAlert(const std::string& message) {
    auto alert = std::make_shared<ui::AlertView>("", message, nullptr, "确定");
    alert->show();
    // Keeps the alert alive for as long as the controller lives, and lets a caller reach the
    // newest one through alerts_.back().
    alerts_.push_back(alert);
}

void RemainMessageQueryController::removeIndicator() {
    // Does nothing when no indicator is up, so each way a query can end may call it.
    if (updaIndicator_) updaIndicator_->removeFromSuperview();
    updaIndicator_.reset();
}

std::string RemainMessageQueryController::provinceName(const std::vector<std::string>& list) const {
    // The index was checked against YD_Codes_ only, so a shorter list for another carrier is
    // guarded against here and gives an empty name.
    return selectedProvince_ >= 0 && std::size_t(selectedProvince_) < list.size() ? list[std::size_t(selectedProvince_)] : "";
}

void RemainMessageQueryController::sendSMSAction() {
    if (selectedProvince_ < 0) {
        showAlert("请先选择归属地");
        return;
    }
    if (netWorkType_ < 0) {
        queryReciever_.clear();
        showAlert("请先选择运营商");
        return;
    }
    // The server's "NULL" answer is stored like any other text, so it is ruled out here; otherwise
    // it would be sent as a message.
    auto usable = [](const std::string& s) { return !s.empty() && s != "NULL"; };
    if (usable(queryCode_) && usable(queryReciever_)) {
        _sendMessageWithReciever(queryReciever_, queryCode_);
        return;
    }
    updaIndicator_ = std::make_shared<UpdateIndicator>(view()->bounds());
    updaIndicator_->setIndicator("正在联网查询短信代码\n\n请稍候...");
    updaIndicator_->addCancelBtnTarget(this, [this] { btnCancelExportClick(); }, ui::ControlEventTouchUpInside);
    view()->addSubview(updaIndicator_);
    const Brand* b = brandOf(queryKey_);
    // One province index is used for all three lists, so they need the same order of provinces.
    const std::vector<std::string>& list = netWorkType_ == 0 ? YD_Codes_ : netWorkType_ == 1 ? LT_Codes_ : DX_Codes_;
    CarrierServiceHelper& helper = CarrierServiceHelper::sharedInstance();
    ui::Application::sharedApplication().setNetworkActivityIndicatorVisible(true);
    // The delegate is in place before the request starts, so the answer has somewhere to go.
    // shared_from_this requires the controller to be owned by a shared_ptr.
    helper.setQueryDelegate(std::dynamic_pointer_cast<QueryMessageCodeDelegate>(shared_from_this()));
    helper.getServiceInfoFromCarrier(kCarriers[netWorkType_], provinceName(list), b ? b->sent : "");
}

void RemainMessageQueryController::queryMessageCodeFinished(const std::optional<fnd::Dictionary>& r) {
    ui::Application::sharedApplication().setNetworkActivityIndicatorVisible(false);
    removeIndicator();
    // No reply at all is reported as a network failure; a reply without a usable code and number
    // is reported further down as an unsupported region.
    if (!r) {
        showAlert("联网查询短信代码失败，请检查您的网络设置！");
        return;
    }
    const fnd::Value code = fnd::Value(*r)["traffic_code"], number = fnd::Value(*r)["traffic_number"];
    // Each field is kept on its own if it is text, so one may be stored without the other;
    // sendSMSAction requires both before reusing them.
    if (code.isString()) {
        queryCode_ = code.asString();
        Configuration::setObject(code, "KeySendSMSQueryCode");
    }
    if (number.isString()) {
        queryReciever_ = number.asString();
        Configuration::setObject(number, "KeySendSMSQueryReciever");
    }
    if (code.isString() && number.isString() && code.asString() != "NULL" && number.asString() != "NULL")
        _sendMessageWithReciever(number.asString(), code.asString());
    else
        showAlert("此地区暂不支持发送短信查询");
}

void RemainMessageQueryController::queryMessageCodeFailed() {
    ui::Application::sharedApplication().setNetworkActivityIndicatorVisible(false);
    removeIndicator();
    showAlert("联网查询短信代码失败，请检查您的网络设置！");
}

void RemainMessageQueryController::btnCancelExportClick() {
    CarrierServiceHelper& helper = CarrierServiceHelper::sharedInstance();
    // The delegate is emptied before the connection is cancelled, so the cancelled query cannot
    // report back and raise a failure alert.
    helper.setQueryDelegate({});
    if (auto c = helper.conn()) c->cancel();
    ui::Application::sharedApplication().setNetworkActivityIndicatorVisible(false);
    removeIndicator();
}

void RemainMessageQueryController::_sendMessageWithReciever(const std::string& reciever, const std::string& code) {
    // On a device that cannot send texts this returns without opening anything.
    if (!ui::MessageComposeViewController::canSendText()) return;
    auto composer = std::make_shared<ui::MessageComposeViewController>();
    composer->setRecipients({reciever});
    composer->setBody(code);
    composer->setMessageComposeDelegate(this);
    presentModalViewController(composer, true);
    if (auto& hook = logoWindowHook()) hook(true);
    ui::Application::sharedApplication().setStatusBarStyle(ui::StatusBarStyle::BlackOpaque);
}

void RemainMessageQueryController::messageComposeViewControllerDidFinish(ui::MessageComposeViewController&,
                                                                        ui::MessageComposeResult result) {
    dismissModalViewControllerAnimated(false);
    if (result == ui::MessageComposeResult::Sent) {
        // Held apart from alerts_ so that viewWillDisappear can take this alert down when the
        // screen is left.
        alertMessage_ = std::make_shared<ui::AlertView>("信息已发送", "", nullptr, "确定");
        alertMessage_->show();
    } else if (result == ui::MessageComposeResult::Failed) {
        showAlert("");
        // showAlert puts its alert at the end of the list, so back() is the one just shown. A
        // cancelled message raises no alert.
        alerts_.back()->setTitle("信息发送失败");
    }
}

void RemainMessageQueryController::userDidSelect() {
    // Bytes to megabytes, so 5242880 gives 5. The figure is taken when the entry opens and is the
    // least that setTextFieldValue accepts.
    todayMB_ = double(IFDataMgr::sharedObject().trafficUsageToday(0)) / 1024 / 1024;
    auto cell = std::dynamic_pointer_cast<NumSettingCell>(myTableView_->cellForRowAtIndexPath({1, 0}));
    showNumberEntry(cell.get(), false, this);
}

void RemainMessageQueryController::setTextFieldValue(const std::string& text) {
    auto cell = std::dynamic_pointer_cast<NumSettingCell>(myTableView_->cellForRowAtIndexPath({1, 0}));
    // The typed value is dropped if the table has no such row to hand back.
    if (!cell) return;
    cell->valueLabel().setText(numberEntryShownValue(text));
    // Read back from the label, so the recorder gets the rounded figure the user sees and not the
    // raw text.
    const double v = std::strtod(cell->valueLabel().text().c_str(), nullptr);
    if (cell->sectionType() != 0 || cell->cellType() != 1) return;
    WarningMgr& w = WarningMgr::sharedObject();
    // These marks are reset before the figure is checked, so a figure that is too low resets them
    // as well.
    w.setNoNeedNotified(false);
    w.setNotificationContractDate(std::nullopt);
    w.setNotificationYujingDate(std::nullopt);
    IFDataMgr& r = IFDataMgr::sharedObject();
    if (v >= todayMB_) {
        // Megabytes go back to whole bytes, rounded down: 12.35 gives 12949913.
        r.adjustIFData(0, r.trafficUsageThisMonth(0), std::int64_t(std::floor(v * 1048576)), 2);
        return;
    }
    auto alert = std::make_shared<ui::AlertView>(L("^~^"), L("Used in month may not be litter than in today"), nullptr, L("OK,I know"));
    alert->show();
    alerts_.push_back(alert);
    // The month cannot hold less than today, so today's use is recorded instead: with 5.5 MB
    // today, an entry of 3 records 5767168 bytes.
    r.adjustIFData(0, r.trafficUsageThisMonth(0), std::int64_t(std::floor(todayMB_ * 1048576)), 2);
    // The label still shows the refused figure; reloading builds the row again from the recorder.
    myTableView_->reloadData();
}

void RemainMessageQueryController::_popMe() {
    if (auto* nav = navigationController()) nav->popViewControllerAnimated(true);
}
