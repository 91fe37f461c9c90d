/*
 * Offers the backup types as rows and fetches the chosen type's backups. A tap made while logged
 * in reaches historyInventoryBlock, whose background job makes the blocking request and goes back
 * to the main thread to fill the record list controller and push it. A tap made while logged out
 * leaves its row in selectedIndex_; viewWillAppear moves it to rowToListAgain_ and viewDidAppear
 * replays the tap. One record list controller serves all types, so its records and type are set
 * before each push.
 */
#include "ContactsBackup/DSHistoryViewController.h"

#include "AppShell/AccountLoginState.h"
#include "ContactsBackup/DSHistoryListController.h"
#include "ContactsBackup/DSNetworkAPIInventory.h"
#include "ContactsBackup/DSNormalCell.h"
#include "ContactsBackup/DSScreenSupport.h"
#include "ContactsBackup/ViewController+BackupLogin.h"
#include "Foundation/Bundle.h"
#include "Foundation/Clock.h"
#include "UI/Image.h"
#include "UI/ImageView.h"
#include "UI/Label.h"
#include "UI/NavigationController.h"

namespace {
using fnd::localizedString;
// How long the job waits after setting a closing message, before it goes on to end the background
// task.
constexpr double kHistoryMessageSeconds = 2;
}  // namespace

DSHistoryViewController::DSHistoryViewController()
    : inventoryAPI_(std::make_shared<DSNetworkAPIInventory>()),
      historyListController_(std::make_shared<DSHistoryListController>()) {
    clearsSelectionTime = kClearsOnAppear;
    setTitle(localizedString("Backups"));
    table().rowHeight = kRowHeight;
}

DSHistoryViewController::~DSHistoryViewController() = default;

void DSHistoryViewController::viewDidLoad() {
    // The panel is sized from the number of types, so typeRows() has to be ready by now.
    const dslook::Panel panel = dslook::addPanel(*view(), int(typeRows().size()), kRowHeight, this, this);
    setTable(panel.table);
    imgvTableBg_ = panel.background;
    selectedIndex_ = -1;
}

void DSHistoryViewController::viewWillAppear(bool animated) {
    DSTypeListViewController::viewWillAppear(animated);
    table().reloadData();
    // Back from the login screen: the type chosen before it is listed without a second tap.
    rowToListAgain_ = DSNetworkAPI::hadLogin() ? selectedIndex_ : -1;
    // Cleared whether or not the login succeeded, so a row waits for one return only. With row 2
    // tapped while logged out, a return after login gives rowToListAgain_ 2; a return without
    // login gives -1 and the choice is dropped.
    selectedIndex_ = -1;
}

void DSHistoryViewController::viewDidAppear(bool animated) {
    DSTypeListViewController::viewDidAppear(animated);
    if (rowToListAgain_ < 0) return;
    const ui::IndexPath row{0, rowToListAgain_};
    // Cleared before the replay, so that the next appearance does not list the type again.
    rowToListAgain_ = -1;
    // Selecting the row again shows which type is loading and gives the failure branch of
    // historyInventoryBlock a selection to clear.
    table().selectRowAtIndexPath(row, false, ui::TableViewScrollPosition::None);
    didSelectRowAtIndexPath(table(), row);
}

std::shared_ptr<ui::TableViewCell> DSHistoryViewController::cellForRowAtIndexPath(ui::TableView& table, ui::IndexPath indexPath) {
    auto cell = std::dynamic_pointer_cast<DSNormalCell>(table.dequeueReusableCellWithIdentifier("PickerCell"));
    if (!cell) {
        cell = std::make_shared<DSNormalCell>(ui::TableViewCellStyle::Subtitle, "PickerCell");
        cell->selectionStyle = ui::TableViewCellSelectionStyle::Gray;
    }
    const fnd::Value& row = typeRow(indexPath.row);
    cell->titleLabel().setText(typeText(row, "Title"));
    cell->detailLabel().setText(typeText(row, "Description"));
    cell->imgvIcon().setImage(ui::Image::imageNamed(row["Icon"].asString("")));
    // The last row goes without the line: of 3 rows, index 2 gives 2 + 1 == 3. The background is
    // set in both cases because a reused cell may come from the other kind of row.
    const bool last = indexPath.row + 1 == numberOfRowsInSection(table, 0);
    cell->setBackgroundView(last ? nullptr : DSNormalCell::lineBackground());
    return cell;
}

void DSHistoryViewController::didSelectRowAtIndexPath(ui::TableView& table, ui::IndexPath indexPath) {
    DSTypeListViewController::didSelectRowAtIndexPath(table, indexPath);
    if (!DSNetworkAPI::hadLogin()) {
        // The row is kept, not the type, because the replay needs an index path to select.
        selectedIndex_ = indexPath.row;
        return goToBackupLogin(*this);
    }
    historyInventoryBlock(typeIdAt(indexPath.row));
}

void DSHistoryViewController::historyInventoryBlock(int type) {
    // The job and its main-thread steps hold this pointer, so the controller outlives a request
    // that is still running after the user has left the screen.
    auto self = std::static_pointer_cast<DSHistoryViewController>(shared_from_this());
    bgTask_ = BackgroundTaskHelper::beginBackgroundTaskWithHandler(
        [self, type] {
            BackgroundTaskHelper::setTitle(localizedString("历史备份记录"), localizedString("正在从云端下载备份记录"), true);
            // Blocks until the reply or the time-out, which is why it runs in the job and not in
            // the tap.
            const auto result = self->inventoryAPI_->inventoryForType(type);
            // Three outcomes: code 0 with a listing opens the record list, code 0 without one
            // means there are no backups, and anything else, no reply included, is a failure.
            if (result && result->code == 0 && result->inventory()) {
                std::vector<Record> records = result->inventory()->records;
                dsjob::onMain([self, type, records = std::move(records)]() mutable {
                    self->historyListController_->setTableDataArray(std::move(records));
                    self->historyListController_->setTypeID(type);
                    if (auto* nav = self->navigationController()) nav->pushViewController(self->historyListController_, true);
                });
            } else if (result && result->code == 0) {
                BackgroundTaskHelper::setTitle(localizedString("没有历史备份记录"), localizedString("请先备份您的数据至云端"), false);
                fnd::Clock::sleep(kHistoryMessageSeconds);
            } else {
                // Code 3 is taken as a lost session: the account is logged out at once, but the
                // login screen opens only after the message has had its two seconds.
                const bool lostSession = result && result->code == 3;
                if (lostSession) AccountLoginState::logout();
                const std::string message = result ? result->desc : localizedString("connect server error");
                dsjob::onMain([self] {
                    if (auto row = self->table().indexPathForSelectedRow()) self->table().deselectRowAtIndexPath(*row, true);
                });
                BackgroundTaskHelper::setTitle(localizedString("Retrieve history failed"), message, false);
                fnd::Clock::sleep(kHistoryMessageSeconds);
                if (lostSession) dsjob::onMain([self] { goToBackupLogin(*self); });
            }
            // Reached from all three branches. The task ID is read on the main thread, where the
            // tap stored it.
            dsjob::onMain([self] { BackgroundTaskHelper::endBackgroundTask(self->bgTask_); });
        },
        true);
}
