/*
 * Lets the user choose data types and uploads them one after another in a background task. When
 * the picker finishes, the controller asks for a login if there is none, then looks at locally
 * stored reminder dates and contacts the server about the account only if one is due. The outcome
 * leads either to an account screen or to backupJob. The job reads each type through its data
 * manager, uploads it, gathers a line of text for it and passes work on the interface to
 * dsjob::onMain. backupNum_ links reading and storing: the manager's progress calls write it, and
 * the job saves it after a successful upload.
 */
#include "ContactsBackup/DSBackupViewController.h"

#include "AccountCentre/UCModifyUserNameController.h"
#include "AccountCentre/UCStartActivateController.h"
#include "AccountCentre/UserCenterRequest.h"
#include "AppShell/AccountLoginState.h"
#include "AppShell/Configuration.h"
#include "AppShell/LocalNotificationSchedule.h"
#include "AppShell/SysUtils.h"
#include "ContactsBackup/DSNetworkAPIBackup.h"
#include "ContactsBackup/DSTransferTypeConfigration.h"
#include "ContactsBackup/MutableString+DSBackup.h"
#include "ContactsBackup/RequestURL.h"
#include "ContactsBackup/ResponseParser.h"
#include "ContactsBackup/ViewController+BackupLogin.h"
#include "Device/EventStore.h"
#include "Foundation/Bundle.h"
#include "Foundation/Clock.h"
#include "Foundation/Format.h"
#include "Foundation/NotificationCenter.h"
#include "Foundation/Text.h"
#include "Net/URLConnection.h"
#include "UI/Application.h"
#include "UI/Button.h"
#include "UI/Label.h"
#include "UI/NavigationController.h"

namespace {
using State = AccountLoginState;
using fnd::localizedString;

// A reminder date that lies three days or more in the past.
bool reminderDue(const char* key) {
    const fnd::Value stored = Configuration::objectForKey(key);
    // No date means that no reminder is pending, not that one is overdue. fetchAccountStatus
    // relies on this when it ends a reminder by removing its key.
    if (!stored.isDate()) return false;
    return fnd::Clock::now().secondsSinceReference - stored.asDate().secondsSinceReference >=
           DSBackupViewController::kReminderSpacing;
}

// The batch report of what the uploads made; its answer is not used.
void sendBatchReport(const std::string& types, const std::string& recordIds) {
    // The request is synchronous, with a timeout of 15 seconds, so this belongs in the background
    // job and not on the main thread. If no address can be built, the report is dropped without a
    // message.
    auto url = batchBackupV2RequestURL(types, recordIds, SysUtils::platform(), "1");
    if (!url) return;
    net::URLRequest request(*url, net::CachePolicy::ReloadIgnoringLocalCacheData, 15);
    if (auto reply = net::URLConnection::sendSynchronousRequest(request)) ResponseParser().parse(*reply);
}
}  // namespace

DSBackupViewController::DSBackupViewController() : backupAPI_(std::make_shared<DSNetworkAPIBackup>()) {
    // The picker reports the chosen types to its delegate, and this screen is its own delegate.
    setDelegate(this);
    setTitle(localizedString("Backup data"));
}

DSBackupViewController::~DSBackupViewController() {
    stopObserving();
    // The alert can still be on display when the screen goes, and after a forced logout it points
    // back here.
    if (alert_) alert_->setDelegate(nullptr);
}

void DSBackupViewController::viewDidLoad() {
    DSTypePickerController::viewDidLoad();
    actionButton().setTitle(localizedString("Backup"));
    showIndicator();
}

void DSBackupViewController::viewWillAppear(bool animated) {
    DSTypePickerController::viewWillAppear(animated);
    reloadChoices(true);
    observe();
}

void DSBackupViewController::viewWillDisappear(bool animated) {
    DSTypePickerController::viewWillDisappear(animated);
    stopObserving();
}

void DSBackupViewController::observe() {
    // A token of 0 or more means the observers are already in place, so repeated appearances do
    // not register twice.
    if (eventStoreToken_ >= 0) return;
    auto& center = fnd::NotificationCenter::defaultCenter();
    auto refreshOnMain = [this](const fnd::Notification&) { refresh(); };
    center.addObserverFor(this, ui::ApplicationDidBecomeActiveNotification, nullptr, refreshOnMain);
    center.addObserverFor(this, "CalendarEventsCountDone", nullptr, refreshOnMain);
    eventStore_ = dev::EventStore::create();
    std::weak_ptr<ui::ViewController> weak = weak_from_this();
    // The store's callback keeps only a weak reference and moves to the main thread before it
    // touches the screen; if the screen has gone by then, nothing happens.
    eventStoreToken_ = eventStore_->registerChangeCallback([weak] {
        dsjob::onMain([weak] {
            if (auto self = std::static_pointer_cast<DSBackupViewController>(weak.lock())) self->refresh();
        });
    });
}

// The token is handed back before the store that issued it is released. Resetting it to -1 lets
// observe register again, and makes a second call harmless, as from viewWillDisappear and then the
// destructor.
void DSBackupViewController::stopObserving() {
    fnd::NotificationCenter::defaultCenter().removeObserversFor(this);
    if (eventStore_ && eventStoreToken_ >= 0) eventStore_->unregisterChangeCallback(eventStoreToken_);
    eventStoreToken_ = -1;
    eventStore_.reset();
}

// Both the counts and the permissions can change while the app is in the background, so the
// warning is renewed together with the rows.
void DSBackupViewController::refresh() {
    reloadChoices(true);
    showIndicator();
}

// The configuration row names the manager class, which is asked for its count. No answer becomes
// 0, but a negative count passes through, which is why the callers here test for more than 0 or
// clamp the figure for display.
std::int32_t DSBackupViewController::itemNumberOfType(int type) {
    const fnd::Value& row = DSTransferTypeConfigration::sharedTransferTypeConfigration().row(type);
    return DSDataManager::dataItemNumForClassName(row["DataManagerClass"].asString("")).value_or(0);
}

void DSBackupViewController::showIndicator() {
    // The order is addresses, calendars, both. The array is handed over without any keys, so the
    // position alone tells the texts apart.
    static const char* const kWarnings[] = {
        "Can not backup your addresses, You must athorize the app can access your addresses",
        "Can not backup your calendars, You must athorize the app can access your calendars",
        "Can not backup your addresses and calendars, You must athorize the app can access your addresses and calendars",
    };
    showAuthorisationWarning(kWarnings);
}

std::shared_ptr<ui::TableViewCell> DSBackupViewController::cellForRowAtIndexPath(ui::TableView& table, ui::IndexPath indexPath) {
    // The cast is unchecked: the base class has to go on supplying a DSNormalCheckCell for each
    // row.
    auto cell = std::static_pointer_cast<DSNormalCheckCell>(DSTypePickerController::cellForRowAtIndexPath(table, indexPath));
    const int type = typeIdAt(indexPath.row);
    const std::string title = typeText(typeRow(indexPath.row), "Title");
    // Stays 0 while the calendar is still being counted, so dressRow treats that row like an empty
    // one until the count is done and refresh runs.
    std::int32_t count = 0;
    if (type == dsjob::kCalendar && dslook::calendarCountRunning()) {
        cell->titleLabel().setText(fnd::format("%@（%@）", {title, localizedString("Reading...")}));
    } else {
        count = itemNumberOfType(type);
        cell->titleLabel().setText(fnd::format("%@（%d）", {title, count < 0 ? 0 : count}));
    }
    dressRow(*cell, count > 0);
    return cell;
}

void DSBackupViewController::didSelectRowAtIndexPath(ui::TableView& table, ui::IndexPath indexPath) {
    DSTypePickerController::didSelectRowAtIndexPath(table, indexPath);
    // A type without items cannot be ticked by a tap, so it does not get into the selection this
    // way.
    if (itemNumberOfType(typeIdAt(indexPath.row)) > 0) setCheckValueWithBackupFlag(true, indexPath);
}

// Reads stored settings only, without the network. A pending activation takes precedence, and the
// user name is not looked at then. A result other than kStatusFine is just a reason to ask the
// server; the server's answer decides.
int DSBackupViewController::checkActivateAndModifyUser() {
    if (Configuration::objectForKey(State::kNotActivated).truth())
        return reminderDue(State::kNotActivatedDate) ? kStatusNotActivated : kStatusFine;
    return reminderDue(State::kNotSetUserDate) ? kStatusNoUserName : kStatusFine;
}

int DSBackupViewController::fetchAccountStatus() {
    const UCReply reply = UserCenterRequest::getAccountStatusSyncWithUser(State::account());
    // Without an answer the backup goes on.
    if (!reply) return kStatusFine;
    const fnd::Value& data = (*reply)["data"];
    const fnd::Value& mobile = data["mobile_user"];
    const fnd::Value& zuc = data["zuc_user"];
    // Only an account with a mobile record whose active_status is 0, and without a zuc record,
    // counts as not activated. If both records are missing it counts as activated.
    const bool activated = !zuc.isNull() || mobile.isNull() || State::integerValue(mobile["active_status"]) != 0;
    if (!activated) return kStatusNotActivated;
    // The server has settled the question, so the local flag and date go, and later backups no
    // longer ask because of them.
    Configuration::removeObjectForKey(State::kNotActivated);
    Configuration::removeObjectForKey(State::kNotActivatedDate);
    const std::string name = zuc["username"].asString("");
    // A name beginning with "VeltoU" does not count as the user's own. "VeltoU123" without a login
    // email gives kStatusNoUserName; the same name with an email gives kStatusFine and ends the
    // reminder.
    const bool ownName = !name.empty() && !fnd::text::hasPrefix(name, "VeltoU");
    if (ownName || !zuc["loginemail"].asString("").empty()) {
        Configuration::removeObjectForKey(State::kNotSetUserDate);
        return kStatusFine;
    }
    return kStatusNoUserName;
}

void DSBackupViewController::typePickerControllerDidFinishWithArray(DSTypePickerController&, const std::vector<int>& types) {
    // The selection is not passed on to the login, so the backup has to be started again
    // afterwards.
    if (!DSNetworkAPI::hadLogin()) return goToBackupLogin(*this);
    const int status = checkActivateAndModifyUser();
    if (status == kStatusFine) return beginBackupAfterAccountStatusChecking(kStatusFine, types);
    // The shared pointer keeps the screen alive until the answer has been handled, even if the
    // user leaves in the meantime.
    auto self = std::static_pointer_cast<DSBackupViewController>(shared_from_this());
    bgTask_ = BackgroundTaskHelper::beginBackgroundTaskWithHandler(
        [self, types] {
            // Waits for the server, which is why it runs inside the background task; the result is
            // handled on the main thread because it may push a screen.
            const int fetched = fetchAccountStatus();
            dsjob::onMain([self, types, fetched] {
                self->beginBackupAfterAccountStatusChecking(fetched, types);
                BackgroundTaskHelper::endBackgroundTask(self->bgTask_);
            });
        },
        true, localizedString("Checking the account status..."));
}

void DSBackupViewController::beginBackupAfterAccountStatusChecking(int status, const std::vector<int>& types) {
    ui::NavigationController* nav = navigationController();
    if (status == kStatusNoUserName) {
        // The date starts afresh before the screen opens. The next press then finds no reminder
        // due and goes on to the backup, even if the user left without setting a name.
        Configuration::setObject(fnd::Value(fnd::Clock::now()), State::kNotSetUserDate);
        auto next = std::make_shared<UCModifyUserNameController>();
        next->setModifyUserType(UCModifyUserNameController::kSetOnItsOwn);
        next->setRetVc(weak_from_this());
        if (nav) nav->pushViewController(next, true);
        return;
    }
    // As with the user name, the attempt ends here without a backup, and the chosen types are not
    // kept.
    if (status == kStatusNotActivated) {
        Configuration::setObject(fnd::Value(fnd::Clock::now()), State::kNotActivatedDate);
        auto next = std::make_shared<UCStartActivateController>();
        next->setOldUser(State::account());
        next->setOldPwd(State::passwordHash());
        next->setRetVc(weak_from_this());
        if (nav) nav->pushViewController(next, true);
        return;
    }
    // Checked after the account status, so a due reminder comes up even when nothing is selected.
    if (types.empty())
        return showCustomAlertViewWithMsg(localizedString("please select the types which you want to back them up"), 0);
    auto self = std::static_pointer_cast<DSBackupViewController>(shared_from_this());
    bgTask_ = BackgroundTaskHelper::beginBackgroundTaskWithHandler([self, types] { self->backupJob(types); }, true);
}

void DSBackupViewController::backupJob(const std::vector<int>& types) {
    dsjob::countIfJoined(8002);
    std::string text, batchTypes, batchRecords;
    std::int64_t traffic = 0;
    std::size_t failures = 0;
    bool loggedOut = false;
    const auto& config = DSTransferTypeConfigration::sharedTransferTypeConfigration();
    // Each type is read, uploaded and recorded on its own, so a failure in one leaves the others
    // to run and ends up as a line in the closing text.
    for (int type : types) {
        BackgroundTaskHelper::setTitle(localizedString("正在读取数据..."), "", true);
        if (type == dsjob::kContacts) dsjob::countIfJoined(8004);
        if (type == dsjob::kCalendar) dsjob::countIfJoined(8005);
        const fnd::Value& row = config.row(type);
        const std::string description = localizedString(row["Description"].asString(""));
        // Each type counts its own items: a type whose manager reports nothing must not take
        // over the count of the type read before it.
        backupNum_ = 0;
        std::optional<fnd::Data> data;
        // No manager, or a manager without a result, leaves data unset and counts as a failure.
        // Empty data, handled next, means there is nothing to save and is not counted as one. The
        // manager reports its progress to this object, which fills backupNum_.
        if (auto manager = dsjob::managerForType(type, this, "ReadingDescription")) data = manager->data();
        if (!data) {
            appendNewLineFormat(text, localizedString("%@：读取失败。"), {description});
            ++failures;
            continue;
        }
        if (data->empty()) {
            appendNewLineFormat(text, localizedString("%@：没有数据。"), {description});
            continue;
        }
        fnd::Array items{fnd::Value(fnd::Dictionary{{backupitem::kType, fnd::Value(type)},
                                                   {backupitem::kData, fnd::Value(std::move(*data))},
                                                   {backupitem::kComments, fnd::Value(itemNumberOfType(type))}})};
        BackgroundTaskHelper::setTitle(localizedString("正在上传数据..."), "", true);
        const auto result = backupAPI_->backupData(items);
        const std::string lead = localizedString(row["BackupDescription"].asString(""));
        if (!result) {
            appendNewLineFormat(text, "%@%@", {lead, localizedString("connect server error")});
            ++failures;
            continue;
        }
        // Added before the code is examined, so the traffic of a refused upload is included in the
        // total; an upload without any answer adds nothing.
        traffic += result->networkUsage;
        if (result->code != 0) {
            ++failures;
            // Code 3 ends the local session as well. The flag makes the closing alert report back
            // to this screen, which then opens the login.
            if (result->code == 3) State::logout(), loggedOut = true;
            appendNewLineFormat(text, "%@%@", {lead, result->desc});
            continue;
        }
        // Copied because the notification block runs later, when the next type may already have
        // reset backupNum_.
        const std::int32_t count = backupNum_;
        if (type == dsjob::kContacts) {
            // Written only after an accepted upload. The backup home compares this figure with the
            // address book to announce new contacts.
            Configuration::setInt(count, "KeyContactsNumberBackup");
            if (LocalNotificationSchedule::isHaveLocalNotificationType("BackupAddressBook")) {
                dsjob::onMain([] {
                    auto& app = ui::Application::sharedApplication();
                    app.setApplicationIconBadgeNumber(app.applicationIconBadgeNumber() - 1);
                });
                LocalNotificationSchedule::scheduleNotification(false);
            }
        } else {
            // Everything that is not contacts is stored and announced as calendar data, so a
            // further type needs its own branch here and its own notification below.
            Configuration::setInt(count, "KeyCalendarNumberBackup");
        }
        const char* note = type == dsjob::kContacts ? "BackupContactsOkNotification" : "BackupCalendarsOkNotification";
        dsjob::onMain([note, count] { fnd::NotificationCenter::defaultCenter().post(note, nullptr, fnd::Value(count)); });
        if (const auto* records = result->records())
            for (const Record& r : *records) batchTypes += r.appType + ",", batchRecords += r.recordId + ",";
        appendNewLineFormat(text, "%@%d", {lead, count});
    }
    if (!batchTypes.empty() && !batchRecords.empty()) {
        // Removes the trailing commas, leaving "1,2" and "7,9". The check above matters, since
        // pop_back must not be called on an empty string.
        batchTypes.pop_back(), batchRecords.pop_back();
        sendBatchReport(batchTypes, batchRecords);
    }
    auto self = std::static_pointer_cast<DSBackupViewController>(shared_from_this());
    const std::size_t typeCount = types.size();
    dsjob::onMain([self, text, traffic, failures, loggedOut, typeCount]() mutable {
        if (typeCount > 0)
            dsjob::appendTrafficLine(text, traffic);
        else
            text = localizedString("请选择需要备份的数据。");
        // With two types, no failure gives the success title, two give the failure title and one
        // gives "Backup Done". The test for zero comes first.
        const char* title = failures == 0 ? "Backup successfully" : failures == typeCount ? "Backup failure" : "Backup Done";
        self->alert_ = std::make_shared<ui::AlertView>(localizedString(title), text, loggedOut ? self.get() : nullptr,
                                                       localizedString("button OK"));
        self->alert_->show();
        BackgroundTaskHelper::endBackgroundTask(self->bgTask_);
    });
}

void DSBackupViewController::dataManagerDidExtractedNum(DSDataManager& manager, std::int32_t done, std::int32_t total) {
    BackgroundTaskHelper::setTitle(localizedString("正在读取数据..."),
                                   fnd::format("%@%@/%@", {manager.des(), std::to_string(done), std::to_string(total)}), true);
    // Keeps the number done, not the total, and the last call wins: after calls with 1, 2 and 3
    // the job stores 3.
    backupNum_ = done;
}

void DSBackupViewController::alertViewDidDismissWithButtonIndex(ui::AlertView& alert, int buttonIndex) {
    // Reached through the delegate, which the job sets only after a forced logout. The comparison
    // with alert_ ignores other alerts, and 0 is the index of its single button.
    if (&alert == alert_.get() && buttonIndex == 0) goToBackupLogin(*this);
}
