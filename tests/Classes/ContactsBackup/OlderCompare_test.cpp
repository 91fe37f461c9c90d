// The address book's snapshot and its comparison, and the table of the backup service's error
// texts.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "ContactsBackup/BackupErrorCode.h"
#include "ContactsBackup/BackupOlderKit.h"
#include "ContactsBackup/ContactsCompare.h"
#include "Device/AddressBook.h"
#include "Foundation/Clock.h"
#include "Foundation/FileManager.h"
#include "Foundation/RunLoop.h"

namespace {

// The result stays empty until the comparison reports, so has_value() is the condition the waits
// below poll, and a report of zero changes still counts as an answer.
struct CompareListener : ContactsCompareDelegate {
    std::atomic<int> saves{0};
    std::optional<ContactsCompareResult> result;
    void saveComplete() override { ++saves; }
    void compareCompleteWithResult(const ContactsCompareResult& r) override { result = r; }
};

class OlderCompare : public testing::Test {
protected:
    // The clock starts at a fixed instant and moves when a test advances it, so "after the
    // snapshot" doesn't depend on how fast the test runs.
    void SetUp() override { fnd::Clock::useVirtual(fnd::Date{420000000}); }
    void TearDown() override {
        // The saving flag is static and outlives the test. Left set, it would hold up the
        // comparison of whichever test runs next.
        ContactsCompare::setSaving(false);
        fnd::Clock::useReal();
    }
    // Opens an address book of its own and saves it, so the contact is stored before the caller
    // goes on. An empty phone gives a contact with no phone entry.
    static dev::RecordID add(const std::string& first, const std::string& phone) {
        auto book = dev::AddressBook::create();
        dev::Person p;
        p.firstName = first;
        if (!phone.empty()) p.phones.addValue(phone, dev::kPersonPhoneMobileLabel);
        const dev::RecordID id = book->addPerson(p);
        EXPECT_TRUE(book->save());
        return id;
    }
    // The id must belong to a stored record, because the lookup's result is dereferenced without a
    // check.
    static void change(dev::RecordID id, const std::function<void(dev::Person&)>& edit) {
        auto book = dev::AddressBook::create();
        dev::Person p = *book->personWithRecordId(id);
        edit(p);
        ASSERT_TRUE(book->updatePerson(p));
        ASSERT_TRUE(book->save());
    }
    // Runs the main run loop for at most 5 seconds until the delegate is called. Without an answer
    // it returns -1 for both counts, which no expected count can match.
    static ContactsCompareResult compare() {
        CompareListener listener;
        ContactsCompare::SyncCompareWithDelegate(&listener);
        EXPECT_TRUE(fnd::RunLoop::main().runUntil([&] { return listener.result.has_value(); }, 5));
        return listener.result.value_or(ContactsCompareResult{-1, -1});
    }
};

TEST_F(OlderCompare, ContactsAreNewOrChangedAgainstTheSnapshot) {
    const dev::RecordID ann = add("Ann", "138 0000 0001");
    const dev::RecordID ben = add("Ben", "13800000002");
    const dev::RecordID cid = add("Cid", "13800000003");
    add("Dee", "");
    CompareListener saved;
    ContactsCompare::syncSaveWithDelegate(&saved);
    ASSERT_TRUE(fnd::RunLoop::main().runUntil([&] { return saved.saves == 1; }, 5));
    ASSERT_TRUE(fnd::FileManager::fileExists(ContactsCompare::snapshotPath()));

    // Moves the clock past the snapshot's time, so the edits and new records that follow are dated
    // later than it.
    fnd::Clock::advance(60);
    change(ann, [](dev::Person& p) { p.note = "met at work"; });  // same name and id: changed
    change(ben, [](dev::Person& p) { p.firstName = "Benjamin"; });  // a new name: new
    // Cid again under a new record with the same phone, written differently: the phone decides.
    auto book = dev::AddressBook::create();
    book->removePerson(cid);
    ASSERT_TRUE(book->save());
    add("Cid", "138-0000 0003");
    add("Eve", "13800000005");  // new
    // Dee is left alone: neither.

    const ContactsCompareResult result = compare();
    // The two are Benjamin, whose new name no longer matches the snapshot's Ben, and Eve.
    EXPECT_EQ(result.added, 2);
    EXPECT_EQ(result.modified, 2) << "Ann's note, and the new record of Cid written after the snapshot";
    EXPECT_FALSE(fnd::FileManager::fileExists(ContactsCompare::snapshotPath())) << "a comparison deletes the snapshot";
    // The five are Ann, Benjamin, the new Cid, Dee and Eve; Cid's first record was removed.
    EXPECT_EQ(compare().added, 5) << "without a snapshot every contact is new";
}

TEST_F(OlderCompare, AComparisonWaitsForTheSnapshotBeingWritten) {
    add("Ann", "13800000001");
    add("Ben", "13800000002");
    ContactsCompare::setSaving(true);  // a snapshot is being written
    std::atomic<bool> finished{false};
    CompareListener listener;
    // The comparison blocks while the flag is set, so it runs on a thread of its own and leaves
    // this one free to finish the snapshot.
    std::thread comparing([&] {
        ContactsCompare::SyncCompareWithDelegate(&listener);
        finished = true;
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(350));
    // A non-fatal check on purpose: returning here would destroy a thread that is still joinable,
    // which ends the whole program.
    EXPECT_FALSE(finished) << "the comparison ran while the snapshot was written";
    ContactsCompare::syncSaveWithDelegate(nullptr);  // writes it, and clears the flag
    comparing.join();
    // The comparison read the finished snapshot, and so found nothing new, then deleted it.
    ASSERT_TRUE(fnd::RunLoop::main().runUntil([&] { return listener.result.has_value(); }, 5));
    // Had the comparison run without a snapshot, Ann and Ben would both count as added, giving 2.
    EXPECT_EQ(listener.result->added, 0);
    EXPECT_EQ(listener.result->modified, 0);
    EXPECT_FALSE(fnd::FileManager::fileExists(ContactsCompare::snapshotPath()));
}

TEST(OlderErrorCode, TextsByCodeAndRequestKind) {
    BackupErrorCode& table = BackupErrorCode::sharedBackupErrorCode();
    EXPECT_EQ(&table, &BackupErrorCode::sharedBackupErrorCode());
    // Code 3 has a text for both kinds of request and 801 for a restore alone; a code without a
    // text for its kind gets the "Other errors" text.
    const struct {
        int code;
        bool restore;
        bool known;
    } cases[] = {{3, false, true}, {3, true, true}, {801, true, true}, {801, false, false}, {12345, true, false}, {-1, false, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.code) + (c.restore ? " restore" : " backup"));
        const std::string text = table.getErrorDescriptionWithErrorCode(c.code, c.restore);
        EXPECT_FALSE(text.empty());
        EXPECT_EQ(text == olderText("Other errors"), !c.known);
    }
    EXPECT_NE(table.getErrorDescriptionWithErrorCode(3, false), table.getErrorDescriptionWithErrorCode(3, true));
}

}  // namespace
