// The live backup requests against the loopback backup service: both generations, what goes out,
// what comes back, and the failures the client mends.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "AppShell/AccountLoginState.h"
#include "AppShell/Configuration.h"
#include "BackupWire.h"
#include "ContactsBackup/DSNetworkAPIBackup.h"
#include "ContactsBackup/DSNetworkAPIDelete.h"
#include "ContactsBackup/DSNetworkAPIInventory.h"
#include "ContactsBackup/DSNetworkAPIRestore.h"
#include "ContactsBackup/RequestURL.h"
#include "ContactsBackup/ResponseParser.h"
#include "Net/HTTPCookieStorage.h"
#include "support/CloudServices.h"

using namespace wire;

namespace {

// One entry of an upload: the type, the raw data, and a count that travels in the request's
// Comments list.
fnd::Value item(int type, const std::string& data, int comments) {
    return fnd::Value(fnd::Dictionary{{"Type", type}, {"Data", bytes(data)}, {"Comments", comments}});
}
// One entry of a restore request. The tests pass -1 as the record and get back what they last
// uploaded for that type.
fnd::Value wanted(int type, int record) { return fnd::Value(fnd::Dictionary{{"Type", type}, {"RecordID", record}}); }

class BackupClient : public cloudtest::CloudServices {
protected:
    DSNetworkAPIBackup up;
    DSNetworkAPIRestore down;
    DSNetworkAPIInventory listing;
    DSNetworkAPIDelete deletion;

    // Decodes the newest request the service received into its action and parameters. At least one
    // must have arrived, and a later call replaces it, so a test has to look before it sends
    // again. If decoding fails, the test is marked failed and an empty request is returned,
    // because a function with a return value cannot use ASSERT.
    svc::BackupService::Request lastRequest() {
        auto r = backup->lastRequest();
        auto q = svc::BackupService::decode(r->path, r->queryValue("parae"));
        EXPECT_TRUE(q);
        return q ? *q : svc::BackupService::Request{};
    }
};

// Two items up and back, in both generations: the lists and the body as the service reads them.
TEST_F(BackupClient, UploadAndDownloadInBothGenerations) {
    for (bool legacy : {true, false}) {
        SCOPED_TRACE(legacy ? "first generation" : "second generation");
        legacy ? signInLegacy("13900000001") : signIn("alice");
        auto result = up.backupData({item(1, "cards", 523), item(8, "events", 40)});
        ASSERT_TRUE(result);
        EXPECT_EQ(result->code, 0) << result->desc;
        const auto q = lastRequest();
        EXPECT_EQ(q.action, legacy ? "MultiServiceBackup" : "MSBackup");
        // The second generation sends no AppType with an upload, and at() would throw on the
        // absent key, hence the count check. Restores carry AppType in both generations.
        EXPECT_EQ(q.params.count("AppType") ? q.params.at("AppType") : "", legacy ? "1,8" : "");
        EXPECT_EQ(q.params.at("Comments"), "523,40");
        const std::string body = backup->lastRequest()->body;
        // The explicit length is needed because the second byte is zero, where a plain C string
        // would end.
        EXPECT_EQ(body.substr(0, 2), std::string("\x02\x00", 2));
        EXPECT_EQ(backup->lastRequest()->header("Content-Type"), "application/octet-stream");
        ASSERT_TRUE(result->records());
        ASSERT_EQ(result->records()->size(), 2u);
        EXPECT_EQ((*result->records())[1].appType, "8");
        EXPECT_EQ((*result->records())[1].comment, "40");
        EXPECT_GT(result->networkUsage, std::int32_t(body.size()));  // the body and the reply
        EXPECT_TRUE(Configuration::objectForKey("KeyLastBackupDate").isDate());

        // The types and record numbers go out as two parallel lists in the order of the request,
        // and the items come back in that order: cards first, then events.
        auto restored = down.downloadDataWithInfo({wanted(1, -1), wanted(8, -1)});
        ASSERT_TRUE(restored);
        EXPECT_EQ(restored->code, 0);
        EXPECT_EQ(lastRequest().params.at("AppType"), "1,8");
        EXPECT_EQ(lastRequest().params.at("RecordId"), "-1,-1");
        ASSERT_TRUE(restored->items());
        ASSERT_EQ(restored->items()->size(), 2u);
        EXPECT_EQ((*restored->items())[0]["Type"].asInt(), 1);
        EXPECT_EQ(text((*restored->items())[0]["Data"].asData()), "cards");
        EXPECT_EQ(text((*restored->items())[1]["Data"].asData()), "events");
        // Dropping the date and signing out keeps the first round from satisfying the second
        // round's checks or supplying its credentials.
        Configuration::removeObjectForKey("KeyLastBackupDate");
        AccountLoginState::logout();
    }
}

// Presence alone chooses the first generation, whatever the stored value.
TEST_F(BackupClient, NotActivatedStoredAsZeroStillSendsTheLegacyCredentials) {
    signInLegacy("13900000001");
    Configuration::setObject(fnd::Value(0), "KeyNotActivated");
    auto result = listing.inventoryForType(1);
    ASSERT_TRUE(result);
    EXPECT_EQ(lastRequest().action, "MultiServiceInventory");
    EXPECT_EQ(lastRequest().params.at("User"), "13900000001");
}

TEST_F(BackupClient, ListingsDeletionsAndALostSession) {
    signIn("alice");
    // A type without backups still gets an answer, with code 4 and no data, so an empty listing
    // differs from a missing reply.
    auto none = listing.inventoryForType(8);
    ASSERT_TRUE(none);
    EXPECT_EQ(none->code, 4);
    EXPECT_FALSE(none->hasData());

    // The two counts lie on either side of a limit: 100000 is listed as sent, while 100001 comes
    // back as an empty comment.
    ASSERT_EQ(up.backupData({item(1, "a", 100001)})->code, 0);
    ASSERT_EQ(up.backupData({item(1, "b", 100000)})->code, 0);
    auto list = listing.inventoryForType(1);
    ASSERT_TRUE(list && list->inventory());
    EXPECT_EQ(list->inventory()->recordNumber, "2");
    ASSERT_EQ(list->inventory()->records.size(), 2u);
    EXPECT_EQ(list->inventory()->records[0].comment, "100000");  // newest first
    EXPECT_EQ(list->inventory()->records[1].comment, "");        // the service's mark for no count
    EXPECT_EQ(lastRequest().params.at("Limit"), "10");

    // The list is newest first, so index 1 is the older upload. Deleting it twice gives 0 and then
    // 5, so a repeated deletion is reported rather than silently accepted.
    const std::string first = list->inventory()->records[1].recordId;
    EXPECT_EQ(deletion.deleteType(1, first)->code, 0);
    EXPECT_EQ(deletion.deleteType(1, first)->code, 5);
    EXPECT_EQ(deletion.deleteTypes({1}, {list->inventory()->records[0].recordId})->code, 0);

    // The session lives in the cookies. Without them the client still sends the request as alice,
    // and the service answers with code 3, which the client turns into a text asking for a new
    // login.
    net::HTTPCookieStorage::sharedHTTPCookieStorage().deleteAllCookies();
    auto lost = down.downloadDataWithInfo({wanted(1, -1)});
    ASSERT_TRUE(lost);
    EXPECT_EQ(lost->code, 3);
    EXPECT_EQ(lost->desc, "登录已失效，请重新登录");
    EXPECT_FALSE(lost->hasData());
}

// What the service gives instead of an answer: a code, no reply, or a reply that does not read.
TEST_F(BackupClient, ServiceFailuresGiveCodesOrNothing) {
    signIn("alice");
    // A prepared failure applies to one request, so it is set again before each call that should
    // fail.
    backup->failNext({svc::Failure::Kind::Code, 5});
    auto refused = down.downloadDataWithInfo({wanted(1, -1)});
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->code, 5);
    EXPECT_EQ(refused->desc, "备份记录不存在");
    EXPECT_FALSE(refused->hasData());

    // With no reply at all the result itself is empty, whereas a refusal yields a result with a
    // code. Callers have to test for both.
    backup->failNext({svc::Failure::Kind::NoReply});
    EXPECT_FALSE(up.backupData({item(1, "cards", 1)}));

    // An upload answered without a code is a failure: no backup date is stored.
    backup->failNext({svc::Failure::Kind::Corrupt});
    auto unread = up.backupData({item(1, "cards", 1)});
    ASSERT_TRUE(unread);
    EXPECT_EQ(unread->code, backupcode::kNoRetcode);
    EXPECT_FALSE(unread->desc.empty());
    EXPECT_FALSE(Configuration::hasKey("KeyLastBackupDate"));

    backup->failNext({svc::Failure::Kind::Corrupt});
    EXPECT_EQ(listing.inventoryForType(1)->code, backupcode::kNoRetcode);
    // An unreadable reply to a deletion gives no result, while the same damage to a listing or an
    // upload gives kNoRetcode.
    backup->failNext({svc::Failure::Kind::Corrupt});
    EXPECT_FALSE(deletion.deleteType(1, "1"));

    // A restore stream that does not check out restores nothing, under a code of the client's.
    ASSERT_EQ(up.backupData({item(1, "cards", 1)})->code, 0);
    backup->failNext({svc::Failure::Kind::Corrupt});
    auto damaged = down.downloadDataWithInfo({wanted(1, -1)});
    ASSERT_TRUE(damaged);
    EXPECT_EQ(damaged->code, backupcode::kDamagedStream);
    EXPECT_FALSE(damaged->hasData());
}

// Requests the client will not send: nothing reaches the service.
TEST_F(BackupClient, WhatCannotGoOutIsNotSent) {
    signInLegacy("13900000001");
    // Compared again at the end: neither of the uploads below may raise the service's request
    // count.
    const std::size_t before = backup->requestCount();
    // The ampersand would make the account read as two User parameters, so the client refuses with
    // kRefused before sending.
    Configuration::setObject(fnd::Value("13900000001&User=13900000002"), "KeyLoginAccount");
    auto refused = up.backupData({item(1, "cards", 1)});
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->code, backupcode::kRefused);
    // The valid account is restored so that the next failure can come only from the empty item.
    Configuration::setObject(fnd::Value("13900000001"), "KeyLoginAccount");
    // An item that cannot be enciphered fails the whole upload instead of going up empty.
    auto empty = up.backupData({item(1, "cards", 1), item(8, "", 0)});
    ASSERT_TRUE(empty);
    EXPECT_EQ(empty->code, backupcode::kNotEnciphered);
    EXPECT_EQ(backup->requestCount(), before);
    EXPECT_FALSE(Configuration::hasKey("KeyLastBackupDate"));
}

// Only the URL is built by the client code here; the test sends it and parses the reply itself.
// The comma in "iPhone4,1" must arrive as part of one value, although commas separate entries in
// the list parameters.
TEST_F(BackupClient, TheBatchReportReachesTheService) {
    signIn("alice");
    auto url = batchBackupV2RequestURL("1,8", "3,4", "iPhone4,1", "1");
    ASSERT_TRUE(url);
    auto reply = net::URLConnection::sendSynchronousRequest(net::URLRequest(*url));
    ASSERT_TRUE(reply);
    ResponseParser p;
    p.parse(*reply);
    ASSERT_TRUE(p.getResult());
    EXPECT_EQ(p.getResult()->retcode, 0);
    EXPECT_EQ(lastRequest().params.at("Model"), "iPhone4,1");
}

}  // namespace
