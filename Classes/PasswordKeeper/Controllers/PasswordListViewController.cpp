/*
 * Shows the stored accounts under category headers, with the rows of one section open at a time,
 * and leads from there to adding, editing and deleting. viewWillAppear is the hub: with a password
 * in memory it starts an unfinished re-encryption pass, else a due store upgrade, else reloads the
 * list, and the handlers that run when a pass or upgrade ends lead back to it. A section index
 * finds its category in categories_, whose id then finds the accounts in pwds_. The section count
 * depends on the store's state and the failure flags, so a flag must change before the table
 * reloads.
 */
#include "PasswordKeeper/Controllers/PasswordListViewController.h"

#include <algorithm>

#include "Foundation/Clock.h"
#include "Foundation/DispatchQueue.h"
#include "Foundation/Format.h"
#include "Foundation/NotificationCenter.h"
#include "Foundation/RunLoop.h"
#include "PasswordKeeper/Controllers/PasswordDetailViewController.h"
#include "PasswordKeeper/Controllers/SettingViewController.h"
#include "PasswordKeeper/Data+Encryption.h"
#include "PasswordKeeper/DataManager.h"
#include "PasswordKeeper/Views/KeeperLook.h"
#include "PasswordKeeper/Views/PasswordInfoCell.h"
#include "PasswordKeeper/Views/PasswordListView.h"
#include "PasswordKeeper/Views/SectionHeaderCell.h"
#include "UI/Application.h"
#include "UI/Button.h"
#include "UI/GestureRecognizer.h"
#include "UI/Image.h"
#include "UI/ImageView.h"
#include "UI/Label.h"
#include "UI/NavigationController.h"
#include "UI/Screen.h"
#include "ZadiviDav/Data/SafeBoxDataProvider.h"

namespace {
constexpr const char* kFinishedUpgrade = "FinishedDatabaseUpgrade";
// accountsInSection returns a reference, so it needs an empty list that outlives the call for a
// section that has no accounts.
const std::vector<store::ObjectPtr> kNoAccounts;
}  // namespace

PasswordListViewController::PasswordListViewController() = default;

// Delayed calls, observers and alert delegates hold a plain pointer to this screen, so they are
// withdrawn here; one that fired later would run on a destroyed object.
PasswordListViewController::~PasswordListViewController() {
    fnd::RunLoop::main().cancelPerforms(this);
    observePass(false);
    observeActivation(false);
    // The address of upgradeObservers_ is the token under which upgradeDatabase registered; the
    // value of the field plays no part.
    fnd::NotificationCenter::defaultCenter().removeObserversFor(&upgradeObservers_);
    // A screen let go after its sandbox ended must not open a store in the next one.
    if (auto m = DataManager::existingDataManager()) m->removeMigrationObserver(this);
    for (auto* a : {alertDelete_.get(), alertFailure_.get()})
        if (a) a->setDelegate(nullptr);
}

void PasswordListViewController::loadView() {
    pwdListv_ = std::make_shared<PasswordListView>(ui::Rect({0, 0}, ui::Screen::mainScreen().applicationFrame().size));
    pwdListv_->setAutoresizingMask(ui::FlexibleHeight);
    setView(pwdListv_);
}

void PasswordListViewController::viewDidLoad() {
    BasicViewController::viewDidLoad();
    ui::TableView& table = pwdListv_->tableViewPwdList();
    table.setDelegate(this);
    table.setDataSource(this);
    table.sectionHeaderHeight = kHeaderHeight;
    pwdListv_->setUpTitle(keeper::text("Velto password protection"), ui::Font::boldSystemFontOfSize(21), ui::Color::whiteColor());
    pwdListv_->btnSetting().addTarget(this, [this] { btnSettingClick(); }, ui::ControlEventTouchUpInside);
    pwdListv_->btnAdd().addTarget(this, [this] { btnAddClick(); }, ui::ControlEventTouchUpInside);
    pwdListv_->setUpReturnButtonWithTarget(this, [this] { btnBackClick(); }, ui::ControlEventTouchUpInside);
    // Categories are read here only when the store needs no upgrade. Otherwise categories_ stays
    // empty until didFinishedDatabaseUpgrade fills it.
    if (keeper::store().checkFileVersion() == 0) reloadCategoryInfos();
    // The guide covers the whole list and is added last, so it lies on top and takes the first
    // tap. pressBtnList then removes it and records that it was seen, so later visits skip this
    // block.
    if (!keeper::store().getPressListGuideButtonStatus()) {
        btnShowGuide_ = std::make_shared<ui::Button>(pwdListv_->bounds());
        auto guide = keeper::stretchedFile("btnListGuide.png", 0, 300);
        btnShowGuide_->setBackgroundImage(guide, ui::ControlStateNormal);
        btnShowGuide_->setBackgroundImage(guide, ui::ControlStateHighlighted);
        btnShowGuide_->contentVerticalAlignment = ui::ContentVerticalAlignment::Bottom;
        btnShowGuide_->setAutoresizingMask(ui::FlexibleHeight);
        btnShowGuide_->addTarget(this, [this] { pressBtnList(); }, ui::ControlEventTouchUpInside);
        pwdListv_->addSubview(btnShowGuide_);
    }
}

void PasswordListViewController::reloadCategoryInfos() {
    categories_.clear();
    if (auto all = keeper::store().getAllCategoryInfos()) categories_ = *all;
}

// Accepts any index, including the -1 that means no open section, and answers with the empty list
// when the index or the category's accounts are absent. The reference points into pwds_, so it
// must not be kept across setAllUserInfosData, which clears that map.
const std::vector<store::ObjectPtr>& PasswordListViewController::accountsInSection(int section) const {
    if (section < 0 || std::size_t(section) >= categories_.size()) return kNoAccounts;
    auto it = pwds_.find(keeper::categoryIdOf(categories_[std::size_t(section)]));
    return it == pwds_.end() ? kNoAccounts : it->second;
}

bool PasswordListViewController::sectionHasAccounts(int section) const { return !accountsInSection(section).empty(); }

// Rebuilds pwds_ from the store. When the store gives no list, the map stays empty and the
// categories show a count of zero. The table is not touched, so callers reload it themselves.
void PasswordListViewController::setAllUserInfosData() {
    pwds_.clear();
    auto all = keeper::store().getAllUserInformation();
    if (!all) return;
    // After a change whose pass could not finish, only the accounts under the password in hand can
    // be shown; the rest wait for the pass.
    if (DataManager::getAppPasswordUpdateStatus() == 1) std::erase_if(*all, [](const store::ObjectPtr& a) {
        return !keeper::readsUnderPasswordInMemory(a);
    });
    // The store gives the accounts ordered by category: each run of one category is its list.
    for (std::size_t i = 0; i < all->size();) {
        // For accounts with category ids 3, 3, 5 the first turn finds end = 2 and files two
        // accounts under 3, and the second starts at 2 and files one under 5. The assignment below
        // replaces a list instead of extending it, so an id that came back in a second run would
        // lose its first accounts.
        const std::int64_t id = keeper::categoryIdOf((*all)[i]);
        std::size_t end = i;
        while (end < all->size() && keeper::categoryIdOf((*all)[end]) == id) ++end;
        pwds_[id] = std::vector<store::ObjectPtr>(all->begin() + std::ptrdiff_t(i), all->begin() + std::ptrdiff_t(end));
        i = end;
    }
}

// ---- appearance ----

void PasswordListViewController::viewWillAppear(bool animated) {
    BasicViewController::viewWillAppear(animated);
    // Without a password nothing is loaded or started. bDataChanged_ keeps its value, so a reload
    // that is due still happens the next time the screen appears with one.
    if (!keeper::store().hasPasswordInMemory()) return;
    if (DataManager::getAppPasswordUpdateStatus() == 1 && !passFailed_) {
        createLoadingViewWithIndicator(keeper::text("Please wait, update the old data with the new password..."), 0);
        showLoadingView();
        observeActivation(true);
        // viewWillAppear is also called directly from this class, so a waiting call is dropped
        // first; otherwise two passes could be queued. The early return below leaves bDataChanged_
        // as it is, and a pending reload follows after the pass.
        fnd::RunLoop::main().cancelPerforms(this, "updateAllUserInfos");
        fnd::RunLoop::main().performAfter(this, "updateAllUserInfos", kResumeDelay, [this] { updateAllUserInfos(); });
        return;
    }
    // This comes after the check for an unfinished pass, so the pass runs first and
    // updateAllUserInfosDone makes the same upgrade check when it ends. upgradeAttempted_ stops a
    // failed upgrade from starting again on each appearance.
    if (keeper::store().checkFileVersion() == 1 && !upgradeAttempted_) return upgradeDatabase();
    ui::TableView& table = pwdListv_->tableViewPwdList();
    if (table.isEditing()) {
        table.setEditing(false, true);
        pwdListv_->endEditing();
    }
    if (bDataChanged_) {
        setAllUserInfosData();
        table.reloadData();
        // Row 0 exists only if the open section has accounts, and this can be asked only after
        // setAllUserInfosData has filled the map.
        if (sectionHasAccounts(sectionSelected_))
            table.scrollToRowAtIndexPath(ui::IndexPath{sectionSelected_, 0}, ui::TableViewScrollPosition::Top, true);
        bDataChanged_ = false;
    }
    fnd::RunLoop::main().cancelPerforms(this, "showPrompt");
    fnd::RunLoop::main().performAfter(this, "showPrompt", kPromptDelay, [this] { showPrompt(); });
}

void PasswordListViewController::viewWillDisappear(bool animated) {
    BasicViewController::viewWillDisappear(animated);
    if (alertDelete_) {
        // Index 1 is Cancel. The delegate is detached while the alert is dismissed from code, so
        // that this does not arrive here as a click, and is attached again afterwards.
        alertDelete_->setDelegate(nullptr);
        if (alertDelete_->isVisible()) alertDelete_->dismissWithClickedButtonIndex(1, false);
        alertDelete_->setDelegate(this);
    }
    fnd::RunLoop::main().cancelPerforms(this, "showPrompt");
    observeActivation(false);
}

// Shows at most one reminder for each instance of this screen: the advice to remember the password
// while the stored count is zero or less, later a notice after a long absence.
void PasswordListViewController::showPrompt() {
    if (bHasShowPrompt_) return;
    DataManager& s = keeper::store();
    const int shown = s.getAppPwdWarningTimes();
    const fnd::Date now = fnd::Clock::now();
    if (shown <= 0) {
        // A count of 0 becomes 1 and the time of this visit is stored. A count of -1 becomes 0 and
        // no time is stored, so the next instance of the screen gives the same advice again and
        // stores the time then.
        s.updateAppPwdWarningTimes(shown + 1);
        if (shown == 0) s.setTimeOfLastPrompt(now);
        bHasShowPrompt_ = true;
        setUpUnintallAlertViewWithLeftAlignment(
            true, keeper::text("Please remember your password"),
            keeper::text("Please remember the password, which is the only certification you can see all the protection "
                         "password, please keep it in mind. "),
            nullptr);
        return;
    }
    // With no stored time the gap is zero, so no absence is reported and the time is simply stored
    // below.
    const fnd::Date last = s.getTimeOfLastPrompt().value_or(now);
    const double away = now.since(last);
    // The gap must exceed 604800 seconds. For 700000 seconds, 700000 / 86400 is about 8.1, which
    // the cast cuts to 8 days; the smallest number that can appear is 7.
    if (away > kReminderInterval) {
        bHasShowPrompt_ = true;
        setUpUnintallAlertViewWithLeftAlignment(
            true, keeper::text("Tips"),
            fnd::format(keeper::text("You have not used Velto Password Protector for %d days. Welcome to use Velto Password "
                                     "Protector again. If you uninstall the app, your data will lost."),
                        {long(away / 86400)}),
            nullptr);
    }
    // Stored even when no alert was shown, so the gap is measured from the last visit that got
    // this far and not from the last alert.
    s.setTimeOfLastPrompt(now);
}

// ---- opening and closing categories ----

void PasswordListViewController::setSectionSelected(int s) {
    // Rows exist only for sectionSelected_, so opening or closing means changing that field and
    // then reloading the sections concerned. The field must change before endUpdates, since the
    // table asks for the new row counts. Each path closes the beginUpdates below with one
    // endUpdates.
    ui::TableView& table = pwdListv_->tableViewPwdList();
    const int c = sectionSelected_;
    table.beginUpdates();
    if (s == c) {
        // Tapping the open section closes it, but an empty one stays selected, so that
        // headerClicked still sees a selection and opens the form for a new account.
        if (sectionHasAccounts(s)) sectionSelected_ = -1;
        table.reloadSections({s}, ui::TableViewRowAnimation::None);
    } else if (c == -1) {
        sectionSelected_ = s;
        table.reloadSections({s}, ui::TableViewRowAnimation::Fade);
    } else if (sectionHasAccounts(s)) {
        // Close the open one first, then open the tapped one once the closing has been drawn.
        sectionSelected_ = -1;
        // With section 2 open and 4 tapped, 2 is reloaded without rows while nothing is selected.
        // The delayed call then comes back with 4, finds -1 and takes the branch above. This path
        // returns early, so it needs its own endUpdates.
        table.reloadSections({c}, ui::TableViewRowAnimation::Fade);
        table.endUpdates();
        fnd::RunLoop::main().performAfter(this, "doSecondStepAnimation", 0, [this, s] { doSecondStepAnimation(s); });
        return;
    } else {
        // The tapped category is empty and has no rows to open, so closing the old section and
        // moving the selection can share one update.
        sectionSelected_ = s;
        table.reloadSections({s, c}, ui::TableViewRowAnimation::Fade);
    }
    table.endUpdates();
}

// A tap that arrives between the two steps may already have opened this section. The call then
// closes it again, which leaves -1 and nothing to scroll to.
void PasswordListViewController::doSecondStepAnimation(int section) {
    setSectionSelected(section);
    if (sectionSelected_ < 0) return;
    ui::TableView& table = pwdListv_->tableViewPwdList();
    table.scrollRectToVisible(table.rectForSection(sectionSelected_), true);
}

// When another section was open and the tapped one has accounts, the selection is -1 on return,
// because the opening is still to come; doSecondStepAnimation does the scrolling in that case.
void PasswordListViewController::headerClicked(int section) {
    setSectionSelected(section);
    if (sectionSelected_ < 0) return;
    if (sectionHasAccounts(sectionSelected_)) {
        pwdListv_->tableViewPwdList().scrollToRowAtIndexPath(ui::IndexPath{sectionSelected_, 0},
                                                             ui::TableViewScrollPosition::Top, true);
        return;
    }
    // The selected category is empty, so the tap goes straight to the entry form. The null id
    // makes the form add an account, with this category chosen.
    goToDetailPage(store::ObjectID(), categories_[std::size_t(sectionSelected_)]);
}

// ---- table ----

int PasswordListViewController::numberOfSectionsInTableView(ui::TableView&) {
    // Nothing while the store is being upgraded or a change's pass runs; a pass that failed leaves
    // the accounts it can show.
    if (keeper::store().isUpgrading() || (DataManager::getAppPasswordUpdateStatus() == 1 && !passFailed_) || upgradeFailed_)
        return 0;
    return int(categories_.size());
}

int PasswordListViewController::numberOfRowsInSection(ui::TableView&, int section) {
    return section == sectionSelected_ ? int(accountsInSection(section).size()) : 0;
}

std::shared_ptr<ui::TableViewCell> PasswordListViewController::cellForRowAtIndexPath(ui::TableView& table, ui::IndexPath indexPath) {
    // The cast gives null both when there is no cell to reuse and when the cell is of another
    // type; either way a new one is made.
    auto cell = std::dynamic_pointer_cast<PasswordInfoCell>(table.dequeueReusableCellWithIdentifier(PasswordInfoCell::kReuseIdentifier));
    if (!cell) cell = std::make_shared<PasswordInfoCell>();
    const auto& accounts = accountsInSection(indexPath.section);
    if (std::size_t(indexPath.row) < accounts.size()) cell->setData(accounts[std::size_t(indexPath.row)]);
    return cell;
}

std::shared_ptr<ui::View> PasswordListViewController::viewForHeaderInSection(ui::TableView&, int section) {
    auto container = std::make_shared<ui::View>(ui::Rect(0, 0, 320, kHeaderHeight));
    auto header = std::make_shared<SectionHeaderCell>(ui::Rect(0, 0, 320, kHeaderHeight));
    header->setUserInteractionEnabled(true);
    // The tag carries the section to the tap handler: section 3 gets 1003, and taking off the base
    // gives 3 again.
    header->setTag(kHeaderTagBase + section);
    header->addGestureRecognizer(std::make_shared<ui::TapGestureRecognizer>([this](ui::GestureRecognizer& g) {
        if (g.view()) headerClicked(g.view()->tag() - kHeaderTagBase);
    }));
    // Indexed without a check, which relies on numberOfSectionsInTableView never giving more than
    // categories_.size().
    const store::ObjectPtr& category = categories_[std::size_t(section)];
    header->lblTitle().setText(keeper::textOf(category, "categoryName"));
    header->setCount(std::int32_t(accountsInSection(section).size()));
    header->setBackgroundColor(ui::Color::clear());
    // An empty category can be selected without having rows to show, so its arrow stays closed.
    const bool open = section == sectionSelected_ && sectionHasAccounts(section);
    header->imgvArrow().setImage(ui::Image::imageNamed(open ? "arrowopen.png" : "arrowclose.png"));
    header->imgvIcon().setImage(ui::Image::imageNamed(keeper::textOf(category, "imgName")));
    container->addSubview(header);
    return container;
}

void PasswordListViewController::didSelectRowAtIndexPath(ui::TableView& table, ui::IndexPath indexPath) {
    playBtnClickSound();
    table.deselectRowAtIndexPath(indexPath, false);
    const auto& accounts = accountsInSection(indexPath.section);
    if (std::size_t(indexPath.row) >= accounts.size()) return;
    goToDetailPage(accounts[std::size_t(indexPath.row)]->objectID(), categories_[std::size_t(indexPath.section)]);
}

std::optional<std::string> PasswordListViewController::titleForDeleteConfirmationButtonForRowAtIndexPath(ui::TableView&,
                                                                                                         ui::IndexPath) {
    return keeper::text("Delete");
}

// Only asks for confirmation. The account is remembered in userInfoToDelete_ and deleted in
// alertViewClickedButtonAtIndex; if the row no longer exists the field is null and OK does
// nothing.
void PasswordListViewController::commitEditingStyle(ui::TableView&, ui::TableViewCellEditingStyle style, ui::IndexPath indexPath) {
    if (style != ui::TableViewCellEditingStyle::Delete) return;
    const auto& accounts = accountsInSection(indexPath.section);
    userInfoToDelete_ = std::size_t(indexPath.row) < accounts.size() ? accounts[std::size_t(indexPath.row)] : nullptr;
    alertDelete_ = std::make_shared<ui::AlertView>(
        keeper::text("Delete account"),
        keeper::text("If you delete this account, the data can not recover, are you sure want to delete this account?"), this,
        keeper::text("OK"), std::vector<std::string>{keeper::text("Cancel")});
    alertDelete_->show();
}

void PasswordListViewController::alertViewClickedButtonAtIndex(ui::AlertView& alert, int buttonIndex) {
    if (&alert != alertDelete_.get() || buttonIndex != 0 || !userInfoToDelete_) return;
    // Moving the pointer out clears the field, so a second click finds nothing to delete, and the
    // local copy keeps the object alive after it leaves the list.
    store::ObjectPtr doomed = std::move(userInfoToDelete_);
    const int section = sectionSelected_;
    if (keeper::store().deleteUserInformation(doomed->objectID())) {
        auto it = pwds_.find(keeper::categoryIdOf(doomed));
        if (it != pwds_.end()) std::erase(it->second, doomed);
    } else {
        // The store kept it (or lost it another way): show what the store holds.
        setAllUserInfosData();
    }
    ui::TableView& table = pwdListv_->tableViewPwdList();
    // A single section can be reloaded only if the table has it; with nothing open, or fewer
    // sections than before, the whole table is reloaded.
    if (section >= 0 && section < table.numberOfSections()) table.reloadSections({section}, ui::TableViewRowAnimation::Fade);
    else table.reloadData();
}

// ---- buttons ----

void PasswordListViewController::goToDetailPage(const store::ObjectID& objectID, const store::ObjectPtr& category) {
    auto detail = std::make_shared<PasswordDetailViewController>();
    detail->setObjectID(objectID);
    // The form takes the category as an index into categories_, and -1 means none was chosen.
    int row = -1;
    if (category)
        if (auto it = std::find(categories_.begin(), categories_.end(), category); it != categories_.end())
            row = int(it - categories_.begin());
    detail->setSelectedRow(row);
    if (auto* nav = navigationController()) nav->pushViewController(detail, true);
}

void PasswordListViewController::btnAddClick() {
    playBtnClickSound();
    store::ObjectPtr category;
    // accountsInSection is empty for -1, so this check also guards the index. An empty category
    // that is merely selected is not passed on.
    if (sectionHasAccounts(sectionSelected_)) category = categories_[std::size_t(sectionSelected_)];
    goToDetailPage(store::ObjectID(), category);
}

void PasswordListViewController::btnSettingClick() {
    playBtnClickSound();
    if (auto* nav = navigationController()) nav->pushViewController(std::make_shared<SettingViewController>(), true);
}

void PasswordListViewController::btnBackClick() {
    playBtnClickSound();
    auto* nav = navigationController();
    if (nav && nav->viewControllers().size() > 1) {
        nav->popViewControllerAnimated(true);
        return;
    }
    // Reached only when this is the bottom screen of its own navigation stack, that is, when the
    // keeper itself is being left. The typed password is dropped, and the outer navigation
    // controller that holds the keeper is popped.
    keeper::store().clearInputPwd();
    if (parentController_)
        if (auto* outer = parentController_->navigationController()) outer->popViewControllerAnimated(true);
}

void PasswordListViewController::pressBtnList() {
    playBtnClickSound();
    if (btnShowGuide_) btnShowGuide_->removeFromSuperview();
    btnShowGuide_.reset();
    keeper::store().updateappPressListGuideButtonStatus(true);
}

// ---- resuming a change ----

void PasswordListViewController::updateAllUserInfos() {
    auto key = DataManager::getAppPassword();
    if (!key) return;
    // Observing begins before the pass does, so that its end cannot go unheard, and auto-lock is
    // stopped for as long as it runs.
    observePass(true);
    stopAutoLock();
    const bool started = keeper::store().updateAppPassword(*key);
    // The key is needed only for the call above, so the local copy is wiped on both outcomes. A
    // pass that did not start is treated as failed, which also takes down the overlay.
    wipeSecret(*key);
    if (!started) updateAllUserInfosFailed();
}

void PasswordListViewController::updateAllUserInfosDone() {
    observePass(false);
    hideLoadingView();
    if (keeper::store().checkFileVersion() == 1 && !upgradeAttempted_) return upgradeDatabase();
    // With the pass behind it, viewWillAppear goes on to the reload and the reminder that its
    // early return had put off.
    viewWillAppear(false);
    if (SafeBoxDataProvider::sharedSafeBoxDataProvider().getAutoLockTime() > 0) {
        stopAutoLock();
        startAutoLock();
    }
}

void PasswordListViewController::updateAllUserInfosFailed() {
    observePass(false);
    observeActivation(false);
    hideLoadingView();
    // Must be set before reloadData: while the change is still marked unfinished, this flag is
    // what lets numberOfSectionsInTableView return the categories. It also keeps viewWillAppear
    // and applicationDidBecomeActive from starting the pass again.
    passFailed_ = true;
    reportFailure(keeper::text("Some accounts could not be updated to the new password"));
    setAllUserInfosData();
    bDataChanged_ = false;
    pwdListv_->tableViewPwdList().reloadData();
}

void PasswordListViewController::reportFailure(const std::string& message) {
    alertFailure_ = std::make_shared<ui::AlertView>(keeper::text("Warning"), message, nullptr, keeper::text("OK"));
    alertFailure_->show();
}

// Stops the pass while the application is inactive. The unfinished status remains the sign by
// which applicationDidBecomeActive knows to start it again.
void PasswordListViewController::applicationWillResignActive() {
    keeper::store().stopUpdateData();
    hideLoadingView();
}

void PasswordListViewController::applicationDidBecomeActive() {
    if (DataManager::getAppPasswordUpdateStatus() != 1 || passFailed_ || !keeper::store().hasPasswordInMemory()) return;
    showLoadingView();
    updateAllUserInfos();
}

// ---- upgrading the store ----

void PasswordListViewController::upgradeDatabase() {
    // Set before anything else, because viewWillAppear runs again when the upgrade ends and would
    // otherwise start another one if the store were still on the old model.
    upgradeAttempted_ = true;
    createLoadingViewWithIndicator(fnd::format(keeper::text("Database upgrade %.0f%%"), {0.0}), 0);
    showLoadingView();
    // Registered before the migration starts, so that an early finish is not missed.
    fnd::NotificationCenter::defaultCenter().addObserverFor(&upgradeObservers_, kFinishedUpgrade, nullptr,
                                                            [this](const fnd::Notification&) { didFinishedDatabaseUpgrade(); });
    keeper::store().startMigrationWithMigrationObserver(this);
    // Reloaded after the start, when isUpgrading() makes the table report no sections, so no old
    // rows stay behind the overlay.
    pwdListv_->tableViewPwdList().reloadData();
    stopAutoLock();
}

void PasswordListViewController::migrationProgressDidChange(store::MigrationManager&, float progress) {
    // Told on the migration queue; the overlay follows on the main thread.
    std::weak_ptr<ui::ViewController> weak = weak_from_this();
    // The block may run after the screen is gone, so the plain pointer is used only if the weak
    // one still locks.
    fnd::DispatchQueue::main()->async([weak, this, progress] {
        if (weak.lock()) setMigrationProgress(progress);
    });
}

void PasswordListViewController::setMigrationProgress(float progress) {
    const double percent = double(progress) * 100;
    // A progress of 0.5 shows 50%. The final 1.0 is ignored, since didFinishedDatabaseUpgrade
    // takes the overlay down.
    if (percent == 100) return;
    setLoadingViewIndicator(fnd::format(keeper::text("Database upgrade %.0f%%"), {percent}), true);
}

void PasswordListViewController::didFinishedDatabaseUpgrade() {
    fnd::NotificationCenter::defaultCenter().removeObserversFor(&upgradeObservers_);
    keeper::store().removeMigrationObserver(this);
    hideLoadingView();
    reloadCategoryInfos();
    if (keeper::store().checkFileVersion() == 1) {
        // Still on the old model: the upgrade failed. Say so once; this visit shows no categories.
        upgradeFailed_ = true;
        reportFailure(keeper::text("Database upgrade failed"));
    }
    // Forces viewWillAppear to read the accounts and reload the table, which was emptied when the
    // upgrade began. After a failure the same call redraws it with no sections.
    bDataChanged_ = true;
    viewWillAppear(false);
    startAutoLock();
}
