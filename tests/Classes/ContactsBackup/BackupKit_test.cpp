// The backup screens' shared kit: the picker's layout and stored choices, the authorisation
// bits, the result lines and the traffic kilobytes.
#include "AppShell/Configuration.h"
#include "BackupScreens.h"
#include "ContactsBackup/DSBackupViewController.h"
#include "ContactsBackup/DSNetworkResult.h"
#include "ContactsBackup/DSScreenSupport.h"
#include "ContactsBackup/MutableString+DSBackup.h"
#include "ContactsBackup/ViewController+DSAuthorizedStatus.h"
#include "Device/SystemVersion.h"
#include "UI/Button.h"
#include "UI/ImageView.h"

namespace backupscreens {
namespace {

using BackupKit = BackupScreens;

TEST_F(BackupKit, ThePickerStacksItsPanelButtonAndWarningByTheRows) {
    auto picker = push(std::make_shared<DSTypePickerController>());
    // The figures below rest on two rows: the table's 120 is 60 for each, the background's 140 is
    // the table and 20 more, and the button starts 10 further down at 150. Another type in the
    // list would move them all, so this is checked first.
    ASSERT_EQ(DSTypeListViewController::typeRows().size(), 2u);
    EXPECT_EQ(picker->table().frame(), ui::Rect(10, 10, 300, 120));
    EXPECT_EQ(picker->imgvTableBg().frame().height(), 140);
    EXPECT_EQ(picker->actionButton().frame(), ui::Rect(10, 150, 300, 35));
    // Without a text the warning takes up no height.
    EXPECT_EQ(picker->lblIndicator().frame().height(), 0);
    picker->setIndicatorText(tr("Can not backup your calendars, You must athorize the app can access your calendars"));
    EXPECT_GT(picker->lblIndicator().frame().height(), 15) << "the warning takes the lines it needs";
}

TEST_F(BackupKit, StoredChoicesStartTheRowsAndOnlyPickableTypesCanBeChecked) {
    addPeople(2);  // contacts can be picked; the calendar holds nothing
    // Has the calendar's count done, with 0 as its result, before any screen opens.
    countEvents();
    // Contacts are checked when nothing is stored, and only a stored "0" unchecks them. A stored
    // "1" for the calendar changes nothing while it has no events.
    const struct {
        const char* contactsStored;  // "" none
        const char* calendarStored;
        bool contactsChecked;
    } cases[] = {{"", "", true}, {"0", "1", false}, {"1", "", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.contactsStored) + "/" + c.calendarStored);
        // With `true` as its third argument setObject stores the choice under the key with
        // "_backup" added, while removeObjectForKey needs the full name. Removing what is not
        // wanted keeps one case's choices out of the next.
        for (auto [key, v] : {std::pair{"1", c.contactsStored}, {"8", c.calendarStored}}) {
            if (*v)
                Configuration::setObject(fnd::Value(std::string(v) == "1"), key, true);
            else
                Configuration::removeObjectForKey(std::string(key) + "_backup");
        }
        // A new screen for each case, since the stored choices set the rows only at the start.
        auto screen = push(std::make_shared<DSBackupViewController>());
        EXPECT_EQ(screen->isChecked(0), c.contactsChecked);
        EXPECT_FALSE(screen->isChecked(1)) << "a calendar without events is never checked";
        nav->popViewControllerAnimated(false);
        driver.wait(1);
    }
    auto screen = push(std::make_shared<DSBackupViewController>());
    // The last case removed the calendar's choice, so a key found after this tap could only have
    // been written by it.
    screen->didSelectRowAtIndexPath(screen->table(), {0, 1});
    EXPECT_FALSE(screen->isChecked(1));
    EXPECT_FALSE(Configuration::hasKey("8_backup")) << "a type without items keeps its stored choice";
    const bool before = screen->isChecked(0);
    // The row's title carries the number of items in full-width brackets, here the two people
    // added at the top. The tap must change both the check mark and the stored choice.
    ASSERT_TRUE(driver.tap(tr("Contacts") + "（2）")) << driver.lastError();
    EXPECT_NE(screen->isChecked(0), before);
    EXPECT_EQ(Configuration::objectForKey("1", true), fnd::Value(!before));
}

TEST_F(BackupKit, AuthorisationBitsFollowThePermissionsFromVersionSixOn) {
    using AB = dev::AuthorizationStatus;
    using Cal = dev::CalendarAuthorizationStatus;
    // Bit 1 stands for the contacts and bit 2 for the calendar, so 3 means that both are closed.
    // Not yet determined and restricted count the same as denied. Before version 6 the result is 0
    // even with both denied.
    const struct {
        const char* version;
        AB book;
        Cal calendar;
        int bits;
    } cases[] = {
        {"5.1.1", AB::Denied, Cal::Denied, 0},
        {"6.0", AB::Denied, Cal::Authorized, 1},
        {"6.1.3", AB::Authorized, Cal::Denied, 2},
        {"7.0", AB::NotDetermined, Cal::Restricted, 3},
        {"6.1.3", AB::Authorized, Cal::Authorized, 0},
    };
    ui::ViewController vc;
    for (const auto& c : cases) {
        dev::setSystemVersion(c.version);
        dev::AddressBook::setAuthorizationStatus(c.book);
        dev::EventStore::setAuthorizationStatus(c.calendar);
        EXPECT_EQ(getAuthorizedStatus(vc), c.bits) << c.version;
    }
}

TEST(BackupResultText, LinesAreJoinedByOneBreak) {
    std::string s;
    appendNewLineString(s, "a");
    EXPECT_EQ(s, "a") << "no break before the first line";
    appendNewLineFormat(s, "%@：%d", {"b", 2});
    // An empty line still brings its break, which is why the text ends in one.
    appendNewLineString(s, "");
    EXPECT_EQ(s, "a\nb：2\n");
}

// A restored item that did not decipher fails under its type's title without reaching a data
// manager; a type the app does not know is named by its number.
TEST_F(BackupKit, ARestoredItemThatCannotBeRestoredSaysWhichTypeFailed) {
    // The first item has a type but no data, the form an item takes when it did not decipher. The
    // second has data, but 12 is not a type with a title, so the number itself goes into the line.
    const struct {
        fnd::Value item;
        std::string line;
    } cases[] = {
        {fnd::Value(fnd::Dictionary{{backupitem::kType, fnd::Value(1)}}), fnd::format(tr("%@：恢复失败"), {tr("Contacts")})},
        {fnd::Value(fnd::Dictionary{{backupitem::kType, fnd::Value(12)}, {backupitem::kData, fnd::Value(fnd::Data{1, 2})}}),
         fnd::format(tr("%@：恢复失败"), {std::string("12")})},
    };
    for (const auto& c : cases) {
        std::string text;
        EXPECT_FALSE(dsjob::restoreItem(c.item, nullptr, text, "%@：恢复失败"));
        EXPECT_EQ(text, c.line);
    }
}

TEST(BackupResultText, TrafficIsShownInWholeKilobytesButNeverAsZeroWhenAnyWasUsed) {
    // Whole kilobytes rounded down, with 1 as the least for any traffic: 1 and 1023 give 1, 2047
    // still gives 1, 2048 gives 2. Only 0 bytes read as 0.
    const std::pair<std::int64_t, std::uint64_t> cases[] = {{0, 0}, {1, 1}, {300, 1}, {500, 1}, {1023, 1},
                                                            {1024, 1}, {1500, 1}, {2047, 1}, {2048, 2}};
    for (auto [bytes, k] : cases) EXPECT_EQ(dsjob::trafficKilobytes(bytes), k) << bytes;
}

}  // namespace
}  // namespace backupscreens
