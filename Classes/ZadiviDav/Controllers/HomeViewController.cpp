/*
 * Runs the vault's home list and decides, each time it appears, what must happen before the rows
 * are filled. viewWillAppear is the hub: it checks the store, may start an upgrade or raise an
 * alert, schedules the question or reminder prompt, and then calls fillRows. A finished upgrade
 * calls viewWillAppear again, so the same checks judge its result. Rows are tied to their icon,
 * title, figures and screen by index alone. Delayed prompts, the upgrade notification and progress
 * blocks can outlive a moment on screen, so the destructor detaches each of them.
 */
#include "ZadiviDav/Controllers/HomeViewController.h"

#include <cmath>

#include "AppShell/Configuration.h"
#include "AppShell/FeatureCount.h"
#include "AppShell/SysUtils.h"
#include "Foundation/Bundle.h"
#include "Foundation/DispatchQueue.h"
#include "Foundation/Format.h"
#include "Foundation/NotificationCenter.h"
#include "Foundation/RunLoop.h"
#include "UI/Button.h"
#include "UI/Image.h"
#include "UI/ImageView.h"
#include "UI/Label.h"
#include "UI/NavigationController.h"
#include "ZadiviDav/Controllers/SBSafeQuestionController.h"
#include "ZadiviDav/Controllers/VaultModules.h"
#include "ZadiviDav/Controllers/VaultScreens.h"
#include "ZadiviDav/Data/SafeBoxDataProvider.h"
#include "ZadiviDav/Views/Base/BaseListView.h"
#include "ZadiviDav/Views/Base/HomeListCell.h"

namespace {
using namespace vaultscreens;

// These keys name the delayed calls on the main run loop, so that a pending one can be cancelled
// before it is scheduled again.
constexpr const char* kShowSafeQuestionAlert = "showSafeQuestionAlert";
constexpr const char* kShowPrompt = "showPrompt";
// The vault counts as open while a default audio name is set; btnRetClick locks it by clearing
// that name.
bool vaultIsOpen() { return vaultData().defaultAudioName().has_value(); }

// The screen is held as a pointer to a VaultModules member, not as a factory, so the factory is
// looked up when the row is tapped and may be filled in after this table is built.
struct Row {
    const char* icon;
    const char* title;
    int usageEvent;
    VaultModules::ScreenFactory VaultModules::*screen;
};
// The order is a contract: the index here is also the type in getStatisticsInfoWithFileNumber and
// the case in figuresOfRow. Moving a row means changing all three.
const Row kRowTable[HomeViewController::kRows] = {
    {"home_cell_photo.png", "Photo", 10002, &VaultModules::photoAlbums},
    {"home_cell_video.png", "Video", 10003, &VaultModules::videos},
    {"home_cell_audio.png", "Audio", 10004, &VaultModules::recordings},
    {"home_cell_note.png", "Notes", 10008, &VaultModules::notes},
    {"home_cell_password.png", "Password Notes", 5000, &VaultModules::passwordKeeper},
};

// The figure is rounded to a whole number and %% prints one percent sign, so 50.0 gives 50%.
std::string upgradeText(double percent) { return fnd::format(text("Database upgrade %.0f%%"), {percent}); }

}  // namespace

HomeViewController::HomeViewController() = default;

// The flag falls first, so a progress block still queued on the main queue does nothing. Each
// alert loses its delegate before it is dismissed, since the dismissal would otherwise call back
// into an object being destroyed.
HomeViewController::~HomeViewController() {
    *alive_ = false;
    fnd::RunLoop::main().cancelPerforms(this);
    fnd::NotificationCenter::defaultCenter().removeObserversFor(&upgradeObserver_);
    if (upgrading_) vaultData().removeMigrationObserver(this);
    for (auto* alert : {alertSafeQuestion_.get(), alertUpgradeFailed_.get(), alertDamagedStore_.get(), alertReadOnlyStore_.get(),
                        alertUnreadableStore_.get(), alertWaitingForRoom_.get()}) {
        if (!alert) continue;
        alert->setDelegate(nullptr);
        if (alert->isVisible()) alert->dismissWithClickedButtonIndex(0, false);
    }
}

// ---- Statistics ----

std::optional<std::string> HomeViewController::getStatisticsInfoWithFileNumber(std::uint32_t count, std::uint64_t size, int type) {
    // The index is the row's type, so the order has to match kRowTable.
    static const char* const kEmpty[kRows] = {"Encrypt Privacy Pic", "Protect Privacy Video", "Save Audio", "Record Notes",
                                              "Protect Password"};
    if (type < 0 || type >= kRows) return std::nullopt;
    if (count == 0) return text(kEmpty[type]);
    // Password notes show a count only; their size is left out.
    if (type == 4) return fnd::format(text("%d %@ files"), {count, text("Accounts")});
    // Single precision, as the figures always were.
    float value = float(size);
    const char* unit = "B";
    // The unit is chosen from the exact integer and the value is then rounded to two decimals. A
    // size of 1536 gives 1.50KB, and 1048575, one byte short of a megabyte, still counts as KB and
    // prints 1024.00KB.
    if (size >= 1073741824ULL) value = float(size) / 1073741824.0f, unit = "GB";
    else if (size >= 1048576) value = float(size) / 1048576.0f, unit = "MB";
    else if (size >= 1024) value = float(size) / 1024.0f, unit = "KB";
    const char* form = type == 0 ? "%d %@ image files, total size : %.2f" : "%d %@ files, total size : %.2f";
    const char* word = type == 0 ? "Photo" : type == 1 ? "Video" : "files";
    return fnd::format(text(form), {count, text(word), value}) + unit;
}

void HomeViewController::figuresOfRow(int row, std::uint32_t& count, std::uint64_t& size) {
    count = 0;
    size = 0;
    switch (row) {
    case 0: count = vaultData().getTotalPics(), size = vaultData().getTotalSizeOfPics(); break;
    case 1: count = vaultData().getTotalVideos(), size = vaultData().getTotalSizeOfVideos(); break;
    case 2: count = vaultData().getTotalAudios(), size = vaultData().getTotalSizeOfAudios(); break;
    case 3: count = vaultData().getTotalNotes(), size = vaultData().getTotalSizeOfNotes(); break;
    case 4: {
        // The password module supplies its figures through optional hooks. Without a count hook
        // the count stays 0, and the row shows its invitation text.
        const VaultModules& m = VaultModules::shared();
        if (m.passwordCount) count = m.passwordCount();
        if (m.passwordFileSize) size = m.passwordFileSize();
        break;
    }
    default: break;
    }
}

// ---- Loading and appearing ----

void HomeViewController::viewDidLoad() {
    SafeBoxTableViewController::viewDidLoad();
    BaseListView& v = listView();
    v.setUpTitle(text("Velto Privacy Space"), ui::Font::boldSystemFontOfSize(21), ui::Color::whiteColor());
    // Must be set before any cell is made, because cellForRowAtIndexPath centres the icon and
    // title with it.
    rowHeight_ = SysUtils::screenSize() == 1 ? 101 : 83;
    v.tableView().rowHeight = rowHeight_;
    // The table starts 44 down, and its height is cut by the same 44 so that it ends at the view's
    // bottom edge.
    v.tableView().setFrame(ui::Rect(0, 44, 320, v.bounds().height() - 44));
    v.tableView().separatorStyle = ui::TableViewCellSeparatorStyle::None;
    v.hideBtmbarWithAnimation(false);
    v.setUpRightButtonWithTarget(this, [this] { gotoSetting(); }, ui::ControlEventTouchUpInside);
    v.setUpReturnButtonWithTarget(this, [this] { btnRetClick(); }, ui::ControlEventTouchUpInside);
    hasShowPrompt_ = false;
    addApplicationObserver();
}

void HomeViewController::alertOnce(std::shared_ptr<ui::AlertView>& alert, const char* message) {
    // The slot stays filled after the alert is closed, so each message appears at most once in
    // this controller's life, however often the list appears.
    if (alert) return;
    alert = std::make_shared<ui::AlertView>(text("Error"), text(message), nullptr, text("OK"));
    alert->show();
}

void HomeViewController::viewWillAppear(bool animated) {
    SafeBoxTableViewController::viewWillAppear(animated);
    // While an upgrade runs the store is left alone; didFinishedDatabaseUpgrade clears the flag
    // and comes back here.
    if (upgrading_) return;
    if (vaultData().storeIsReadOnly()) {
        if (vaultIsOpen()) alertOnce(alertReadOnlyStore_, "Data of Zadividav cannot be written");
        return;
    }
    // 0 goes on to the rows and 1 asks for an upgrade. Any other value means the store is in
    // trouble: the alert is picked by the kind of trouble and the rows are not refreshed.
    const int check = vaultData().checkFileVersion();
    if (check == 1 && vaultIsOpen()) {
        // One upgrade per entry: one that left the store on its old model is said once and not
        // run again until the vault is next entered; the list works on the old model meanwhile.
        if (!upgradeTried_) return upgradeDatabase();
        alertOnce(alertUpgradeFailed_, "Database upgrade failed");
    } else if (check != 0 && check != 1) {
        if (!vaultIsOpen()) return;
        using Trouble = CoreDataProvider::StoreTrouble;
        const Trouble trouble = vaultData().storeTrouble();
        alertOnce(trouble == Trouble::Damaged    ? alertDamagedStore_
                  : trouble == Trouble::ReadOnly ? alertReadOnlyStore_
                                                 : alertUnreadableStore_,
                  storeTroubleTextKey(trouble));
        return;
    } else if (check != 0) {
        // Reached only when the check gave 1 and the vault is closed: no upgrade starts until it
        // is open.
        return;
    }
    if (!vaultIsOpen()) return;
    // Files the login could not take back for want of room are told once an entry; one alert at a
    // time, so the prompts wait for the next appearance.
    if (const std::uint32_t waiting = vaultData().filesWaitingForRoom(); waiting > 0 && !alertWaitingForRoom_) {
        alertWaitingForRoom_ = std::make_shared<ui::AlertView>(text("Prompt"), fnd::format(text("%d files wait for storage space"), {waiting}),
                                                               nullptr, text("OK"));
        alertWaitingForRoom_->show();
        fillRows();
        return;
    }
    auto& loop = fnd::RunLoop::main();
    const auto question = vaultData().getAudioFormatWithFile(kVaultUser);
    if (!question || question->empty()) {
        // With no security question set, the reminder prompts are switched off and the request for
        // a question takes their place.
        vaultData().setCanShowUninstallAlert(false);
        // Cancelling first leaves one pending call even when the list appears several times within
        // the two-second delay.
        loop.cancelPerforms(this, kShowSafeQuestionAlert);
        loop.performAfter(this, kShowSafeQuestionAlert, kPromptDelay, [this] { showSafeQuestionAlert(); });
    } else if (vaultData().canShowUninstallAlert()) {
        loop.cancelPerforms(this, kShowPrompt);
        loop.performAfter(this, kShowPrompt, kPromptDelay, [this] { showPrompt(); });
    }
    fillRows();
}

// Five entries give the list its five rows. Their strings, and so their order, are not read by
// cellForRowAtIndexPath, which works from the row index. Later calls only reload, which refreshes
// the figures.
void HomeViewController::fillRows() {
    auto& rows = items();
    if (rows.empty())
        for (const char* entry : {"1", "2", "3", "0", "4"}) rows.emplace_back(std::string(entry));
    listView().tableView().reloadData();
}

// ---- Rows ----

std::optional<double> HomeViewController::heightForRowAtIndexPath(ui::TableView&, ui::IndexPath) { return rowHeight_; }

std::shared_ptr<ui::TableViewCell> HomeViewController::cellForRowAtIndexPath(ui::TableView& table, ui::IndexPath indexPath) {
    auto cell = std::dynamic_pointer_cast<HomeListCell>(table.dequeueReusableCellWithIdentifier(HomeListCell::kIdentifier));
    if (!cell) {
        cell = std::make_shared<HomeListCell>();
        ui::Label& title = cell->lblTitle();
        ui::Rect t = title.frame();
        // Done once, when the cell is made, as a reused cell keeps its layout. For a row height of
        // 83 the title's y is floor(43 / 2) = 21, for 101 it is floor(61 / 2) = 30; the statistics
        // line follows 4 below the title.
        title.setFrame(ui::Rect(t.x(), std::floor((rowHeight_ - 40) / 2), t.width(), t.height()));
        t = title.frame();
        ui::Rect s = cell->lblStatisticsInfo().frame();
        cell->lblStatisticsInfo().setFrame(ui::Rect(s.x(), t.y() + t.height() + 4, s.width(), s.height()));
    }
    const int row = indexPath.row;
    if (row < 0 || row >= kRows) return cell;
    const Row& r = kRowTable[row];
    auto icon = ui::Image::imageNamed(r.icon);
    cell->imgvIcon().setImage(icon);
    // Repeated on each use, because a reused cell may carry an icon of another size. A missing
    // picture leaves the old frame in place.
    if (icon) {
        const ui::Rect f = cell->imgvIcon().frame();
        const ui::Size size = icon->size();
        cell->imgvIcon().setFrame(ui::Rect(f.x(), std::floor((rowHeight_ - size.height) / 2), size.width, size.height));
    }
    cell->lblTitle().setText(text(r.title));
    std::uint32_t count = 0;
    std::uint64_t size = 0;
    figuresOfRow(row, count, size);
    cell->lblStatisticsInfo().setText(getStatisticsInfoWithFileNumber(count, size, row).value_or(""));
    return cell;
}

void HomeViewController::didSelectRowAtIndexPath(ui::TableView& table, ui::IndexPath indexPath) {
    table.deselectRowAtIndexPath(indexPath, true);
    const int row = indexPath.row;
    if (row < 0 || row >= kRows) return;
    const Row& r = kRowTable[row];
    // A kind whose screens this build lacks opens nothing and counts nothing.
    const auto& make = VaultModules::shared().*(r.screen);
    if (!make) return;
    auto screen = make();
    if (!screen) return;
    // Counted only once a screen really exists, and only when the KeyJoinUserExperience setting is
    // true.
    if (Configuration::objectForKey("KeyJoinUserExperience").truth()) FeatureCount::sharedFetureCount().count(r.usageEvent);
    if (navParent_) navParent_->pushViewController(screen, true);
}

void HomeViewController::gotoSetting() {
    const auto& make = VaultModules::shared().settings;
    if (!make || !navParent_) return;
    if (auto screen = make()) navParent_->pushViewController(screen, true);
}

// Clearing the default audio name is what locks the vault. The uninstall reminder is allowed again
// before that, so the next entry with a question set can schedule showPrompt.
void HomeViewController::btnRetClick() {
    playBtnClickSound();
    vaultData().setCanShowUninstallAlert(true);
    vaultData().setDefaultAudioName(std::nullopt);
    if (navParent_) navParent_->popToRootViewControllerAnimated(false);
}

// ---- Question and prompts ----

void HomeViewController::showSafeQuestionAlert() {
    // Read again because this runs two seconds after it was scheduled, and a question may have
    // been set meanwhile.
    const auto question = vaultData().getAudioFormatWithFile(kVaultUser);
    if (question && !question->empty()) return;
    if (!alertSafeQuestion_)
        alertSafeQuestion_ =
            std::make_shared<ui::AlertView>("", text("Please set your safe question"), this, text("set safe question right now"));
    if (!alertSafeQuestion_->isVisible()) alertSafeQuestion_->show();
}

void HomeViewController::alertViewDidDismissWithButtonIndex(ui::AlertView& alert, int buttonIndex) {
    // The other alerts made here have no delegate, but the base class's alerts may report here
    // too, so the sender is compared by address.
    if (&alert != alertSafeQuestion_.get() || buttonIndex != 0) return;
    auto question = std::make_shared<SBSafeQuestionController>();
    question->setSafeQuestionType(SBSafeQuestionController::kSetMissing);
    if (navParent_) navParent_->pushViewController(question, true);
}

void HomeViewController::showPrompt() {
    // At most one round of prompts per load of the view, as viewDidLoad resets the flag. The
    // periodic prompt is tried only if the entry warning reports that it did not show.
    if (hasShowPrompt_) return;
    hasShowPrompt_ = true;
    if (!showEnterAppWarning()) showPeriodicPrompt();
}

void HomeViewController::applicationDidEnterBackground() {
    SafeBoxTableViewController::applicationDidEnterBackground();
    for (auto* alert : {alertSingle(), alertUninstall()}) {
        if (!alert || !alert->isVisible()) continue;
        // The delegate goes first, so closing the alert on the way to the background is not taken
        // for the user's answer.
        alert->setDelegate(nullptr);
        alert->dismissWithClickedButtonIndex(0, false);
    }
}

// ---- Upgrade ----

void HomeViewController::upgradeDatabase() {
    // Both flags are set before anything else: upgrading_ makes viewWillAppear return early, and
    // upgradeTried_ prevents a second run if this one fails.
    upgrading_ = true;
    upgradeTried_ = true;
    createLoadingViewWithIndicator(upgradeText(0), 0);
    showLoadingView();
    // Registered before the migration starts, so that a quick finish is not missed. The address of
    // upgradeObserver_ serves as a token of its own, letting this one observer be removed without
    // touching others.
    fnd::NotificationCenter::defaultCenter().addObserverFor(&upgradeObserver_, "FinishedDatabaseUpgrade", nullptr,
                                                            [this](const fnd::Notification&) { didFinishedDatabaseUpgrade(); });
    vaultData().startMigrationWithMigrationObserver(this);
    stopAutoLock();
}

void HomeViewController::migrationProgressDidChange(store::MigrationManager&, float progress) {
    // From the migration's queue: the figure is shown on the main thread, which is never made to
    // wait for the migration while it does.
    fnd::DispatchQueue::main()->async([this, alive = std::weak_ptr<bool>(alive_), progress] {
        // The block may run after the controller is gone, so it holds only a weak reference to the
        // flag and touches the object only while the flag exists and is true.
        if (auto a = alive.lock(); a && *a) setMigrationProgress(progress);
    });
}

void HomeViewController::setMigrationProgress(double progress) {
    const double percent = progress * 100;
    // A full 100 is not drawn, since didFinishedDatabaseUpgrade takes the loading view down. A
    // progress of 0.5 shows as 50%.
    if (percent == 100) return;
    setLoadingViewIndicator(upgradeText(percent), true);
}

void HomeViewController::didFinishedDatabaseUpgrade() {
    fnd::NotificationCenter::defaultCenter().removeObserversFor(&upgradeObserver_);
    // Has to be cleared before viewWillAppear, which would otherwise return at once. There the
    // version is checked anew: 0 fills the rows, while 1 now leads to the failure alert because
    // upgradeTried_ is set.
    upgrading_ = false;
    hideLoadingView();
    viewWillAppear(false);
    startAutoLock();
}

// Only asks the migration to stop; upgrading_ and the loading view stay as they are until
// didFinishedDatabaseUpgrade runs.
void HomeViewController::btnUpdateCancelClick() { vaultData().stopMigration(); }
