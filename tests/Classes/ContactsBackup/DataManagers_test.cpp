// The backup data types: the type list, managers made by class name, and what the contacts and
// calendar managers read, restore and report.
#include <gtest/gtest.h>

#include "AppShell/GZipUtils.h"
#include "BackupTestKit.h"
#include "BackupWire.h"
#include "ContactsBackup/BackupTempFiles.h"
#include "ContactsBackup/DSDataManager.h"
#include "ContactsBackup/DSTransferTypeConfigration.h"
#include "ContactsBackup/VCardFormatter.h"
#include "Device/AddressBook.h"
#include "Foundation/Bundle.h"
#include "Foundation/FileManager.h"

using namespace backuptest;
using namespace wire;

namespace {

// Keeps each delegate report as "done/total" text in the order it arrives, reads apart from
// restores, so a test can compare the whole sequence or just its last step.
struct Progress : DSDataManagerDelegate {
    std::vector<std::string> read, restored;
    void dataManagerDidExtractedNum(DSDataManager&, std::int32_t done, std::int32_t total) override {
        read.push_back(std::to_string(done) + "/" + std::to_string(total));
    }
    void dataManagerDidProcessedNum(DSDataManager&, std::int32_t done, std::int32_t total) override {
        restored.push_back(std::to_string(done) + "/" + std::to_string(total));
    }
};

class DataManagers : public DeviceZone {
protected:
    // One recorder serves all managers made within a test, so reports of a second manager are
    // added after those of the first.
    Progress progress;

    // Makes the manager from the class name in the type's row, as the table spells it, so a wrong
    // name in the list fails here. The null return after the recorded failure keeps the setters
    // off a missing object.
    std::shared_ptr<DSDataManager> manager(int type) {
        const auto& row = DSTransferTypeConfigration::sharedTransferTypeConfigration().row(type);
        auto m = DSDataManager::managerWithClassName(row["DataManagerClass"].asString(""));
        EXPECT_TRUE(m) << type;
        if (!m) return nullptr;
        m->setTypeID(type);
        m->setDelegate(&progress);
        return m;
    }
    // Adds n people with one save at the end. Index i goes into both name and number (三0 with
    // 13800000000, 三1 with 13800000001), so no two share a name and number.
    static void addPeople(int n) {
        auto book = dev::AddressBook::create();
        for (int i = 0; i < n; ++i) {
            dev::Person p;
            p.firstName = "三" + std::to_string(i);
            p.lastName = "张";
            p.phones.addValue("1380000000" + std::to_string(i), dev::kPersonPhoneMobileLabel);
            book->addPerson(p);
        }
        ASSERT_TRUE(book->save());
    }
    static fnd::Data gzip(const std::string& s) { return GZipUtils::GZipCompressData(bytes(s)); }
    // True when no temporary file is left behind; the tests ask this after successful and failed
    // runs alike.
    static bool backupFolderEmpty() { return fnd::FileManager::contentsOfDirectory(backupTempDirectory()).empty(); }
};

TEST_F(DataManagers, TheTypeListNamesManagersTextsAndIcons) {
    const auto& types = DSTransferTypeConfigration::sharedTransferTypeConfigration();
    ASSERT_EQ(types.configrationArray().size(), 2u);
    EXPECT_EQ(types.configrationArray()[0]["ID"].asInt(), 1);
    EXPECT_EQ(types.configrationArray()[1]["ID"].asInt(), 8);
    EXPECT_EQ(types.row(8)["Title"].asString(), "Calendar");
    for (const auto& row : types.configrationArray()) {
        EXPECT_TRUE(DSDataManager::dataItemNumForClassName(row["DataManagerClass"].asString("")));
        for (const char* key : {"Title", "Description", "BackupDescription", "ReadingDescription", "RestoringDescription"}) {
            const std::string k = row[key].asString("");
            // A text that differs from its key shows that the key has an entry.
            EXPECT_NE(fnd::localizedString(k), k) << key << " has no text";
        }
        const std::string icon = fnd::path::deletingExtension(row["Icon"].asString(""));
        EXPECT_TRUE(fnd::FileManager::fileExists(fnd::Bundle::main().path() + "/Images/" + icon + "@2x.png")) << icon;
    }
    EXPECT_FALSE(DSDataManager::managerWithClassName("NSObject"));
    EXPECT_FALSE(DSDataManager::dataItemNumForClassName("DSDataManager"));
}

TEST_F(DataManagers, ContactsAreReadWithProgressAndRestoredWithTheirCount) {
    auto contacts = manager(1);
    EXPECT_FALSE(contacts->data());  // an empty address book has nothing to back up
    addPeople(3);
    // The count is asked by class name, without a manager, and must see people saved through
    // another address book object.
    EXPECT_EQ(DSDataManager::dataItemNumForClassName("DSContactDataManager"), 3);
    auto payload = contacts->data();
    ASSERT_TRUE(payload);
    // One report per person, from 1 up to the total. The recorder also served the read of the
    // empty book above, so this shows that read reported nothing.
    EXPECT_EQ(progress.read, (std::vector<std::string>{"1/3", "2/3", "3/3"}));
    const auto cards = GZipUtils::GZipUnCompressData(*payload);
    ASSERT_TRUE(cards);
    EXPECT_EQ(text(*cards).find("BEGIN:VCARD\r\nVERSION:2.1"), 0u);
    EXPECT_TRUE(backupFolderEmpty());

    auto again = manager(1)->restoreData(*payload);  // everyone is there already
    ASSERT_TRUE(again);
    // Finding everyone present is a success with a count of 0. A failed restore gives the same
    // text, so only the code tells the two apart.
    EXPECT_EQ(again->code, 0);
    EXPECT_EQ(again->description, "联系人：新增0");

    // With the book emptied no card finds a match, so the same payload now has to add all three.
    ASSERT_TRUE(VCardFormatter::purgeAddressBook());
    auto restored = manager(1)->restoreData(*payload);
    EXPECT_EQ(restored->code, 0);
    EXPECT_EQ(restored->description, "联系人：新增3");
    EXPECT_EQ(VCardFormatter::count(), 3);
    EXPECT_FALSE(progress.restored.empty());
    EXPECT_TRUE(backupFolderEmpty());
}

// A payload that cannot be read, or cards that could not be saved, is a failed restore (code 2),
// not a restore that found nothing new.
TEST_F(DataManagers, AContactsRestoreThatFailsSaysSo) {
    const std::string card = "BEGIN:VCARD\nVERSION:2.1\nN:Li;Si;;;\nTEL;CELL:13900000009\nEND:VCARD\n";
    // The first payload opens with gzip's two magic bytes but holds no valid stream. The second is
    // a proper gzip stream whose content is not card text; its explicit length of 4 is needed
    // because a plain literal would end at the zero byte.
    const struct {
        const char* name;
        fnd::Data payload;
        bool saveFails;
        int code;
        std::string description;
    } cases[] = {
        {"not gzip at all", bytes("\x1f\x8b garbage"), false, 2, "联系人：新增0"},
        {"not text", gzip(std::string("\xff\xfe\x00\x01", 4)), false, 2, "联系人：新增0"},
        {"a save that fails", gzip(card), true, 2, "联系人：新增0"},
        {"line ends of LF alone, read from memory", gzip(card), false, 0, "联系人：新增1"},
    };
    for (const auto& c : cases) {
        // The switch is static and would carry over to later rows and tests, so it is turned off
        // right after the restore, before an assertion can leave the loop.
        dev::AddressBook::setSaveFailure(c.saveFails);
        auto r = manager(1)->restoreData(c.payload);
        dev::AddressBook::setSaveFailure(false);
        ASSERT_TRUE(r) << c.name;
        EXPECT_EQ(r->code, c.code) << c.name;
        EXPECT_EQ(r->description, c.description) << c.name;
        EXPECT_TRUE(backupFolderEmpty()) << c.name;
    }
}

TEST_F(DataManagers, CalendarsAreReadAndRestored) {
    auto store = dev::EventStore::create();
    for (int i = 0; i < 2; ++i) {
        dev::Event e;
        e.title = "例会" + std::to_string(i);
        // The events start on 10 and 11 March 2014, inside the 2000 to 2030 range that is searched
        // below.
        e.startDate = utc(2014, 3, 10 + i, 1);
        e.endDate = e.startDate.adding(3600);
        e.timeZone = "Asia/Shanghai";
        e.calendarIdentifier = store->defaultCalendarForNewEvents()->calendarIdentifier;
        ASSERT_TRUE(dev::EventStore::addDeviceEvent(e));
    }
    auto payload = manager(8)->data();
    ASSERT_TRUE(payload);
    EXPECT_EQ(progress.read.back(), "2/2");
    // Clears both events from the store so that the restore has to add them again instead of
    // finding them present.
    for (const auto& e : store->events(utc(2000, 1, 1), utc(2030, 1, 1))) store->removeEvent(e.eventIdentifier);

    auto restored = manager(8)->restoreData(*payload);
    ASSERT_TRUE(restored);
    EXPECT_EQ(restored->code, 0);
    EXPECT_EQ(restored->description, "日程：新增2");
    // Exactly two: none was lost and none was added twice.
    EXPECT_EQ(store->events(utc(2000, 1, 1), utc(2030, 1, 1)).size(), 2u);
    EXPECT_EQ(progress.restored.back(), "2/2");

    // An unreadable payload still yields a result, with code 2, and leaves no temporary file.
    auto broken = manager(8)->restoreData(bytes("not a payload"));
    ASSERT_TRUE(broken);
    EXPECT_EQ(broken->code, 2);
    EXPECT_TRUE(backupFolderEmpty());
}

}  // namespace
