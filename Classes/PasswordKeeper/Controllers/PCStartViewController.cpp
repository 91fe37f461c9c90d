#include "PasswordKeeper/Controllers/PCStartViewController.h"

#include "AppShell/Configuration.h"
#include "AppShell/FeatureCount.h"
#include "Foundation/NotificationCenter.h"
#include "PasswordKeeper/Controllers/PCRegisterViewController.h"
#include "PasswordKeeper/Controllers/PasswordListViewController.h"
#include "PasswordKeeper/DataManager.h"
#include "PasswordKeeper/Views/KeeperLook.h"
#include "PasswordKeeper/Views/PCLoginView.h"
#include "PasswordKeeper/Views/PCRegisterDoneView.h"
#include "ZadiviDav/Controllers/VaultScreens.h"

namespace {
constexpr int kListEnteredEvent = 10006;
constexpr const char* kExitVault = "NoitficationExitPhotoSafe";
constexpr const char* kSaveChangesError = "SaveChangesError";
}  // namespace

// A keeper whose store cannot be read now may hold a master password: it gets the login door, never
// the one that sets a new password over the one it holds.
PCStartViewController::PCStartViewController() : bIsLogin_(DataManager::hasAppPassword().value_or(true)) {}

PCStartViewController::~PCStartViewController() {
    // However the keeper was left (its back button, a step back taken by the stack above it, the
    // vault closing), it forgets the master password with its last screen. Only an open store can
    // hold one; asking for the shared one here would open a store wherever the screen goes last.
    if (auto keeper = DataManager::existingDataManager()) keeper->clearInputPwd();
    fnd::NotificationCenter::defaultCenter().removeObserversFor(&observers_);
    if (navRegister_ && navRegister_->delegate() == this) navRegister_->setDelegate(nullptr);
    if (loginVc_) loginVc_->setDelegate(nullptr);
    for (auto* a : {&alert_, &alertPasswordVovaroDataError_, &alertReadOnlyStore_, &alertUnreadableStore_, &alertSaveError_})
        if (*a) {
            (*a)->setDelegate(nullptr);
            (*a)->dismissUnheard();
        }
}

std::vector<ui::ViewController*> PCStartViewController::appearanceChildren() const {
    std::vector<ui::ViewController*> children;
    // The list under the door takes part only once the user is in: before that nothing of it may
    // run (its reminders would show over the door).
    ui::ViewController* list = bHasEnteredList_ ? navList_.get() : nullptr;
    for (ui::ViewController* c : std::initializer_list<ui::ViewController*>{loginVc_.get(), list, navRegister_.get()})
        if (c) children.push_back(c);
    return children;
}

void PCStartViewController::viewDidLoad() {
    BasicViewController::viewDidLoad();
    auto v = view();
    pwdListVc_ = std::make_shared<PasswordListViewController>();
    pwdListVc_->setParentController(this);
    navList_ = std::make_shared<ui::NavigationController>(pwdListVc_);
    navList_->setNavigationBarHidden(true);
    auto listView = navList_->view();
    listView->setFrame(v->bounds());
    listView->setHidden(true);
    v->addSubview(listView);

    if (bIsLogin_) {
        loginVc_ = std::make_shared<PCLoginViewController>();
        loginVc_->setIsLogin(true);
        loginVc_->setDelegate(this);
        loginVc_->setParentController(this);
        v->addSubview(loginVc_->view());
    } else {
        auto first = std::make_shared<PCRegisterViewController>();
        first->setParentController(this);
        navRegister_ = std::make_shared<ui::NavigationController>(first);
        navRegister_->setNavigationBarHidden(true);
        navRegister_->setDelegate(this);
        auto door = navRegister_->view();
        door->layer().setAnchorPoint({0, 0.5});
        door->setFrame(v->bounds());
        v->addSubview(door);
    }
    auto& center = fnd::NotificationCenter::defaultCenter();
    center.addObserverFor(&observers_, kExitVault, nullptr, [this](const fnd::Notification&) { didEnterBackground(); });
    // The re-encryption pass saves on a thread of its own; the alert is made on the main thread.
    center.addObserverFor(&observers_, kSaveChangesError, nullptr, [this](const fnd::Notification&) { handleSaveChangeErr(); },
                          fnd::NotificationCenter::Delivery::MainThread);
}

void PCStartViewController::viewDidAppear(bool animated) {
    BasicViewController::viewDidAppear(animated);
    DataManager& data = DataManager::sharedDataManager();
    using Trouble = CoreDataProvider::StoreTrouble;
    const Trouble trouble = data.storeTrouble();
    if (trouble == Trouble::None) return;
    // A store that cannot be written, or not read now, is no damaged one: it is said so and left as
    // it is for a later visit.
    if (trouble != Trouble::Damaged) {
        const bool readOnly = trouble == Trouble::ReadOnly;
        auto& alert = readOnly ? alertReadOnlyStore_ : alertUnreadableStore_;
        const std::string message = keeper::text(readOnly                      ? "Data of PasswordVovaro cannot be written"
                                                 : trouble == Trouble::NoRoom ? "Data of PasswordVovaro has no room"
                                                                              : "Data of PasswordVovaro cannot be read now");
        if (!alert) alert = std::make_shared<ui::AlertView>(keeper::text("Error"), message, this, keeper::text("OK"));
        alert->setMessage(message);
        alert->show();
        return;
    }
    if (!alertPasswordVovaroDataError_)
        alertPasswordVovaroDataError_ = std::make_shared<ui::AlertView>(
            keeper::text("Error"), keeper::text("Data of PasswordVovaro is corrupted"), this, keeper::text("OK"));
    alertPasswordVovaroDataError_->show();
}

// ---- getting in ----

void PCStartViewController::loginSuccessfully() {
    bHasEnteredList_ = true;
    navList_->view()->setHidden(false);
    if (!bIsLogin_) pwdListVc_->setHasShowPrompt(true);
    navList_->beginAppearanceTransition(true, false);
    navList_->endAppearanceTransition();
    if (Configuration::objectForKey("KeyJoinUserExperience").truth()) FeatureCount::sharedFetureCount().count(kListEnteredEvent);
    if (bIsLogin_) return unpackPwdNotes();
    if (!navRegister_) return;
    auto* done = dynamic_cast<PCRegisterDoneViewController*>(navRegister_->topViewController());
    if (done) done->doneView().doUnpackAnimationWithCompletionhandler([this] { unpackPwdNoteDone(); });
}

void PCStartViewController::unpackPwdNotes() {
    if (loginVc_) loginVc_->loginv().doUnpackAnimationWithCompletionhandler([this] { unpackPwdNoteDone(); });
}

std::shared_ptr<ui::View> PCStartViewController::doorView() const {
    if (loginVc_) return loginVc_->view();
    if (navRegister_) return navRegister_->view();
    return nullptr;
}

void PCStartViewController::unpackPwdNoteDone() {
    auto door = doorView();
    auto list = navList_->view();
    const double width = list->frame().width();
    list->setFrame(ui::Rect(width, 0, width, list->frame().height()));
    std::weak_ptr<ui::ViewController> weak = weak_from_this();
    ui::View::animate(
        kDoorSlideDuration,
        [door, list, width] {
            if (door) door->setFrame(ui::Rect(-width, door->frame().y(), door->frame().width(), door->frame().height()));
            list->setFrame(ui::Rect(0, 0, width, list->frame().height()));
        },
        [this, weak, door](bool) {
            if (!weak.lock()) return;
            if (door) door->removeFromSuperview();
            if (loginVc_) {
                loginVc_->setDelegate(nullptr);
                loginVc_->removeKeyboardObserver();
            }
            loginVc_.reset();
            if (navRegister_) navRegister_->setDelegate(nullptr);
            navRegister_.reset();
        });
}

// ---- alerts ----

void PCStartViewController::handleSaveChangeErr() {
    // The vault's container around the keeper hears the same failed save: one alert tells both.
    if (!alertSaveError_) alertSaveError_ = vaultscreens::saveChangesErrorAlert();
    if (!alertSaveError_->isVisible()) alertSaveError_->show();
}

void PCStartViewController::didEnterBackground() {
    // The vault is being left (locked or sent away), and the keeper inside it with it: the master
    // password is forgotten here whoever else forgets it.
    DataManager::sharedDataManager().clearInputPwd();
    for (auto* a : {&alert_, &alertPasswordVovaroDataError_, &alertReadOnlyStore_, &alertUnreadableStore_, &alertSaveError_}) {
        if (!*a) continue;
        (*a)->dismissUnheard();
        if (*a == alertSaveError_) (*a)->setDelegate(nullptr);
    }
}

void PCStartViewController::alertViewClickedButtonAtIndex(ui::AlertView& alert, int buttonIndex) {
    if (buttonIndex != 0) return;
    if (&alert == alertPasswordVovaroDataError_.get()) {
        const int result = DataManager::sharedDataManager().resetAllData();
        pwdListVc_->setDataChanged(true);
        pwdListVc_->reloadCategoryInfos();
        if (result != 1 && result != 2) return;
        if (!alert_)
            alert_ = std::make_shared<ui::AlertView>(keeper::text("Error"), keeper::text("未知原因引起写入数据错误"), this,
                                                     keeper::text("OK"));
        alert_->show();
    } else if (&alert == alert_.get() || &alert == alertReadOnlyStore_.get() || &alert == alertUnreadableStore_.get()) {
        // Nothing of the keeper can be reached: it is left, also from inside the vault.
        if (&alert != alert_.get())
            if (auto* nav = navigationController(); nav && nav->topViewController() == this) nav->popViewControllerAnimated(true);
        popToRootViewControllerAfterDelay(0);
    }
}
