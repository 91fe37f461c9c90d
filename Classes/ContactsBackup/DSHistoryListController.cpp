/*
 * Lists the backup records of one type and restores or deletes the one the user picks. A tap keeps
 * the record and asks for confirmation, after which a background task downloads it and restores
 * its items; a deletion runs in a background task that sends the command and then reads the list
 * again. Both tasks hold the screen by a shared pointer and return to the main queue for alerts,
 * the table and its rows, and to end the task. On service code 3 both log the account out and lead
 * to the login.
 */
#include "ContactsBackup/DSHistoryListController.h"

#include <algorithm>

#include "AppShell/AccountLoginState.h"
#include "ContactsBackup/DSNetworkAPIDelete.h"
#include "ContactsBackup/DSNetworkAPIInventory.h"
#include "ContactsBackup/DSNetworkAPIRestore.h"
#include "ContactsBackup/DSNormalCell.h"
#include "ContactsBackup/DSRestoreViewController.h"
#include "ContactsBackup/DSScreenSupport.h"
#include "ContactsBackup/DSTransferTypeConfigration.h"
#include "ContactsBackup/HumanReadable.h"
#include "ContactsBackup/MutableString+DSBackup.h"
#include "ContactsBackup/ViewController+BackupLogin.h"
#include "Foundation/Bundle.h"
#include "Foundation/Clock.h"
#include "Foundation/DateFormatter.h"
#include "Foundation/Format.h"
#include "TrelvaneWorks/NavigationController.h"
#include "UI/Button.h"
#include "UI/Image.h"
#include "UI/ImageView.h"
#include "UI/Label.h"

namespace {
using fnd::localizedString;
// How long the outcome of a deletion stays readable before the task ends.
constexpr double kListMessageSeconds = 2;

// Reads a number the service sends as text. Empty, non-numeric or overflowing text gives 0 instead
// of an exception, and trailing characters are ignored: "12ab" gives 12.
long long decimal(const std::string& text) {
    try {
        return std::stoll(text);
    } catch (...) {
        return 0;
    }
}
}  // namespace

DSHistoryListController::DSHistoryListController()
    : restoreAPI_(std::make_shared<DSNetworkAPIRestore>()),
      deleteAPI_(std::make_shared<DSNetworkAPIDelete>()),
      inventoryAPI_(std::make_shared<DSNetworkAPIInventory>()) {
    setTitle(localizedString("查看历史记录"));
}

DSHistoryListController::~DSHistoryListController() {
    // The alert and the table point back at this screen without owning it, and either may still be
    // held elsewhere when it goes. The table is null if the view was never loaded.
    if (alert_) alert_->setDelegate(nullptr);
    if (table_) table_->setDataSource(nullptr), table_->setDelegate(nullptr);
}

void DSHistoryListController::viewDidLoad() {
    table_ = std::make_shared<ui::TableView>(ui::Rect(0, 0, 320, view()->bounds().height() - 44), ui::TableViewStyle::Grouped);
    table_->setBackgroundColor(ui::Color::clear());
    table_->setBackgroundView(nullptr);
    table_->setDataSource(this);
    table_->setDelegate(this);
    view()->addSubview(table_);
}

void DSHistoryListController::viewWillAppear(bool animated) {
    ui::ViewController::viewWillAppear(animated);
    // Under another kind of navigation controller there is no Edit button and rightButton_ stays
    // null, hence the checks wherever it is used.
    auto* nav = dynamic_cast<NavigationController*>(navigationController());
    if (nav) {
        nav->setTitle(title());
        rightButton_ = nav->setRightButtonTitle(localizedString("Edit"), this, [this] { rightButtonTapped(); });
    }
    // Comes after the button is made, since counting the rows also decides whether the button
    // shows.
    table_->reloadData();
}

void DSHistoryListController::viewWillDisappear(bool animated) {
    ui::ViewController::viewWillDisappear(animated);
    // The next appearance makes a new button titled "Edit", so the table must not still be in
    // editing mode then.
    table_->setEditing(false, true);
    if (auto* nav = dynamic_cast<NavigationController*>(navigationController())) nav->setRightButton(nullptr, false);
    rightButton_.reset();
}

int DSHistoryListController::numberOfRowsInSection(ui::TableView&, int) {
    // Hides Edit when there is nothing to delete. It sits here so that a reload or a row deletion,
    // which makes the table count again, also updates the button.
    if (rightButton_) rightButton_->setHidden(tableDataArray_.empty());
    return int(tableDataArray_.size());
}

std::string DSHistoryListController::dateText(const Record& record) const {
    fnd::DateFormatter formatter;
    formatter.setDateStyle(fnd::DateFormatter::Style::Medium);
    formatter.setTimeStyle(fnd::DateFormatter::Style::Medium);
    // The time stamp is in seconds since 1970; an unreadable one therefore shows as the start of
    // 1970.
    return formatter.stringFromDate(fnd::Date::fromUnix(double(decimal(record.timeStamp))));
}

std::string DSHistoryListController::detailText(const Record& record) const {
    std::string count;
    // The comment carries the item count as text: "12" on a calendar record gives the name for
    // "Schedules" with 12. Without a comment only the size is shown.
    if (!record.comment.empty()) {
        const std::string title = DSTransferTypeConfigration::sharedTransferTypeConfigration().row(typeID_)["Title"].asString("");
        const std::string name = localizedString(title == "Calendar" ? "Schedules" : title);
        count = fnd::format(localizedString("%@数量：%d"), {name, int(decimal(record.comment))});
    }
    // The size formatter takes 32 bits, so larger sizes are capped rather than wrapped to a
    // negative number: 3000000000 becomes 2147483647.
    const auto bytes = std::int32_t(std::clamp<long long>(decimal(record.size), INT32_MIN, INT32_MAX));
    return fnd::format("[ %@ ] %@", {HumanReadable::humanReadableForByte(bytes), count});
}

std::shared_ptr<ui::TableViewCell> DSHistoryListController::cellForRowAtIndexPath(ui::TableView& table, ui::IndexPath indexPath) {
    auto cell = table.dequeueReusableCellWithIdentifier("Cell");
    if (!cell) {
        cell = std::make_shared<ui::TableViewCell>(ui::TableViewCellStyle::Subtitle, "Cell");
        cell->detailTextLabel()->setTextColor(DSNormalCell::detailColor());
        // The rows describe the user's own backups; the delete button may shorten them.
        cell->textLabel()->setShowsUserData(true);
        cell->detailTextLabel()->setShowsUserData(true);
    }
    const Record& record = tableDataArray_.at(std::size_t(indexPath.row));
    const fnd::Value& row = DSTransferTypeConfigration::sharedTransferTypeConfigration().row(typeID_);
    cell->imageView()->setImage(ui::Image::imageNamed(row["Icon"].asString("")));
    cell->textLabel()->setText(dateText(record));
    cell->detailTextLabel()->setText(detailText(record));
    return cell;
}

std::optional<std::string> DSHistoryListController::titleForDeleteConfirmationButtonForRowAtIndexPath(ui::TableView&, ui::IndexPath) {
    return localizedString("Delete");
}

void DSHistoryListController::rightButtonTapped() {
    table_->setEditing(!table_->isEditing(), true);
    // Read after the toggle, so the title names what the next tap will do.
    if (rightButton_) rightButton_->setTitle(localizedString(table_->isEditing() ? "Done" : "Edit"));
}

bool DSHistoryListController::canBePicked(int type) const { return dsjob::typeAuthorized(*this, type); }

void DSHistoryListController::showAlert(std::shared_ptr<ui::AlertView> alert, int tag) {
    // Detaches the alert being replaced, so a late tap on it can no longer start a restore or open
    // the login.
    if (alert_) alert_->setDelegate(nullptr);
    alert_ = std::move(alert);
    // Set before showing, because the click handler tells the alerts apart by tag alone.
    alert_->setTag(tag);
    alert_->show();
}

void DSHistoryListController::didSelectRowAtIndexPath(ui::TableView& table, ui::IndexPath indexPath) {
    table.deselectRowAtIndexPath(indexPath, true);
    if (std::size_t(indexPath.row) >= tableDataArray_.size()) return;
    // Keeps the record itself rather than its row, so a list that changes while the alert is open
    // cannot switch the record being confirmed.
    recordSelected_ = tableDataArray_[std::size_t(indexPath.row)];
    // Login is checked before permission; a user who is not logged in gets no confirmation and no
    // restore from this tap.
    if (!DSNetworkAPI::hadLogin()) return goToBackupLogin(*this);
    if (canBePicked(typeID_)) {
        const std::string message = fnd::format(
            localizedString("Are you sure restore %@ record, restoring will modify the local data, are you sure?"),
            {dateText(*recordSelected_)});
        showAlert(std::make_shared<ui::AlertView>("", message, this, localizedString("Cancel"),
                                                  std::vector<std::string>{localizedString("button OK")}),
                  kConfirmTag);
        return;
    }
    // The type whose permission is missing, by its place in the type list.
    const fnd::Array& rows = DSTransferTypeConfigration::sharedTransferTypeConfigration().configrationArray();
    // The calendar is expected second in the list and the other type first. A list too short for
    // the index gives an empty name instead of an out-of-range read.
    const std::size_t at = typeID_ == dsjob::kCalendar ? 1 : 0;
    const std::string title = at < rows.size() ? localizedString(rows[at]["Title"].asString("")) : std::string();
    showAlert(std::make_shared<ui::AlertView>(localizedString("Can not restore"),
                                              fnd::format(localizedString("Authorize the app to access %@"), {title}), nullptr,
                                              localizedString("button OK")),
              0);
}

void DSHistoryListController::alertViewClickedButtonAtIndex(ui::AlertView& alert, int buttonIndex) {
    // Button 0 is the only button of the logged-out alert, but Cancel in the confirmation; the tag
    // check keeps the two apart.
    if (alert.tag() == kLoggedOutTag && buttonIndex == 0) goToBackupLogin(*this);
    if (alert.tag() == kConfirmTag && buttonIndex == alert.firstOtherButtonIndex()) restoreWithRecordSelected();
}

void DSHistoryListController::restoreWithRecordSelected() {
    if (!recordSelected_) return;
    // The captured pointer keeps the screen alive until the task is done, even if the user leaves
    // it. The record is copied, so a later selection does not affect a running restore.
    auto self = std::static_pointer_cast<DSHistoryListController>(shared_from_this());
    bgTask_ = BackgroundTaskHelper::beginBackgroundTaskWithHandler([self, record = *recordSelected_] { self->restoreRecordBlock(record); },
                                                                   true);
}

// Runs on the background task: downloads the record, restores its items, then shows the report on
// the main queue. All outcomes reach that last step, which is also where the background task is
// ended.
void DSHistoryListController::restoreRecordBlock(const Record& record) {
    std::string report;
    BackgroundTaskHelper::setTitle(localizedString("正在下载数据..."), "", true);
    const fnd::Array info{fnd::Value(fnd::Dictionary{{backupitem::kType, fnd::Value(typeID_)},
                                                     {backupitem::kRecordID, fnd::Value(decimal(record.recordId))}})};
    const auto result = restoreAPI_->downloadDataWithInfo(info);
    const bool lostSession = result && result->code == 3;
    std::size_t restored = 0;
    // A success code without items is treated like no answer at all, which also keeps the loop
    // below from dereferencing a missing list.
    if (!result || (result->code == 0 && !result->items())) {
        appendNewLineString(report, localizedString("connect server error"));
    } else if (result->code != 0) {
        if (lostSession) AccountLoginState::logout();
        appendNewLineString(report, result->desc);
    } else {
        BackgroundTaskHelper::setTitle(localizedString("正在恢复数据..."), "", true);
        // An item that fails does not stop those after it. With two items and one failure,
        // restored is 1 and the title is still "Restore Done".
        for (const fnd::Value& item : *result->items())
            if (dsjob::restoreItem(item, this, report, "%@：恢复失败。")) ++restored;
    }
    auto self = std::static_pointer_cast<DSHistoryListController>(shared_from_this());
    const std::int64_t traffic = result ? result->networkUsage : 0;
    // The lambda is mutable because the traffic line is appended to its own copy of the report.
    dsjob::onMain([self, report, traffic, lostSession, restored]() mutable {
        dsjob::appendTrafficLine(report, traffic);
        // A restore that brought nothing back says so in its title.
        const char* title = restored > 0 ? "Restore Done" : "Restore failure";
        // Only the lost-session alert gets a delegate and its tag, so that its button leads to the
        // login; other results are just dismissed.
        self->showAlert(std::make_shared<ui::AlertView>(localizedString(title), report, lostSession ? self.get() : nullptr,
                                                        localizedString("button OK")),
                        lostSession ? kLoggedOutTag : 0);
        BackgroundTaskHelper::endBackgroundTask(self->bgTask_);
    });
}

void DSHistoryListController::dataManagerDidProcessedNum(DSDataManager& manager, std::int32_t done, std::int32_t total) {
    showRestoreProgress(manager, done, total);
}

void DSHistoryListController::commitEditingStyle(ui::TableView&, ui::TableViewCellEditingStyle, ui::IndexPath indexPath) {
    if (!DSNetworkAPI::hadLogin()) return goToBackupLogin(*this);
    if (std::size_t(indexPath.row) >= tableDataArray_.size()) return;
    // As with a restore, the task holds the screen and a copy of the record, since the row number
    // may mean another record by the time it runs.
    auto self = std::static_pointer_cast<DSHistoryListController>(shared_from_this());
    bgTask_ = BackgroundTaskHelper::beginBackgroundTaskWithHandler(
        [self, record = tableDataArray_[std::size_t(indexPath.row)]] { self->deleteRecordBlock(record); }, true);
}

// Runs on the background task. A failed deletion leaves the list alone; a successful one removes
// the row at once, then replaces the list with what the service now holds. Messages go to the
// task's title, and a lost session in either request is remembered in loginDue until the end.
void DSHistoryListController::deleteRecordBlock(const Record& record) {
    std::string report;
    bool loginDue = false;
    BackgroundTaskHelper::setTitle(localizedString("正在发送删除指令..."), "", true);
    const auto deleted = deleteAPI_->deleteType(typeID_, record.recordId);
    auto self = std::static_pointer_cast<DSHistoryListController>(shared_from_this());
    if (!deleted) {
        report = localizedString("connect server error");
    } else if (deleted->code != 0) {
        report = deleted->desc;
        if (deleted->code == 3) AccountLoginState::logout(), loginDue = true;
    } else {
        dsjob::onMain([self, id = record.recordId] {
            auto& rows = self->tableDataArray_;
            // Looks the record up again by id, because the list may have changed since the
            // deletion was asked for; if it is gone, there is no row to remove.
            auto it = std::find_if(rows.begin(), rows.end(), [&](const Record& r) { return r.recordId == id; });
            if (it == rows.end()) return;
            const int row = int(it - rows.begin());
            // The array must shrink before the table is told: the table compares its row count
            // with the data source. Removing row 2 of 5 has to leave 4 records when it asks.
            rows.erase(it);
            self->table_->deleteRowsAtIndexPaths({{0, row}}, ui::TableViewRowAnimation::Fade);
        });
        BackgroundTaskHelper::setTitle(localizedString("Historic Logs Loading..."), localizedString("Historic download again"), true);
        const auto listed = inventoryAPI_->inventoryForType(typeID_);
        std::string message;
        if (!listed) {
            message = localizedString("connect server error");
        } else if (listed->code == 0 && listed->inventory()) {
            dsjob::onMain([self, records = listed->inventory()->records]() mutable {
                self->tableDataArray_ = std::move(records);
                // The whole list was replaced, so single row changes no longer describe it and the
                // table is reloaded.
                self->table_->reloadData();
            });
        } else if (listed->code == 0) {
            message = localizedString("历史记录为空");
        } else {
            message = listed->desc;
            if (listed->code == 3) AccountLoginState::logout(), loginDue = true;
        }
        // Codes 0 and 4 both count as an answer about the history, and their message goes under
        // the "no history" title. After a list with records the message is empty and the title
        // stays as it was.
        if (listed && (listed->code == 0 || listed->code == 4)) {
            if (!message.empty()) BackgroundTaskHelper::setTitle(localizedString("没有历史备份记录"), message, false);
        } else {
            BackgroundTaskHelper::setTitle(localizedString("Retrieve history failed"), message, false);
        }
    }
    // Only for a deletion that failed; after a successful one the listing above has already set
    // its own message.
    if (!deleted || deleted->code != 0) BackgroundTaskHelper::setTitle(localizedString("删除失败"), report, false);
    // Blocks the background thread, not the main one, and applies to successful deletions too.
    fnd::Clock::sleep(kListMessageSeconds);
    dsjob::onMain([self, loginDue] {
        // Left until now so that the user can read the message before the login opens.
        if (loginDue) goToBackupLogin(*self);
        BackgroundTaskHelper::endBackgroundTask(self->bgTask_);
    });
}
