/*
 * Takes the checked types through a confirmation to a download and a restore, then reports the
 * outcome. The picker's button ends in typePickerControllerDidFinishWithArray, which only asks;
 * dismissing that alert with OK starts restoreSelectedItems, which hands restoreJob to a
 * background task. The job gathers its result lines and failure count locally and goes back to the
 * main queue for the closing alert and the end of the task. alert_ holds the latest alert, and its
 * tag tells the dismissal handler what comes next.
 */
#include "ContactsBackup/DSRestoreViewController.h"

#include <set>

#include "AppShell/AccountLoginState.h"
#include "ContactsBackup/DSNetworkAPIRestore.h"
#include "ContactsBackup/DSTransferTypeConfigration.h"
#include "ContactsBackup/MutableString+DSBackup.h"
#include "ContactsBackup/ViewController+BackupLogin.h"
#include "Foundation/Bundle.h"
#include "Foundation/Format.h"
#include "Foundation/NotificationCenter.h"
#include "UI/Application.h"
#include "UI/Button.h"
#include "UI/Label.h"

namespace {
using fnd::localizedString;
}

void showRestoreProgress(const DSDataManager& manager, std::int32_t done, std::int32_t total) {
    BackgroundTaskHelper::setTitle(localizedString("正在恢复数据..."),
                                   fnd::format("%@%@/%@", {manager.des(), std::to_string(done), std::to_string(total)}), true);
}

DSRestoreViewController::DSRestoreViewController() : restoreAPI_(std::make_shared<DSNetworkAPIRestore>()) {
    setDelegate(this);
    setTitle(localizedString("Restore data"));
}

// The observer block and the alert both hold a bare pointer to this controller, so they are
// detached before it goes.
DSRestoreViewController::~DSRestoreViewController() {
    fnd::NotificationCenter::defaultCenter().removeObserversFor(this);
    if (alert_) alert_->setDelegate(nullptr);
}

void DSRestoreViewController::viewDidLoad() {
    // The base goes first because it creates the button and the warning label that the next two
    // calls use.
    DSTypePickerController::viewDidLoad();
    actionButton().setTitle(localizedString("Restore"));
    showIndicator();
}

void DSRestoreViewController::viewWillAppear(bool animated) {
    DSTypePickerController::viewWillAppear(animated);
    reloadChoices(false);
    // Removing first keeps a single registration when the screen appears twice without
    // disappearing in between.
    fnd::NotificationCenter::defaultCenter().removeObserversFor(this);
    fnd::NotificationCenter::defaultCenter().addObserverFor(this, ui::ApplicationDidBecomeActiveNotification, nullptr,
                                                            [this](const fnd::Notification&) {
                                                                // Permissions can change in the system settings
                                                                // while the app is in the background, so the checks
                                                                // and the warning are worked out again on return.
                                                                reloadChoices(false);
                                                                showIndicator();
                                                            });
}

void DSRestoreViewController::viewWillDisappear(bool animated) {
    DSTypePickerController::viewWillDisappear(animated);
    fnd::NotificationCenter::defaultCenter().removeObserversFor(this);
}

bool DSRestoreViewController::canBePicked(int type) { return dsjob::typeAuthorized(*this, type); }

void DSRestoreViewController::showIndicator() {
    // The order is fixed by showAuthorisationWarning, which picks entry bits - 1: the third one
    // serves the case of both bits set.
    static const char* const kWarnings[] = {
        "Can not restore your addresses, You must athorize the app can access your addresses",
        "Can not restore your calendars, You must athorize the app can access your calendars",
        "Can not restore your addresses and calendars, You must athorize the app can access your addresses and calendars",
    };
    showAuthorisationWarning(kWarnings);
}

std::shared_ptr<ui::TableViewCell> DSRestoreViewController::cellForRowAtIndexPath(ui::TableView& table, ui::IndexPath indexPath) {
    auto cell = std::static_pointer_cast<DSNormalCheckCell>(DSTypePickerController::cellForRowAtIndexPath(table, indexPath));
    // Runs for pickable rows too, since a reused cell keeps the look of its former row.
    dressRow(*cell, canBePicked(typeIdAt(indexPath.row)));
    return cell;
}

void DSRestoreViewController::didSelectRowAtIndexPath(ui::TableView& table, ui::IndexPath indexPath) {
    DSTypePickerController::didSelectRowAtIndexPath(table, indexPath);
    // The base has already toggled the row, so this stores the new state; called before it, the
    // old state would be saved.
    setCheckValueWithBackupFlag(false, indexPath);
}

void DSRestoreViewController::showAlert(std::shared_ptr<ui::AlertView> alert, int tag) {
    // An alert that is replaced must not report its dismissal any more, or a stale confirmation
    // could still start a restore.
    if (alert_) alert_->setDelegate(nullptr);
    alert_ = std::move(alert);
    alert_->setTag(tag);
    alert_->show();
}

void DSRestoreViewController::typePickerControllerDidFinishWithArray(DSTypePickerController&, const std::vector<int>& types) {
    // Login is checked before the selection, so a user who is not logged in goes to the login even
    // with nothing checked.
    if (!DSNetworkAPI::hadLogin()) return goToBackupLogin(*this);
    if (types.empty()) return showCustomAlertViewWithMsg(localizedString("please select the types which you want to restore"), 0);
    showAlert(std::make_shared<ui::AlertView>(
                  localizedString("Velto Contact Alert"),
                  localizedString("Restoring contacts or calendars will modify your local data, do you want to continue?"),
                  this, localizedString("Cancel"), std::vector<std::string>{localizedString("button OK")}),
              kConfirmTag);
}

void DSRestoreViewController::restoreSelectedItems() {
    std::vector<int> types;
    // Read anew because the alert carries no types, and a return to the app while it is open
    // reloads the checks.
    for (int row : checkedIndexSet()) types.push_back(typeIdAt(row));
    if (types.empty()) return showCustomAlertViewWithMsg(localizedString("please select the types which you want to restore"), 0);
    // The shared pointer in the handler keeps the controller alive during the job, even if the
    // user leaves the screen.
    auto self = std::static_pointer_cast<DSRestoreViewController>(shared_from_this());
    bgTask_ = BackgroundTaskHelper::beginBackgroundTaskWithHandler([self, types] { self->restoreJob(types); }, true);
}

void DSRestoreViewController::restoreJob(const std::vector<int>& types) {
    dsjob::countIfJoined(8003);
    BackgroundTaskHelper::setTitle(localizedString("正在下载数据..."), "", true);
    fnd::Array info;
    for (int type : types) {
        info.push_back(fnd::Value(fnd::Dictionary{{backupitem::kType, fnd::Value(type)}, {backupitem::kRecordID, fnd::Value(-1)}}));
        if (type == dsjob::kContacts) dsjob::countIfJoined(8006);
        if (type == dsjob::kCalendar) dsjob::countIfJoined(8007);
    }
    const auto result = restoreAPI_->downloadDataWithInfo(info);
    const auto& config = DSTransferTypeConfigration::sharedTransferTypeConfigration();
    std::string text;
    std::size_t failures = 0;
    if (!result) {
        appendNewLineString(text, localizedString("connect server error"));
        failures = types.size();
    } else if (result->code != 0) {
        // The service's refusal, or the client's own code for a download that does not read.
        if (result->code == 3) AccountLoginState::logout();
        appendNewLineString(text, result->desc);
        failures = types.size();
    } else {
        // Code 0 without items (no backup of any type asked for, or a checksum that does not
        // match) restores nothing and adds no line.
        if (const fnd::Array* items = result->items()) {
            // Types that came back, whether or not their restore worked, so that a failed one does
            // not get the "no backup" line as well. With types 1 and 8 asked for and only type 1
            // returned, type 8 gets that line and failures does not grow.
            std::set<int> restored;
            BackgroundTaskHelper::setTitle(localizedString("正在恢复数据..."), "", true);
            for (const fnd::Value& item : *items) {
                restored.insert(int(item[backupitem::kType].asInt(0)));
                if (!dsjob::restoreItem(item, this, text, "%@：恢复失败")) ++failures;
            }
            for (int type : types)
                if (!restored.count(type))
                    appendNewLineFormat(text, localizedString("%@：没有备份过"), {localizedString(config.row(type)["Title"].asString(""))});
        }
    }
    auto self = std::static_pointer_cast<DSRestoreViewController>(shared_from_this());
    const std::int64_t traffic = result ? result->networkUsage : 0;
    const bool loggedOut = result && result->code == 3;
    const std::size_t typeCount = types.size();
    // The alert belongs on the main thread, and bgTask_ is read only in this block. The block owns
    // copies of what it shows; mutable lets it append the traffic line to its text.
    dsjob::onMain([self, text, traffic, failures, loggedOut, typeCount]() mutable {
        if (typeCount > 0)
            dsjob::appendTrafficLine(text, traffic);
        else
            text = localizedString("请选择需要恢复的数据。");
        // Of two types, two failures give "Restore failure", while one gives "Restore Done" with
        // the failed type named in the text.
        const char* title = typeCount > 0 && failures >= typeCount ? "Restore failure" : "Restore Done";
        self->showAlert(std::make_shared<ui::AlertView>(localizedString(title), text, loggedOut ? self.get() : nullptr,
                                                        localizedString("button OK")),
                        loggedOut ? kLoggedOutTag : 0);
        BackgroundTaskHelper::endBackgroundTask(self->bgTask_);
    });
}

void DSRestoreViewController::dataManagerDidProcessedNum(DSDataManager& manager, std::int32_t done, std::int32_t total) {
    showRestoreProgress(manager, done, total);
}

// In the confirmation index 0 is Cancel and 1 is OK; in the logged-out alert index 0 is the single
// button. A plain result has tag 0 and matches neither.
void DSRestoreViewController::alertViewDidDismissWithButtonIndex(ui::AlertView& alert, int buttonIndex) {
    if (alert.tag() == kConfirmTag && buttonIndex == 1) restoreSelectedItems();
    if (alert.tag() == kLoggedOutTag && buttonIndex == 0) goToBackupLogin(*this);
}
