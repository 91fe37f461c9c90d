/*
 * Draws the backup home and keeps its two tables in step with the device. The controller is data
 * source and delegate of both tables and tells them apart by address: one shows three lines of
 * information, the other four rows that lead to further screens. Cells read the settings, counts
 * and login state while they are being built, so a refresh is simply a reload.
 * applicationBecomeActive does that reload, called on appearing, after the calendar count and
 * after a change of the contacts. The observers are set up in viewWillAppear and taken down in
 * viewWillDisappear, with the destructor as a second place of removal.
 */
#include "ContactsBackup/ContactsViewController.h"

#include "AccountCentre/UCLoginViewController.h"
#include "AppShell/AccountLoginState.h"
#include "AppShell/Configuration.h"
#include "AppShell/Helper.h"
#include "ContactsBackup/AccountManagementViewController.h"
#include "ContactsBackup/DSBackupViewController.h"
#include "ContactsBackup/DSCalenderDataManager.h"
#include "ContactsBackup/DSHistoryViewController.h"
#include "ContactsBackup/DSNetworkAPI.h"
#include "ContactsBackup/DSNormalCell.h"
#include "ContactsBackup/DSRestoreViewController.h"
#include "ContactsBackup/DSScreenSupport.h"
#include "ContactsBackup/LoginMarkView.h"
#include "ContactsBackup/ViewController+BackupLogin.h"
#include "Device/AddressBook.h"
#include "Device/SystemVersion.h"
#include "Foundation/Bundle.h"
#include "Foundation/DateFormatter.h"
#include "Foundation/DispatchQueue.h"
#include "Foundation/Format.h"
#include "Foundation/NotificationCenter.h"
#include "TrelvaneWorks/CustomAlertView.h"
#include "TrelvaneWorks/Hud.h"
#include "TrelvaneWorks/KitSupport.h"
#include "TrelvaneWorks/NavigationController.h"
#include "UI/Button.h"
#include "UI/Image.h"
#include "UI/ImageView.h"
#include "UI/Label.h"

namespace {
using fnd::localizedString;
// Reused cells find their subviews again by these tags, so the values must differ from each other
// and from kActionTableTag.
constexpr int kInfoLabelTag = 3001, kInfoLineTag = 3002, kLoginMarkTag = 3003;

// A stored count; absent or not a number reads as 0.
std::int32_t storedCount(const char* key) {
    const std::int32_t n = Configuration::intForKey(key);
    // This folds "never stored" into 0. A caller that must tell the two apart asks
    // Configuration::hasKey first, as actionCell does before it shows its note.
    return n == Configuration::kNoInt ? 0 : n;
}

// The information lines' slate, dark enough to read on their grey-blue rows.
ui::Color infoTextColor() { return ui::Color::rgb255(64, 75, 82); }

// The new-contacts note's red, dark enough to read on the row's light background.
ui::Color noteRed() { return ui::Color::rgb255(204, 0, 0); }
}  // namespace

ContactsViewController::ContactsViewController() = default;

// The notification observer captures a bare this and the tables point back at this object, so
// these ties are cut before the members go.
ContactsViewController::~ContactsViewController() {
    fnd::NotificationCenter::defaultCenter().removeObserversFor(this);
    watchContacts(false);
    if (tvBackupInfo_) tvBackupInfo_->setDataSource(nullptr), tvBackupInfo_->setDelegate(nullptr);
    if (auto* actions = actionTable()) actions->setDataSource(nullptr), actions->setDelegate(nullptr);
}

// Returns null until the view is loaded, so callers check the result. The table has no member of
// its own: the view holds it and the tag is the way back to it.
ui::TableView* ContactsViewController::actionTable() {
    return isViewLoaded() ? dynamic_cast<ui::TableView*>(view()->viewWithTag(kActionTableTag)) : nullptr;
}

void ContactsViewController::viewDidLoad() {
    ui::View& root = *view();
    root.setBackgroundColor(dslook::viewBackground());
    // Added before the action table so that it lies underneath. The height of 200 is provisional
    // and is replaced below, once the table exists.
    auto header = dslook::panelBackground(200);
    root.addSubview(header);

    // Four rows of 58 points make the height of 232. A fifth row needs a taller frame here and a
    // lower start for the information table, which begins at 262.
    auto actions = dslook::panelTable(ui::Rect(10, 10, 300, 232), kActionRowHeight);
    actions->setDataSource(this);
    actions->setDelegate(this);
    actions->setTag(kActionTableTag);
    root.addSubview(actions);

    // Three rows of 35 points take 105 of the 120 points, so the table needs no scrolling; it only
    // displays and takes no touches.
    tvBackupInfo_ = std::make_shared<ui::TableView>(ui::Rect(0, 262, 320, 120), ui::TableViewStyle::Grouped);
    tvBackupInfo_->setBackgroundView(nullptr);
    tvBackupInfo_->setBackgroundColor(ui::Color::clear());
    tvBackupInfo_->separatorStyle = ui::TableViewCellSeparatorStyle::None;
    tvBackupInfo_->separatorColor = ui::Color::clear();
    tvBackupInfo_->setScrollEnabled(false);
    tvBackupInfo_->allowsSelection = false;
    tvBackupInfo_->setUserInteractionEnabled(false);
    tvBackupInfo_->setDataSource(this);
    tvBackupInfo_->setDelegate(this);
    root.addSubview(tvBackupInfo_);

    // For a table 232 points high this gives 252, which leaves a margin of 10 points above the
    // table and 10 below it.
    header->setFrame(ui::Rect(0, 0, 320, actions->frame().height() + 20));

    // Only a stored text "0" ends the session here. An absent setting reads as "" and leaves the
    // login as it is.
    if (Configuration::objectForKey(AccountLoginState::kAutoLogin).asString("") == "0") AccountLoginState::logout();
    // The phone asks the user once; the answer shows later in the counts.
    if (dev::systemMajorVersion() > 5) dev::AddressBook::requestAccess([](bool) {});
}

void ContactsViewController::viewWillAppear(bool animated) {
    ui::ViewController::viewWillAppear(animated);
    // Clearing first keeps a second appearance without a disappearance in between from leaving two
    // observers, and so two reloads for each notification.
    fnd::NotificationCenter::defaultCenter().removeObserversFor(this);
    fnd::NotificationCenter::defaultCenter().addObserverFor(this, "CalendarEventsCountDone", nullptr,
                                                            [this](const fnd::Notification&) { applicationBecomeActive(); });
    // The watch starts before the reload at the end of this method, so a contact changed in
    // between still leads to another reload.
    watchContacts(true);
    if (auto* nav = dynamic_cast<NavigationController*>(navigationController())) {
        nav->setNavigationBarHidden(false, false);
        nav->setTitle(localizedString("ContactsBackup"));
        nav->setLeftButton(nullptr, false);
    }
    applicationBecomeActive();
}

// The navigation bar is shared with the screens pushed from here, so this screen's buttons are
// cleared before another one takes over.
void ContactsViewController::viewWillDisappear(bool animated) {
    ui::ViewController::viewWillDisappear(animated);
    if (auto* nav = dynamic_cast<NavigationController*>(navigationController())) {
        nav->setLeftButton(nullptr, false);
        nav->setRightButton(nullptr, false);
    }
    fnd::NotificationCenter::defaultCenter().removeObserversFor(this);
    watchContacts(false);
}

// Drops the old registration first, whatever is asked for, so repeated calls with true leave one
// registration and a call with false can be repeated. The token goes back to the book that issued
// it, before that book is released; -1 stands for no registration. If no address book can be
// created, the watch simply stays off.
void ContactsViewController::watchContacts(bool on) {
    if (book_ && bookToken_ >= 0) book_->unregisterExternalChangeCallback(bookToken_);
    book_.reset();
    bookToken_ = -1;
    if (!on || !(book_ = dev::AddressBook::create())) return;
    std::weak_ptr<ui::ViewController> weak = weak_from_this();
    // The callback holds a weak reference, so a pending change does not keep the home alive. It is
    // locked only on the main queue, where the tables may be reloaded, and a home that has gone by
    // then is skipped.
    bookToken_ = book_->registerExternalChangeCallback([weak] {
        fnd::DispatchQueue::main()->async([weak] {
            if (auto self = std::static_pointer_cast<ContactsViewController>(weak.lock())) self->applicationBecomeActive();
        });
    });
}

// Both checks allow a call before the view is loaded; nothing is reloaded then.
void ContactsViewController::applicationBecomeActive() {
    if (auto* actions = actionTable()) actions->reloadData();
    if (tvBackupInfo_) tvBackupInfo_->reloadData();
}

// The three lines match the branches of infoCell. The four rows are the three entries of kRows
// plus the account row, and didSelectRowAtIndexPath relies on the same order.
int ContactsViewController::numberOfRowsInSection(ui::TableView& table, int) { return &table == tvBackupInfo_.get() ? 3 : 4; }

std::optional<double> ContactsViewController::heightForRowAtIndexPath(ui::TableView& table, ui::IndexPath) {
    return &table == tvBackupInfo_.get() ? kInfoRowHeight : kActionRowHeight;
}

std::shared_ptr<ui::TableViewCell> ContactsViewController::cellForRowAtIndexPath(ui::TableView& table, ui::IndexPath indexPath) {
    return &table == tvBackupInfo_.get() ? infoCell(table, indexPath.row) : actionCell(table, indexPath.row);
}

// The label and the line are created once per cell and kept on reuse, so whatever depends on the
// row is set below the creation block on each pass.
std::shared_ptr<ui::TableViewCell> ContactsViewController::infoCell(ui::TableView& table, int row) {
    auto cell = table.dequeueReusableCellWithIdentifier("AppVeltoBackupInfoId");
    if (!cell) {
        cell = std::make_shared<ui::TableViewCell>(ui::TableViewCellStyle::Default, "AppVeltoBackupInfoId");
        cell->setBackgroundColor(ui::Color::rgb255(202, 209, 217));
        auto label = std::make_shared<ui::Label>(ui::Rect(13, 9, 285, 16));
        label->setBackgroundColor(ui::Color::clear());
        label->setTextColor(infoTextColor());
        label->setFont(ui::Font::boldSystemFontOfSize(13));
        label->setTag(kInfoLabelTag);
        cell->contentView().addSubview(label);
        auto line = std::make_shared<ui::ImageView>(ui::Rect(5, 34, 290, 2));
        line->setImage(kit::stretchable(ui::Image::imageNamed("contacts_line.png"), 7, 0));
        line->setTag(kInfoLineTag);
        cell->contentView().addSubview(line);
    }
    std::string text;
    if (row == 0) {
        // A missing value and one that is not a date are treated alike: both show the text for no
        // recent backup.
        const fnd::Value last = Configuration::objectForKey("KeyLastBackupDate");
        if (last.isDate()) {
            fnd::DateFormatter formatter;
            formatter.setDateFormat("yyyy/MM/dd HH:mm");
            text = fnd::format(localizedString("LastTimeBackup：%@"), {formatter.stringFromDate(last.asDate())});
        } else {
            text = localizedString("not yet backup recently");
        }
    } else if (row == 1) {
        // The figure of the last backup comes first and the present one second: 120 stored and 125
        // in the address book read 120/125.
        text = fnd::format(localizedString("Backup cantacts/cantacts：%d/%d"),
                           {storedCount("KeyContactsNumberBackup"), Helper::contactsCountInAddressBook()});
    } else if (dslook::calendarCountRunning()) {
        // Shown while there is no finished figure yet. CalendarEventsCountDone later reloads the
        // table, and the branch below takes over.
        text = fnd::format(localizedString("Backup events/events：%@"), {localizedString("Reading...")});
    } else {
        const std::int32_t events = DSCalenderDataManager::dataItemNum();
        text = fnd::format(localizedString("Backup events/events：%d/%d"),
                           {storedCount("KeyCalendarNumberBackup"), events < 0 ? 0 : events});
    }
    static_cast<ui::Label*>(cell->contentView().viewWithTag(kInfoLabelTag))->setText(text);
    // Set in both directions, because a reused cell may come from another row. The last line has
    // nothing beneath it to be divided from.
    cell->contentView().viewWithTag(kInfoLineTag)->setHidden(row == 2);
    return cell;
}

std::shared_ptr<ui::TableViewCell> ContactsViewController::actionCell(ui::TableView& table, int row) {
    auto cell = std::dynamic_pointer_cast<DSNormalCell>(table.dequeueReusableCellWithIdentifier("AppVeltoContactCellId"));
    if (!cell) {
        cell = std::make_shared<DSNormalCell>(ui::TableViewCellStyle::Default, "AppVeltoContactCellId");
        cell->selectionStyle = ui::TableViewCellSelectionStyle::Gray;
    }
    // A reused cell may have been the account row or have carried the red note. The mark is
    // therefore removed, and accessory, background, colours and font return to their defaults
    // before the row is filled.
    if (ui::View* mark = cell->contentView().viewWithTag(kLoginMarkTag)) mark->removeFromSuperview();
    cell->setAccessoryType(ui::TableViewCellAccessoryType::DisclosureIndicator);
    cell->setBackgroundView(DSNormalCell::lineBackground());

    ui::Label& detail = cell->detailLabel();
    detail.setShadowColor(ui::Color::whiteColor());
    detail.setShadowOffset({0, 1});
    detail.setTextColor(DSNormalCell::detailColor());
    detail.setFont(ui::Font::systemFontOfSize(13));
    detail.setShowsUserData(false);
    cell->imgvIcon().setFrame(ui::Rect(9, 9, 40, 40));
    cell->titleLabel().setFrame(ui::Rect(70, 10, 200, 18));
    detail.setFrame(ui::Rect(70, 10 + 18 + 4, 200, 15));

    // The position in this table is the row number, so a change of order must also be made in the
    // switch of didSelectRowAtIndexPath. The texts are keys for localizedString.
    static const struct {
        const char* icon;
        const char* title;
        const char* detail;
    } kRows[] = {
        {"upload.png", "Backup personal data", "Backup Information"},
        {"download.png", "Restore personal data", "Restore Information"},
        {"historicLogs.png", "historic records", "Restore/Delete historic Information"},
    };
    const bool loggedIn = DSNetworkAPI::hadLogin();
    if (row < 3) {
        cell->imgvIcon().setImage(ui::Image::imageNamed(kRows[row].icon));
        cell->titleLabel().setText(localizedString(kRows[row].title));
        detail.setText(localizedString(kRows[row].detail));
    } else {
        cell->imgvIcon().setImage(ui::Image::imageNamed("icon_account.png"));
        cell->titleLabel().setText(localizedString(loggedIn ? "Current Account" : "Account Management"));
        if (loggedIn) {
            detail.setText(AccountLoginState::account());
            // Set only while the label shows the account name; the reset above clears it again for
            // other rows and for the logged-out text.
            detail.setShowsUserData(true);
        } else {
            detail.setText(localizedString("Login and register here"));
        }
        cell->setAccessoryType(ui::TableViewCellAccessoryType::None);
        cell->setBackgroundView(nullptr);
        // Inside the row, ending where the other rows' chevrons end, not at the panel's edge.
        auto mark = std::make_shared<LoginMarkView>(ui::Rect(225, 14, 65, 30));
        mark->setTag(kLoginMarkTag);
        mark->setLogin(loggedIn);
        cell->contentView().addSubview(mark);
    }
    // Without a stored count there has been nothing to compare with, so the ordinary text stays
    // instead of every contact being reported as new.
    if (row == 0 && Configuration::hasKey("KeyContactsNumberBackup")) {
        // With 125 contacts now and 120 stored, the note reports 5. Zero or a negative difference,
        // as after deletions, keeps the ordinary text.
        const long added = Helper::contactsCountInAddressBook() - storedCount("KeyContactsNumberBackup");
        if (added > 0) {
            detail.setText(fnd::format(localizedString("新增%d个联系人，请立即备份！"), {added}));
            detail.setTextColor(noteRed());
            detail.setFont(ui::Font::systemFontOfSize(13));
        }
    }
    return cell;
}

void ContactsViewController::didSelectRowAtIndexPath(ui::TableView& table, ui::IndexPath indexPath) {
    // Takes the highlight away at once, so the row is not still marked when the user comes back.
    table.deselectRowAtIndexPath(indexPath, true);
    if (&table == tvBackupInfo_.get()) return;
    ui::NavigationController* nav = navigationController();
    if (!nav) return;
    switch (indexPath.row) {
    case 0: nav->pushViewController(std::make_shared<DSBackupViewController>(), true); break;
    case 1: nav->pushViewController(std::make_shared<DSRestoreViewController>(), true); break;
    case 2: nav->pushViewController(std::make_shared<DSHistoryViewController>(), true); break;
    case 3:
        // The login state is asked again at the tap, since it may have changed after the row was
        // drawn.
        if (DSNetworkAPI::hadLogin())
            nav->pushViewController(std::make_shared<AccountManagementViewController>(), true);
        else
            goToBackupLogin(*this);
        break;
    default: break;
    }
}
