#include "CallIntercepter/YellowPageViewController.h"

#include "Foundation/Bundle.h"
#include "Foundation/RunLoop.h"
#include "UI/Application.h"
#include "UI/Label.h"
#include "UI/NavigationController.h"
#include "UI/TableViewCell.h"
#include "UI/Window.h"

namespace {
struct Category {
    const char* titleKey;
    const char* file;
};
constexpr Category kCategories[] = {
    {"Tickets", "piao"}, {"Finance", "finance"}, {"Life", "life"}, {"Telecom Provider", "operator"}, {"Hotels", "hotel"},
};
}  // namespace

YellowPageViewController::YellowPageViewController() : RZCustomTableViewController(ui::TableViewStyle::Grouped) {}

YellowPageViewController::~YellowPageViewController() = default;

std::string YellowPageViewController::fileForTitle(const std::string& title) {
    for (const Category& c : kCategories)
        if (title == fnd::localizedString(c.titleKey)) return c.file;
    return "piao";
}

void YellowPageViewController::viewDidLoad() {
    RZCustomTableViewController::viewDidLoad();
    setTitle(onlyFlightTicket && titleString == "Ticket" ? "机票预定" : titleString);
    loadData();
}

void YellowPageViewController::viewWillAppear(bool animated) {
    RZCustomTableViewController::viewWillAppear(animated);
    if (auto* nav = navigationController()) nav->setTitle(title());
}

void YellowPageViewController::loadData() {
    const std::string file = fileForTitle(titleString);
    listData = YellowPageFile::read(file);
    if (onlyFlightTicket && file == "piao") listData.erase(listData.begin(), listData.begin() + std::min<std::ptrdiff_t>(3, std::ptrdiff_t(listData.size())));
    tableView()->reloadData();
}

std::shared_ptr<ui::TableViewCell> YellowPageViewController::cellForRowAtIndexPath(ui::TableView& table, ui::IndexPath ip) {
    static const std::string kIdentifier = "DisplayViewCell";
    auto cell = table.dequeueReusableCellWithIdentifier(kIdentifier);
    if (!cell) {
        cell = std::make_shared<ui::TableViewCell>(ui::TableViewCellStyle::Value1, kIdentifier);
        cell->setAccessoryType(ui::TableViewCellAccessoryType::None);
    }
    if (ip.row >= 0 && std::size_t(ip.row) < listData.size()) {
        cell->textLabel()->setText(listData[std::size_t(ip.row)].name);
        cell->detailTextLabel()->setText(listData[std::size_t(ip.row)].number);
    }
    return cell;
}

void YellowPageViewController::didSelectRowAtIndexPath(ui::TableView& table, ui::IndexPath ip) {
    if (ip.row < 0 || std::size_t(ip.row) >= listData.size()) return;
    focusIndex = ip.row;
    const YellowPageEntry& entry = listData[std::size_t(ip.row)];
    focusNumber_ = entry.number;
    auto sheet = std::make_shared<ui::ActionSheet>(entry.name + "\n" + entry.number, this, fnd::localizedString("Cancel"), "",
                                                   std::vector<std::string>{fnd::localizedString("Make a call")});
    popups_.show(sheet, ui::Application::sharedApplication().keyWindow());
    table.deselectRowAtIndexPath(ip, true);
}

void YellowPageViewController::actionSheetDidDismissWithButtonIndex(ui::ActionSheet& sheet, int buttonIndex) {
    const std::string title = sheet.buttonTitleAtIndex(buttonIndex);
    std::weak_ptr<ui::ViewController> weak = weak_from_this();
    auto later = [weak](void (YellowPageViewController::*action)()) {
        fnd::RunLoop::main().post([weak, action] {
            if (auto self = std::static_pointer_cast<YellowPageViewController>(weak.lock())) (self.get()->*action)();
        });
    };
    if (title == fnd::localizedString("Make a call")) later(&YellowPageViewController::doTel);
    else if (title == fnd::localizedString("Send a SMS")) later(&YellowPageViewController::doSms);
}

void YellowPageViewController::doTel() { ui::Application::sharedApplication().openURL("tel://" + focusNumber_); }

void YellowPageViewController::doSms() { ui::Application::sharedApplication().openURL("sms://" + focusNumber_); }
