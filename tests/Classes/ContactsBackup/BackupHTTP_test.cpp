// The older screens' client: its synchronous account requests and its asynchronous requests, each
// of which reads its reply apart from the others.
#include <gtest/gtest.h>

#include "BackupWire.h"
#include "ContactsBackup/BackupTempFiles.h"
#include "ContactsBackup/HTTP.h"
#include "Crypto/Digest.h"
#include "Foundation/FileManager.h"
#include "Foundation/RunLoop.h"
#include "support/CloudServices.h"

using namespace wire;

namespace {

// One delegate serves all four kinds of request. A finishing or failing callback stores its reply
// or a failure text and raises the shared `finished` counter, so a test waits for a running total
// and then looks at which field was filled. The text before the colon in `failures` tells which
// request failed. The two progress callbacks only keep their latest count and leave `finished`
// alone, or the waits would end too early.
struct Listener : BackupProtocol, RestoreProtocol, MultiServiceInventoryProtocol, MultiServiceDeleteProtocol {
    std::optional<Response> backedUp, deleted;
    // The outer optional tells whether restoreFinished was called, the inner one whether it
    // brought a parsed reply. Both must be tested before the reply is read.
    std::optional<std::optional<AddressBookResponse>> restored;
    std::optional<MultiServiceInventoryResponse> listed;
    std::vector<std::string> failures;
    std::int64_t lastSent = 0, lastReceived = 0;
    int finished = 0;

    void backupFinished(const Response& r) override { backedUp = r, ++finished; }
    void backupFailed(const net::Error& e) override { failures.push_back("backup: " + e.description), ++finished; }
    void sendedBytes(std::int64_t written, std::int64_t, double) override { lastSent = written; }
    void restoreFinished(const std::optional<AddressBookResponse>& r) override { restored = r, ++finished; }
    void restoreFailed(const net::Error& e) override { failures.push_back("restore: " + e.description), ++finished; }
    void receiveBytes(std::int64_t received, std::int64_t, double) override { lastReceived = received; }
    void inventoryDidFinishLoad(const MultiServiceInventoryResponse& r) override { listed = r, ++finished; }
    void inventoryLoadingFailed(const net::Error& e) override { failures.push_back("inventory: " + e.description), ++finished; }
    void deleteDidFinished(const std::optional<Response>& r) override { deleted = r, ++finished; }
    void deleteFailed(const net::Error& e) override { failures.push_back("delete: " + e.description), ++finished; }

    // `n` counts the callbacks since the listener was made, not those still to come, so successive
    // waits in one test ask for 1, 3, 4, 5 and 6. The 10 bounds the wait: a callback that stays
    // away ends in a failed assertion.
    bool waitFor(int n) { return fnd::RunLoop::main().runUntil([&] { return finished >= n; }, 10); }
};

class OlderClient : public cloudtest::CloudServices {
protected:
    const std::string phone = "13900000001";
    // The client is given the MD5 text of a password, not the password. `false` asks for
    // lower-case digits.
    const std::string pass = crypto::md5Hex(std::string_view("oldpass"), false);
};

TEST_F(OlderClient, AccountRequestsOfTheFirstGeneration) {
    auto registered = HTTP::registerWithUser(phone, pass);
    ASSERT_TRUE(registered);
    EXPECT_EQ(registered->retcode, 0);
    // A phone already registered is answered with 6. That is a parsed reply like any other, so the
    // result can be dereferenced.
    EXPECT_EQ(HTTP::registerWithUser(phone, pass)->retcode, 6);
    EXPECT_EQ(HTTP::loginWithUser(phone, pass)->retcode, 0);
    EXPECT_EQ(HTTP::loginWithUser(phone, crypto::md5Hex(std::string_view("nope"), false))->retcode, 3);

    const std::string fresh = crypto::md5Hex(std::string_view("newpass"), false);
    EXPECT_EQ(HTTP::changePasswardWithUser(phone, pass, fresh)->retcode, 0);
    EXPECT_EQ(HTTP::loginWithUser(phone, fresh)->retcode, 0);

    // After a reset the code in the text message is the new password. It has to be hashed like any
    // other password before the login below accepts it.
    ASSERT_EQ(HTTP::resetPasswardWithUser(phone)->retcode, 0);
    const auto sent = backup->textMessages().messages();
    // Exactly one message also shows that the registrations and the password change above sent
    // none.
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].phone, phone);
    EXPECT_EQ(HTTP::loginWithUser(phone, crypto::md5Hex(sent[0].code, false))->retcode, 0);

    // The "&" would begin another parameter in the request text, so the name is refused. The
    // caller sees this as a retcode, whereas a service that does not answer, as below, gives an
    // empty result.
    EXPECT_EQ(HTTP::loginWithUser("a&b", pass)->retcode, backupcode::kRefused);
    backup->failNext({svc::Failure::Kind::NoReply});
    EXPECT_FALSE(HTTP::loginWithUser(phone, fresh));
}

TEST_F(OlderClient, AsynchronousRequestsEachReadTheirOwnReply) {
    ASSERT_EQ(HTTP::registerWithUser(phone, pass)->retcode, 0);
    const std::string file = fnd::Sandbox::tmp() + "/book.vcf.gz";
    // 5000 is a multiple of the cipher's eight-byte block (625 blocks), so the padding takes a
    // whole block of its own and the upload comes to 5008 bytes.
    const std::string archive(5000, 'v');
    ASSERT_TRUE(fnd::FileManager::writeFile(file, std::string_view(archive)));

    HTTP http;
    Listener l;
    http.backupWithUser(phone, pass, file, "12", &l);
    ASSERT_TRUE(l.waitFor(1));
    ASSERT_TRUE(l.backedUp) << (l.failures.empty() ? "" : l.failures[0]);
    EXPECT_EQ(l.backedUp->retcode, 0);
    EXPECT_EQ(l.lastSent, 5008);  // the archive enciphered: one more block of padding

    // A restore and a listing at the same time: neither reads the other's bytes.
    http.restoreWithUser(phone, pass, &l);
    http.inventoryWithUser(phone, pass, &l);
    // The backup's callback plus these two, which may arrive in either order.
    ASSERT_TRUE(l.waitFor(3));
    EXPECT_TRUE(l.failures.empty()) << l.failures[0];
    ASSERT_TRUE(l.restored && *l.restored);
    EXPECT_EQ((*l.restored)->retcode, 0);
    EXPECT_EQ(text((*l.restored)->decrypted), archive);
    EXPECT_EQ(fnd::FileManager::readText((*l.restored)->tmpPath), archive);
    // The count covers the reply as it travels, enciphered and with its leading fields, so it
    // passes the 5000 bytes of the archive.
    EXPECT_GT(l.lastReceived, 5000);
    ASSERT_TRUE(l.listed);
    EXPECT_EQ(l.listed->retcode, 3);  // the listing is a second-generation request: no session here

    // One record by its id, then its deletion.
    auto id = std::to_string(backup->store().latestRecord(backup->store().legacyByPhone(phone)->id, 1)->id);
    http.multiRestoreWithUser(phone, pass, id, &l);
    ASSERT_TRUE(l.waitFor(4));
    // `restored` keeps the first restore's reply until the fourth callback replaces it. Without
    // the wait above, this comparison would pass on the old value.
    EXPECT_EQ(text((*l.restored)->decrypted), archive);
    http.multiServiceDeleteWithUser(phone, pass, id, &l);
    ASSERT_TRUE(l.waitFor(5));
    ASSERT_TRUE(l.deleted);
    EXPECT_EQ(l.deleted->retcode, 0);
    http.multiRestoreWithUser(phone, pass, id, &l);
    ASSERT_TRUE(l.waitFor(6));
    // A deleted record is answered with code 5 through restoreFinished, not through restoreFailed.
    // Had the request failed, `restored` would still hold the earlier reply with code 0.
    EXPECT_EQ((*l.restored)->retcode, 5);
}

TEST_F(OlderClient, FailuresAndCancelledRequestsReachTheRightDelegate) {
    HTTP http;
    Listener l;
    // No such file exists, yet the failure comes through the delegate like one of the network, so
    // a caller has one place to handle both.
    http.backupWithUser(phone, pass, fnd::Sandbox::tmp() + "/missing.gz", "1", &l);
    ASSERT_TRUE(l.waitFor(1));
    ASSERT_EQ(l.failures.size(), 1u);
    // rfind with position 0 can match only at the very start, which makes this a test for the
    // prefix.
    EXPECT_EQ(l.failures[0].rfind("backup: ", 0), 0u);

    backup->failNext({svc::Failure::Kind::NoReply});
    http.restoreWithUser(phone, pass, &l);
    ASSERT_TRUE(l.waitFor(2));
    EXPECT_EQ(l.failures.back().rfind("restore: ", 0), 0u);

    // A cancelled request, and one of an object already gone, tell nobody.
    http.inventoryWithUser(phone, pass, &l);
    http.cancelInventory();
    {
        HTTP gone;
        gone.restoreWithUser(phone, pass, &l);
    }
    // Silence cannot be waited for, so the loop runs for a fixed time in which a stray callback
    // could still arrive. It would raise the counter above the 2 of the failures before.
    fnd::RunLoop::main().runFor(0.3);
    EXPECT_EQ(l.finished, 2);
}

}  // namespace
