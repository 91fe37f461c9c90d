/*
 * Shows the binding form as step 1 of activation, with the code row in section 0 and the account
 * name and password rows in section 1. The cell, title, header and height overrides fit the base
 * class's table to that shape. The button leads to activateAccount, which reads the fields back
 * from the table and passes them with the legacy account to ucactivation::bind. The status record
 * and the legacy account must be set before the table is built, because the name row is filled
 * from them.
 */
#include "AccountCentre/UCActivateBindController.h"

#include "AccountCentre/UCAccount.h"
#include "AccountCentre/UCLook.h"
#include "AccountCentre/UCStepView.h"
#include "AccountCentre/UCStepViewCell.h"
#include "AccountCentre/UCTextField.h"
#include "UI/Button.h"
#include "UI/TableView.h"

UCActivateBindController::UCActivateBindController() { setStep(1); }
UCActivateBindController::~UCActivateBindController() = default;

std::string UCActivateBindController::getVeltoAccount() const {
    const std::string email = dictStatus_["loginemail"].asString("");
    if (!email.empty()) return email;
    const std::string name = dictStatus_["username"].asString("");
    // An automatic name is passed over, so an account with only such a name and no e-mail address
    // is shown by its phone number.
    if (!name.empty() && !ucaccount::isAutomaticUserName(name)) return name;
    return account_.phoneNumber;
}

std::vector<std::string> UCActivateBindController::arrayTxtfIndicators() const {
    return {UCText("Sms code:"), UCText("Velto Account:"), UCText("login password:")};
}

std::vector<std::string> UCActivateBindController::titlesOfUCStepProgressView(UCStepProgressView&) {
    return uclook::activationSteps();
}

void UCActivateBindController::viewDidLoad() {
    UCStepViewController::viewDidLoad();
    stepView().btn().setTitle(UCText("login and bind Velto account"));
}

void UCActivateBindController::viewWillAppear(bool animated) {
    UCStepViewController::viewWillAppear(animated);
    setNavigationTitle(UCText("Activate Velto account in three steps"));
}

int UCActivateBindController::numberOfSectionsInTableView(ui::TableView&) { return 2; }

int UCActivateBindController::numberOfRowsInSection(ui::TableView&, int section) { return section == 0 ? 1 : 2; }

std::size_t UCActivateBindController::indicatorIndex(ui::IndexPath indexPath) const {
    // Maps a row to its title in arrayTxtfIndicators: (0,0) gives 0, (1,0) gives 1 and (1,1) gives
    // 2.
    return std::size_t(indexPath.section == 0 ? 0 : 1 + indexPath.row);
}

double UCActivateBindController::formTableHeight() const {
    return UCStepViewController::formTableHeight() + ucactivation::kBindHeaderHeight;
}

std::shared_ptr<ui::TableViewCell> UCActivateBindController::cellForRowAtIndexPath(ui::TableView& table,
                                                                                   ui::IndexPath indexPath) {
    auto cell = std::static_pointer_cast<UCStepViewCell>(UCStepViewController::cellForRowAtIndexPath(table, indexPath));
    UCTextField& field = cell->textField();
    setUpRetrieveSmsCodeBtnWithIndexPath({0, 0}, [this] { retrieveSmsCodeBtnClick(); }, indexPath, *cell);
    if (indexPath.section == 0) {
        field.setPlaceholder(UCText("Handy sms code"));
    } else if (indexPath.row == 0) {
        field.setText(getVeltoAccount());
        // The field is locked only when there is a name to show; an empty one stays editable so
        // that the user can type it.
        if (!field.text().empty()) {
            field.setEnabled(false);
            field.textColor = uclook::kLockedField;
        }
    } else {
        field.setSecureTextEntry(true);
        field.setPlaceholder(UCText("please input Velto login password"));
    }
    return cell;
}

std::optional<double> UCActivateBindController::heightForHeaderInSection(ui::TableView&, int section) {
    return section == 1 ? ucactivation::kBindHeaderHeight : 0;
}

std::shared_ptr<ui::View> UCActivateBindController::viewForHeaderInSection(ui::TableView&, int section) {
    if (section != 1) return nullptr;
    return ucactivation::bindHeaderView(
        UCText("Your phone number has been registered as Velto account, please login the account, your old account will "
               "be binded to the Velto account. "));
}

void UCActivateBindController::btnTouchUpInside(ui::Button&) { activateAccount(); }

void UCActivateBindController::activateAccount() {
    ui::TableView& table = stepView().tv();
    // These index paths must follow the row order of cellForRowAtIndexPath: code, account name,
    // password.
    ucactivation::bind(*this, account_, fieldText(table, {0, 0}), fieldText(table, {1, 0}), fieldText(table, {1, 1}));
}

void UCActivateBindController::retrieveSmsCodeBtnClick() {
    // The code is requested for the legacy record's phone number, even when the name row shows an
    // e-mail address.
    requestSmsCodeAndTell(account_.phoneNumber, ucactivation::kSmsCondition);
}
