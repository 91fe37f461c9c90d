/*
 * Checks three password fields, sends the digests of the old and new password and ends the flow on
 * success. buttonTouchUpInside chooses between the legacy hook and the account service, but both
 * give a UCReply, so changed handles them alike. The progress overlay is raised before sending and
 * stays up until changed reports a failure or changeDone runs after the success notice.
 */
#include "AccountCentre/UCChangePasswordController.h"

#include "AccountCentre/UCAccount.h"
#include "AccountCentre/UCLook.h"
#include "AccountCentre/UCStepViewCell.h"
#include "AccountCentre/UCTextField.h"
#include "AppShell/AccountLoginState.h"
#include "AppShell/Configuration.h"
#include "AppShell/FormatterCheck.h"
#include "Foundation/DispatchQueue.h"
#include "TrelvaneWorks/Hud.h"
#include "TrelvaneWorks/KitSupport.h"
#include "UI/Button.h"
#include "UI/Image.h"
#include "UI/ScrollView.h"
#include "UI/TableView.h"

namespace {
using State = AccountLoginState;
constexpr double kKeyboardRoom = 216;
constexpr double kFormTop = 44;
}  // namespace

// One hook serves the whole process. It is returned by reference so that it can be assigned from
// outside.
UCChangePasswordController::LegacyPasswordChange& UCChangePasswordController::legacyPasswordChange() {
    static LegacyPasswordChange hook;
    return hook;
}

UCChangePasswordController::UCChangePasswordController() = default;
UCChangePasswordController::~UCChangePasswordController() = default;

std::vector<std::string> UCChangePasswordController::arrayTxtfIndicators() const {
    return {UCText("old password:"), UCText("New password:"), UCText("Confirm password:")};
}

void UCChangePasswordController::viewDidLoad() {
    UCListViewController::viewDidLoad();
    ui::View& root = *view();
    sv_ = std::make_shared<ui::ScrollView>(root.bounds());
    root.addSubview(sv_);
    // The form starts below the strip where a refusal is told (36 points at the top of the screen),
    // so the message never lies over the old password's row.
    tv_ = std::make_shared<ui::TableView>(ui::Rect(15, kFormTop, 290, 138), ui::TableViewStyle::Plain);
    dressFormTable(*tv_);
    sv_->addSubview(tv_);
    // The table ends at 44 + 138 = 182 and the button begins at 197, 15 points below it.
    btnSubmit_ = uclook::makeActionButton(ui::Rect(15, kFormTop + 153, 290, 36), UCText("submit new password"));
    btnSubmit_->setBackgroundImage(kit::stretchable(ui::Image::imageNamed("backup_button_click.png"), 5, 0));
    btnSubmit_->addTarget(this, [this] { buttonTouchUpInside(); }, ui::ControlEventTouchUpInside);
    sv_->addSubview(btnSubmit_);
    sv_->setContentSize({320, kFormTop + 191});
}

void UCChangePasswordController::viewWillAppear(bool animated) {
    UCListViewController::viewWillAppear(animated);
    setNavigationTitle(UCText("change password"));
}

std::shared_ptr<ui::TableViewCell> UCChangePasswordController::cellForRowAtIndexPath(ui::TableView& table,
                                                                                     ui::IndexPath indexPath) {
    // The cast is unchecked and relies on the base making a UCStepViewCell for each row.
    auto cell = std::static_pointer_cast<UCStepViewCell>(UCListViewController::cellForRowAtIndexPath(table, indexPath));
    static const char* const kPlaceholders[] = {"old password notice", "please input your new password",
                                                "comfirm password notice"};
    // Set after the base call, which turns secure entry off on each new cell.
    cell->textField().setSecureTextEntry(true);
    if (indexPath.row >= 0 && indexPath.row < 3) cell->textField().setPlaceholder(UCText(kPlaceholders[indexPath.row]));
    return cell;
}

void UCChangePasswordController::textFieldDidBeginEditing(ui::TextField&) {
    ui::Rect f = sv_->frame();
    // Worked out from the view's height, not from the current frame, so moving from field to field
    // does not shrink it again: a view 460 points high gives 244 each time.
    f.size.height = view()->bounds().height() - kKeyboardRoom;
    sv_->setFrame(f);
}

void UCChangePasswordController::buttonTouchUpInside() {
    const std::string oldPassword = fieldText(*tv_, {0, 0});
    const std::string newPassword = fieldText(*tv_, {0, 1});
    // The first failing check is told and nothing is sent. The old password goes through the same
    // format check as the new one.
    for (const std::string* password : {&oldPassword, &newPassword})
        if (auto message = FormatterCheck::validatePwd(*password)) return showCustomAlertViewWithMsg(*message);
    // The confirmation needs no format check of its own, since it has to equal a new password that
    // has just passed.
    if (fieldText(*tv_, {0, 2}) != newPassword) return showCustomAlertViewWithMsg(UCText("password not consistent"));
    if (isWeakPassword(newPassword)) return showCustomAlertViewWithMsg(UCText("password is weak"));

    showRequestIndicatorWithTitle(UCText("change passward..."), "");
    const std::string account = State::account();
    const std::string oldDigest = ucaccount::md5Lower(oldPassword), newDigest = ucaccount::md5Lower(newPassword);
    // Read once here and handed to changed, so that the reply is treated by the same kind of
    // account that the request was made for.
    const bool legacy = Configuration::objectForKey(State::kNotActivated).truth();
    Request request;
    if (legacy) {
        // The hook is copied when the request is built. An unset hook gives no reply, which
        // changed tells as a network error.
        request = [account, oldDigest, newDigest, change = legacyPasswordChange()]() -> UCReply {
            return change ? change(account, oldDigest, newDigest) : std::nullopt;
        };
    } else {
        request = [account, oldDigest, newDigest] {
            return UserCenterRequest::changePasswordSyncWithUser(account, oldDigest, newDigest);
        };
    }
    sendRequest(std::move(request), [this, legacy, newDigest](const UCReply& reply) { changed(reply, legacy, newDigest); });
}

// Three outcomes: no reply, a refusal by a nonzero errno, or success. Both failures take the
// overlay down at once and leave the screen open for another try.
void UCChangePasswordController::changed(const UCReply& reply, bool legacy, const std::string& newDigest) {
    if (!reply) {
        hideRequestIndicator();
        return showCustomAlertViewWithMsg(UCText("network error"));
    }
    if (State::integerValue((*reply)["errno"]) != 0) {
        hideRequestIndicator();
        const std::string message = (*reply)["errmsg"].asString("");
        // A refusal without a text of its own ends silently.
        if (!message.empty()) showCustomAlertViewWithMsg(message);
        return;
    }
    // The backup service knows a legacy account by this digest from now on.
    if (legacy) Configuration::setObject(fnd::Value(newDigest), State::kLoginPassWord);
    // The overlay is kept and its text becomes the success notice, which stays for kDoneDelay, 1.5
    // seconds.
    hud()->setText(UCText("passward has been changed"));
    // The block holds a shared pointer, so the screen still exists when the delayed call runs,
    // even if it has been left meanwhile.
    auto self = selfAs<UCChangePasswordController>();
    fnd::DispatchQueue::main()->after(kDoneDelay, [self] { self->changeDone(); });
}

void UCChangePasswordController::changeDone() {
    hideRequestIndicator();
    goBackAfterUCStepDone();
}
