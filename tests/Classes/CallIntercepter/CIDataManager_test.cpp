/*
 * Exercises the one shared CIDataManager against its database file, the address book and the
 * yellow-page text files. Rows enter through addContatct, which feeds both the database and an
 * in-memory list per kind, the mirror. initList rebuilds the mirrors from the database, so a check
 * made before it speaks for memory and one made after it for what was stored. The tests count rows
 * from zero, so they need a store with no rows at their start.
 */
#include <gtest/gtest.h>

#include "CallIntercepter/CallIntercepterKit/Model/CIDataManager.h"
#include "Device/AddressBook.h"
#include "Foundation/Bundle.h"
#include "Foundation/FileManager.h"
#include "Foundation/Sandbox.h"
#include "Store/Sql.h"

namespace {
CIRow row(fnd::Dictionary d) { return std::make_shared<fnd::Dictionary>(std::move(d)); }

CIRow listRow(const std::string& number, const char* way = kCIJoinWayHandWork) {
    // 1.5e9 + 0.25 has an exact binary form, so the text read back can be compared digit for
    // digit.
    return row({{"PhoneNumber", fnd::Value(number)}, {"JoinWay", fnd::Value(way)}, {"JoinTime", fnd::Value(1.5e9 + 0.25)}});
}

CIRow historyRow(const std::string& number, const std::string& date, const char* type = kCIInterceptBlackList) {
    // Dates are written year first with fixed widths, so sorting them as text also sorts them by
    // time. HasRead is the text NO, not a boolean.
    return row({{"PhoneNumber", fnd::Value(number)},
                {"InterceptDate", fnd::Value(date)},
                {"InterceptType", fnd::Value(type)},
                {"HasRead", fnd::Value("NO")}});
}
}  // namespace

TEST(CIDataManager, ListRowsCarryTheirTypeAndComeBackAsText) {
    auto& store = CIDataManager::shareCallIntercepterData();
    CIRow r = listRow("13912345678");
    store.addContatct(r, kCIListTypeBlack);
    EXPECT_EQ((*r)["CIListType"].asInt(), 100);  // the caller's own row, changed in place
    // Compares pointers: the list holds the same row object the caller passed, not a copy.
    EXPECT_EQ(store.list(kCIListTypeBlack)->front(), r);
    store.addContatct(listRow("13800000000", kCIJoinWayContact), kCIListTypeWhite);
    // 400 is not one of the list kinds and nullptr is no row; both calls must add nothing, which
    // list(400) and the black count below confirm.
    store.addContatct(listRow("1"), 400);
    store.addContatct(nullptr, kCIListTypeBlack);
    EXPECT_EQ(store.list(400), nullptr);

    store.initList();
    ASSERT_EQ(store.numberOfCIBalckList(), 1);
    const auto& back = *store.list(kCIListTypeBlack)->front();
    // The number 100 set in memory comes back as the text 100, so code reading rows has to cope
    // with both forms.
    EXPECT_EQ(back.at("CIListType"), fnd::Value("100"));
    EXPECT_EQ(back.at("JoinTime"), fnd::Value("1500000000.25"));
    EXPECT_FALSE(back.count("Name"));  // NULL columns are absent
    EXPECT_EQ(store.numberOfWhiteListFromContact(), 1);
    EXPECT_EQ(store.numberOfBlackListFromHandWork(), 1);

    EXPECT_TRUE(store.contactOfBlackList("13912345678"));
    EXPECT_FALSE(store.contactOfBlackList("+8613912345678"));  // exact texts only
    EXPECT_FALSE(store.contactOfWhiteList("13912345678"));
}

TEST(CIDataManager, HistoryIsNewestFirstAndReadMarksCountInTheDatabase) {
    auto& store = CIDataManager::shareCallIntercepterData();
    store.addContatct(historyRow("13912345678", "2013-05-01 10:00:00"), kCIListTypeHistory);
    // The dates go in as 1 May, 2 May and 30 April, so the order expected after the reload is
    // neither the order of insertion nor its reverse.
    store.addContatct(historyRow(kCIWithheldNumber, "2013-05-02 09:00:00", kCIInterceptStranger), kCIListTypeHistory);
    store.addContatct(historyRow("13800000000", "2013-04-30 23:59:59", kCIInterceptContact), kCIListTypeHistory);
    EXPECT_EQ(store.numberOfTotalUnreadHistoryItems(), 3);

    store.markReadHistoryItem(*store.list(kCIListTypeHistory)->front());
    EXPECT_EQ(store.numberOfTotalUnreadHistoryItems(), 2);
    // The mark was written to the database alone; the row in memory says NO until initList reads
    // it again.
    EXPECT_EQ(store.list(kCIListTypeHistory)->front()->at("HasRead"), fnd::Value("NO"));

    store.initList();
    auto& history = *store.list(kCIListTypeHistory);
    ASSERT_EQ(history.size(), 3u);
    EXPECT_EQ(history[0]->at("PhoneNumber"), fnd::Value(kCIWithheldNumber));
    EXPECT_EQ(history[2]->at("InterceptDate"), fnd::Value("2013-04-30 23:59:59"));
    EXPECT_EQ(history[1]->at("HasRead"), fnd::Value("NO"));
    EXPECT_EQ(store.timesOfCIStrangerList(), 1);
    EXPECT_EQ(store.timesOfCIContactsList(), 1);
    EXPECT_EQ(store.timesOfCIBlackHistroyList(), 1);

    fnd::Dictionary oldest = *history[2];
    store.removeContact(oldest, kCIListTypeHistory);
    EXPECT_EQ(store.timesOfCIAllHistoryList(), 2);
    store.initList();
    EXPECT_EQ(store.timesOfCIAllHistoryList(), 2);
}

TEST(CIDataManager, RemovingAndMovingNumbers) {
    auto& store = CIDataManager::shareCallIntercepterData();
    // A hostile-looking number is only ever a bound value.
    const std::string odd = "1'); DROP TABLE BlackAndWhiteList; --";
    store.addContatct(listRow(odd), kCIListTypeBlack);
    store.addContatct(listRow("13912345678"), kCIListTypeBlack);
    store.addContatct(listRow("13912345678"), kCIListTypeWhite);  // the screens never do this; the table allows it
    // Last in the black list is 13912345678, added after the odd number. The delete goes by number
    // without regard to the list, so it also takes the white row out of the database.
    store.removeContact(*store.list(kCIListTypeBlack)->back(), kCIListTypeBlack);
    EXPECT_EQ(store.numberOfCIWhiteList(), 1);  // the white mirror keeps its row until a reload
    EXPECT_FALSE(store.contactOfBlackList("13912345678"));
    store.initList();
    EXPECT_EQ(store.numberOfCIWhiteList(), 0);
    EXPECT_EQ(store.numberOfCIBalckList(), 1);
    EXPECT_TRUE(store.contactOfBlackList(odd));

    // Moving the number to the white list rewrites its row and reloads the mirrors.
    fnd::Dictionary entry = *store.contactOfBlackList(odd);
    // The edit is made on a copy, so finding it in the white list later proves that updateContact
    // stored it.
    entry["Desc"] = fnd::Value("moved");
    store.updateContact(entry, kCIListTypeBlack, kCIListTypeWhite);
    EXPECT_FALSE(store.isOnBlackList(odd));
    ASSERT_TRUE(store.isOnWhiteList(odd));
    EXPECT_EQ(store.contactOfWhiteList(odd)->at("Desc"), fnd::Value("moved"));
}

TEST(CIDataManager, DatabaseRefusesNamesThatAreNotIdentifiers) {
    auto& store = CIDataManager::shareCallIntercepterData();
    // Table and column names can't be bound as parameters, so they become part of the statement
    // text and have to be plain identifiers.
    EXPECT_FALSE(store.insertTable("BlackAndWhiteList; DROP TABLE CIHistoryList", {{"PhoneNumber", fnd::Value("1")}}));
    EXPECT_FALSE(store.insertTable("BlackAndWhiteList", {{"PhoneNumber) VALUES (1); --", fnd::Value("1")}}));
    EXPECT_FALSE(store.deleteFromTable("CIHistoryList WHERE 1"));
    EXPECT_TRUE(store.insertTable("CIHistoryList", std::vector<fnd::Dictionary>{{{"PhoneNumber", fnd::Value("1")}},
                                                                             {{"PhoneNumber", fnd::Value("2")}}}));
    EXPECT_EQ(store.getArrayResultsWithQuery("SELECT * FROM CIHistoryList").size(), 2u);
    // With several rows, the single-dictionary form yields the last one: ascending order gives 1,
    // then 2, and 2 is returned.
    EXPECT_EQ(store.getDictionaryResultsWithQuery("SELECT PhoneNumber FROM CIHistoryList ORDER BY PhoneNumber")
                  .at("PhoneNumber"), fnd::Value("2"));
    // A failed query looks like an empty result in this form; rowsWithQuery keeps the two apart.
    EXPECT_TRUE(store.getArrayResultsWithQuery("SELECT * FROM NoSuchTable").empty());
}

// Another connection keeps the file locked: reads fail instead of coming back empty, and the
// mirror the call engine judges by keeps its rows.
TEST(CIDataManager, ALockedDatabaseKeepsTheMirror) {
    auto& store = CIDataManager::shareCallIntercepterData();
    store.addContatct(listRow("13912345678"), kCIListTypeBlack);
    store.addContatct(historyRow("13912345678", "2013-05-01 10:00:00"), kCIListTypeHistory);
    store.setBusyTimeout(50);
    store::sql::Connection holder;
    ASSERT_TRUE(holder.open(store.getDataBaseFilePath(), store::sql::OpenMode::ReadWrite));
    // Keeps the store's own connection from reading as well as writing until the ROLLBACK below.
    ASSERT_TRUE(holder.exec("BEGIN EXCLUSIVE"));

    EXPECT_FALSE(store.rowsWithQuery("SELECT * FROM BlackAndWhiteList"));
    // The reload can't read either table and must keep the old rows: an emptied black list would
    // let blocked callers through.
    store.initList();
    EXPECT_EQ(store.numberOfCIBalckList(), 1);
    EXPECT_TRUE(store.isOnBlackList("13912345678"));
    EXPECT_EQ(store.timesOfCIAllHistoryList(), 1);
    EXPECT_FALSE(store.insertTable("CIHistoryList", std::vector<fnd::Dictionary>{{{"PhoneNumber", fnd::Value("1")}}}));

    ASSERT_TRUE(holder.exec("ROLLBACK"));
    auto rows = store.rowsWithQuery("SELECT * FROM BlackAndWhiteList");
    ASSERT_TRUE(rows);
    EXPECT_EQ(rows->size(), 1u);
    // A query that works but matches nothing gives a list with no rows, unlike the missing result
    // while the file was locked.
    EXPECT_TRUE(store.rowsWithQuery("SELECT * FROM CIHistoryList WHERE PhoneNumber = ?", {fnd::Value("none")})->empty());
    store.setBusyTimeout(2000);
}

TEST(CIDataManager, AddressBookDigestFollowsTheBook) {
    auto book = dev::AddressBook::create();
    dev::Person p;
    p.lastName = "欧阳";
    p.firstName = "娜";
    // The digest drops the +86 prefix, dashes, spaces and brackets: +86 139-1234-5678 is found as
    // 13912345678, and (010) 6234 5678 as 01062345678.
    p.phones.addValue("+86 139-1234-5678", dev::kPersonPhoneMobileLabel);
    p.phones.addValue("(010) 6234 5678", dev::kWorkLabel);
    p.phones.addValue("--", dev::kOtherLabel);  // normalises to nothing
    book->addPerson(p);
    ASSERT_TRUE(book->save());

    auto& store = CIDataManager::shareCallIntercepterData();
    auto hit = store.contactOfAdressBook("13912345678");
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->at("Name"), fnd::Value("欧阳娜"));
    EXPECT_TRUE(store.isInAddressBook("01062345678"));

    // A change saved elsewhere reaches the digest through the change callback.
    dev::Person q;
    q.firstName = "Wu";
    q.phones.addValue("18612345678", dev::kPersonPhoneMobileLabel);
    book->addPerson(q);
    ASSERT_TRUE(book->save());
    EXPECT_TRUE(store.isInAddressBook("18612345678"));
}

TEST(CIDataManager, RefusedAddressBookGivesAnEmptyDigest) {
    dev::AddressBook::create()->addPerson(dev::Person{});
    dev::AddressBook::setAuthorizationStatus(dev::AuthorizationStatus::Denied);
    auto& store = CIDataManager::shareCallIntercepterData();
    store._readAddressBook();
    EXPECT_FALSE(store.isInAddressBook("13912345678"));
}

TEST(CIDataManager, YellowPagesKeepEveryCharacterWhateverTheLineEnds) {
    std::string bundle = fnd::Sandbox::tmp() + "/bundle";
    fnd::FileManager::createDirectory(bundle);
    // The store is created from the bundle's template database, so a substitute bundle must carry
    // it beside the text files.
    fnd::FileManager::copyItem(fnd::Bundle::main().pathForResource("CallIntercepter", "sqlite"), bundle + "/CallIntercepter.sqlite");
    fnd::FileManager::writeFile(bundle + "/piao.idx", std::string_view("12306|铁路客服\r\n95105105|国航\r\n"));
    // Covers bare line feeds and a last line with no ending; piao.idx covers carriage returns.
    // Cutting a fixed number of characters from each line would clip the last name, 市民热线.
    fnd::FileManager::writeFile(bundle + "/life.idx", std::string_view("12315|消费者投诉\n12345|市民热线"));
    // A line without a bar yields no entry, whereas a bar with nothing before it yields an entry
    // under the empty number.
    fnd::FileManager::writeFile(bundle + "/hotel.idx", std::string_view("no bar here\r\n|空号码\r\n"));
    fnd::Sandbox::setBundle(bundle);
    fnd::Bundle::main().reload();
    auto& store = CIDataManager::shareCallIntercepterData();
    store._readYellowPage();
    struct Case {
        const char* number;
        const char* name;
    } cases[] = {{"12306", "铁路客服"}, {"95105105", "国航"}, {"12315", "消费者投诉"}, {"12345", "市民热线"}, {"", "空号码"}};
    for (const auto& c : cases) {
        auto e = store.contactOfYellowPage(c.number);
        ASSERT_TRUE(e) << c.number;
        EXPECT_EQ(e->at("NAME"), fnd::Value(c.name)) << c.number;
    }
    EXPECT_FALSE(store.contactOfYellowPage("no bar here"));
    // The bundle path belongs to the process, so the real resources are put back for the tests
    // that follow.
    fnd::Sandbox::setBundle(HALVERN_RESOURCES_DIR);
    fnd::Bundle::main().reload();
}

TEST(CIDataManager, MissingTemplateLeavesAnEmptyStoreThatFailsCleanly) {
    fnd::Sandbox::setBundle(fnd::Sandbox::tmp());
    fnd::Bundle::main().reload();
    fnd::Sandbox::setRoot(fnd::Sandbox::root());  // reopen against the empty bundle
    auto& store = CIDataManager::shareCallIntercepterData();
    // There is no table to take this row; the call just has to return without crashing.
    store.addContatct(listRow("13912345678"), kCIListTypeBlack);
    EXPECT_EQ(store.numberOfTotalUnreadHistoryItems(), 0);
    store.initList();
    EXPECT_EQ(store.numberOfCIBalckList(), 0);
    fnd::Sandbox::setBundle(HALVERN_RESOURCES_DIR);
    fnd::Bundle::main().reload();
}
