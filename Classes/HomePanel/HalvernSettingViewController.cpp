#include "HomePanel/HalvernSettingViewController.h"

#include <string>

#include "AppShell/Configuration.h"
#include "Device/Camera.h"
#include "HomePanel/ChangeMainPanelBGViewController.h"
#include "HomePanel/HomeNavigation.h"
#include "HomePanel/HomePanelSettings.h"
#include "HomePanel/MainPanelModules.h"
#include "UI/AlertView.h"
#include "UI/Device.h"
#include "UI/ImageView.h"
#include "UI/Label.h"
#include "UI/NavigationController.h"
#include "UI/SegmentedControl.h"
#include "UI/Switch.h"
#include "UI/TableViewCell.h"

namespace {

bool flag(const char* key) { return Configuration::objectForKey(key).truth(); }
void setFlag(const char* key, bool on) { Configuration::setObject(fnd::Value(on), key); }

bool systemFiveOrLater() { return ui::Device::currentDevice().majorVersion() >= 5; }

const ui::Color kTint = ui::Color::rgb255(120, 197, 79);

void addNewTag(ui::TableViewCell& cell, ui::Point center) {
    auto tag = std::make_shared<ui::ImageView>(ui::Image::imageNamed("new_tag"));
    tag->setCenter(center);
    cell.contentView().addSubview(tag);
}

int backImageTag() {
    const fnd::Value v = Configuration::objectForKey("KeyMainPanelBackImageTag");
    if (v.isNumber()) return int(v.asInt());
    try {
        return v.isString() ? std::stoi(v.asString()) : 0;
    } catch (...) {
        return 0;
    }
}

}  // namespace

void HalvernSettingViewController::viewDidLoad() {
    view()->setBackgroundColor(ui::Color::whiteColor());
    tableView_ = std::make_shared<ui::TableView>(ui::Rect(0, 0, 320, view()->bounds().height() - 44),
                                                 ui::TableViewStyle::Grouped);
    tableView_->setBackgroundColor(ui::Color::clear());
    tableView_->setDelegate(this);
    tableView_->setDataSource(this);
    view()->addSubview(tableView_);
}

void HalvernSettingViewController::viewWillAppear(bool animated) {
    ui::ViewController::viewWillAppear(animated);
    setHomeTitle(*this, homeText("Settings"));
    setHomeBackButton(*this, [this] { dismissViewControllerAnimated(true); });
    if (tableView_->numberOfRowsInSection(2) >= 2)
        tableView_->reloadRowsAtIndexPaths({ui::IndexPath::indexPathForRow(1, 2)}, ui::TableViewRowAnimation::Fade);
}

void HalvernSettingViewController::viewWillDisappear(bool animated) {
    ui::ViewController::viewWillDisappear(animated);
    updateConfigurationKeyOfNewTag();
}

void HalvernSettingViewController::updateConfigurationKeyOfNewTag() {
    for (const char* key : {"kHalvernSettingsNewItem", "kHalvernSettingsNewTagVibrate"})
        if (!Configuration::hasKey(key)) setFlag(key, true);
}

int HalvernSettingViewController::numberOfRowsInSection(ui::TableView&, int section) {
    switch (section) {
    case 2: return Configuration::intForKey("KeyMainPanelBackgroundType") == 1 ? 1 : 3;
    case 3: return flag("KeyBounceBallOpen") ? 3 : 2;
    default: return 1;
    }
}

std::shared_ptr<ui::Switch> HalvernSettingViewController::makeSwitch(bool on, std::function<void(ui::Switch&)> action) const {
    auto s = std::make_shared<ui::Switch>(ui::Rect(systemFiveOrLater() ? 210 : 205, 8, 79, 27));
    if (systemFiveOrLater()) s->onTintColor = kTint;
    s->setOn(on);
    s->addTarget(this, [action](ui::Control& c, const ui::Event*) { action(static_cast<ui::Switch&>(c)); },
                 ui::ControlEventValueChanged);
    return s;
}

std::shared_ptr<ui::TableViewCell> HalvernSettingViewController::cellForRowAtIndexPath(ui::TableView&, ui::IndexPath ip) {
    auto cell = std::make_shared<ui::TableViewCell>(ui::TableViewCellStyle::Value1);
    cell->selectionStyle = ui::TableViewCellSelectionStyle::None;
    cell->textLabel()->setFont(ui::Font::systemFontOfSize(17));
    auto ci = MainPanelModules::shared().callSettings;
    auto addSwitch = [&](bool on, std::function<void(ui::Switch&)> action) {
        cell->contentView().addSubview(makeSwitch(on, std::move(action)));
    };
    auto storeFlag = [](const char* key) { return [key](ui::Switch& s) { setFlag(key, s.isOn()); }; };
    switch (ip.section) {
    case 0:
        cell->textLabel()->setText(homeText("Show Registration Location"));
        if (!Configuration::hasKey("kHalvernSettingsNewItem")) addNewTag(*cell, {150, 10});
        addSwitch(ci && ci->shouldShowRegistrationLocation() && ci->doesAllowAcessAdressBook(),
                  [this](ui::Switch& s) { switchShowRegistrationLocation(s); });
        break;
    case 1: {
        auto title = std::make_shared<ui::Label>(ui::Rect(10, 3, 160, 24));
        title->setText(homeText("Vibrate When Outgoing Calling"));
        title->setBackgroundColor(ui::Color::clear());
        cell->contentView().addSubview(title);
        auto note = std::make_shared<ui::Label>(ui::Rect(10, 28, 160, 13));
        note->setText(homeText("Valid Only Switch of System On"));
        note->setTextColor(ui::Color::white(0.42));  // a light grey, darkened to read at 4.5:1
        note->setFont(ui::Font::systemFontOfSize(13));
        note->setBackgroundColor(ui::Color::clear());
        cell->contentView().addSubview(note);
        addSwitch(ci && ci->shouldVibratePhoneWhenOutgoingCalling(),
                  [this](ui::Switch& s) { switchedVibratePhoneWhenOutgoingCalling(s); });
        if (!Configuration::hasKey("kHalvernSettingsNewTagVibrate")) addNewTag(*cell, {180, 10});
        break;
    }
    case 2:
        if (ip.row == 0) {
            cell->textLabel()->setText("背景使用");
            auto segment = std::make_shared<ui::SegmentedControl>(std::vector<std::string>{"摄像头", "图片"});
            segment->setFrame(ui::Rect(150, 7, 140, 30));
            segment->tintColor = kTint;
            segment->setSelectedSegmentIndex(Configuration::intForKey("KeyMainPanelBackgroundType") == 1 ? 0 : 1);
            ChangeSegmentFont(*segment);
            segment->addTarget(this, [this](ui::Control& c, const ui::Event*) {
                selectSegmentBtn(static_cast<ui::SegmentedControl&>(c));
            }, ui::ControlEventValueChanged);
            cell->contentView().addSubview(segment);
        } else if (ip.row == 1) {
            cell->textLabel()->setText("背景图片选择");
            const int tag = backImageTag();
            cell->detailTextLabel()->setText(tag >= 3 ? homeText("自定义") : tag == 1 ? "夏日迷情" : tag == 2 ? "冬日晨曦" : "");
            cell->setAccessoryType(ui::TableViewCellAccessoryType::DisclosureIndicator);
            cell->selectionStyle = ui::TableViewCellSelectionStyle::Blue;
        } else {
            cell->textLabel()->setText("开启背景动画");
            addSwitch(flag("KeyMainPanelBackgroundMotionOn"), storeFlag("KeyMainPanelBackgroundMotionOn"));
        }
        break;
    case 3: {
        const bool three = numberOfRowsInSection(*tableView_, 3) == 3;
        if (ip.row == 0) {
            cell->textLabel()->setText(homeText("Bounce Ball"));
            addSwitch(flag("KeyBounceBallOpen"), [this](ui::Switch& s) { switchedBounceBall(s); });
        } else if (three && ip.row == 1) {
            cell->textLabel()->setText(homeText("Lottery Draw"));
            addSwitch(flag("KeyJoinLotteryDraw"), storeFlag("KeyJoinLotteryDraw"));
        } else {
            cell->textLabel()->setText(homeText("Sound Switch"));
            addSwitch(flag("KeySoundOpen"), storeFlag("KeySoundOpen"));
        }
        break;
    }
    case 4:
        cell->textLabel()->setText(homeText("Check Update Automatic"));
        addSwitch(flag("KeyAllowAutoCheckUpdate"), storeFlag("KeyAllowAutoCheckUpdate"));
        break;
    case 5:
        cell->textLabel()->setText(homeText("Join User Experience Improvement Program"));
        addSwitch(flag("KeyJoinUserExperience"), storeFlag("KeyJoinUserExperience"));
        break;
    default: break;
    }
    return cell;
}

void HalvernSettingViewController::didSelectRowAtIndexPath(ui::TableView& table, ui::IndexPath ip) {
    table.deselectRowAtIndexPath(ip, true);
    if (ip.section == 2 && ip.row == 1)
        if (auto* nav = navigationController()) nav->pushViewController(std::make_shared<ChangeMainPanelBGViewController>(), true);
}

void HalvernSettingViewController::switchShowRegistrationLocation(ui::Switch& s) {
    auto ci = MainPanelModules::shared().callSettings;
    if (ci && ci->doesAllowAcessAdressBook()) {
        ci->showRegistrationLocation(s.isOn());
        return;
    }
    auto alert = std::make_shared<ui::AlertView>(
        "Halvern提醒",
        "显示来电归属地，需要开启Halvern访问通讯录的权限，请前往“设置”->“隐私”->“通讯录”启用Halvern的访问权限！",
        nullptr, homeText("I Know"));
    alert->show();
    s.setOn(false, true);
}

void HalvernSettingViewController::switchedVibratePhoneWhenOutgoingCalling(ui::Switch& s) {
    if (auto ci = MainPanelModules::shared().callSettings) ci->vibratePhoneWhenOutgoingCalling(s.isOn());
}

void HalvernSettingViewController::switchedBounceBall(ui::Switch& s) {
    setFlag("KeyBounceBallOpen", s.isOn());
    const auto lottery = ui::IndexPath::indexPathForRow(1, 3);
    if (s.isOn()) {
        if (tableView_->numberOfRowsInSection(3) == 2)
            tableView_->insertRowsAtIndexPaths({lottery}, ui::TableViewRowAnimation::Fade);
    } else if (tableView_->numberOfRowsInSection(3) == 3) {
        setFlag("KeyJoinLotteryDraw", false);
        tableView_->deleteRowsAtIndexPaths({lottery}, ui::TableViewRowAnimation::Fade);
    }
}

void HalvernSettingViewController::selectSegmentBtn(ui::SegmentedControl& segment) {
    const std::vector<ui::IndexPath> extra = {ui::IndexPath::indexPathForRow(1, 2), ui::IndexPath::indexPathForRow(2, 2)};
    if (segment.selectedSegmentIndex() == 1) {
        if (tableView_->numberOfRowsInSection(2) == 1) {
            Configuration::setInt(0, "KeyMainPanelBackgroundType");
            tableView_->insertRowsAtIndexPaths(extra, ui::TableViewRowAnimation::Fade);
        }
    } else if (dev::Camera::isAvailable()) {
        if (tableView_->numberOfRowsInSection(2) == 3) {
            Configuration::setInt(1, "KeyMainPanelBackgroundType");
            tableView_->deleteRowsAtIndexPaths(extra, ui::TableViewRowAnimation::Fade);
        }
    } else {
        auto alert = std::make_shared<ui::AlertView>(
            homeText("alert"), homeText("Your device may not have capture function, or the capture device may be limited."),
            nullptr, homeText("OK"));
        alert->show();
        segment.setSelectedSegmentIndex(1);
    }
    for (const auto& sub : segment.subviews()) ChangeSegmentFont(*sub);
}

void HalvernSettingViewController::ChangeSegmentFont(ui::View& view) {
    if (auto* label = dynamic_cast<ui::Label*>(&view)) {
        label->setTextAlignment(ui::TextAlignment::Center);
        label->setFrame(ui::Rect(0, 0, 70, 30));
        label->setFont(ui::Font::systemFontOfSize(14));
    }
    for (const auto& sub : view.subviews()) ChangeSegmentFont(*sub);
}
