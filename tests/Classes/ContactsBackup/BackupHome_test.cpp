// The backup home and its account screen: the login state they read and clear, the information
// lines and the new-contacts note.
#include "AccountCentre/UCLoginViewController.h"
#include "AppShell/Configuration.h"
#include "BackupScreens.h"
#include "ContactsBackup/AccountManagementViewController.h"
#include "ContactsBackup/ContactsViewController.h"
#include "ContactsBackup/DSNormalCell.h"
#include "ContactsBackup/LoginMarkView.h"
#include "UI/Label.h"

namespace backupscreens {
namespace {

// Login state and backup counts are written straight into the settings here, without any request
// to the service. Each test then opens a home or account screen on that state and reads back what
// its rows show, so the settings a case needs must be written before the screen is pushed.
class BackupHome : public BackupScreens {
protected:
    std::shared_ptr<ContactsViewController> openHome() { return push(std::make_shared<ContactsViewController>()); }
    // Gives null when the row's cell is of another class, so a test can check for it before
    // reading the labels.
    static DSNormalCell* actionRow(ContactsViewController& home, int row) {
        return dynamic_cast<DSNormalCell*>(home.actionTable()->cellForRowAtIndexPath({0, row}).get());
    }
    static std::string infoLine(ContactsViewController& home, int row) {
        auto cell = home.tvBackupInfo().cellForRowAtIndexPath({0, row});
        for (auto& v : cell->contentView().subviews())
            if (auto* l = dynamic_cast<ui::Label*>(v.get()); l && !l->text().empty()) return l->text();
        return "<none>";
    }
    // `code` is the result of the last login as the screens read it: 0 for success, other values
    // as in the table of cases further down.
    static void logIn(const char* account, int code) {
        Configuration::setObject(fnd::Value(account), "KeyLoginAccount");
        Configuration::setObject(fnd::Value(code), "KeyLoginRetCode");
    }
};

TEST_F(BackupHome, AutoLoginOffLogsOutOnOpeningAndKeepsTheAccountName) {
    logIn("alice", 0);
    // Must be stored before the home opens, since the logout happens on opening. The value is the
    // text "0", not a number.
    Configuration::setObject(fnd::Value("0"), "KeyAutoLogin");
    // What an earlier login leaves behind. Together with the code written by logIn, these have to
    // go at the logout, while the account name stays for the next login.
    for (const char* key : {"KeyLoginPassWord", "KeyNotActivated", "KeyNotSetUserDate", "KeyNotActivatedDate"})
        Configuration::setObject(fnd::Value("x"), key);
    auto home = openHome();
    for (const char* key : {"KeyLoginRetCode", "KeyLoginPassWord", "KeyNotActivated", "KeyNotSetUserDate", "KeyNotActivatedDate"})
        EXPECT_FALSE(Configuration::hasKey(key)) << key;
    EXPECT_EQ(setting("KeyLoginAccount"), "alice");
    // Row 3 is the account row. With the code gone it falls back to its logged-out title and hint.
    DSNormalCell* account = actionRow(*home, 3);
    ASSERT_TRUE(account);
    EXPECT_EQ(account->titleLabel().text(), tr("Account Management"));
    EXPECT_EQ(account->detailLabel().text(), tr("Login and register here"));
    EXPECT_TRUE(driver.checkScreen()) << driver.lastError();
}

TEST_F(BackupHome, TheLastLoginCodeDecidesTheAccountRowAndWhereItLeads) {
    // Both 0 and 1000 count as logged in, 1004 does not. A test for 0 alone would send an account
    // with code 1000 back to the login screen.
    const struct {
        int code;
        bool in;
    } cases[] = {{0, true}, {1000, true}, {1004, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        logIn("alice", c.code);
        auto home = openHome();
        DSNormalCell* account = actionRow(*home, 3);
        ASSERT_TRUE(account);
        EXPECT_EQ(account->titleLabel().text(), tr(c.in ? "Current Account" : "Account Management"));
        // The badge is expected as the last subview of the cell. A view added after it would make
        // the cast give null, and the next line would stop the test.
        auto* mark = dynamic_cast<LoginMarkView*>(account->contentView().subviews().back().get());
        ASSERT_TRUE(mark);
        EXPECT_EQ(mark->lblLoginMark().text(), tr(c.in ? "logout" : "Not logged in"));
        // The badge ends inside the row where the other rows' chevrons end, not at the panel's edge.
        EXPECT_LE(mark->frame().maxX(), account->contentView().bounds().width() - 10);
        // The badge takes the place of the chevron, which the other action rows, such as row 0,
        // keep.
        EXPECT_EQ(account->accessoryType(), ui::TableViewCellAccessoryType::None);
        EXPECT_EQ(actionRow(*home, 0)->accessoryType(), ui::TableViewCellAccessoryType::DisclosureIndicator);
        home->didSelectRowAtIndexPath(*home->actionTable(), {0, 3});
        driver.wait(1);
        // The same tap leads to one screen or the other. `top` gives null for a class that is not
        // on top, so the two checks together rule out both a wrong screen and none.
        EXPECT_EQ(top<AccountManagementViewController>() != nullptr, c.in);
        EXPECT_EQ(top<UCLoginViewController>() != nullptr, !c.in);
        // Each case pushes a home of its own, which reads the login code afresh. Going back to the
        // root keeps the earlier ones from piling up.
        nav->popToRootViewControllerAnimated(false);
        driver.wait(1);
    }
}

TEST_F(BackupHome, TheInformationLinesAndTheNewContactsNote) {
    // The note appears only when a backup has been made and the device now holds more people than
    // it did: 125 - 120 gives 5 new ones. With equal numbers, or with no backup at all, the row
    // keeps its usual text.
    const struct {
        int stored;  // -1: no backup yet
        int people;
        std::string detail;
    } cases[] = {
        {-1, 3, tr("Backup Information")},
        {120, 120, tr("Backup Information")},
        {120, 125, fnd::format(tr("新增%d个联系人，请立即备份！"), {5})},
    };
    int onDevice = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.people);
        // People are only ever added, so the cases must be in rising order: 3, then 117 more, then
        // 5 more. The second argument goes on after the last one added.
        addPeople(c.people - onDevice, onDevice + 1);
        onDevice = c.people;
        // The setting outlives its case, so the case without a backup has to stay first.
        if (c.stored >= 0) Configuration::setInt(c.stored, "KeyContactsNumberBackup");
        auto home = openHome();
        EXPECT_EQ(actionRow(*home, 0)->detailLabel().text(), c.detail);
        const bool note = c.detail != tr("Backup Information");
        // The note is also set apart by its colour; the usual text keeps the standard one.
        EXPECT_EQ(actionRow(*home, 0)->detailLabel().textColor() == DSNormalCell::detailColor(), !note);
        // Backed up first, then on the device: 0/3, 120/120 and 120/125. A missing setting counts
        // as 0.
        EXPECT_EQ(infoLine(*home, 1), fnd::format(tr("Backup cantacts/cantacts：%d/%d"), {c.stored < 0 ? 0 : c.stored, c.people}));
        if (c.stored < 0) {
            EXPECT_EQ(infoLine(*home, 0), tr("not yet backup recently"));
        }
        nav->popToRootViewControllerAnimated(false);
        driver.wait(1);
    }
}

TEST_F(BackupHome, TheEventsLineReadsReadingUntilTheCountIsDone) {
    addEvent("例会");
    auto home = openHome();
    // Set by hand to put the app in the middle of a count. The home reads the flag again when the
    // app becomes active, which is why that call follows.
    GlobalDictionary::setObject(fnd::Value(true), "KeyFetchSchedulesStatus");
    home->applicationBecomeActive();
    EXPECT_EQ(infoLine(*home, 2), fnd::format(tr("Backup events/events：%@"), {tr("Reading...")}));
    countEvents();  // ends with "CalendarEventsCountDone"
    // Nothing but the notification brings the line up to date here: the home is neither reopened
    // nor activated again.
    EXPECT_EQ(infoLine(*home, 2), fnd::format(tr("Backup events/events：%d/%d"), {0, 1}));
}

// The counts follow the device's change notifications while the home is shown: events gone (as after
// a reset of the phone) and contacts added elsewhere show at once, without leaving the home.
TEST_F(BackupHome, TheCountsFollowTheDeviceWhileShown) {
    addEvent("例会");
    addEvent("周会", 1394499600);
    addPeople(2);
    auto home = openHome();
    countEvents();
    EXPECT_EQ(infoLine(*home, 2), fnd::format(tr("Backup events/events：%d/%d"), {0, 2}));
    EXPECT_EQ(infoLine(*home, 1), fnd::format(tr("Backup cantacts/cantacts：%d/%d"), {0, 2}));

    auto store = dev::EventStore::create();
    // The range reaches about a hundred years to either side of the zero date, counted in seconds,
    // so both events fall inside it.
    for (const dev::Event& e : store->events(fnd::Date{-3155673600.0}, fnd::Date{3155760000.0}))
        ASSERT_TRUE(store->removeEvent(e.eventIdentifier));
    // Three more, starting at number 3 because the first two are taken: five in all.
    addPeople(3, 3);
    // No refresh is asked for. The wait only gives the change notifications time to arrive and the
    // counts time to be taken again.
    driver.wait(1);
    EXPECT_EQ(infoLine(*home, 2), fnd::format(tr("Backup events/events：%d/%d"), {0, 0}));
    EXPECT_EQ(infoLine(*home, 1), fnd::format(tr("Backup cantacts/cantacts：%d/%d"), {0, 5}));
}

TEST_F(BackupHome, TheAccountScreenLogsOutAtOnceAndNeedsAnAccountName) {
    logIn("alice", 0);
    auto screen = push(std::make_shared<AccountManagementViewController>());
    // Asks the table for the cell at every call, so it reads the rows as they are now and not as
    // they were before a tap or a reload.
    auto title = [&](int row) {
        return dynamic_cast<DSNormalCell*>(screen->table().cellForRowAtIndexPath({0, row}).get())->titleLabel().text();
    };
    EXPECT_EQ(title(0), tr("logout"));
    EXPECT_EQ(title(1), tr("change password"));
    EXPECT_TRUE(driver.checkScreen()) << driver.lastError();
    ASSERT_TRUE(driver.tap(tr("logout")));
    // Logging out removes the code but not the name. The same two rows then change from logout and
    // password change to login and a new account, without leaving the screen.
    EXPECT_FALSE(Configuration::hasKey("KeyLoginRetCode"));
    EXPECT_EQ(setting("KeyLoginAccount"), "alice");
    EXPECT_EQ(title(0), tr("login"));
    EXPECT_EQ(title(1), tr("new contact"));

    Configuration::removeObjectForKey("KeyLoginAccount");
    Configuration::setObject(fnd::Value(0), "KeyLoginRetCode");
    // The settings were changed behind the screen's back, so the rows must be asked for again.
    screen->table().reloadData();
    EXPECT_EQ(title(0), tr("login")) << "a valid code without an account name counts as logged out";
}

}  // namespace
}  // namespace backupscreens
