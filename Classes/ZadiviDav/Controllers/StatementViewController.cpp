/*
 * Shows the software agreement in one of two forms, chosen by the fromSetting flag. On the way
 * into the vault it offers a check box and an agree button, which records the app version and
 * pushes the start screen; from the settings it is a scrolling text with return buttons. The flag
 * must be set before the view loads, since both loadView and viewDidLoad read it. The check box
 * keeps no state here: its picture is drawn from the stored choice.
 */
#include "ZadiviDav/Controllers/StatementViewController.h"

#include "Foundation/Bundle.h"
#include "Foundation/PropertyList.h"
#include "UI/Button.h"
#include "UI/Image.h"
#include "UI/ImageView.h"
#include "UI/NavigationController.h"
#include "UI/Screen.h"
#include "UI/ScrollView.h"
#include "UI/TextView.h"
#include "ZadiviDav/Controllers/SBStartViewController.h"
#include "ZadiviDav/Controllers/VaultScreens.h"
#include "ZadiviDav/Data/SafeBoxDataProvider.h"
#include "ZadiviDav/Views/Entry/StatementView.h"

namespace {
using namespace vaultscreens;
}  // namespace

StatementViewController::StatementViewController() = default;

StatementView& StatementViewController::statementView() {
    view();
    return *statementv_;
}

// The tests run in order, so the list is only looked into once it is known to be a dictionary; a
// missing or non-string "statement" gives an empty text too.
std::string StatementViewController::agreementText() {
    auto list = fnd::plist::readFile(fnd::Bundle::main().pathForResource("AppTextContent", "plist"));
    if (!list || !list->isDictionary() || !(*list)["statement"].isString()) return {};
    return (*list)["statement"].asString();
}

void StatementViewController::loadView() {
    statementv_ = std::make_shared<StatementView>(ui::Rect({0, 0}, ui::Screen::mainScreen().applicationFrame().size), fromSetting_);
    setView(statementv_);
}

void StatementViewController::viewDidLoad() {
    BasicViewController::viewDidLoad();
    StatementView& v = *statementv_;
    v.setUpTitle(fnd::localizedString("Software permission protocol"), ui::Font::boldSystemFontOfSize(21), ui::Color::whiteColor());
    v.txtvStatement().setText(agreementText());
    if (!fromSetting_) {
        v.btnAgree().addTarget(this, [this] { btnAgreeClick(); }, ui::ControlEventTouchUpInside);
        v.btnCheckBox()->addTarget(this, [this] { btnCheckBoxClick(); }, ui::ControlEventTouchUpInside);
        showCheckBox();
        return;
    }
    v.setUpReturnButtonWithTarget(this, [this] { gotoPrePage(); }, ui::ControlEventTouchUpInside);
    // The whole text scrolls, with the return bar just below its end.
    const ui::Size content = v.txtvStatement().contentSize();
    // The text must be set before its height is measured. A text 600 high gives a content height
    // of 675, with the bar from 626 to 675; a shorter text than 416 counts as 416, so the bar
    // never moves up under it.
    const double h = std::max(content.height, 416.0);
    v.txtvStatement().setFrame(ui::Rect(0, 0, 320, h));
    v.sv()->setContentSize({320, h + 75});
    v.imgvBtm().setFrame(ui::Rect(0, h + 26, 320, 49));
    v.btnAgree().setFrame(ui::Rect(76, 7, 163, 34));
    v.btnAgree().addTarget(this, [this] { btnRetClick(); }, ui::ControlEventTouchUpInside);
}

void StatementViewController::showCheckBox() {
    statementv_->btnCheckBox()->setImage(
        ui::Image::imageNamed(vaultData().getUserExperienceImprovement() ? "statement_check_up.png" : "statement_uncheck.png"));
}

// The version is stored before the push, so the agreement stays recorded even when there is no
// navigation controller to go on with.
void StatementViewController::btnAgreeClick() {
    vaultData().setAppVersion(fnd::Bundle::main().bundleVersion());
    goToNextPage();
}

void StatementViewController::goToNextPage() {
    auto start = std::make_shared<SBStartViewController>();
    start->setIsLogin(vaultData().isAudioFormat(2));
    if (auto* nav = navigationController()) nav->pushViewController(start, true);
}

void StatementViewController::gotoPrePage() {
    if (auto* nav = navigationController()) nav->popViewControllerAnimated(true);
}

// The stored value is flipped first, because showCheckBox reads it back to pick the picture.
void StatementViewController::btnCheckBoxClick() {
    vaultData().setUserExperienceImprovement(!vaultData().getUserExperienceImprovement());
    showCheckBox();
}
