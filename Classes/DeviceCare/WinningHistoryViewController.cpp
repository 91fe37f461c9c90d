#include "DeviceCare/WinningHistoryViewController.h"

#include "DeviceCare/DeviceCareKit.h"
#include "DeviceCare/DeviceCareText.h"
#include "DeviceCare/WinningDetailViewController.h"
#include "DeviceCare/WinningRecords.h"
#include "Foundation/DateFormatter.h"
#include "TrelvaneWorks/NavigationController.h"
#include "UI/Image.h"
#include "UI/ImageView.h"
#include "UI/Label.h"
#include "UI/Screen.h"
#include "UI/TableViewCell.h"

WinningHistoryViewController::WinningHistoryViewController() = default;

WinningHistoryViewController::~WinningHistoryViewController() {
    if (tableView_) {
        tableView_->setDataSource(nullptr);
        tableView_->setDelegate(nullptr);
    }
}

std::string WinningHistoryViewController::dateText(fnd::Date date) {
    fnd::DateFormatter f;
    f.setDateStyle(fnd::DateFormatter::Style::Medium);
    f.setTimeStyle(fnd::DateFormatter::Style::Medium);
    return f.stringFromDate(date);
}

void WinningHistoryViewController::loadView() {
    devicecare::setScreenView(*this, ui::Color::rgb255(250, 254, 255));
}

void WinningHistoryViewController::viewDidLoad() {
    ui::ViewController::viewDidLoad();
    records_ = WinningRecords::getAllWinningRecords();
    tableView_ = std::make_shared<ui::TableView>(view()->bounds());
    tableView_->setBackgroundColor(ui::Color::clear());
    tableView_->setDataSource(this);
    tableView_->setDelegate(this);
    view()->addSubview(tableView_);
}

void WinningHistoryViewController::viewWillAppear(bool animated) {
    ui::ViewController::viewWillAppear(animated);
    auto* nav = dynamic_cast<NavigationController*>(navigationController());
    if (!nav) return;
    nav->setNavigationBarHidden(false, false);
    nav->setTitle(deviceCareText("中奖记录"));
    nav->setRightButton(nullptr, false);
    devicecare::setBackButton(*this, [this] {
        if (auto* n = navigationController()) n->popViewControllerAnimated(false);
    });
}

std::shared_ptr<ui::TableViewCell> WinningHistoryViewController::cellForRowAtIndexPath(ui::TableView& table, ui::IndexPath ip) {
    auto cell = table.dequeueReusableCellWithIdentifier("WinningHistoryViewControllerCell");
    if (!cell) {
        cell = std::make_shared<ui::TableViewCell>(ui::TableViewCellStyle::Default, "WinningHistoryViewControllerCell");
        cell->setAccessoryType(ui::TableViewCellAccessoryType::DisclosureIndicator);
        auto logo = std::make_shared<ui::ImageView>(ui::Rect(15, 27, 40, 40));
        logo->setImage(ui::Image::imageNamed("history_logo.png"));
        logo->setTag(kLogoTag);
        cell->contentView().addSubview(logo);
        auto title = devicecare::plainLabel(ui::Rect(70, 20, 210, 24), 16, ui::Color::rgb255(38, 54, 68), true);
        title->setTag(kTitleTag);
        cell->contentView().addSubview(title);
        auto date = devicecare::plainLabel(ui::Rect(70, 50, 210, 20), 13, ui::Color::rgb255(96, 104, 110));
        date->setTag(kDateTag);
        cell->contentView().addSubview(date);
    }
    const WinningInfo& record = records_[std::size_t(ip.row)];
    static_cast<ui::Label*>(cell->viewWithTag(kTitleTag))->setText(record.title.value_or(""));
    static_cast<ui::Label*>(cell->viewWithTag(kDateTag))->setText(dateText(record.date));
    return cell;
}

void WinningHistoryViewController::didSelectRowAtIndexPath(ui::TableView& table, ui::IndexPath ip) {
    table.deselectRowAtIndexPath(ip, true);
    if (auto* nav = navigationController())
        nav->pushViewController(std::make_shared<WinningDetailViewController>(records_[std::size_t(ip.row)]), true);
}
