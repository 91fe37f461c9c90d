/*
 * Builds the closing page of password setting and routes its confirm button by registerType_.
 * loadView creates the page, viewDidLoad titles it and binds the button, and a tap ends in
 * btnConfirmClick. A password change pops this navigation stack, while the other types call
 * loginSuccessfully on the stack's delegate when that is an SBStartViewController.
 */
#include "ZadiviDav/Controllers/SBRegisterDoneViewController.h"

#include "Foundation/Bundle.h"
#include "UI/Button.h"
#include "UI/Label.h"
#include "UI/NavigationController.h"
#include "UI/Screen.h"
#include "ZadiviDav/Controllers/SBRegisterViewController.h"
#include "ZadiviDav/Controllers/SBStartViewController.h"
#include "ZadiviDav/Views/Entry/SBRegisterDoneView.h"

SBRegisterDoneViewController::SBRegisterDoneViewController() = default;

SBRegisterDoneViewController::~SBRegisterDoneViewController() {
    // The button's target captures this and the view is shared, so the targets are cleared in case
    // the view outlives the controller. donev_ is null if the page was never loaded.
    if (donev_) donev_->clearAllTargets();
}

SBRegisterDoneView& SBRegisterDoneViewController::doneView() {
    view();
    return *donev_;
}

void SBRegisterDoneViewController::loadView() {
    donev_ = std::make_shared<SBRegisterDoneView>(ui::Rect({0, 0}, ui::Screen::mainScreen().applicationFrame().size));
    setView(donev_);
}

void SBRegisterDoneViewController::viewDidLoad() {
    BasicViewController::viewDidLoad();
    donev_->setUpTitle(fnd::localizedString("Velto Privacy Space"), ui::Font::boldSystemFontOfSize(21),
                       ui::Color::rgb255(158, 162, 174));
    donev_->addComfirmBtnTarget(this, [this] { btnConfirmClick(); }, ui::ControlEventTouchUpInside);
    if (registerType_ == SBRegisterViewController::kFirstRegistration)
        donev_->lblCongrat().setText(
            fnd::localizedString("Congratulation, You have set your password and safe question successfully!"));
}

void SBRegisterDoneViewController::btnConfirmClick() {
    playBtnClickSound();
    // The flag is never reset, so a second tap during the transition cannot pop or enter again,
    // though it still plays the sound.
    if (comfirmClicked_) return;
    comfirmClicked_ = true;
    auto* nav = navigationController();
    if (!nav) return;
    auto* entry = dynamic_cast<SBStartViewController*>(nav->delegate());
    if (registerType_ == SBRegisterViewController::kChangePassword) {
        // Back to the vault: the entry container when it is on this stack, else the start.
        ui::ViewController* target = nullptr;
        // There is no break, so the match nearest the top of the stack wins.
        for (auto& vc : nav->viewControllers())
            if (dynamic_cast<SBStartViewController*>(vc.get())) target = vc.get();
        if (target) nav->popToViewController(target, true);
        else nav->popToRootViewControllerAnimated(true);
        return;
    }
    if (entry) entry->loginSuccessfully();
}
