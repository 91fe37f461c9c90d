/*
 * Lists the backup records the service holds and lets the user delete or restore one. Loading the
 * view starts the listing, whose reply fills listData_; the cells, the deletion and the restore
 * all index that list by row. A deletion runs from commitEditingStyle to deleteDidFinished, which
 * asks for a fresh listing. A restore runs from the tapped row through the alert and the download
 * to a background job, and its result returns to the main queue. The steps share one overlay,
 * hud_, which prepareData makes first and which the end of each path has to hide.
 */
#include "ContactsBackup/HistoricLogsViewController.h"

#include <cstdlib>

#include "AppShell/AccountLoginState.h"
#include "AppShell/Configuration.h"
#include "AppShell/FeatureCount.h"
#include "ContactsBackup/BackupOlderKit.h"
#include "ContactsBackup/BackupTempFiles.h"
#include "ContactsBackup/ContactsArchiveRestore.h"
#include "ContactsBackup/HumanReadable.h"
#include "Foundation/Bundle.h"
#include "Foundation/DateFormatter.h"
#include "Foundation/DispatchQueue.h"
#include "Foundation/Format.h"
#include "TrelvaneWorks/CustomAlertView.h"
#include "TrelvaneWorks/Hud.h"
#include "TrelvaneWorks/NavigationController.h"
#include "UI/Font.h"
#include "UI/Image.h"
#include "UI/ImageView.h"
#include "UI/Label.h"
#include "UI/TableViewCell.h"

namespace {
using State = AccountLoginState;
constexpr const char* kHistoricContactsNumberKey = "KeyContactsNumberBackup";
// Seconds the overlay stays up before the toast with a refusal's text replaces it.
constexpr double kHistoricFailurePause = 1;
// Seconds the overlay shows the network error before it goes.
constexpr double kHistoricNetworkErrorPause = 2;
// The reply code on which the stored password is removed.
constexpr std::int32_t kHistoricSessionGone = 3;
constexpr int kHistoricRestoreEvent = 8003;
}  // namespace

HistoricLogsViewController::HistoricLogsViewController() = default;

HistoricLogsViewController::~HistoricLogsViewController() {
    // An alert is shared and can outlive this screen, so it must not keep a pointer to it.
    if (alertRestore_) alertRestore_->setDelegate(nullptr);
    if (resultAlert_) resultAlert_->setDelegate(nullptr);
    backupolder::stopToast(customAlertView_);
}

void HistoricLogsViewController::viewDidLoad() {
    tableView_ = std::make_shared<ui::TableView>(view()->bounds(), ui::TableViewStyle::Plain);
    tableView_->setAutoresizingMask(ui::FlexibleHeight);
    tableView_->setDataSource(this);
    tableView_->setDelegate(this);
    tableView_->setBackgroundColor(ui::Color::clear());
    tableView_->separatorStyle = ui::TableViewCellSeparatorStyle::None;
    tableView_->rowHeight = 60;
    view()->setBackgroundColor(backupolder::kFormBackground);
    view()->addSubview(tableView_);
    // Comes last because the listing's reply reloads tableView_, which has to exist by then.
    prepareData();
}

void HistoricLogsViewController::viewWillAppear(bool animated) {
    ui::ViewController::viewWillAppear(animated);
    setTitleAgain();
}

void HistoricLogsViewController::viewWillDisappear(bool animated) {
    ui::ViewController::viewWillDisappear(animated);
    // Cuts the alert off, so that an answer given after the screen has left starts no restore.
    if (alertRestore_) alertRestore_->setDelegate(nullptr);
    // The button's action captures this screen, so the button is taken off the bar that other
    // screens use too.
    if (auto* nav = dynamic_cast<NavigationController*>(navigationController())) nav->setRightButton(nullptr, false);
}

void HistoricLogsViewController::setTitleAgain() {
    setTitle(olderText("Restore historic AddressBook"));
    if (auto* nav = dynamic_cast<NavigationController*>(navigationController())) nav->setTitle(title());
}

void HistoricLogsViewController::showToast(const std::string& text) {
    backupolder::replaceToast(customAlertView_, *view(), text);
}

void HistoricLogsViewController::prepareData() {
    hud_ = std::make_shared<Hud>();
    hud_->setText(olderText("Historic Logs Loading..."));
    hud_->setDetailText(olderText("Historic download"));
    hud_->show(true);
    http_.inventoryWithUser(State::account(), State::passwordHash(), this);
}

void HistoricLogsViewController::inventoryDidFinishLoad(const MultiServiceInventoryResponse& response) {
    auto* nav = dynamic_cast<NavigationController*>(navigationController());
    if (response.retcode == 0) {
        listData_ = response.records;
        tableView_->reloadData();
        hud_->hide(true);
        // This reply may be the fresh listing after a deletion, with the table still in editing
        // mode. The bar then shows Done, and putting Edit back would no longer match the table.
        if (!tableView_->isEditing() && nav) nav->setRightButtonTitle(olderText("Edit"), this, [this] { edit(); });
        return;
    }
    // A gone session drops the stored password and the temporary files; any other failure that
    // lists no records drops the stored contact count instead. In both cases listData_ and the
    // rows on screen stay as they were.
    if (response.retcode == kHistoricSessionGone) {
        Configuration::removeObjectForKey(State::kLoginPassWord);
        resetTempDirectory();
    } else if (response.records.empty()) {
        Configuration::removeObjectForKey(kHistoricContactsNumberKey);
    }
    setTitleAgain();
    if (nav) nav->setRightButton(nullptr, true);
    hud_->hide(true);
    showToast(response.desc);
}

// edit and done take turns behind the right button: each installs the other as the next action and
// then switches the table's mode.
void HistoricLogsViewController::edit() {
    if (auto* nav = dynamic_cast<NavigationController*>(navigationController()))
        nav->setRightButtonTitle(olderText("Done"), this, [this] { done(); });
    tableView_->setEditing(true, true);
}

void HistoricLogsViewController::done() {
    if (auto* nav = dynamic_cast<NavigationController*>(navigationController()))
        nav->setRightButtonTitle(olderText("Edit"), this, [this] { edit(); });
    tableView_->setEditing(false, true);
}

// Reads the time stamp as seconds since 1970; text that is not a number counts as 0. Month and day
// are not padded, so 5 March 2024 at 07:08:09 shows as 2024-3-5 07:08:09.
std::string HistoricLogsViewController::dateText(const Record& record) {
    fnd::DateFormatter formatter;
    formatter.setDateFormat("yyyy-M-d HH:mm:ss");
    return formatter.stringFromDate(fnd::Date::fromUnix(std::strtod(record.timeStamp.c_str(), nullptr)));
}

// The record's comment carries the number of contacts as text: "120" gives 120 followed by the
// word for contacts, text that does not start with a number gives 0, and an empty comment leaves
// only the size. The size is text too, a decimal number of bytes.
std::string HistoricLogsViewController::sizeText(const Record& record) {
    std::string count;
    if (!record.comment.empty())
        count = fnd::format("%d%@", {std::atoi(record.comment.c_str()), olderText("contacts")});
    const auto size = std::int32_t(std::strtol(record.size.c_str(), nullptr, 10));
    return fnd::format("[%@]  %@", {HumanReadable::humanReadableForByte(size), count});
}

std::shared_ptr<ui::TableViewCell> HistoricLogsViewController::cellForRowAtIndexPath(ui::TableView& table,
                                                                                    ui::IndexPath indexPath) {
    static const std::string kIdentifier = "Cell";
    auto cell = table.dequeueReusableCellWithIdentifier(kIdentifier);
    // The background, the icon and the two labels are made once for each new cell. A reused cell
    // already has them, and the code below finds the labels by tag and changes only their text.
    if (!cell) {
        cell = std::make_shared<ui::TableViewCell>(ui::TableViewCellStyle::Default, kIdentifier);
        auto background = std::make_shared<ui::ImageView>(ui::Rect(0, 0, 320, 60));
        background->setImage(ui::Image::imageNamed("more_list_bgcontacts_normal.png"));
        cell->setBackgroundView(background);
        cell->selectionStyle = ui::TableViewCellSelectionStyle::Gray;
        auto icon = std::make_shared<ui::ImageView>(ui::Rect(20, 10, 30, 30));
        icon->setImage(ui::Image::imageNamed("historicLogs.png"));
        cell->contentView().addSubview(icon);
        const struct {
            ui::Rect frame;
            int tag;
            ui::Color color;
            double size;
        } labels[] = {{ui::Rect(50, 12, 260, 16), kDateLabelTag, ui::Color::rgb255(35, 35, 35), 16},
                      {ui::Rect(50, 34, 260, 12), kSizeLabelTag, ui::Color::rgb255(102, 102, 102), 12}};
        for (const auto& l : labels) {
            auto label = std::make_shared<ui::Label>(l.frame);
            label->setTag(l.tag);
            label->setTextColor(l.color);
            label->setFont(ui::Font::systemFontOfSize(l.size));
            label->setBackgroundColor(ui::Color::clear());
            label->setShadowColor(ui::Color::whiteColor());
            label->setShadowOffset({0, 1});
            label->setShowsUserData(true);
            cell->contentView().addSubview(label);
        }
    }
    if (indexPath.row < 0 || std::size_t(indexPath.row) >= listData_.size()) return cell;
    const Record& record = listData_[std::size_t(indexPath.row)];
    if (auto* date = dynamic_cast<ui::Label*>(cell->contentView().viewWithTag(kDateLabelTag))) date->setText(dateText(record));
    if (auto* size = dynamic_cast<ui::Label*>(cell->contentView().viewWithTag(kSizeLabelTag))) size->setText(sizeText(record));
    return cell;
}

void HistoricLogsViewController::commitEditingStyle(ui::TableView&, ui::TableViewCellEditingStyle style,
                                                    ui::IndexPath indexPath) {
    if (style != ui::TableViewCellEditingStyle::Delete || indexPath.row < 0 ||
        std::size_t(indexPath.row) >= listData_.size())
        return;
    // Remembered for deleteDidFinished, since the reply does not say which row it was about. The
    // row itself stays in the table until the service confirms.
    deleteIndexPath_ = indexPath;
    hud_->setText(olderText("Delete Historic Record"));
    hud_->setDetailText(olderText("Delete Record..."));
    hud_->show(true);
    http_.multiServiceDeleteWithUser(State::account(), State::passwordHash(),
                                     listData_[std::size_t(indexPath.row)].recordId, this);
}

void HistoricLogsViewController::deleteDidFinished(const std::optional<Response>& response) {
    // A reply without a code has no text of its own, so the client's text for that case is shown.
    // The row is kept on either failure.
    if (!response || response->retcode != 0)
        return failedAfterPause(response ? response->desc : backupcode::description(backupcode::kNoRetcode));
    hud_->setText(olderText("Historic Logs Loading..."));
    hud_->setDetailText(olderText("Historic download again"));
    // The fresh listing is asked for first, but its reply arrives later on the main run loop.
    // Until then the row is removed locally, so the user sees the deletion at once; the reply then
    // replaces the whole list.
    http_.inventoryWithUser(State::account(), State::passwordHash(), this);
    if (deleteIndexPath_ && std::size_t(deleteIndexPath_->row) < listData_.size()) {
        // The list shrinks before the table is told, because a table view checks its new row count
        // while it deletes. With five records and row 2 deleted, four remain, and the old rows 3
        // and 4 become 2 and 3.
        listData_.erase(listData_.begin() + deleteIndexPath_->row);
        tableView_->deleteRowsAtIndexPaths({*deleteIndexPath_}, ui::TableViewRowAnimation::Left);
    }
    deleteIndexPath_.reset();
}

void HistoricLogsViewController::didSelectRowAtIndexPath(ui::TableView& table, ui::IndexPath indexPath) {
    table.deselectRowAtIndexPath(indexPath, true);
    if (indexPath.row < 0 || std::size_t(indexPath.row) >= listData_.size()) return;
    const Record& record = listData_[std::size_t(indexPath.row)];
    // Keeps the record's id and not its row, because the list can be replaced while the alert
    // waits for an answer.
    record_ = record.recordId;
    // An earlier alert must not answer for the record chosen now.
    if (alertRestore_) alertRestore_->setDelegate(nullptr);
    alertRestore_ = std::make_shared<ui::AlertView>(
        olderText("Velto Contact Alert"), fnd::format(olderText("Are you sure restore %@ record"), {dateText(record)}),
        this, olderText("Cancel"), std::vector<std::string>{olderText("OK")});
    alertRestore_->show();
}

void HistoricLogsViewController::alertViewClickedButtonAtIndex(ui::AlertView& alert, int buttonIndex) {
    // Only OK on the current restore alert goes on; Cancel or another alert changes nothing.
    if (&alert != alertRestore_.get() || buttonIndex != alert.firstOtherButtonIndex()) return;
    // The restore is counted only when this setting is on, and goes ahead either way.
    if (Configuration::objectForKey("KeyJoinUserExperience").truth())
        FeatureCount::sharedFetureCount().count(kHistoricRestoreEvent);
    // receiveBytes sets this during the download; clearing it keeps an earlier restore's size out
    // of this one's result.
    totalsize_ = 0;
    hud_->setText(olderText("Restore AddressBook"));
    hud_->setDetailText(olderText("cloud download"));
    hud_->show(true);
    http_.multiRestoreWithUser(State::account(), State::passwordHash(), record_, this);
}

void HistoricLogsViewController::receiveBytes(std::int64_t received, std::int64_t expected, double) {
    // Without an announced length the bytes received so far stand for the total.
    const std::int64_t total = expected >= 0 ? expected : received;
    // A small download shows no figures. Above the limit they are whole units of 1024 bytes:
    // 204800 received of 1048576 gives 200 and 1024.
    if (total > kProgressShownAbove)
        hud_->setDetailText(fnd::format(olderText("cloud download detail"), {received / 1024, total / 1024}));
    // Kept even when no figures are shown, because the result alert needs it after the download.
    totalsize_ = backupolder::kilobytes(total);
}

void HistoricLogsViewController::restoreFinished(const std::optional<AddressBookResponse>& response) {
    if (!response || response->retcode != 0)
        return failedAfterPause(response ? response->desc : backupcode::description(backupcode::kDamagedStream));
    restoreThread(*response);
}

// Takes the reply by value and moves it into the job, because the one restoreFinished receives is
// only lent for that call.
void HistoricLogsViewController::restoreThread(AddressBookResponse reply) {
    // Keeps the screen alive until the result is shown: the background job hands it on as a plain
    // pointer to receive parse and recover, and the block on the main queue uses its members.
    auto self = std::static_pointer_cast<HistoricLogsViewController>(shared_from_this());
    fnd::DispatchQueue::global()->async([self, reply = std::move(reply)] {
        const ContactsArchiveRestore outcome = restoreContactsArchive(reply.tmpPath, reply.decrypted, self.get());
        fnd::DispatchQueue::main()->async([self, outcome] {
            // An unreadable text never reaches the restore's end, which hides the overlay.
            self->hud_->hide(true);
            const backupolder::RestoreAlertText text = backupolder::restoreAlertText(outcome, self->totalsize_);
            self->resultAlert_ = std::make_shared<ui::AlertView>(text.title, text.message, nullptr, olderText("button OK"));
            self->resultAlert_->show();
            // The archive has been read by now, so the temporary files are no longer needed.
            resetTempDirectory();
        });
    });
}

void HistoricLogsViewController::parse(ABRecovery&, std::int32_t index, std::int32_t total) {
    // The index counts from 0 and the text from 1, so index 0 of 12 shows as 1/12.
    hud_->setDetailText(fnd::format(olderText("data analysising %d/%d"), {index + 1, total}));
}

// State 1 changes the text and state 2 takes the overlay down; other states are ignored.
void HistoricLogsViewController::recover(ABRecovery&, std::int32_t state) {
    if (state == 1)
        hud_->setDetailText(olderText("recovering data"));
    else if (state == 2)
        hud_->hide(true);
}

void HistoricLogsViewController::failedAfterPause(const std::string& message) {
    // Holds the screen through the pause, since the block needs both its overlay and its view for
    // the toast.
    auto self = std::static_pointer_cast<HistoricLogsViewController>(shared_from_this());
    fnd::DispatchQueue::main()->after(kHistoricFailurePause, [self, message] {
        self->hud_->hide(true);
        self->showToast(message);
    });
}

// The common ending of a failed listing, deletion or download; the list stays as it is. The block
// holds only the overlay, and weakly, so the screen can go away during the pause, and if the
// overlay went with it there is nothing left to hide.
void HistoricLogsViewController::failed() {
    hud_->setDetailText(olderText("network error"));
    std::weak_ptr<Hud> hud = hud_;
    fnd::DispatchQueue::main()->after(kHistoricNetworkErrorPause, [hud] {
        if (auto h = hud.lock()) h->hide(false);
    });
}

void HistoricLogsViewController::inventoryLoadingFailed(const net::Error&) { failed(); }
void HistoricLogsViewController::deleteFailed(const net::Error&) { failed(); }
void HistoricLogsViewController::restoreFailed(const net::Error&) { failed(); }
