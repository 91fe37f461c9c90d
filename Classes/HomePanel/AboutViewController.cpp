#include "HomePanel/AboutViewController.h"

#include <cmath>

#include "Foundation/Bundle.h"
#include "Foundation/NotificationCenter.h"
#include "Foundation/PropertyList.h"
#include "HomePanel/HomeNavigation.h"
#include "HomePanel/HomePanelSettings.h"
#include "HomePanel/MainPanelModules.h"
#include "TrelvaneWorks/AppButton.h"
#include "UI/Application.h"
#include "UI/Device.h"
#include "UI/ImageView.h"
#include "UI/Label.h"
#include "UI/NavigationController.h"
#include "UI/ScrollView.h"
#include "UI/TableViewCell.h"

namespace {

const ui::Color kGrey(0.12, 0.12, 0.12);

fnd::Array loadOtherApps() {
    const std::string path = fnd::Bundle::main().pathForResource("OtherApp", "plist");
    if (path.empty()) return {};
    auto v = fnd::plist::readFile(path);
    return v && v->isArray() ? v->asArray() : fnd::Array{};
}

std::string entryText(const fnd::Value& entry, const char* key) {
    if (!entry.isDictionary()) return {};
    auto it = entry.asDictionary().find(key);
    if (it == entry.asDictionary().end()) return {};
    return it->second.isString() ? it->second.asString() : it->second.isNumber() ? std::to_string(it->second.asInt()) : "";
}

long versionNumber(const std::string& digits) {
    long n = 0;
    for (char c : digits) {
        if (c < '0' || c > '9') continue;
        if (n > 100000000) break;
        n = n * 10 + (c - '0');
    }
    return n;
}

}  // namespace

AboutViewController::AboutViewController() {
    std::weak_ptr<bool> alive = alive_;
    exitObserver_ = fnd::NotificationCenter::defaultCenter().addObserver("NoitficationExitPhotoSafe", [this, alive](const fnd::Notification&) {
        if (auto a = alive.lock(); a && *a) didEnterBackground();
    });
}

AboutViewController::~AboutViewController() {
    *alive_ = false;
    fnd::NotificationCenter::defaultCenter().removeObserver(exitObserver_);
}

void AboutViewController::viewDidLoad() {
    view()->setBackgroundColor(ui::Color::whiteColor());
    auto scroll = std::make_shared<ui::ScrollView>(ui::Rect(0, 0, 320, view()->bounds().height() - 44));
    scroll->setTag(1012);
    scroll->setBackgroundColor(ui::Color::clear());
    scroll->setContentSize({320, 488});
    scroll->setScrollEnabled(false);
    view()->addSubview(scroll);

    auto icon = std::make_shared<ui::ImageView>(ui::Image::imageNamed("icon.png"));
    icon->setFrame(ui::Rect(20, 20, 70, 70));
    if (ui::Device::currentDevice().systemVersion().rfind("3.", 0) != 0) {
        icon->setClipsToBounds(true);
        icon->layer().setCornerRadius(4 * M_PI);
    }
    scroll->addSubview(icon);

    auto name = std::make_shared<ui::Label>(ui::Rect(110, 30, 200, 30));
    name->setFont(ui::Font::boldSystemFontOfSize(19));
    name->setTextColor(kGrey);
    name->setBackgroundColor(ui::Color::clear());
    name->setText(fnd::Bundle::main().localizedString("CFBundleName", "InfoPlist"));
    scroll->addSubview(name);
    auto version = std::make_shared<ui::Label>(ui::Rect(110, 55, 250, 30));
    version->setTag(1011);
    version->setFont(ui::Font::boldSystemFontOfSize(17));
    version->setTextColor(kGrey);
    version->setBackgroundColor(ui::Color::clear());
    version->setText(fnd::Bundle::main().shortVersionString() + "." + fnd::Bundle::main().bundleVersion());
    scroll->addSubview(version);

    tableView_ = std::make_shared<ui::TableView>(ui::Rect(0, 110, 320, 300), ui::TableViewStyle::Plain);
    tableView_->setScrollEnabled(false);
    tableView_->setBackgroundColor(ui::Color::clear());
    tableView_->setDataSource(this);
    tableView_->setDelegate(this);
    scroll->addSubview(tableView_);

    auto footer = std::make_shared<ui::Label>(ui::Rect(10, 378, 300, 24));
    footer->setTag(1013);
    footer->setTextAlignment(ui::TextAlignment::Center);
    footer->setFont(ui::Font::systemFontOfSize(12));
    footer->setTextColor(kGrey);
    footer->setShadowColor(ui::Color::whiteColor());
    footer->setShadowOffset({0, 1});
    footer->setBackgroundColor(ui::Color::clear());
    footer->setText(homeText("About Footer Notice"));
    scroll->addSubview(footer);
}

void AboutViewController::viewWillAppear(bool animated) {
    ui::ViewController::viewWillAppear(animated);
    setHomeTitle(*this, homeText("About"));
    setHomeBackButton(*this, [this] { dismissViewControllerAnimated(true); });
}

void AboutViewController::viewWillDisappear(bool animated) {
    ui::ViewController::viewWillDisappear(animated);
    ui::Application::sharedApplication().setNetworkActivityIndicatorVisible(false);
    if (alertView_) alertView_->setDelegate(nullptr);
}

std::shared_ptr<ui::View> AboutViewController::viewForHeaderInSection(ui::TableView&, int section) {
    auto header = std::make_shared<ui::View>(ui::Rect(0, 0, 320, 25));
    header->setBackgroundColor(ui::Color::rgb255(248, 250, 251));
    auto label = std::make_shared<ui::Label>(ui::Rect(16, 0, 290, 22));
    label->setFont(ui::Font::systemFontOfSize(15));
    label->setTextColor(ui::Color::rgb255(107, 107, 107));  // a grey of 173, darkened to read at 4.5:1
    label->setBackgroundColor(ui::Color::clear());
    label->setText(homeText(section == 0 ? "About" : "Velto Family Of Products"));
    header->addSubview(label);
    auto line = std::make_shared<ui::ImageView>(ui::Image::imageNamed("list_bg_line.png"));
    line->setFrame(ui::Rect(0, 22, 320, 1));
    header->addSubview(line);
    return header;
}

std::shared_ptr<ui::TableViewCell> AboutViewController::cellForRowAtIndexPath(ui::TableView&, ui::IndexPath ip) {
    auto cell = std::make_shared<ui::TableViewCell>(ui::TableViewCellStyle::Default);
    if (ip.section == 0) {
        static constexpr const char* kRows[] = {"Go To Mail To Report", "License Agreement", "Check Update Manually"};
        cell->setAccessoryType(ui::TableViewCellAccessoryType::DisclosureIndicator);
        cell->textLabel()->setFont(ui::Font::boldSystemFontOfSize(17));
        cell->textLabel()->setText(homeText(kRows[ip.row % 3]));
        return cell;
    }
    cell->selectionStyle = ui::TableViewCellSelectionStyle::None;
    otherApps_ = loadOtherApps();
    for (std::size_t i = 0; i < otherApps_.size(); ++i) {
        auto b = std::make_shared<AppButton>();
        b->setFrame(ui::Rect(10 + 75.0 * double(i), 10, 60, 60));
        b->setTag(int(i));
        b->setTitle(entryText(otherApps_[i], "Name"));
        b->titleLabel().setFont(ui::Font::systemFontOfSize(12));
        b->setImage(ui::Image::imageNamed(entryText(otherApps_[i], "Icon")));
        const int index = int(i);
        b->addTarget(this, [this, index] { swicthToOtherApp(index); }, ui::ControlEventTouchUpInside);
        cell->contentView().addSubview(b);
    }
    return cell;
}

void AboutViewController::didSelectRowAtIndexPath(ui::TableView& table, ui::IndexPath ip) {
    table.deselectRowAtIndexPath(ip, true);
    if (ip.section != 0) return;
    if (ip.row == 0) shareByMail();
    else if (ip.row == 1) openHomePage();
    else if (ip.row == 2) checkUpgrade();
}

void AboutViewController::swicthToOtherApp(int index) {
    if (index < 0 || std::size_t(index) >= otherApps_.size()) return;
    ui::Application::sharedApplication().openURL(appStoreURL(entryText(otherApps_[std::size_t(index)], "ID")));
}

// There is no mail composer on this device: the user learns that no mail account is set up.
void AboutViewController::shareByMail() { launchMailAppOnDevice(); }

void AboutViewController::launchMailAppOnDevice() {
    alertView_ = std::make_shared<ui::AlertView>("邮箱未配置", homeText("You do not have config your Email"), this, "确定");
    alertView_->setTag(1001);
    alertView_->show();
}

void AboutViewController::messageShow(const std::string& text) {
    alertView_ = std::make_shared<ui::AlertView>(text, "", this, homeText("button OK"));
    alertView_->setTag(1002);
    alertView_->show();
}

void AboutViewController::openHomePage() {
    const auto& license = MainPanelModules::shared().license;
    if (auto* nav = navigationController(); nav && license) nav->pushViewController(license(), true);
}

void AboutViewController::checkUpgrade() {
    auto& app = ui::Application::sharedApplication();
    if (app.isNetworkActivityIndicatorVisible()) return;  // a check is running
    const auto& check = MainPanelModules::shared().manualUpdateCheck;
    if (!check) return;
    app.setNetworkActivityIndicatorVisible(true);
    std::weak_ptr<bool> alive = alive_;
    check([this, alive](const std::string& latest, const std::string& current) {
        if (auto a = alive.lock(); a && *a) userExperience(latest, current);
    });
}

void AboutViewController::userExperience(const std::string& latest, const std::string& current) {
    ui::Application::sharedApplication().setNetworkActivityIndicatorVisible(false);
    std::string message;
    if (latest.empty())
        message = homeText("network error");
    else if (versionNumber(current) < versionNumber(latest))
        return;  // the update alert of the check is on screen
    else
        message = "您当前使用的Halvern是最新的版本。";
    auto* nav = navigationController();
    if (!nav || nav->topViewController() != this) return;
    auto alert = std::make_shared<ui::AlertView>(homeText("Upgrade Info"), message, nullptr, homeText("I understand"));
    alert->show();
}

void AboutViewController::didEnterBackground() {
    if (alertView_ && alertView_->tag() == 1002) alertView_->dismissWithClickedButtonIndex(0, false);
}
