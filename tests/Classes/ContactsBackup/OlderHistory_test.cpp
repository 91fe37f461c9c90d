// The older list of kept backups against the loopback backup service: its rows, a restore of a
// row into the address book (and the report of one whose text cannot be read), a deletion, and
// the download's size as the result counts it.
#include "AppShell/GZipUtils.h"
#include "ContactsBackup/HTTP.h"
#include "ContactsBackup/HistoricLogsViewController.h"
#include "ContactsBackup/HumanReadable.h"
#include "ContactsBackup/VCardFormatter.h"
#include "Device/AddressBook.h"
#include "Foundation/FileManager.h"
#include "Foundation/Format.h"
#include "Foundation/Sandbox.h"
#include "OlderScreens.h"
#include "UI/Label.h"

namespace olderscreens {
namespace {

using State = AccountLoginState;

// Waits for one upload of the older client.
struct OlderUpload : BackupProtocol {
    // Set by a finished upload and left empty by a failed one, while done is set by both. The wait
    // can then end early on a failure, and the reply tells the two apart.
    std::optional<Response> reply;
    bool done = false;
    void backupFinished(const Response& r) override { reply = r, done = true; }
    void backupFailed(const net::Error&) override { done = true; }
    void sendedBytes(std::int64_t, std::int64_t, double) override {}
};

class OlderHistory : public OlderScreens {
protected:
    // The digest is stored after signIn, so it is the password value that remains for the requests
    // of the tests.
    void SetUp() override {
        OlderScreens::SetUp();
        signIn("carol", "secret1");
        Configuration::setObject(fnd::Value(backupolder::passwordDigest("secret1")), State::kLoginPassWord);
    }
    static dev::RecordID addPerson(const std::string& first, const std::string& phone) {
        auto book = dev::AddressBook::create();
        dev::Person p;
        p.firstName = first;
        p.phones.addValue(phone, dev::kPersonPhoneMobileLabel);
        const dev::RecordID id = book->addPerson(p);
        EXPECT_TRUE(book->save());
        return id;
    }
    // The names come in the address book's own order, so a test that expects several sorts them
    // first.
    static std::vector<std::string> names() {
        std::vector<std::string> out;
        for (const auto& p : dev::AddressBook::create()->allPeople()) out.push_back(p.firstName);
        return out;
    }
    // Uploads the bytes as one older backup with the comment.
    void upload(const std::string& bytes, const std::string& comment) {
        // Every upload writes to this same path, so one has to finish before the next replaces the
        // file.
        const std::string path = fnd::Sandbox::tmp() + "/older-upload.gz";
        ASSERT_TRUE(fnd::FileManager::writeFile(path, std::string_view(bytes)));
        HTTP http;
        OlderUpload listener;
        http.backupWithUser("carol", State::passwordHash(), path, comment, &listener);
        // Waits at most 50 rounds of 0.2 seconds, 10 seconds in all. The client and the listener
        // are locals, so the method must not return while the upload is still running.
        for (int i = 0; i < 50 && !listener.done; ++i) driver.wait(0.2);
        // Being done is not enough, since a failure sets that too; the service must also have
        // answered with code 0.
        ASSERT_TRUE(listener.reply && listener.reply->retcode == 0);
    }
    // The address book as the older home uploads it: its cards, gzip-compressed.
    void uploadAddressBook() {
        // The cards go to a .vcf file, which is compressed beside it as .vcf.gz and uploaded. The
        // number of cards becomes the backup's comment, which is where a row gets its contact
        // count.
        const std::string cards = fnd::Sandbox::tmp() + "/older-book.vcf";
        const std::int32_t count = VCardFormatter::serializeAddressBook(cards, nullptr);
        ASSERT_GT(count, 0);
        ASSERT_TRUE(GZipUtils::GZipCompressFile(cards, cards + ".gz"));
        upload(fnd::FileManager::readText(cards + ".gz").value_or(""), std::to_string(count));
    }
    static void emptyBook() {
        auto book = dev::AddressBook::create();
        for (const auto& p : book->allPeople()) book->removePerson(p.recordId);
        ASSERT_TRUE(book->save());
    }
    // The wait gives the list request time to finish, so callers can read listData() straight
    // away.
    std::shared_ptr<HistoricLogsViewController> openList() {
        auto screen = push(std::make_shared<HistoricLogsViewController>());
        driver.wait(1);
        return screen;
    }
    // Restores the row after its confirmation; the result alert's title and message.
    std::pair<std::string, std::string> restoreRow(HistoricLogsViewController& screen, int row) {
        // The table is laid out first so that the row's cell exists and can be tapped.
        window->layoutIfNeeded();
        auto cell = screen.tableView().cellForRowAtIndexPath({0, row});
        // A step that fails returns a title in angle brackets, so the caller's comparison of
        // titles shows how far the restore got.
        if (!cell || !driver.tap(*cell)) return {"<no row>", driver.lastError()};
        auto confirm = popups::alert();
        if (!confirm || confirm->title() != olderText("Velto Contact Alert")) return {"<no confirmation>", ""};
        // The question must name the date of the very row that was tapped, which catches a mix-up
        // of rows.
        EXPECT_EQ(confirm->message(), fnd::format(olderText("Are you sure restore %@ record"),
                                                  {HistoricLogsViewController::dateText(screen.listData()[row])}));
        EXPECT_TRUE(driver.pressAlertButton(olderText("OK")));
        driver.wait(2);
        auto result = popups::alert();
        // If the newest alert is still the confirmation, the restore has shown no result, so the
        // two pointers are compared as well as checked for null.
        if (!result || result == confirm) return {"<no result>", ""};
        std::pair<std::string, std::string> shown{result->title(), result->message()};
        EXPECT_TRUE(driver.pressAlertButton(olderText("button OK")));
        return shown;
    }
};

TEST_F(OlderHistory, ARowRestoresItsBackupIntoTheAddressBook) {
    addPerson("Ann", "13800000001");
    addPerson("Ben", "13800000002");
    uploadAddressBook();
    // Ann and Ben are gone and Cid is added after the backup, so finding all three at the end
    // shows that a restore adds to the book and does not replace it.
    emptyBook();
    addPerson("Cid", "13800000003");

    auto screen = openList();
    ASSERT_EQ(screen->listData().size(), 1u);
    const Record record = screen->listData()[0];
    EXPECT_EQ(record.comment, "2");
    window->layoutIfNeeded();
    auto cell = screen->tableView().cellForRowAtIndexPath({0, 0});
    ASSERT_TRUE(cell);
    // The cast gives null both when no view has the tag and when the tagged view is not a label,
    // so one check covers the two.
    auto* sizeLabel = dynamic_cast<ui::Label*>(cell->contentView().viewWithTag(HistoricLogsViewController::kSizeLabelTag));
    ASSERT_TRUE(sizeLabel);
    // The service keeps the size as decimal text, so it is parsed before formatting. The row reads
    // as the size in brackets, two blanks, the comment "2" and the word for contacts.
    EXPECT_EQ(sizeLabel->text(), "[" + HumanReadable::humanReadableForByte(std::stoi(record.size)) + "]  2" +
                                     olderText("contacts"));

    const auto [title, message] = restoreRow(*screen, 0);
    EXPECT_EQ(title, olderText("recovery success"));
    EXPECT_EQ(message, fnd::format(olderText("recovery success tips"), {2, screen->totalsize()}));
    EXPECT_EQ(screen->totalsize(), 1) << "a download under 1024 bytes counts 1K";
    std::vector<std::string> restored = names();
    std::sort(restored.begin(), restored.end());
    EXPECT_EQ(restored, (std::vector<std::string>{"Ann", "Ben", "Cid"}));
    EXPECT_FALSE(overlayShown());
}

// A backup whose text is no card text restores nothing, and says so rather than "recovery success".
TEST_F(OlderHistory, AnUnreadableBackupIsReportedAsAFailure) {
    // The first case gives its length of 12 explicitly because the literal holds a zero byte, at
    // which a string built from the bare literal would end.
    const struct {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"not gzip, not text", std::string("\x89PNG\r\n\x1a\n\xff\xfe\x00\x01", 12)},
        {"gzip of non-ASCII text", [] {
             // This text is compressed properly, so unpacking succeeds and the refusal has to come
             // from reading the text. The lambda keeps it in a local because both iterators must
             // come from the same string.
             const std::string text = "BEGIN:VCARD\r\nVERSION:2.1\r\nN:张;三\r\nEND:VCARD\r\n";
             auto gz = GZipUtils::GZipCompressData(GZipUtils::Bytes(text.begin(), text.end()));
             return std::string(gz.begin(), gz.end());
         }()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Emptied for each case, so that an empty list of names afterwards proves that this
        // restore added nothing.
        emptyBook();
        upload(c.bytes, "1");
        auto screen = openList();
        ASSERT_FALSE(screen->listData().empty());
        // Row 0 will do even with the earlier case's backup still listed, since neither backup can
        // be read.
        const auto [title, message] = restoreRow(*screen, 0);
        EXPECT_EQ(title, olderText("recovery failed"));
        EXPECT_EQ(message, olderText("recovery unreadable tips"));
        EXPECT_TRUE(names().empty());
        EXPECT_FALSE(overlayShown()) << "the overlay goes although the restore never reached its end";
        // Goes back to the home screen, because the next case pushes a list of its own.
        nav->popToViewController(home.get(), false);
        driver.wait(1);
    }
}

// Cards the address book could not keep make a failed restore, with the count of each.
TEST_F(OlderHistory, CardsThatCouldNotBeSavedAreReportedAsAFailure) {
    addPerson("Ann", "13800000001");
    addPerson("Ben", "13800000002");
    uploadAddressBook();
    emptyBook();
    auto screen = openList();
    // Switched on after the book was filled, uploaded and emptied, as those steps need saves that
    // work. It is a static switch, so it goes off again before the checks, whatever the restore
    // returned.
    dev::AddressBook::setSaveFailure(true);
    const auto [title, message] = restoreRow(*screen, 0);
    dev::AddressBook::setSaveFailure(false);
    EXPECT_EQ(title, olderText("recovery failed"));
    // No card was kept and two were lost, hence 0 and 2.
    EXPECT_EQ(message, fnd::format(olderText("recovery partly failed tips"), {0, 2}));
    EXPECT_TRUE(names().empty());
}

TEST_F(OlderHistory, DeletingARowRemovesTheBackupAndListsAgain) {
    upload("first", "");
    upload("second", "3");
    auto screen = openList();
    ASSERT_EQ(screen->listData().size(), 2u);
    ASSERT_TRUE(driver.tap(olderText("Edit")));
    EXPECT_TRUE(screen->tableView().isEditing());
    // The row is found by its comment, so the test does not depend on the order in which the
    // service lists backups.
    const int row = screen->listData()[0].comment == "3" ? 0 : 1;
    // Calls the table's delete handler directly instead of tapping through the delete control.
    screen->commitEditingStyle(screen->tableView(), ui::TableViewCellEditingStyle::Delete, {0, row});
    driver.wait(2);
    ASSERT_EQ(screen->listData().size(), 1u);
    // Asks the service's own store as well, since a row that vanished from the screen would not
    // prove that the backup was deleted.
    EXPECT_EQ(backup->store().recordCount(backup->store().centralByName("carol")->id, 0), 1);
    // The record left has no comment: its size alone, and two blanks.
    const Record& kept = screen->listData()[0];
    EXPECT_EQ(kept.comment, "");
    EXPECT_EQ(HistoricLogsViewController::sizeText(kept),
              "[" + HumanReadable::humanReadableForByte(std::stoi(kept.size)) + "]  ");
    EXPECT_FALSE(overlayShown());
}

TEST_F(OlderHistory, TheDownloadCountsWholeKilobytesAndShowsProgressOnlyWhenLarge) {
    auto screen = openList();
    // Kilobytes are the total divided by 1024 and rounded down, but at least 1: 2047 gives 1 and
    // 2048 gives 2. Progress appears above 10240K: 10486783 bytes is still 10240K, one byte more
    // is 10241K.
    const struct {
        std::int64_t total;
        std::int32_t kilobytes;
        bool progress;
    } cases[] = {
        {500, 1, false}, {1023, 1, false}, {1024, 1, false}, {2047, 1, false}, {2048, 2, false},
        {10486783, 10240, false}, {10486784, 10241, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.total);
        // Puts the plain text back before each case, so a progress text left by another case can't
        // pass for this one's.
        screen->hud()->setDetailText(olderText("cloud download"));
        // Half of the total has arrived. In the last case that is 5243392 of 10486784 bytes, shown
        // as 5120 of 10241.
        screen->receiveBytes(c.total / 2, c.total, 0);
        EXPECT_EQ(screen->totalsize(), c.kilobytes);
        EXPECT_EQ(screen->hud()->detailTextLabel()->text(),
                  c.progress ? fnd::format(olderText("cloud download detail"), {c.total / 2 / 1024, c.total / 1024})
                             : olderText("cloud download"));
    }
}

TEST_F(OlderHistory, ASessionTheServiceNoLongerKnowsForgetsThePassword) {
    // Queued before the screen opens, so the request that fails is the one that fetches the list.
    backup->failNext({svc::Failure::Kind::Code, 3});
    auto screen = openList();
    EXPECT_TRUE(screen->listData().empty());
    EXPECT_EQ(setting(State::kLoginPassWord), "<none>");
    EXPECT_FALSE(overlayShown());
}

class OlderHistoryLook : public OlderHistory, public testing::WithParamInterface<int> {
protected:
    // Does not call OlderHistory::SetUp: openAt with the height under test stands in for the base
    // setup, and the sign-in is repeated here.
    void SetUp() override {
        openAt(GetParam());
        signIn("carol", "secret1");
        Configuration::setObject(fnd::Value(backupolder::passwordDigest("secret1")), State::kLoginPassWord);
    }
};

TEST_P(OlderHistoryLook, TheListPassesTheScreenCheck) {
    addPerson("Ann", "13800000001");
    // One backup with a contact count and one without a comment, so that both forms of the row's
    // text are on the screen when it is checked.
    uploadAddressBook();
    upload("plain", "");
    openList();
    look("history", GetParam());
    ASSERT_TRUE(driver.tap(olderText("Edit")));
    look("history-edit", GetParam());
}

// Runs the screen check once for each of the two window heights.
INSTANTIATE_TEST_SUITE_P(Heights, OlderHistoryLook, testing::Values(480, 568));

}  // namespace
}  // namespace olderscreens
