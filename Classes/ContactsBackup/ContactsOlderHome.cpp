/*
 * Drives a backup home screen: automatic login, upload of the address book, restore from the cloud
 * and the messages about them. Most user actions first show a tagged alert, and
 * alertViewClickedButtonAtIndex starts the work once it is confirmed. Upload runs from a login
 * check through card export and compression to the request; restore runs from the request through
 * unpacking to the import. Login, export and import run on the global queue and pass their outcome
 * to the main queue, with a shared pointer keeping this object alive. The steps report through one
 * shared overlay, and stored settings carry account state, backup date and count between runs.
 */
#include "ContactsBackup/ContactsOlderHome.h"

#include <algorithm>
#include <cmath>

#include "AccountCentre/UserCenterRequest.h"
#include "AppShell/AccountLoginState.h"
#include "AppShell/Configuration.h"
#include "AppShell/FeatureCount.h"
#include "AppShell/GZipUtils.h"
#include "AppShell/Helper.h"
#include "AppShell/LocalNotificationSchedule.h"
#include "AppShell/SysUtils.h"
#include "ContactsBackup/BackupOlderKit.h"
#include "ContactsBackup/BackupTempFiles.h"
#include "ContactsBackup/ContactsArchiveRestore.h"
#include "ContactsBackup/ContactsCustomButton.h"
#include "ContactsBackup/LoginViewController.h"
#include "ContactsBackup/OlderButtonLook.h"
#include "ContactsBackup/SettingsButton.h"
#include "Foundation/Bundle.h"
#include "Foundation/Clock.h"
#include "Foundation/DateFormatter.h"
#include "Foundation/DispatchQueue.h"
#include "Foundation/Format.h"
#include "TrelvaneWorks/CustomAlertView.h"
#include "TrelvaneWorks/Hud.h"
#include "TrelvaneWorks/NavigationController.h"
#include "UI/Application.h"
#include "UI/Button.h"
#include "UI/ImageView.h"
#include "UI/Label.h"
#include "UI/TableView.h"

namespace {
using State = AccountLoginState;
constexpr const char* kOlderLastBackupDateKey = "KeyLastBackupDate";
constexpr const char* kOlderContactsNumberKey = "KeyContactsNumberBackup";
constexpr const char* kOlderJoinUserExperienceKey = "KeyJoinUserExperience";
constexpr const char* kOlderReminderKind = "BackupAddressBook";
constexpr std::int32_t kOlderSessionGone = 3;
constexpr std::int64_t kOlderCodeActive = 0, kOlderCodeLegacy = 1000, kOlderCodeLegacyPhoneTaken = 1004;
constexpr int kOlderEventOffer = 8001, kOlderEventBackup = 8002, kOlderEventRestore = 8003;
constexpr double kOlderDay = 86400;
constexpr int kOlderReminderDays = 6;

// Events are dropped unless the stored setting holds a true value, so callers need no check of
// their own.
void countOlderEvent(int event) {
    if (Configuration::objectForKey(kOlderJoinUserExperienceKey).truth()) FeatureCount::sharedFetureCount().count(event);
}

std::shared_ptr<ui::Label> olderInfoLabel() {
    auto label = std::make_shared<ui::Label>();
    label->setFont(ui::Font::systemFontOfSize(14));
    label->setTextColor(olderbutton::kDarkDetail);
    label->setBackgroundColor(ui::Color::clear());
    return label;
}
}  // namespace

// Keeps the address of the home controller, which therefore has to outlive this object. The labels
// are created without frames; _adjustFrameOfInfoLable places some of them later.
ContactsOlderHome::ContactsOlderHome(ui::ViewController& home) : home_(&home) {
    for (auto* label : {&loginLabel_, &uploadStateLabel_, &contactInfoLabel_, &calendarInfoLabel_, &contactsNumberLabel_,
                        &uploadNumberLabel_, &notBakupLabel_})
        *label = olderInfoLabel();
    btnRecommend_ = std::make_shared<ui::Button>(ui::Rect(), ui::ButtonType::Custom);
    btnRecommend_->addTarget(this, [this] { _confirmToUseVeltoContacts(); }, ui::ControlEventTouchUpInside);
    imgVBottom_ = std::make_shared<ui::ImageView>();
}

ContactsOlderHome::~ContactsOlderHome() {
    // The alerts were given this object as their delegate, and one still on screen may outlive it,
    // so each is detached before the members go away.
    for (const auto& alert : alerts_) alert->setDelegate(nullptr);
    backupolder::stopToast(customAlertView_);
}

void ContactsOlderHome::layoutInView(ui::View& view) {
    // The picture is added first so that the labels and the button lie on top of it.
    view.addSubview(imgVBottom_);
    for (const auto& label : {loginLabel_, uploadStateLabel_, contactInfoLabel_, calendarInfoLabel_})
        view.addSubview(label);
    view.addSubview(btnRecommend_);
}

Hud& ContactsOlderHome::hud() {
    // Created at first use and then shared, so each step of a backup or restore replaces the text
    // of the step before.
    if (!hud_) hud_ = std::make_shared<Hud>();
    return *hud_;
}

std::shared_ptr<ui::AlertView> ContactsOlderHome::showAlert(const std::string& title, const std::string& message,
                                                            const std::string& cancel,
                                                            const std::vector<std::string>& others, int tag) {
    auto alert = std::make_shared<ui::AlertView>(title, message, this, cancel, others);
    alert->setTag(tag);
    // Dismissed alerts are dropped before the new one is added. The order matters: the new alert
    // is not visible yet, and the same sweep would remove it too.
    std::erase_if(alerts_, [](const std::shared_ptr<ui::AlertView>& a) { return !a->isVisible(); });
    alerts_.push_back(alert);
    alert->show();
    return alert;
}

// ---- Automatic login and reminders

void ContactsOlderHome::autoLogin() {
    // Only a stored "0" stops the login here. An absent setting passes this line and is turned
    // away in loginThread by hasKey.
    if (Configuration::objectForKey(State::kAutoLogin).asString("") == "0") return;
    auto self = shared_from_this();
    fnd::DispatchQueue::global()->async([self] { self->loginThread(); });
}

void ContactsOlderHome::loginThread() {
    const std::string account = State::account(), hash = State::passwordHash();
    if (!Configuration::hasKey(State::kAutoLogin) || account.empty() || hash.empty()) return;
    const UCReply reply = UserCenterRequest::loginSyncWithUser(account, hash);
    // Without a reply the stored state stays as it was, so a failed connection does not log the
    // user out.
    if (!reply) return;
    // A legacy phone already taken by a central account counts as logged out.
    switch (State::integerValue((*reply)["errno"])) {
    // Code 0 clears the not-activated mark, 1000 sets it and 1004 drops the stored password; any
    // other code leaves the settings alone.
    case kOlderCodeActive: Configuration::removeObjectForKey(State::kNotActivated); break;
    case kOlderCodeLegacyPhoneTaken: Configuration::removeObjectForKey(State::kLoginPassWord); break;
    case kOlderCodeLegacy: Configuration::setObject(fnd::Value("1"), State::kNotActivated); break;
    default: break;
    }
}

bool ContactsOlderHome::neverBackup() { return !Configuration::hasKey(kOlderLastBackupDateKey); }

bool ContactsOlderHome::longTimeNotBackup() {
    const fnd::Value last = Configuration::objectForKey(kOlderLastBackupDateKey);
    if (!last.isDate()) return false;
    // Change is judged by the number of contacts alone: if it equals the count stored at the last
    // upload, no reminder is due however old the backup is.
    if (Configuration::intForKey(kOlderContactsNumberKey) == Helper::contactsCountInAddressBook()) return false;
    // Counts whole days and needs more than 6: after 6.9 days the floor is 6 and the answer is
    // false, from 7.0 days on it is true.
    return std::floor(fnd::Clock::now().since(last.asDate()) / kOlderDay) > kOlderReminderDays;
}

void ContactsOlderHome::remindBackup() {
    // The two cases exclude each other, since neverBackup needs the stored date to be absent and
    // longTimeNotBackup needs it to be there.
    if (neverBackup())
        popupAlert(olderText("Your addressbook and calendars are not upload, please do it as soon"));
    else if (longTimeNotBackup())
        popupAlert(olderText("A Long Time passed since you upload your addressbook/calendars"));
}

void ContactsOlderHome::popupAlert(const std::string& text) {
    backupolder::replaceToast(customAlertView_, *home_->view(), text);
}

// ---- Account entries and logout

void ContactsOlderHome::enterLogin() {
    hud().setText(olderText("not login yet"));
    hud().setDetailText("");
    hud().show(true, 0.5);
    login();
}

void ContactsOlderHome::login() {
    if (auto* nav = home_->navigationController()) nav->pushViewController(std::make_shared<LoginViewController>(), true);
}

void ContactsOlderHome::accountManager() {
    auto* nav = home_->navigationController();
    // accountManagementScreen is an optional hook; while it is unset, or without a navigation
    // controller, the tap has no effect.
    if (nav && accountManagementScreen) nav->pushViewController(accountManagementScreen(), true);
}

void ContactsOlderHome::settingButtonTouchUpInside() { accountManager(); }

void ContactsOlderHome::settingButtonTouchDown(SettingsButton& sender) {
    sender.titleLabel().setTextColor(olderbutton::kDarkDetail);
}

void ContactsOlderHome::buttonTouchDown(ContactsCustomButton& sender) {
    sender.textLabel().setTextColor(olderbutton::kDarkDetail);
    sender.detailTextLabel().setTextColor(olderbutton::kDarkDetail);
}

// Undoes buttonTouchDown when the finger leaves the button. Only the title really changes, back to
// green, as the detail line is dark in both states.
void ContactsOlderHome::buttonTouchDragOutside(ContactsCustomButton& sender) {
    sender.textLabel().setTextColor(olderbutton::kGreenTitle);
    sender.detailTextLabel().setTextColor(olderbutton::kDarkDetail);
}

void ContactsOlderHome::logout() {
    showAlert(olderText("Velto Contact Alert"), olderText("Do you confrim logout?"), olderText("Cancel"),
              {olderText("button OK")}, kLogoutTag);
}

void ContactsOlderHome::logoutChangeHubText() { hud().setText(olderText("logout success")); }

// ---- Emptying the address book, the companion application

void ContactsOlderHome::purgeAddressBook() {
    showAlert(olderText("Velto Contact Alert"), olderText("Clear Addressbook?"), olderText("Cancel"),
              {olderText("button OK")}, kPurgeTag);
}

void ContactsOlderHome::showAllContacts() {
    contactsNumberLabel_->setText(
        fnd::format(olderText("All contacts：%d"), {std::int64_t(Helper::contactsCountInAddressBook())}));
}

// Opens the companion application if its scheme can be opened and otherwise shows the offer, whose
// answer arrives in alertViewClickedButtonAtIndex under kOfferTag. The event is counted on both
// paths.
void ContactsOlderHome::_confirmToUseVeltoContacts() {
    const std::string url = fnd::Bundle::main().settingString("CompanionContactsURLScheme") + "://";
    ui::Application& app = ui::Application::sharedApplication();
    if (app.canOpenURL(url)) {
        app.openURL(url);
        _adjustFrameOfInfoLable();
    } else {
        showAlert("", olderText("enable companion contacts"), olderText("Cancel"), {olderText("Confirm")}, kOfferTag);
    }
    countOlderEvent(kOlderEventOffer);
}

void ContactsOlderHome::_confirmToDownloadVeltoContacts() {
    ui::Application::sharedApplication().openURL(fnd::Bundle::main().settingString("CompanionContactsAppStoreURL"));
}

// Switches to the layout without the recommendation button and stores the offer count as used up.
// It is reached when the companion application is opened or when the offer has been answered often
// enough.
void ContactsOlderHome::_adjustFrameOfInfoLable() {
    imgVBottom_->setFrame(ui::Rect(0, 280, 320, 161));
    if (actionTable) actionTable->setFrame(ui::Rect(0, 262, 320, 120));
    loginLabel_->setFrame(ui::Rect(20, 280, 280, 18));
    uploadStateLabel_->setFrame(ui::Rect(20, 304, 280, 18));
    uploadStateLabel_->setAlpha(1);
    contactInfoLabel_->setFrame(ui::Rect(20, 328, 280, 18));
    calendarInfoLabel_->setFrame(ui::Rect(20, 352, 280, 18));
    // Written only when the value differs, so repeated calls do not touch the settings.
    if (Configuration::intForKey(kOfferCountKey) != kOfferUsedUp) Configuration::setInt(kOfferUsedUp, kOfferCountKey);
    btnRecommend_->setHidden(true);
}

void ContactsOlderHome::showBackupInfo(const std::string& contactsLine, const std::string& calendarLine) {
    contactInfoLabel_->setText(contactsLine);
    calendarInfoLabel_->setText(calendarLine);
}

// ---- Upload of the address book

void ContactsOlderHome::confirmBackup() {
    showAlert(olderText("Velto Contact Alert"), olderText("upload addressbook"), olderText("Cancel"),
              {olderText("button OK")}, kBackupTag);
}

// First step of the upload. The overlay shown here stays up across the later steps until a failure
// branch or backupFinished hides it, so a new way out of the upload must hide it too.
void ContactsOlderHome::backup() {
    hud().setText(olderText("upload addressbook"));
    hud().setDetailText(olderText("Check your account and password..."));
    hud().show(true);
    countOlderEvent(kOlderEventBackup);
    auto self = shared_from_this();
    fnd::DispatchQueue::global()->async([self] { self->backupThread(); });
}

// Checks the login before the export, so that a refused account costs no export work. Each way out
// hands the next step to the main queue.
void ContactsOlderHome::backupThread() {
    auto self = shared_from_this();
    const std::optional<Response> reply = HTTP::loginWithUser(State::account(), State::passwordHash());
    if (!reply || reply->retcode != 0) {
        fnd::DispatchQueue::main()->async([self, reply] {
            // No reply at all is a network failure with a local message; a reply with a nonzero
            // retcode is a refusal and is shown in the words of its desc.
            if (!reply) {
                self->hud().hide(true);
                return self->popupAlert(olderText("network error"));
            }
            if (reply->retcode == kOlderSessionGone) self->sessionGone();
            self->hud().hide(true);
            self->popupAlert(reply->desc);
        });
        return;
    }
    const std::string path = tempArchivePath(".vcf");
    if (Helper::contactsCountInAddressBook() <= 0 || path.empty()) {
        fnd::DispatchQueue::main()->async([self] { self->addressBookPeopleNull(); });
        return;
    }
    // The older models export with a progress line; the others are told to wait.
    const std::string model = SysUtils::platform();
    // rfind with position 0 can match only at the start, which makes it a prefix test: "iPhone3,1"
    // passes, "iPhone13,1" does not.
    const bool withProgress = model.rfind("iPhone3,1", 0) == 0 || model.rfind("iPhone2,1", 0) == 0 ||
                              model.rfind("iPhone4,1", 0) == 0;
    hud().setDetailText(olderText(withProgress ? "Contacts deriving..." : "Contacts deriving, please waiting"));
    // With this object as the delegate, exportToPerson is told of the progress; with a null
    // pointer the waiting text set above stays.
    const std::int32_t count = VCardFormatter::serializeAddressBook(path, withProgress ? this : nullptr);
    const std::string gz = path + ".gz";
    // Compression is tried only when something was exported, so compressed being false covers both
    // an empty export and a failed compression. The main-queue block tells them apart by testing
    // count first.
    const bool compressed = count > 0 && GZipUtils::GZipCompressFile(path, gz);
    // Goes only after the compression has read the plain card file; from here on just the .gz is
    // used.
    removeTemporary(path);
    fnd::DispatchQueue::main()->async([self, count, compressed, gz] {
        // Has to be set before backupMethod, which sends backupCount with the request. The size
        // starts at 0 and is filled in by sendedBytes.
        self->backupInfo_ = {count, 0};
        if (count <= 0)
            self->addressBookPeopleNull();
        else if (compressed)
            self->backupMethod(gz);
        else
            self->GZipCompressFileFailed();
    });
}

void ContactsOlderHome::backupMethod(const std::string& path) {
    hud().setDetailText(olderText("uploading"));
    http_.backupWithUser(State::account(), State::passwordHash(), path, std::to_string(backupInfo_.backupCount), this);
}

void ContactsOlderHome::exportToPerson(VCardFormatter&, std::int32_t index, std::int32_t count) {
    // The index counts from zero, hence the + 1: the first of 20 contacts shows as 1/20.
    hud().setDetailText(fnd::format(olderText("Deriving contacts %d/%d"), {index + 1, count}));
}

void ContactsOlderHome::sendedBytes(std::int64_t written, std::int64_t total, double) {
    // Keeps a tiny upload from showing as 0k/0k. With a total of 500 bytes, small is 1 and the
    // line reads 1k/1k; from 1024 bytes on nothing is added and sizes are rounded down, so 2500
    // bytes show as 2k.
    const std::int64_t small = total < 1024 ? 1 : 0;
    const std::int64_t sent = written / 1024 + small, all = total / 1024 + small;
    hud().setDetailText(fnd::format(olderText("uploading %dk/%dk"), {sent, all}));
    // The last progress call leaves here the size that backupFinished shows in its closing
    // message.
    backupInfo_.netBytes = std::int32_t(all);
}

// A nonzero retcode ends here with the server's text and leaves the stored date and count
// untouched, so the reminders still go by the last upload that succeeded.
void ContactsOlderHome::backupFinished(const Response& response) {
    if (response.retcode != 0) {
        if (response.retcode == kOlderSessionGone) sessionGone();
        hud().hide(true);
        return popupAlert(response.desc);
    }
    hud().hide(true);
    showAlert(olderText("recover complete"),
              fnd::format(olderText("upload %d contacts\n %dK"), {backupInfo_.backupCount, backupInfo_.netBytes}),
              olderText("button OK"), {}, 0);
    uploadNumberLabel_->setText(fnd::format(olderText("%d contacts had been upload"), {backupInfo_.backupCount}));
    // longTimeNotBackup compares this count with the book, and the date stored below feeds both it
    // and neverBackup. Together they restart the wait for the next reminder.
    Configuration::setInt(backupInfo_.backupCount, kOlderContactsNumberKey);
    // One reading of the clock serves both the label and the stored date, so the two agree.
    const fnd::Date now = fnd::Clock::now();
    fnd::DateFormatter formatter;
    formatter.setDateFormat("yyyy/MM/dd HH:mm");
    uploadStateLabel_->setText(fnd::format(olderText("LastTimeBackup：%@"), {formatter.stringFromDate(now)}));
    Configuration::setObject(fnd::Value(now), kOlderLastBackupDateKey);
    resetTempDirectory();
    if (actionTable) actionTable->reloadData();
    // The badge goes down by one only if a backup reminder is registered; otherwise the number is
    // left as it is.
    if (LocalNotificationSchedule::isHaveLocalNotificationType(kOlderReminderKind)) {
        ui::Application& app = ui::Application::sharedApplication();
        app.setApplicationIconBadgeNumber(app.applicationIconBadgeNumber() - 1);
        LocalNotificationSchedule::scheduleNotification(false);
    }
}

void ContactsOlderHome::backupFailed(const net::Error&) { hideAfterNetworkError(); }

void ContactsOlderHome::GZipCompressFileFailed() {
    hud().hide(false);
    popupAlert(olderText("addressbook upload failed"));
}

void ContactsOlderHome::addressBookPeopleNull() {
    hud().hide(false);
    popupAlert(olderText("your addressbook is null, backup failed"));
}

// ---- Restore of the latest upload

void ContactsOlderHome::confirmRestore() {
    showAlert(olderText("Velto Contact Alert"), olderText("Restore AddressBook"), olderText("Cancel"),
              {olderText("button OK")}, kRestoreTag);
}

void ContactsOlderHome::restore() {
    countOlderEvent(kOlderEventRestore);
    hud().setText(olderText("Restore AddressBook"));
    hud().show(true);
    // Cleared so that the closing message cannot show the size of an earlier download if no
    // progress is reported this time.
    totalsize_ = 0;
    hud().setDetailText(olderText("cloud download"));
    http_.restoreWithUser(State::account(), State::passwordHash(), this);
}

void ContactsOlderHome::receiveBytes(std::int64_t received, std::int64_t expected, double) {
    // Without an announced length the bytes received so far stand for the total.
    const std::int64_t total = expected >= 0 ? expected : received;
    // Smaller downloads get no detailed line, but their size is still recorded below for the
    // closing message.
    if (total >= kProgressShownFrom)
        hud().setDetailText(fnd::format(olderText("cloud download detail"), {received / 1024, total / 1024}));
    totalsize_ = backupolder::kilobytes(total);
}

void ContactsOlderHome::restoreFinished(const std::optional<AddressBookResponse>& response) {
    if (response && response->retcode == 0) {
        auto self = shared_from_this();
        // The response is copied into the block because the reference need not live until the
        // block runs; mutable allows that copy to be moved on.
        fnd::DispatchQueue::global()->async([self, reply = *response]() mutable {
            self->processDownloadDataThread(std::move(reply));
        });
        return;
    }
    if (response && response->retcode == kOlderSessionGone) sessionGone();
    hud().hide(true);
    // An absent response has no desc to show, so the local description of a damaged stream takes
    // its place.
    popupAlert(response ? response->desc : backupcode::description(backupcode::kDamagedStream));
}

void ContactsOlderHome::processDownloadDataThread(AddressBookResponse reply) {
    // Runs on the global queue. Passing this object as the delegate brings parse and recover their
    // calls during the import, and the whole outcome is known before the main queue is asked to
    // show it.
    const ContactsArchiveRestore outcome = restoreContactsArchive(reply.tmpPath, reply.decrypted, this);
    auto self = shared_from_this();
    fnd::DispatchQueue::main()->async([self, outcome] {
        // An unreadable text never reaches the restore's end, which hides the overlay.
        self->hud().hide(true);
        const backupolder::RestoreAlertText text = backupolder::restoreAlertText(outcome, self->totalsize_);
        self->showAlert(text.title, text.message, olderText("button OK"), {}, 0);
        resetTempDirectory();
        self->showAllContacts();
        if (self->actionTable) self->actionTable->reloadData();
    });
}

void ContactsOlderHome::parse(ABRecovery&, std::int32_t index, std::int32_t total) {
    hud().setDetailText(fnd::format(olderText("data analysising %d/%d"), {index + 1, total}));
}

// Only two states are acted on: 1 changes the text, 2 hides the overlay. Any other value is
// ignored.
void ContactsOlderHome::recover(ABRecovery&, std::int32_t state) {
    if (state == 1)
        hud().setDetailText(olderText("recovering data"));
    else if (state == 2)
        hud().hide(true);
}

void ContactsOlderHome::restoreFailed(const net::Error&) { hideAfterNetworkError(); }

// ---- Shared

void ContactsOlderHome::sessionGone() {
    Configuration::removeObjectForKey(State::kLoginPassWord);
    resetTempDirectory();
    if (refreshHome) refreshHome();
}

void ContactsOlderHome::hideAfterNetworkError() {
    hud().setDetailText(olderText("network error"));
    // The message stays for two seconds. The block holds the overlay weakly, so it does not keep
    // it alive and does nothing if it is gone by then. From here on the local name hides the
    // member function hud().
    std::weak_ptr<Hud> hud = hud_;
    fnd::DispatchQueue::main()->after(2, [hud] {
        if (auto h = hud.lock()) h->hide(false);
    });
}

void ContactsOlderHome::saveComplete() { ContactsCompare::AsyncCompareWithDelegate(this); }

void ContactsOlderHome::compareCompleteWithResult(const ContactsCompareResult& result) {
    // New and changed contacts are shown as one number: 3 added and 2 modified read as 5.
    notBakupLabel_->setText(fnd::format(olderText("NotBakup/Changed Contacts %d"), {result.added + result.modified}));
}

// Sorts the answers by tag. The offer comes before the button test because declining it counts as
// well. For the other tags only index 1 confirms, so Cancel and the plain notices with a single
// button end at the early return.
void ContactsOlderHome::alertViewClickedButtonAtIndex(ui::AlertView& alert, int buttonIndex) {
    if (alert.tag() == kOfferTag) {
        // An absent count is no answer yet.
        const std::int32_t stored = Configuration::hasKey(kOfferCountKey) ? Configuration::intForKey(kOfferCountKey) : 0;
        // The stored number is brought into range before the increment: -5 becomes 0 and gives 1,
        // and a huge value cannot overflow. At the upper limit n is one too high, which the min
        // below corrects before storing.
        const std::int32_t n = std::clamp(stored, 0, kOfferUsedUp) + 1;
        Configuration::setInt(std::min(n, kOfferUsedUp), kOfferCountKey);
        // n includes the present answer, so the button stays after the first and second and goes
        // once n reaches 3. The call then replaces the count just stored with kOfferUsedUp.
        if (n > 2) _adjustFrameOfInfoLable();
        if (buttonIndex == 1) _confirmToDownloadVeltoContacts();
        return;
    }
    if (buttonIndex != 1) return;
    switch (alert.tag()) {
    case kLogoutTag: {
        Configuration::removeObjectForKey(State::kLoginPassWord);
        resetTempDirectory();
        hud().setText(olderText("logout..."));
        hud().setDetailText("");
        hud().show(true, 1.5);
        auto self = shared_from_this();
        // The block's shared pointer keeps this object alive for the second until the text changes
        // from logging out to done.
        fnd::DispatchQueue::main()->after(1, [self] { self->logoutChangeHubText(); });
        // The bar buttons belong to the application's own NavigationController. With another type
        // or none the cast gives null, and only the bar is skipped; the login label is still
        // updated.
        if (auto* nav = dynamic_cast<NavigationController*>(home_->navigationController())) {
            // The handler stays with the button for as long as the bar keeps it. A weak pointer
            // lets this object go in the meantime, and a late tap then does nothing.
            std::weak_ptr<ContactsOlderHome> weak = self;
            nav->setRightButtonTitle(olderText("Login now"), this, [weak] {
                if (auto home = weak.lock()) home->login();
            });
            nav->setLeftButton(nullptr, false);
        }
        loginLabel_->setText(fnd::format(olderText("Current Account : %@"), {olderText("Not logged in")}));
        break;
    }
    case kBackupTag: backup(); break;
    case kRestoreTag: restore(); break;
    case kPurgeTag:
        // The success notice and the fresh contact count follow only if the purge reports success;
        // otherwise the screen stays as it was.
        if (VCardFormatter::purgeAddressBook()) {
            showAlert(olderText("Velto Contact Alert"), olderText("Purge Addressbook Success"), olderText("button OK"),
                      {}, 0);
            showAllContacts();
        }
        break;
    default: break;
    }
}
