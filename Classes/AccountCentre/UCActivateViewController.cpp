/*
 * Runs two pages of activation from one class, with step() choosing the rows, texts and button
 * action. On step 0 checkHandy validates the number and chains the status and code requests, then
 * phoneChecked pushes either a UCActivateBindController or another instance of this class at step
 * 1. There an action sheet sets the mode through setActivateMode, which rebuilds the table, and
 * the button binds or registers accordingly. The legacy account and the return target travel to
 * the pushed screen. The step must be set before the view loads, because viewDidLoad branches on
 * it.
 */
#include "AccountCentre/UCActivateViewController.h"

#include "AccountCentre/UCActivateBindController.h"
#include "AccountCentre/UCLook.h"
#include "AccountCentre/UCStepView.h"
#include "AccountCentre/UCStepViewCell.h"
#include "AccountCentre/UCTextField.h"
#include "AppShell/FormatterCheck.h"
#include "Foundation/Format.h"
#include "UI/Button.h"
#include "UI/ScrollView.h"
#include "UI/TableView.h"

namespace {
constexpr unsigned kPhoneLength = 11;
// Also the multiplier in indicatorIndex, so both sections of step 1 must keep the same number of
// rows.
constexpr int kRowsPerSection = 2;
// Replaces the base class's table height in bind mode instead of adding to it.
constexpr double kBindTableHeight = 234;

// Returns untranslated text; the caller passes it through UCText.
const char* modeText(int mode) {
    switch (mode) {
    case UCActivateViewController::kModeBind: return "Bind to Velto user";
    case UCActivateViewController::kModeActivate: return "activate and register";
    default: return "touch for selection";
    }
}
}  // namespace

UCActivateViewController::UCActivateViewController() = default;

UCActivateViewController::~UCActivateViewController() {
    if (modeSheet_) {
        // The delegate is cleared before the dismissal, so the sheet cannot call back into an
        // object that is being destroyed, nor later if something else still holds it.
        modeSheet_->setDelegate(nullptr);
        if (modeSheet_->isVisible()) modeSheet_->dismissWithClickedButtonIndex(modeSheet_->cancelButtonIndex(), false);
    }
}

std::vector<std::string> UCActivateViewController::arrayTxtfIndicators() const {
    if (step() == 0) return {UCText("phone number:")};
    std::vector<std::string> titles = {UCText("Sms code:"), UCText("Activate mode:")};
    // These two titles belong to the rows of section 1, which exists only in bind mode.
    if (activateMode_ == kModeBind) {
        titles.push_back(UCText("Velto Account:"));
        titles.push_back(UCText("login password:"));
    }
    return titles;
}

std::string UCActivateViewController::stepIndicator() const {
    if (step() != 0) return {};
    if (ucactivation::activationRequired())
        return fnd::format(UCText("You handy %@ has used by a Velto account"), {account_.oldUser});
    return UCText("To activate your account, your handy need be validated by sms code.");
}

std::vector<std::string> UCActivateViewController::titlesOfUCStepProgressView(UCStepProgressView&) {
    return uclook::activationSteps();
}

void UCActivateViewController::viewDidLoad() {
    UCStepViewController::viewDidLoad();
    ui::Button& button = stepView().btn();
    if (step() == 0) {
        button.setTitle(UCText("Submit phone number"));
        return;
    }
    // There is nothing to submit until a mode is chosen, so the button is hidden and the sheet
    // opens at once. setActivateMode shows the button again.
    button.setHidden(true);
    btnTypeClick();
}

void UCActivateViewController::viewWillAppear(bool animated) {
    UCStepViewController::viewWillAppear(animated);
    setNavigationTitle(UCText("Activate Velto account in three steps"));
    // Leaving early is offered only on step 0 and only while activation is optional;
    // viewWillDisappear takes the button away under the same condition.
    if (step() == 0 && !ucactivation::activationRequired()) setRightButtonTitle(UCText("Next time"), [this] { btnJumpClick(); });
}

void UCActivateViewController::viewWillDisappear(bool animated) {
    UCStepViewController::viewWillDisappear(animated);
    if (step() == 0 && !ucactivation::activationRequired()) removeRightButton();
}

int UCActivateViewController::numberOfSectionsInTableView(ui::TableView&) {
    return step() == 1 && activateMode_ == kModeBind ? 2 : 1;
}

int UCActivateViewController::numberOfRowsInSection(ui::TableView&, int) {
    return step() == 0 ? 1 : kRowsPerSection;
}

std::size_t UCActivateViewController::indicatorIndex(ui::IndexPath indexPath) const {
    // For example (1,0) gives 1 * 2 + 0 = 2, the account title in arrayTxtfIndicators.
    return std::size_t(indexPath.section * kRowsPerSection + indexPath.row);
}

std::shared_ptr<ui::TableViewCell> UCActivateViewController::cellForRowAtIndexPath(ui::TableView& table,
                                                                                   ui::IndexPath indexPath) {
    auto cell = std::static_pointer_cast<UCStepViewCell>(UCStepViewController::cellForRowAtIndexPath(table, indexPath));
    UCTextField& field = cell->textField();
    if (step() == 0) {
        // The old user name is offered as the phone number. The user may change it, and checkHandy
        // validates whatever the field then holds.
        field.setText(account_.oldUser);
        field.setPlaceholder(UCText("Please input your phone number"));
        field.setMaxLen(kPhoneLength);
        return cell;
    }
    setUpRetrieveSmsCodeBtnWithIndexPath({0, 0}, [this] { retrieveSmsCodeBtnClick(); }, indexPath, *cell);
    // A cell may still carry the cover from an earlier use. Without this, covers would pile up on
    // the mode row or catch taps meant for another field.
    if (ui::View* cover = cell->contentView().viewWithTag(kModeButtonTag)) cover->removeFromSuperview();
    if (indexPath == ui::IndexPath{0, 0}) {
        field.setPlaceholder(UCText("Handy sms code"));
        // Puts back the code that setActivateMode saved before it reloaded the table.
        field.setText(smsCode_);
    } else if (indexPath == ui::IndexPath{0, 1}) {
        // The mode row uses a disabled text field as a plain display. A clear button with the same
        // frame lies over it and opens the sheet when tapped.
        field.setEnabled(false);
        field.setText(UCText(modeText(activateMode_)));
        auto cover = std::make_shared<ui::Button>(field.frame(), ui::ButtonType::Custom);
        cover->setTag(kModeButtonTag);
        cover->setBackgroundColor(ui::Color::clear());
        cover->addTarget(this, [this] { btnTypeClick(); }, ui::ControlEventTouchUpInside);
        cell->contentView().addSubview(cover);
    } else if (indexPath.row == 0) {
        // Both rows of section 0 are handled above, so this and the last branch serve section 1.
        field.setPlaceholder(UCText("Username/Email"));
    } else {
        field.setSecureTextEntry(true);
        field.setPlaceholder(UCText("please input Velto login password"));
    }
    return cell;
}

std::optional<double> UCActivateViewController::heightForHeaderInSection(ui::TableView&, int section) {
    return section == 1 ? ucactivation::kBindHeaderHeight : 0;
}

std::shared_ptr<ui::View> UCActivateViewController::viewForHeaderInSection(ui::TableView&, int section) {
    if (section != 1) return nullptr;
    return ucactivation::bindHeaderView(
        UCText("Please login your Velto account, your old account will be binded to the Velto account."));
}

double UCActivateViewController::formTableHeight() const {
    return step() == 1 && activateMode_ == kModeBind ? kBindTableHeight : UCStepViewController::formTableHeight();
}

void UCActivateViewController::layoutStepView() {
    // The base layout must run first, because the button is placed from the table's frame and the
    // content size from the button's. A table ending at 300 puts the button at 310 to 346 and
    // makes the content 390 high.
    UCStepViewController::layoutStepView();
    if (step() != 1 || activateMode_ != kModeBind) return;
    // The binding rows take a wider button, closer under the table.
    ui::Button& button = stepView().btn();
    button.setFrame(ui::Rect(10, stepView().tv().frame().maxY() + 10, 300, 36));
    scrollView().setContentSize({scrollView().bounds().width(), button.frame().maxY() + 44});
}

void UCActivateViewController::btnTouchUpInside(ui::Button&) {
    if (step() == 0)
        checkHandy();
    else
        activateAccount();
}

void UCActivateViewController::checkHandy() {
    const std::string phone = fieldText(stepView().tv(), {0, 0});
    if (!FormatterCheck::PhoneNumberCheck(phone)) return showCustomAlertViewWithMsg(UCText("phone number error"));
    // The number is captured by value, so both requests and phoneChecked use the one that was
    // validated, even if the field changes meanwhile.
    sendRequest([phone] { return UserCenterRequest::getAccountStatusSyncWithUser(phone); },
                [this, phone](const fnd::Value& status) {
                    // Whatever its code: a reply without the record offers activation and registration.
                    const fnd::Value central = status["data"]["zuc_user"];
                    // Sent only once the status reply is in. The central record is captured
                    // because the code request's own reply is ignored, and phoneChecked needs the
                    // record to choose the next screen.
                    sendRequest(
                        [phone] { return UserCenterRequest::requestSmsCodeSyncWithUser(phone, ucactivation::kSmsCondition); },
                        [this, phone, central](const fnd::Value&) { phoneChecked(phone, central); },
                        UCText("Requesting Sms Code..."), "", {"1401"});
                },
                UCText("Checking the account status..."), "");
}

void UCActivateViewController::phoneChecked(const std::string& phone, const fnd::Value& centralAccount) {
    // Works on a copy, so the next screen gets the validated number while this form's own record
    // stays unchanged.
    ucactivation::LegacyAccount next = account_;
    next.phoneNumber = phone;
    // Only a dictionary counts as an existing central account; null or another kind of value leads
    // to the form with the mode choice.
    if (centralAccount.isDictionary()) {
        auto bind = std::make_shared<UCActivateBindController>();
        bind->setDictStatus(centralAccount);
        bind->setLegacyAccount(next);
        bind->setRetVc(retVcRef());
        pushScreen(bind);
        return;
    }
    auto form = std::make_shared<UCActivateViewController>();
    form->setStep(1);
    form->account_ = next;
    form->setRetVc(retVcRef());
    pushScreen(form);
}

void UCActivateViewController::btnTypeClick() {
    view()->endEditing(true);
    // The sheet is created on first use and then shown again each time. This object is its
    // delegate, which is why the destructor has to detach it.
    if (!modeSheet_) {
        modeSheet_ = std::make_shared<ui::ActionSheet>(UCText("Please choose activate type"), this, UCText("Cancel"), "",
                                                       std::vector<std::string>{UCText("Bind to Velto user"),
                                                                                UCText("activate and register")});
        modeSheet_->actionSheetStyle = ui::ActionSheetStyle::BlackTranslucent;
    }
    modeSheet_->showInView(view().get());
}

void UCActivateViewController::actionSheetClickedButtonAtIndex(ui::ActionSheet& sheet, int buttonIndex) {
    // Cancelling keeps the current mode. If none was chosen yet, the submit button stays hidden
    // and the mode row can be tapped to reopen the sheet.
    if (buttonIndex == sheet.cancelButtonIndex()) return;
    // The choices are numbered from here in the order btnTypeClick lists them, bind and then
    // activate, so a change of order there must be made here too.
    const int first = sheet.firstOtherButtonIndex();
    if (buttonIndex == first) setActivateMode(kModeBind);
    if (buttonIndex == first + 1) setActivateMode(kModeActivate);
}

void UCActivateViewController::setActivateMode(int mode) {
    if (mode == activateMode_) return;
    activateMode_ = mode;
    // The titles are replaced before the reload, since entering bind mode raises their number from
    // two to four and the new rows need theirs.
    setArrayTxtfIndicators(arrayTxtfIndicators());
    if (isViewLoaded()) {
        ui::TableView& table = stepView().tv();
        // Read before reloadData, because the cells are filled anew from smsCode_ and the typed
        // code would otherwise be lost.
        smsCode_ = fieldText(table, {0, 0});
        table.reloadData();
        ui::Button& button = stepView().btn();
        button.setHidden(mode == kModeNone);
        if (mode != kModeNone)
            button.setTitle(UCText(mode == kModeBind ? "login and bind Velto account" : "Activate Velto account in one step"));
        // Comes last, as the table height and the button frame both depend on the new mode.
        layoutStepView();
    }
}

void UCActivateViewController::activateAccount() {
    ui::TableView& table = stepView().tv();
    const std::string code = fieldText(table, {0, 0});
    // Section 1 exists only in bind mode, so its fields are read only on this path.
    if (activateMode_ == kModeBind)
        return ucactivation::bind(*this, account_, code, fieldText(table, {1, 0}), fieldText(table, {1, 1}));
    if (code.empty()) return showCustomAlertViewWithMsg(UCText("please input sms code"));
    // A copy for the two lambdas, so the request and the handling of its reply work from the same
    // account data.
    const ucactivation::LegacyAccount account = account_;
    sendRequest(
        [account, code] {
            return UserCenterRequest::activateAndRegisterSyncWithUser(account.oldUser, account.oldPwd, account.phoneNumber, code);
        },
        [this, account](const fnd::Value& reply) { ucactivation::activated(*this, account, reply, false); },
        UCText("Activating..."), "", {});
}

void UCActivateViewController::retrieveSmsCodeBtnClick() {
    // Step 1 has no phone row, so the number is the one phoneChecked put into the account.
    requestSmsCodeAndTell(account_.phoneNumber, ucactivation::kSmsCondition);
}

void UCActivateViewController::btnJumpClick() {
    showAlert("", UCText("Give up to activate your account?"), this, UCText("OK"), {UCText("Cancel")});
}

void UCActivateViewController::alertViewDidDismissWithButtonIndex(ui::AlertView& alert, int buttonIndex) {
    // "OK" is given to showAlert as the cancel button, so this index means the user confirmed
    // giving up; the button titled "Cancel" leaves the form open.
    if (buttonIndex == alert.cancelButtonIndex()) goBackAfterUCStepDone();
}
