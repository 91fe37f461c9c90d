// The backup home's older operations against the loopback services: the automatic login, the
// reminders, the companion offer's counter, an upload of the address book and its restore, a
// logout, the emptying of the address book and the account screen's older button row.
#include "AppShell/FeatureCount.h"
#include "AppShell/Helper.h"
#include "ContactsBackup/AccountManagementOlder.h"
#include "ContactsBackup/ContactsOlderHome.h"
#include "ContactsBackup/HTTP.h"
#include "ContactsBackup/LoginViewController.h"
#include "Device/AddressBook.h"
#include "Foundation/Format.h"
#include "OlderScreens.h"
#include "UI/Label.h"

namespace olderscreens {
namespace {

using State = AccountLoginState;
// The same phone serves as the registered account, the stored login name and the key for finding
// the user in the backup store, so the three must stay equal.
const std::string kHomePhone = "13900000007";

class OlderHome : public OlderScreens {
protected:
    void SetUp() override {
        OlderScreens::SetUp();
        // The operations hold on to the home screen, which the base setup has to create first.
        operations = std::make_shared<ContactsOlderHome>(*home);
        operations->refreshHome = [this] { ++refreshes; };
    }
    void TearDown() override {
        // Released before the base teardown, because the operations were built on the home screen.
        operations.reset();
        OlderScreens::TearDown();
    }
    // Registers the account and writes the login settings directly, so the tests start logged in
    // without going through the login screen.
    void logInLegacy(const std::string& password = "oldpass") {
        registerLegacy(kHomePhone, password);
        Configuration::setObject(fnd::Value(kHomePhone), State::kLoginAccount);
        Configuration::setObject(fnd::Value(backupolder::passwordDigest(password)), State::kLoginPassWord);
    }
    // Names are numbered from the book's current size, but phones from the loop's own counter
    // starting at 13800001000. A second call in one test would therefore repeat the phones of the
    // first.
    static void addPeople(int count) {
        auto book = dev::AddressBook::create();
        for (int i = 0; i < count; ++i) {
            dev::Person p;
            p.firstName = "Person" + std::to_string(book->allPeople().size());
            p.phones.addValue("1380000" + std::to_string(1000 + i), dev::kPersonPhoneMobileLabel);
            book->addPerson(p);
        }
        ASSERT_TRUE(book->save());
    }
    // The detail label may not exist yet, in which case the text counts as empty.
    std::string detail() { return operations->hud().detailTextLabel() ? operations->hud().detailTextLabel()->text() : ""; }
    // Presses the proceeding button of the newest alert, then waits for what it started.
    void proceed(const std::string& button, double seconds = 2) {
        // A fatal failure here leaves this helper but not the test that called it, so the driver's
        // error is printed to explain the failures that follow.
        ASSERT_TRUE(driver.pressAlertButton(button)) << driver.lastError();
        driver.wait(seconds);
    }

    std::shared_ptr<ContactsOlderHome> operations;
    int refreshes = 0;
};

TEST_F(OlderHome, TheAutomaticLoginKeepsTheAccountStateByTheServicesAnswer) {
    ASSERT_TRUE(account->addLegacyAccount(kHomePhone, "oldpass"));
    const std::string hash = backupolder::passwordDigest("oldpass");
    // The word "hash" in a row stands for the real digest, which the check puts in its place. An
    // "x" means the not-activated setting must still hold the value written before the login.
    const struct {
        const char* what;
        std::optional<std::string> autoLogin;
        std::optional<svc::Failure> answer;
        bool sends;
        const char* password;
        const char* notActivated;
    } cases[] = {
        {"auto-login off", "0", std::nullopt, false, "hash", "x"},
        {"no choice stored", std::nullopt, std::nullopt, false, "hash", "x"},
        {"a legacy account", "1", std::nullopt, true, "hash", "1"},
        {"an active account", "1", svc::Failure{svc::Failure::Kind::Code, 0}, true, "hash", "<none>"},
        // The legacy phone was taken by a central account: logged out, as it has always been.
        {"code 1004", "1", svc::Failure{svc::Failure::Kind::Code, 1004}, true, "<none>", "x"},
        {"another code", "1", svc::Failure{svc::Failure::Kind::Code, 5009}, true, "hash", "x"},
        {"no reply", "1", svc::Failure{svc::Failure::Kind::NoReply}, true, "hash", "x"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // All the settings are written anew for each case, since some cases remove the password or
        // change the not-activated mark.
        Configuration::setObject(fnd::Value(kHomePhone), State::kLoginAccount);
        Configuration::setObject(fnd::Value(hash), State::kLoginPassWord);
        Configuration::setObject(fnd::Value("x"), State::kNotActivated);
        if (c.autoLogin)
            Configuration::setObject(fnd::Value(*c.autoLogin), State::kAutoLogin);
        else
            Configuration::removeObjectForKey(State::kAutoLogin);
        // An answer is queued just for cases that send a request; one queued for a silent case
        // would be used up by the next. With none queued, the service answers for the legacy
        // account itself.
        if (c.answer) account->failNext(*c.answer);
        // The count is compared with the one after the login, which shows whether a request went
        // out even when the settings end up unchanged.
        const std::size_t before = account->requests().size();
        operations->autoLogin();
        driver.wait(1);
        EXPECT_EQ(account->requests().size() > before, c.sends);
        EXPECT_EQ(setting(State::kLoginPassWord), std::string(c.password) == "hash" ? hash : c.password);
        EXPECT_EQ(setting(State::kNotActivated), c.notActivated);
    }
}

TEST_F(OlderHome, TheLongTimeReminderNeedsAWeekAndAChangedCount) {
    // Three is the current count that the stored counts below are compared with.
    addPeople(3);
    const fnd::Date now = fnd::Clock::now();
    const std::string never = olderText("Your addressbook and calendars are not upload, please do it as soon");
    const std::string longTime = olderText("A Long Time passed since you upload your addressbook/calendars");
    // With no backup date the "not upload" text appears. Otherwise both conditions must hold:
    // exactly 7 days is long enough and 6.9 is not, and a stored count of 3 silences the reminder
    // even after 30 days. A missing count is treated as changed.
    const struct {
        std::optional<double> daysAgo;
        std::optional<int> storedCount;
        std::string toast;
    } cases[] = {
        {std::nullopt, std::nullopt, never},
        {7, 3, ""},
        {7, 2, longTime},
        {7, std::nullopt, longTime},
        {6.9, 2, ""},
        {30, 3, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.daysAgo.value_or(-1));
        if (c.daysAgo)
            Configuration::setObject(fnd::Value(now.adding(-*c.daysAgo * 86400)), "KeyLastBackupDate");
        else
            Configuration::removeObjectForKey("KeyLastBackupDate");
        if (c.storedCount)
            Configuration::setInt(*c.storedCount, "KeyContactsNumberBackup");
        else
            Configuration::removeObjectForKey("KeyContactsNumberBackup");
        operations->popupAlert("");  // the toast of the case before goes
        operations->remindBackup();
        driver.wait(0.5);
        // An empty expected text means that no reminder may be showing.
        EXPECT_EQ(toastText(operations->customAlertView()), c.toast);
    }
}

TEST_F(OlderHome, TheCompanionOfferIsAnsweredAtMostThreeTimes) {
    Configuration::setObject(fnd::Value(true), "KeyJoinUserExperience");
    const int slot = FeatureCount::slotOf(8001);
    // A negative slot would turn into a huge index in the cast below, so the test stops here.
    ASSERT_GE(slot, 0);
    // The counter is shared by the whole process, so its value is noted now and the rise is
    // checked at the end.
    const int counted = FeatureCount::sharedFetureCount().counts()[std::size_t(slot)];
    // The offer is made four times, but the stored number of answers stops at 3.
    const int expected[] = {1, 2, 3, 3};
    for (int answer : expected) {
        SCOPED_TRACE(answer);
        operations->_confirmToUseVeltoContacts();
        auto alert = popups::alert(olderText("enable companion contacts"));
        ASSERT_TRUE(alert);
        EXPECT_EQ(alert->tag(), ContactsOlderHome::kOfferTag);
        ASSERT_TRUE(driver.pressAlertButton(olderText("Cancel")));
        EXPECT_EQ(Configuration::intForKey(ContactsOlderHome::kOfferCountKey), answer);
        EXPECT_EQ(operations->btnRecommend().isHidden(), answer >= 3) << "the third answer compacts the layout";
    }
    EXPECT_EQ(operations->loginLabel().frame(), ui::Rect(20, 280, 280, 18));
    // The feature counter rises with all four offers, unlike the number of answers, which stopped
    // at 3.
    EXPECT_EQ(FeatureCount::sharedFetureCount().counts()[std::size_t(slot)], counted + 4);
    EXPECT_TRUE(ui::Application::sharedApplication().openedURLs().empty()) << "Cancel opens no store page";
}

TEST_F(OlderHome, AnUploadOfTheAddressBookAndItsRestore) {
    logInLegacy();
    addPeople(2);
    operations->confirmBackup();
    // The upload starts when this confirmation is pressed; the wait covers packing, sending and
    // the result alert.
    proceed(olderText("button OK"), 3);
    auto done = popups::alert();
    ASSERT_TRUE(done);
    EXPECT_EQ(done->title(), olderText("recover complete"));
    EXPECT_EQ(done->message(),
              fnd::format(olderText("upload %d contacts\n %dK"), {2, operations->backupInfo().netBytes}));
    // Counted in kilobytes despite the name: two short cards come to less than 2K, and the count
    // doesn't go below 1.
    EXPECT_EQ(operations->backupInfo().netBytes, 1);
    EXPECT_EQ(operations->uploadNumberLabel().text(), fnd::format(olderText("%d contacts had been upload"), {2}));
    // The upload stores its contact count and its date, the two settings that the backup reminder
    // reads.
    EXPECT_EQ(Configuration::intForKey("KeyContactsNumberBackup"), 2);
    EXPECT_TRUE(Configuration::objectForKey("KeyLastBackupDate").isDate());
    const auto user = backup->store().legacyByPhone(kHomePhone);
    ASSERT_TRUE(user);
    EXPECT_EQ(backup->store().recordCount(user->id, 0), 1);
    // The result alert is closed here, so the next alert the test meets belongs to the restore.
    ASSERT_TRUE(driver.pressAlertButton(olderText("button OK")));

    auto book = dev::AddressBook::create();
    // Notes the id of the contact that stays, to check later that the restore leaves its record in
    // place.
    const dev::RecordID kept = book->allPeople()[0].recordId;
    book->removePerson(book->allPeople()[1].recordId);
    ASSERT_TRUE(book->save());
    operations->confirmRestore();
    proceed(olderText("button OK"), 3);
    auto restored = popups::alert();
    ASSERT_TRUE(restored);
    EXPECT_EQ(restored->title(), olderText("recovery success"));
    // The backup holds two contacts but one is still in the book, so the restore reports 1
    // contact, and a download of 1K.
    EXPECT_EQ(restored->message(), fnd::format(olderText("recovery success tips"), {1, 1}));
    EXPECT_EQ(Helper::contactsCountInAddressBook(), 2);
    EXPECT_TRUE(dev::AddressBook::create()->personWithRecordId(kept));
    EXPECT_EQ(operations->contactsNumberLabel().text(), fnd::format(olderText("All contacts：%d"), {2}));
    EXPECT_FALSE(overlayShown());
}

TEST_F(OlderHome, UploadsThatCannotGoOn) {
    // An empty address book: nothing is sent.
    logInLegacy();
    // Calls the upload directly, without its confirmation. The settings are those of a logged-in
    // user, so it is the empty book that stops it.
    operations->backup();
    driver.wait(2);
    EXPECT_EQ(toastText(operations->customAlertView()), olderText("your addressbook is null, backup failed"));
    EXPECT_FALSE(overlayShown());

    // The service no longer takes the password: it is forgotten and the home refreshed.
    addPeople(1);
    // The account was registered with "oldpass", so the digest of another password makes the
    // service refuse the upload.
    Configuration::setObject(fnd::Value(backupolder::passwordDigest("changed")), State::kLoginPassWord);
    operations->backup();
    driver.wait(2);
    EXPECT_EQ(setting(State::kLoginPassWord), "<none>");
    // One refresh in total: the refused password caused it, and the upload of the empty book
    // before it caused none.
    EXPECT_EQ(refreshes, 1);
    EXPECT_FALSE(toastText(operations->customAlertView()).empty());
    EXPECT_FALSE(overlayShown());
}

TEST_F(OlderHome, TheUploadsProgressCountsWholeKilobytes) {
    // Both numbers are rounded down but are at least 1: 1500 of 3000 bytes shows as 1k of 2k, and
    // 150 of 300 as 1k of 1k.
    const struct {
        std::int64_t written, total;
        int sent, all;
    } cases[] = {{300, 300, 1, 1}, {150, 300, 1, 1}, {1500, 3000, 1, 2}, {2048, 2048, 2, 2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.total);
        operations->sendedBytes(c.written, c.total, 0);
        EXPECT_EQ(detail(), fnd::format(olderText("uploading %dk/%dk"), {c.sent, c.all}));
        // The total shown is also kept as the size that the result alert reports.
        EXPECT_EQ(operations->backupInfo().netBytes, c.all);
    }
    // Here progress begins above 10K: 11263 bytes is still 10K and shows none, while 11264 is 11K
    // and does. The list of kept backups has a much higher limit.
    const struct {
        std::int64_t total;
        std::int32_t kilobytes;
        bool progress;
    } downloads[] = {{500, 1, false}, {11263, 10, false}, {11264, 11, true}};
    for (const auto& d : downloads) {
        SCOPED_TRACE(d.total);
        // A marker that no progress text equals, so if it is still there the download has shown
        // none.
        operations->hud().setDetailText("-");
        operations->receiveBytes(d.total, d.total, 0);
        EXPECT_EQ(operations->totalsize(), d.kilobytes);
        EXPECT_EQ(detail() != "-", d.progress);
    }
}

TEST_F(OlderHome, ALogoutForgetsThePasswordAndOffersTheLogin) {
    logInLegacy();
    operations->logout();
    // With no settling time and a short wait, the passing "logout..." text is still up when it is
    // read; otherwise the success text could have replaced it.
    driver.settleTime = 0;
    proceed(olderText("button OK"), 0.2);
    EXPECT_EQ(setting(State::kLoginPassWord), "<none>");
    // The account name stays and only the password goes; the login state depends on the password.
    EXPECT_EQ(setting(State::kLoginAccount), kHomePhone);
    EXPECT_EQ(operations->hud().textLabel()->text(), olderText("logout..."));
    driver.wait(1);
    EXPECT_EQ(operations->hud().textLabel()->text(), olderText("logout success"));
    EXPECT_EQ(operations->loginLabel().text(),
              fnd::format(olderText("Current Account : %@"), {olderText("Not logged in")}));
    // The usual settling time returns before the next tap, and the overlay must have left first.
    driver.settleTime = 0.5;
    driver.wait(1.5);  // the overlay goes
    ASSERT_TRUE(driver.tap(olderText("Login now"))) << driver.lastError();
    EXPECT_TRUE(top<LoginViewController>());
}

TEST_F(OlderHome, EmptyingTheAddressBookAfterItsConfirmation) {
    addPeople(2);
    operations->purgeAddressBook();
    // Cancelling comes first, while there are still two contacts to lose, and shows that the
    // question alone removes nothing.
    proceed(olderText("Cancel"), 0.5);
    EXPECT_EQ(Helper::contactsCountInAddressBook(), 2);
    operations->purgeAddressBook();
    proceed(olderText("button OK"), 0.5);
    EXPECT_EQ(Helper::contactsCountInAddressBook(), 0);
    ASSERT_TRUE(popups::alert(olderText("Purge Addressbook Success")));
    EXPECT_EQ(operations->contactsNumberLabel().text(), fnd::format(olderText("All contacts：%d"), {0}));
}

TEST_F(OlderHome, TheAccountScreensButtonRowFollowsTheLoginState) {
    int logouts = 0;
    AccountManagementOlder row(*home);
    // The row leaves the logout itself to this callback, so counting its calls shows whether the
    // button and its confirmation got through.
    row.logout = [&] { ++logouts; };
    // The two logged-in states share the same two positions, at heights 230 and 296, with
    // different titles and a different tag on the first button.
    const struct {
        bool loggedIn;
        const char* first;
        int tag;
        const char* second;
    } cases[] = {{false, "login", AccountManagementOlder::kLoginButtonTag, "new contact"},
                 {true, "logout", AccountManagementOlder::kLogoutButtonTag, "change password"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.first);
        if (c.loggedIn)
            Configuration::setObject(fnd::Value("hash"), State::kLoginPassWord);
        else
            Configuration::removeObjectForKey(State::kLoginPassWord);
        row.showLoginAndRegistation();
        row.showLoginAndRegistation();  // a second layout replaces the first
        // Collects every button placed directly on the home view, so any button left over from the
        // first layout would make the list too long.
        std::vector<std::pair<std::string, double>> buttons;
        for (const auto& v : home->view()->subviews())
            if (auto* b = dynamic_cast<ui::Button*>(v.get())) buttons.emplace_back(b->currentTitle(), b->frame().minY());
        EXPECT_EQ(buttons, (std::vector<std::pair<std::string, double>>{{olderText(c.first), 230}, {olderText(c.second), 296}}));
        EXPECT_TRUE(home->view()->viewWithTag(c.tag));
    }
    // The loop ended with the logged-in case, so the logout button is the one on the screen. Its
    // callback runs after the confirmation is accepted.
    ASSERT_TRUE(driver.tap(olderText("logout")));
    proceed(olderText("Confirm"), 0.5);
    EXPECT_EQ(logouts, 1);

    Configuration::removeObjectForKey(State::kLoginPassWord);
    // The row does not follow the settings by itself, so it is laid out again once the password is
    // gone to bring back the login button.
    row.showLoginAndRegistation();
    ASSERT_TRUE(driver.tap(olderText("login")));
    EXPECT_TRUE(top<LoginViewController>());
}

}  // namespace
}  // namespace olderscreens
