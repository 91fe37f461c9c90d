/*
 * Decides how the user enters the vault and takes the entry screens down once they are in.
 * viewDidLoad puts the hidden home list at the bottom, then reads the credential state once and
 * lays a login or a registration navigation over it, or shows an alert. loginSuccessfully reveals
 * the list and starts the door, whose callback ends in openDoorDone, where the navigations are
 * released and touches are allowed again. ignoringInteraction_ pairs each begin with one end
 * across these calls and the destructor. All notification observers share the key observers_, so
 * one removal drops them together.
 */
#include "ZadiviDav/Controllers/SBStartViewController.h"

#include "AppShell/Configuration.h"
#include "AppShell/FeatureCount.h"
#include "Foundation/Bundle.h"
#include "Foundation/NotificationCenter.h"
#include "UI/Application.h"
#include "UI/View.h"
#include "ZadiviDav/Controllers/HomeViewController.h"
#include "ZadiviDav/Controllers/SBRegisterDoneViewController.h"
#include "ZadiviDav/Controllers/SBRegisterViewController.h"
#include "ZadiviDav/Controllers/VaultScreens.h"
#include "ZadiviDav/Data/SafeBoxDataProvider.h"
#include "ZadiviDav/Views/Entry/SBLoginView.h"
#include "ZadiviDav/Views/Entry/SBRegisterDoneView.h"
#include "ZadiviDav/Views/Entry/SBRegisterView.h"

namespace {
using namespace vaultscreens;


}  // namespace

SBStartViewController::SBStartViewController() = default;

SBStartViewController::~SBStartViewController() {
    fnd::NotificationCenter::defaultCenter().removeObserversFor(&observers_);
    // The door callbacks capture a raw this. They are cleared while the controllers are still
    // held, in case a view lives on for a while.
    if (loginVc_ && loginVc_->isViewLoaded()) loginVc_->loginView().clearAllTargets();
    // The done screen is looked for as the third of three controllers; with a shorter stack there
    // is no index 2 to read.
    if (navRegister_ && navRegister_->viewControllers().size() == 3)
        if (auto* done = dynamic_cast<SBRegisterDoneViewController*>(navRegister_->viewControllers()[2].get()))
            done->doneView().clearAllTargets();
    if (loginVc_) loginVc_->setDelegate(nullptr);
    for (auto* nav : {navLogin_.get(), navRegister_.get()})
        if (nav) nav->setDelegate(nullptr);
    for (auto& alert : {alertSaveError_, alertDataError_, alertFileError_, alertCredentialError_, alertReadOnlyStore_, alertUnreadableStore_})
        if (alert) {
            // The delegate goes first, so that dismissing the alert cannot call back into an
            // object being destroyed.
            alert->setDelegate(nullptr);
            alert->dismissUnheard();
        }
    // If the container goes while the door is still opening, openDoorDone will not run, and
    // without this the app would stay deaf to touches.
    if (ignoringInteraction_) ui::Application::sharedApplication().endIgnoringInteractionEvents();
}

HomeViewController& SBStartViewController::homeViewController() {
    // Loading the view creates homeVc_, which is null until then.
    view();
    return *homeVc_;
}

std::vector<ui::ViewController*> SBStartViewController::appearanceChildren() const {
    // Only children that stand now are listed. After openDoorDone that is the home list alone.
    std::vector<ui::ViewController*> children;
    if (homeVc_) children.push_back(homeVc_.get());
    if (navLogin_) children.push_back(navLogin_.get());
    if (navRegister_) children.push_back(navRegister_.get());
    return children;
}

std::shared_ptr<ui::NavigationController> SBStartViewController::accessNavigation(std::shared_ptr<ui::ViewController> root) {
    auto nav = std::make_shared<ui::NavigationController>(std::move(root));
    nav->setDelegate(this);
    nav->setNavigationBarHidden(true, false);
    nav->view()->setFrame(view()->bounds());
    // Added after the home list's view, so the access screens cover it. The caller must keep the
    // returned navigation, since the superview holds only its view.
    view()->addSubview(nav->view());
    return nav;
}

void SBStartViewController::viewDidLoad() {
    BasicViewController::viewDidLoad();
    homeVc_ = std::make_shared<HomeViewController>();
    homeVc_->view()->setFrame(view()->bounds());
    // The home list is not itself in a navigation here, so it is handed the one this container
    // sits in.
    homeVc_->setNavParent(navigationController());
    view()->addSubview(homeVc_->view());
    homeVc_->view()->setHidden(true);

    // A password that exists (or a credential file that does not read) is never offered a new
    // registration: it would replace the file key and leave every stored file unreadable. The file
    // is read once here, so that a read that fails once cannot pass for no file at all.
    using State = SafeBoxDataProvider::CredentialState;
    const State credential = vaultData().credentialStateWithFormat(kVaultUser);
    // The legacy move is tried only when the state is None. Set leads to the login, None with a
    // moved credential also to the login, None without one to the registration, and any other
    // state to the error alert.
    if (credential == State::Set || (credential == State::None && vaultData().moveLegacyCredential(kVaultUser))) {
        isLogin_ = true;
        loginVc_ = std::make_shared<SBLoginViewController>();
        // Type, delegate and parent are set before view() is asked for, because that call loads
        // the login screen.
        loginVc_->setLoginType(SBLoginViewController::kEnter);
        loginVc_->setDelegate(this);
        loginVc_->setParentController(this);
        loginVc_->view()->setFrame(view()->bounds());
        navLogin_ = accessNavigation(loginVc_);
    } else if (credential != State::None) {
        // Here neither navigation is made and the list stays hidden; pressing OK on the alert
        // leaves the vault.
        showCredentialError(credential == State::Unreadable);
    } else {
        showRegisterView();
    }

    auto& center = fnd::NotificationCenter::defaultCenter();
    // Stores save on other threads too; the alert is made on the main thread.
    center.addObserverFor(&observers_, "SaveChangesError", nullptr, [this](const fnd::Notification&) { handleSaveChangeErr(); },
                          fnd::NotificationCenter::Delivery::MainThread);
    center.addObserverFor(&observers_, "NoitficationExitPhotoSafe", nullptr,
                          [this](const fnd::Notification&) { startSaveDataInBackground(); });
}

void SBStartViewController::showRegisterView() {
    auto first = std::make_shared<SBRegisterViewController>();
    first->setStep(0);
    first->setRegisterType(SBRegisterViewController::kFirstRegistration);
    first->setParentController(this);
    navRegister_ = accessNavigation(first);
    // Moving the anchor shifts the view about its fixed position, so the frame is set again after
    // it. With a width of 320 and position 160, anchor 0 would put the left edge at 160; setting
    // the frame brings it back to 0.
    navRegister_->view()->layer().setAnchorPoint({0, 0.5});
    navRegister_->view()->setFrame(view()->bounds());
}

void SBStartViewController::showCredentialError(bool unreadable) {
    // A file the disk fails to read now is no damaged one: it is said so, and left for a later try.
    if (!alertCredentialError_)
        alertCredentialError_ = std::make_shared<ui::AlertView>(
            text("Error"), text(unreadable ? "Data of Zadividav cannot be read now" : "Data of Zadividav is corrupted"), this, text("OK"));
    if (!alertCredentialError_->isVisible()) alertCredentialError_->show();
}

void SBStartViewController::viewWillAppear(bool animated) {
    BasicViewController::viewWillAppear(animated);
    auto& app = ui::Application::sharedApplication();
    // Ends an ignoring state left over from elsewhere. One begun by this container is marked by
    // its flag and is ended in openDoorDone.
    if (app.isIgnoringInteractionEvents() && !ignoringInteraction_) app.endIgnoringInteractionEvents();
    using Trouble = CoreDataProvider::StoreTrouble;
    // Asked on every appearance, not just at load, so trouble that has since passed no longer
    // raises an alert.
    if (const Trouble trouble = vaultData().storeTrouble(); trouble != Trouble::None) {
        // A store that cannot be written, or not read now, is no damaged one: it is said so and left
        // as it is, never set aside for a new one (whose first login would find the files unnamed
        // and the notes gone). A later entry tries it again.
        if (trouble != Trouble::Damaged) {
            const bool readOnly = trouble == Trouble::ReadOnly;
            auto& alert = readOnly ? alertReadOnlyStore_ : alertUnreadableStore_;
            const std::string message = text(storeTroubleTextKey(trouble));
            if (!alert) alert = std::make_shared<ui::AlertView>(text("Error"), message, this, text("OK"));
            // Every trouble that is neither Damaged nor ReadOnly shares the unreadable alert, so
            // its message is set anew each time.
            alert->setMessage(message);
            if (!alert->isVisible()) alert->show();
            return;
        }
        if (!alertDataError_)
            alertDataError_ = std::make_shared<ui::AlertView>(text("Error"), text("Data of Zadividav is corrupted"), this, text("OK"));
        // Only this alert leads to resetAllData, and only after the user presses OK.
        if (!alertDataError_->isVisible()) alertDataError_->show();
    }
}

void SBStartViewController::alertViewClickedButtonAtIndex(ui::AlertView& alert, int buttonIndex) {
    if (buttonIndex != 0) return;
    // Alerts are told apart by address. One not made yet is a null pointer and so matches nothing.
    if (&alert == alertDataError_.get()) {
        const int result = vaultData().resetAllData();
        // Results 1 and 2 are failures and raise the file error alert, whose OK leaves the vault.
        // On 0 the present app version is recorded with the reset data.
        if (result == 1 || result == 2) {
            if (!alertFileError_)
                alertFileError_ = std::make_shared<ui::AlertView>(text("Error"), text("Can not complete operation"), this, text("OK"));
            alertFileError_->show();
        } else if (result == 0) {
            vaultData().setAppVersion(fnd::Bundle::main().bundleVersion());
        }
    } else if (&alert == alertFileError_.get() || &alert == alertCredentialError_.get() || &alert == alertReadOnlyStore_.get() ||
               &alert == alertUnreadableStore_.get()) {
        // Nothing in the vault can be reached: back to the home panel, the app stays up.
        popToRootViewController();
    }
}

// ---- Getting in ----

void SBStartViewController::loginSuccessfully() {
    hasEnteredList_ = true;
    // The list must be visible before the door moves, as the opening door uncovers it.
    homeVc_->view()->setHidden(false);
    // Touches stay ignored until openDoorDone. The flag keeps a second call from beginning twice,
    // which a single end would not undo.
    if (!ignoringInteraction_) {
        ignoringInteraction_ = true;
        ui::Application::sharedApplication().beginIgnoringInteractionEvents();
    }
    if (navRegister_) vaultData().setCanShowUninstallAlert(false);
    // The list's view was in place all along and is merely unhidden, which brings no appearance
    // call, so it is made by hand.
    homeVc_->viewWillAppear(false);
    if (Configuration::objectForKey("KeyJoinUserExperience").truth()) FeatureCount::sharedFetureCount().count(10000);
    if (navRegister_) {
        // In a registration only the done screen has a door. With any other screen on top the
        // entry finishes at once, without an animation.
        if (auto* done = dynamic_cast<SBRegisterDoneViewController*>(navRegister_->topViewController())) {
            done->doneView().addOpenDoorDoneTarget([this] { openDoorDone(); });
            done->doneView().openDoor();
            return;
        }
        openDoorDone();
        return;
    }
    openDoor();
}

void SBStartViewController::openDoor() {
    // Each case without a door still ends in openDoorDone, or the touches would stay ignored.
    if (!navLogin_) return openDoorDone();
    ui::ViewController* top = navLogin_->topViewController();
    SBPasswordInputView* door = nullptr;
    // The door is either the login view or, if a done screen was pushed over it, that screen's
    // view.
    if (top == loginVc_.get()) door = &loginVc_->loginView();
    else if (auto* done = dynamic_cast<SBRegisterDoneViewController*>(top)) door = &done->doneView();
    if (!door) return openDoorDone();
    // The callback is set before the door starts, so its end cannot be missed.
    door->addOpenDoorDoneTarget([this] { openDoorDone(); });
    door->openDoor();
}

void SBStartViewController::openDoorDone() {
    // The door's callback runs inside the view about to go: keep both alive to the end.
    auto keepLogin = navLogin_;
    auto keepRegister = navRegister_;
    auto keepLoginVc = loginVc_;
    if (navLogin_) {
        if (loginVc_) {
            loginVc_->removeAllApplicationNotification();
            loginVc_->setDelegate(nullptr);
        }
        // The begin and end calls around the removal tell the navigation that it disappears, which
        // taking its view away by hand would not do.
        navLogin_->beginAppearanceTransition(false, false);
        navLogin_->view()->removeFromSuperview();
        navLogin_->endAppearanceTransition();
        navLogin_->setDelegate(nullptr);
        navLogin_.reset();
        loginVc_.reset();
    }
    if (navRegister_) {
        navRegister_->beginAppearanceTransition(false, false);
        navRegister_->view()->removeFromSuperview();
        navRegister_->endAppearanceTransition();
        navRegister_->setDelegate(nullptr);
        navRegister_.reset();
    }
    // Touches come back last, when the access screens are gone and can no longer receive them.
    if (ignoringInteraction_) {
        ignoringInteraction_ = false;
        ui::Application::sharedApplication().endIgnoringInteractionEvents();
    }
}

// ---- Leaving ----

void SBStartViewController::startSaveDataInBackground() {
    // The shared key drops the exit observer together with the save-error one, which is then added
    // again. A second exit notification is therefore not heard.
    fnd::NotificationCenter::defaultCenter().removeObserversFor(&observers_);
    // Only the save-error alert is still wanted while this container stands.
    fnd::NotificationCenter::defaultCenter().addObserverFor(&observers_, "SaveChangesError", nullptr,
                                                            [this](const fnd::Notification&) { handleSaveChangeErr(); },
                                                            fnd::NotificationCenter::Delivery::MainThread);
    auto* appNav = navigationController();
    ui::ViewController* top = appNav ? appNav->topViewController() : nullptr;
    auto* screen = dynamic_cast<BasicViewController*>(top);
    // The top screen is told that it disappears before the key is dealt with, so work it does
    // there comes while the key is still in place.
    if (top) top->viewWillDisappear(false);
    // A screen still saving with the key (the note editor, the recorder) forgets it itself when its
    // save ends; any other leaves it to this container, so no key outlives the open vault.
    if (!screen || !screen->saveAndForgetFileKeyOnExit()) {
        auto& app = ui::Application::sharedApplication();
        if (app.isStatusBarHidden()) app.setStatusBarHidden(false);
        vaultData().setDefaultAudioName(std::nullopt);
    }
    if (appNav) {
        // Popping the stack would not take down a presented controller, so it is dismissed first.
        if (appNav->presentedViewController()) appNav->dismissViewControllerAnimated(false);
        appNav->popToRootViewControllerAnimated(false);
    }
}

void SBStartViewController::popToRootViewController() {
    if (auto* nav = navigationController()) nav->popToRootViewControllerAnimated(false);
}

void SBStartViewController::handleSaveChangeErr() {
    if (!alertSaveError_) alertSaveError_ = saveChangesErrorAlert();
    // Several failed saves in a row show a single alert.
    if (!alertSaveError_->isVisible()) alertSaveError_->show();
}

void SBStartViewController::resignInputFirstResponder() {
    if (loginVc_) loginVc_->resignInputFirstResponder();
    if (navRegister_)
        if (auto* first = dynamic_cast<SBRegisterViewController*>(navRegister_->viewControllers().front().get()))
            first->registerView().resignInputFirstResponder();
}

void SBStartViewController::becomeInputFirstResponder() {
    if (loginVc_) {
        // Focus is given up before it is taken, so a field that already had it asks for the
        // keyboard afresh.
        loginVc_->resignInputFirstResponder();
        loginVc_->becomeInputFirstResponder();
    }
    if (navRegister_)
        if (auto* first = dynamic_cast<SBRegisterViewController*>(navRegister_->viewControllers().front().get()))
            first->registerView().becomeInputFirstResponder();
}
