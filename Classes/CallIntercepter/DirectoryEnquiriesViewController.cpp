#include "CallIntercepter/DirectoryEnquiriesViewController.h"

#include "CallIntercepter/MyBottomLineTableCell.h"
#include "CallIntercepter/OwnershipSearchViewController.h"
#include "CallIntercepter/YellowPageViewController.h"
#include "Foundation/Bundle.h"
#include "TrelvaneWorks/NavigationController.h"
#include "UI/Image.h"

namespace {
struct Row {
    const char* titleKey;
    const char* icon;
};
constexpr Row kRows[] = {
    {"Attributed Area", "de_ico_gps.png"}, {"Tickets", "de_ico_tickets.png"},  {"Hotels", "de_ico_hotel.png"},
    {"Finance", "de_ico_bank.png"},        {"Life", "de_ico_life.png"},        {"Telecom Provider", "de_ico_operator.png"},
};
}  // namespace

DirectoryEnquiriesViewController::~DirectoryEnquiriesViewController() {
    if (tableView_) {
        tableView_->setDelegate(nullptr);
        tableView_->setDataSource(nullptr);
    }
}

void DirectoryEnquiriesViewController::loadView() {
    ui::ViewController::loadView();
    tableView_ = std::make_shared<ui::TableView>(view()->bounds(), ui::TableViewStyle::Plain);
    tableView_->setAutoresizingMask(ui::FlexibleWidth | ui::FlexibleHeight);
    tableView_->setDelegate(this);
    tableView_->setDataSource(this);
    view()->addSubview(tableView_);
}

void DirectoryEnquiriesViewController::viewDidLoad() {
    ui::ViewController::viewDidLoad();
    listData.clear();
    for (const Row& r : kRows) listData.push_back(fnd::localizedString(r.titleKey));
    tableView_->setBackgroundColor(ui::Color::clear());
    tableView_->setBackgroundView(nullptr);
    tableView_->separatorStyle = ui::TableViewCellSeparatorStyle::None;
}

void DirectoryEnquiriesViewController::viewWillAppear(bool animated) {
    ui::ViewController::viewWillAppear(animated);
    if (auto* nav = navigationController()) {
        nav->setNavigationBarHidden(false, false);
        nav->setTitle(fnd::localizedString("Directory Enquiries"));
    }
}

std::shared_ptr<ui::TableViewCell> DirectoryEnquiriesViewController::cellForRowAtIndexPath(ui::TableView& table,
                                                                                           ui::IndexPath ip) {
    static const std::string kIdentifier = "Cell";
    auto cell = std::dynamic_pointer_cast<MyBottomLineTableCell>(table.dequeueReusableCellWithIdentifier(kIdentifier));
    if (!cell) cell = std::make_shared<MyBottomLineTableCell>(kIdentifier);
    if (ip.row >= 0 && std::size_t(ip.row) < listData.size() && std::size_t(ip.row) < std::size(kRows))
        cell->setIcon(ui::Image::imageNamed(kRows[ip.row].icon), listData[std::size_t(ip.row)], 60);
    return cell;
}

void DirectoryEnquiriesViewController::didSelectRowAtIndexPath(ui::TableView& table, ui::IndexPath ip) {
    auto* nav = navigationController();
    if (nav && ip.row == 0) {
        nav->pushViewController(std::make_shared<OwnershipSearchViewController>(), true);
    } else if (nav && ip.row > 0 && std::size_t(ip.row) < listData.size()) {
        auto page = std::make_shared<YellowPageViewController>();
        page->titleString = listData[std::size_t(ip.row)];
        nav->pushViewController(page, true);
    }
    table.deselectRowAtIndexPath(ip, true);
}
