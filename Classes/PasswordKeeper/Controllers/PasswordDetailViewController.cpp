/*
 * Lets the user add one account to the keeper, or view, edit and delete a stored one. For a stored
 * account the deciphered fields go both into the view and into compare_, and later edits are
 * judged against that copy. Saving gathers the fields into a dictionary, refuses it while the
 * category, name or password is missing, and writes it to the store. The list beneath in the
 * navigation stack is then told to reload, and the screen leaves by way of a tick or a confirming
 * alert. Questions to the user are answered in one dismissal handler, which tells the alerts apart
 * by identity and tag.
 */
#include "PasswordKeeper/Controllers/PasswordDetailViewController.h"

#include <algorithm>
#include <atomic>

#include "Foundation/NotificationCenter.h"
#include "PasswordKeeper/Controllers/PasswordListViewController.h"
#include "PasswordKeeper/Data+Encryption.h"
#include "PasswordKeeper/DataManager.h"
#include "PasswordKeeper/Views/KeeperLook.h"
#include "PasswordKeeper/Views/ShowListView.h"
#include "TrelvaneWorks/IndicatorView.h"
#include "UI/Button.h"
#include "UI/Image.h"
#include "UI/Keyboard.h"
#include "UI/NavigationController.h"
#include "UI/Screen.h"
#include "ZadiviDav/Views/Base/LabelBtnTextField.h"
#include "ZadiviDav/Views/Base/LabelTextField.h"

namespace {
// One flag for the whole process, shared by every instance of this screen. saveUserInfo clears it
// when it shows the congratulating alert, so later additions get the plain tick until someone sets
// it again.
std::atomic<bool> gCanShowAlertAfterAdding{true};
}  // namespace

bool PasswordDetailViewController::canShowAlertAfterAdding() { return gCanShowAlertAfterAdding; }
void PasswordDetailViewController::setCanShowAlertAfterAdding(bool can) { gCanShowAlertAfterAdding = can; }

PasswordDetailViewController::PasswordDetailViewController() = default;

PasswordDetailViewController::~PasswordDetailViewController() {
    fnd::NotificationCenter::defaultCenter().removeObserversFor(&keyboardObservers_);
    // The alerts know this controller by a plain pointer and may have other owners, so they are
    // detached here; otherwise a late dismissal would call into a destroyed object. The same holds
    // for the view below.
    for (auto* a : {alertView_.get(), alertViewPwd_.get(), alertChooseCategory_.get(), alertBackup_.get()})
        if (a) a->setDelegate(nullptr);
    if (pwdDetailView_) pwdDetailView_->setDelegate(nullptr);
    // compare_ holds deciphered text for as long as the screen lives, so the password and account
    // are overwritten instead of just being released.
    wipeSecret(compare_.password);
    wipeSecret(compare_.account);
}

void PasswordDetailViewController::loadView() {
    pwdDetailView_ = std::make_shared<PasswordDetailView>(ui::Rect({0, 0}, ui::Screen::mainScreen().applicationFrame().size), stored(),
                                                          keeper::store().getPressDetailButtonStatus(), selectedRow_);
    pwdDetailView_->setAutoresizingMask(ui::FlexibleHeight);
    setView(pwdDetailView_);
}

void PasswordDetailViewController::viewDidLoad() {
    BasicViewController::viewDidLoad();
    // The fields are filled before the view gets its delegate, so the first filling is not
    // reported to this controller as an edit.
    if (stored()) setUpUserInfo(objectID_);
    PasswordDetailView& v = *pwdDetailView_;
    v.setDelegate(this);
    v.setUpReturnButtonWithTarget(this, [this] { btnRetClick(); }, ui::ControlEventTouchUpInside);
    v.addSaveBtnTarget(this, [this] { saveUserInfo(); }, ui::ControlEventTouchUpInside);
    v.addDoneBtnTarget(this, [this] { saveUserInfo(); }, ui::ControlEventTouchUpInside);
    v.addDeleteBtnTarget(this, [this] { deleteAccountAlert(); }, ui::ControlEventTouchUpInside);
    v.addRightPickerBtnTarget(this, [this] { pressPickBtn(); }, ui::ControlEventTouchUpInside);
    v.addDetailBtnTarget(this, [this] { pressDetailBtn(); }, ui::ControlEventTouchUpInside);
    // The row the screen opened with stays fixed from here on; setChooseListMenuRow measures a new
    // account's choice against it.
    selectListMenu_ = selectedRow_;
    const ui::Rect frame = v.frame();
    listMenuVC_ = std::make_shared<ShowListViewController>(0, this, frame);
    // The menu starts 44 points down and takes the rest of the height: a frame 460 high leaves it
    // 416.
    listMenuVC_->listMenu().setFrame(ui::Rect(0, 44, 320, frame.height() - 44));
    listMenuVC_->setLastSelectRow(selectedRow_);
    // When the store gives no categories the list stays empty, chosenCategory then finds nothing
    // unless a category was already set, and saving ends in a prompt.
    if (auto all = keeper::store().getAllCategoryInfos()) categories_ = *all;
}

void PasswordDetailViewController::viewDidAppear(bool animated) {
    BasicViewController::viewDidAppear(animated);
    auto& center = fnd::NotificationCenter::defaultCenter();
    // Removing first keeps a single registration even if the screen appears twice without
    // disappearing in between; otherwise each keyboard notification would be handled twice.
    center.removeObserversFor(&keyboardObservers_);
    center.addObserverFor(&keyboardObservers_, ui::KeyboardWillShowNotification, nullptr,
                          [this](const fnd::Notification& n) { pwdDetailView_->keyboardWillShow(n); });
    center.addObserverFor(&keyboardObservers_, ui::KeyboardDidChangeFrameNotification, nullptr,
                          [this](const fnd::Notification& n) { pwdDetailView_->keyboarddidChange(n); });
}

void PasswordDetailViewController::viewWillDisappear(bool animated) {
    BasicViewController::viewWillDisappear(animated);
    fnd::NotificationCenter::defaultCenter().removeObserversFor(&keyboardObservers_);
    for (auto* a : {alertView_.get(), alertViewPwd_.get(), alertChooseCategory_.get(), alertBackup_.get()}) {
        if (!a || !a->isVisible()) continue;
        // Index 0 is OK in the delete question and YES in the leave question. The delegate is
        // taken off during the dismissal so that closing the alert with the screen does not count
        // as the user's consent.
        a->setDelegate(nullptr);
        a->dismissWithClickedButtonIndex(0, false);
        a->setDelegate(this);
    }
}

// Finds the controller directly beneath this one: in a stack of list and detail, the detail at
// index 1 yields the list at index 0. The result is null without a navigation controller, at the
// bottom of the stack, outside it, or above another kind of screen, so callers must test it.
PasswordListViewController* PasswordDetailViewController::listBelow() const {
    auto* nav = navigationController();
    if (!nav) return nullptr;
    const auto& stack = nav->viewControllers();
    auto it = std::find_if(stack.begin(), stack.end(), [this](const auto& c) { return c.get() == this; });
    if (it == stack.begin() || it == stack.end()) return nullptr;
    return dynamic_cast<PasswordListViewController*>((it - 1)->get());
}

void PasswordDetailViewController::setUpUserInfo(const store::ObjectID& objectID) {
    store::ObjectPtr e = keeper::store().getUserInformation(objectID);
    // If the store no longer finds the object, both the fields and compare_ stay as they were.
    if (!e) return;
    PasswordDetailView& v = *pwdDetailView_;
    compare_.type = keeper::textOf(e, "typeName");
    const std::string icon = keeper::textOf(e, "iconName");
    v.setLblbtnTextField(compare_.type, icon.empty() ? std::nullopt : std::optional(icon));
    compare_.name = keeper::textOf(e, "name");
    v.lblTextDetailTitle().setText(compare_.name);
    // Account, password and remark are stored enciphered and pass through decipheredField, while
    // the name and category title are read as plain text.
    compare_.account = keeper::decipheredField(e->valueForKey("dataAccount"));
    v.lblTextAccount().setText(compare_.account);
    compare_.password = keeper::decipheredField(e->valueForKey("password"));
    v.lblTextPwd().setText(compare_.password);
    compare_.remark = keeper::decipheredField(e->valueForKey("dataUserNotes"));
    v.lblTextRemark().setText(compare_.remark);
    v.textDidChange(compare_.password);
    compare_.categoryId = keeper::categoryIdOf(e);
}

// ---- changes ----

void PasswordDetailViewController::userInformationChanged() {
    PasswordDetailView& v = *pwdDetailView_;
    const std::string account = v.lblTextAccount().text(), password = v.lblTextPwd().text(),
                      name = v.lblTextDetailTitle().text(), remark = v.lblTextRemark().text();
    bool unchanged;
    // A changed category counts as an edit by itself. Otherwise texts are compared by value, so
    // typing a letter and removing it again hides the save button once more. A new account has
    // nothing to compare with and counts as unchanged while all four fields are empty.
    if (categoryChanged_) unchanged = false;
    else if (stored())
        unchanged = account == compare_.account && password == compare_.password && name == compare_.name &&
                    remark == compare_.remark;
    else unchanged = account.empty() && password.empty() && name.empty() && remark.empty();
    v.setbtnSaveHidden(unchanged);
}

// ---- the category drop-down ----

void PasswordDetailViewController::pressPickBtn() {
    pwdDetailView_->removeKeyBoard();
    // The button works as a toggle: a second press closes the open menu and does nothing else.
    if (listMenuVC_->isOpen()) return listMenuVC_->dismissListVc();
    setCategoryTitleContent(true);
    listMenuVC_->showListMenu(0, true);
}

std::shared_ptr<LabelBtnTextField> PasswordDetailViewController::getlblBtnTextTitleContent() {
    return pwdDetailView_->lblBtnTextTitle();
}

void PasswordDetailViewController::addlblBtnTextTitle(const std::shared_ptr<LabelBtnTextField>& field) {
    pwdDetailView_->addLblBtnTextTitle(field);
}

void PasswordDetailViewController::setCategoryTitleContent(bool open) { pwdDetailView_->setCategoryArrowOpen(open); }

void PasswordDetailViewController::setlblBtnTextTitle(const std::string& iconName, const std::string& categoryName,
                                                      const std::shared_ptr<LabelBtnTextField>& field) {
    // The arguments change places: this method takes the icon first, setLblbtnTextField takes the
    // category name first.
    pwdDetailView_->setLblbtnTextField(categoryName, iconName);
    pwdDetailView_->addLblBtnTextTitle(field);
}

void PasswordDetailViewController::setChooseListMenuRow(int row, int) {
    const store::ObjectPtr chosen = row >= 0 && std::size_t(row) < categories_.size() ? categories_[std::size_t(row)] : nullptr;
    // A stored account compares category IDs, a new one compares rows. A new account opened at row
    // 2 is changed by picking row 4 and unchanged again after picking row 2. This must be set
    // before userInformationChanged, which reads it.
    categoryChanged_ = stored() ? keeper::categoryIdOf(chosen) != compare_.categoryId : row != selectListMenu_;
    userInformationChanged();
    selectedRow_ = row;
    // A row outside the list leaves the earlier category in place.
    if (chosen) categoryInfo_ = chosen;
}

// ---- saving ----

store::ObjectPtr PasswordDetailViewController::chosenCategory() {
    // An explicit choice wins; without one the opening row decides, with a negative row taken as
    // 0. A stored account whose category was not touched is therefore filed by selectedRow_, which
    // must match its category's place in categories_. The result is kept, so later calls return
    // the same object.
    if (categoryInfo_) return categoryInfo_;
    const int row = selectedRow_ < 0 ? 0 : selectedRow_;
    if (std::size_t(row) >= categories_.size()) return nullptr;
    categoryInfo_ = categories_[std::size_t(row)];
    return categoryInfo_;
}

std::optional<fnd::Dictionary> PasswordDetailViewController::getUserInfo() {
    PasswordDetailView& v = *pwdDetailView_;
    store::ObjectPtr category = chosenCategory();
    if (!category) return std::nullopt;
    fnd::Dictionary d;
    // Empty texts get no key at all, which is how saveUserInfo recognises a missing name or
    // password.
    auto put = [&d](const char* key, const std::string& value) {
        if (!value.empty()) d[key] = fnd::Value(value);
    };
    put("Password", v.lblTextPwd().text());
    put("Title", v.lblTextDetailTitle().text());
    put("IconName", v.strIconName());
    put("TypeName", v.getUserDefaultTitle());
    put("Account", v.lblTextAccount().text());
    if (auto level = v.numPwdStrength()) d["PwdStrength"] = fnd::Value(*level);
    d["CategoryID"] = fnd::Value(keeper::categoryIdOf(category));
    // The notes are put in even when empty, so that a cleared remark reaches the store too.
    d["UserNotes"] = fnd::Value(v.lblTextRemark().text());
    return d;
}

void PasswordDetailViewController::promptAlert(const std::string& message) {
    // This shares its field with the leave question but has no delegate and no leave tag, so
    // dismissing it does not close the screen.
    alertViewPwd_ = std::make_shared<ui::AlertView>(keeper::text("Prompt"), message, nullptr, keeper::text("OK"));
    alertViewPwd_->show();
}

void PasswordDetailViewController::saveUserInfo() {
    playBtnClickSound();
    PasswordDetailView& v = *pwdDetailView_;
    v.removeKeyBoard();
    if (v.getUserDefaultTitle() == keeper::text("Set up account category")) {
        alertChooseCategory_ =
            std::make_shared<ui::AlertView>(keeper::text("Prompt"), keeper::text("Please set up account category"), nullptr,
                                            keeper::text("OK"));
        alertChooseCategory_->show();
        return;
    }
    // Without any category (the store gave none) there is nothing to file the account under.
    std::optional<fnd::Dictionary> d = getUserInfo();
    // A missing dictionary always makes noCategory true, so the checks below dereference d only
    // when it has a value. They run in order and stop at the first gap: with both name and
    // password empty, only the name is asked for.
    const bool noCategory = !d || v.getUserDefaultTitle() == keeper::text("Please select category,(required)");
    if (noCategory) return promptAlert(keeper::text("Please fill category infomation"));
    if (!d->count("Title")) return promptAlert(keeper::text("Please fill in the name"));
    if (!d->count("Password")) return promptAlert(keeper::text("Please fill in the password"));
    const bool saved = stored() ? keeper::store().modifyUserInformation(*d, objectID_) : keeper::store().saveUserInformation(*d);
    if (!saved) {
        // Nothing is confirmed: the input stays, and the keeper's save-error alert tells the user.
        fnd::NotificationCenter::defaultCenter().post("SaveChangesError");
        return;
    }
    if (auto* list = listBelow()) {
        list->setDataChanged(true);
        int section = -1;
        if (categoryInfo_) {
            // The section is the category's position in categories_, so the third category gives
            // 2. The search compares object pointers, not IDs; a category object from elsewhere is
            // not found and leaves -1.
            if (auto it = std::find(categories_.begin(), categories_.end(), categoryInfo_); it != categories_.end())
                section = int(it - categories_.begin());
        } else {
            section = v.intRowInPickView();
        }
        list->setSelectedSection(section);
    }
    const int added = keeper::store().getAddedUserInfoCount();
    // Only a new account can be congratulated, while the flag is set and the count is below the
    // limit. The count rises on that path alone: from 0, one congratulated addition makes it 1,
    // and a following one with the flag cleared shows the tick and leaves it at 1.
    if (stored() || !canShowAlertAfterAdding() || added >= kCongratulatedAdditions) return showAlert();
    setCanShowAlertAfterAdding(false);
    keeper::store().setAddedUserInfoCount(added + 1);
    alertBackup_ = std::make_shared<ui::AlertView>(keeper::text("Save successfully"),
                                                   keeper::text("Congratulation! Data has been saved. "), this, keeper::text("OK"));
    alertBackup_->show();
}

void PasswordDetailViewController::showAlert() {
    auto v = view();
    if (!tickCover_) {
        tickCover_ = std::make_shared<ui::View>(ui::Rect(0, 0, 320, 460));
        tickCover_->setBackgroundColor(ui::Color::clear());
        tickCover_->setOpaque(false);
        indicator_ = std::make_shared<IndicatorView>(ui::Rect(110, 197, 100, 80), IndicatorView::DarkBoxWithImage);
        indicator_->setImg(keeper::fileImage("icontick.png"));
        indicator_->setIndicator(keeper::text("Save successfully"), false);
        tickCover_->addSubview(indicator_);
    }
    v->addSubview(tickCover_);
    tickCover_->setHidden(false);
    // The cover and indicator are built once and reused, so the alpha left at 1 by an earlier run
    // must be reset for the fade to show.
    indicator_->setAlpha(0);
    // The screen may be gone before the fade ends. The completion captures a bare this, so it must
    // check the weak pointer before touching a member.
    std::weak_ptr<ui::ViewController> weak = weak_from_this();
    ui::View::animate(
        kTickFadeIn, [this] { indicator_->setAlpha(1); },
        [this, weak](bool) {
            if (!weak.lock()) return;
            tickCover_->setHidden(true);
            if (auto* nav = navigationController()) nav->popToRootViewControllerAnimated(true);
        });
}

// ---- deleting and leaving ----

void PasswordDetailViewController::deleteAccountAlert() {
    playBtnClickSound();
    pwdDetailView_->removeKeyBoard();
    alertView_ = std::make_shared<ui::AlertView>(
        keeper::text("Delete account"),
        keeper::text("If you delete this account, the data can not recover, are you sure want to delete this account?"), this,
        keeper::text("OK"), std::vector<std::string>{keeper::text("Cancel")});
    alertView_->setTag(kDeleteTag);
    alertView_->show();
}

void PasswordDetailViewController::deleteAccount() {
    // Whether or not the store let it go, the list below reloads what the store now holds.
    keeper::store().deleteUserInformation(objectID_);
    // This has to come before the pop: listBelow looks for this controller in the stack and finds
    // nothing once it has been removed.
    if (auto* list = listBelow()) list->setDataChanged(true);
    if (auto* nav = navigationController()) nav->popViewControllerAnimated(true);
}

void PasswordDetailViewController::btnRetClick() {
    // A hidden Done button is taken to mean there is no unsaved input, so the screen leaves
    // without asking, and the list is told that nothing needs reloading.
    if (pwdDetailView_->btnDone().isHidden()) {
        if (auto* list = listBelow()) list->setDataChanged(false);
        return BasicViewController::btnRetClick();
    }
    alertViewPwd_ = std::make_shared<ui::AlertView>(
        keeper::text("Prompt"), keeper::text("You will lost your input data if quit, do you really want to quit?"), this,
        keeper::text("YES"), std::vector<std::string>{keeper::text("NO")});
    alertViewPwd_->setTag(kLeaveTag);
    alertViewPwd_->show();
}

// Acts only after an alert has gone. The tag is checked besides the identity because alertViewPwd_
// holds both plain prompts and the leave question; Cancel and NO have index 1 and change nothing.
void PasswordDetailViewController::alertViewDidDismissWithButtonIndex(ui::AlertView& alert, int buttonIndex) {
    if (&alert == alertBackup_.get()) {
        if (auto* nav = navigationController()) nav->popToRootViewControllerAnimated(true);
    } else if (&alert == alertView_.get() && alert.tag() == kDeleteTag) {
        if (buttonIndex == 0) deleteAccount();
    } else if (&alert == alertViewPwd_.get() && alert.tag() == kLeaveTag && buttonIndex == 0) {
        if (auto* list = listBelow()) list->setDataChanged(false);
        if (auto* nav = navigationController()) nav->popViewControllerAnimated(true);
    }
}

void PasswordDetailViewController::pressDetailBtn() {
    playBtnClickSound();
    if (auto* guide = pwdDetailView_->btnPressDetailBtn()) guide->removeFromSuperview();
    // The store remembers the press, and loadView passes that status to the view on the next
    // visit.
    keeper::store().updateappPressDetailButtonStatus(true);
}
