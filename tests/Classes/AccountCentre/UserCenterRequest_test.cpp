// The account client: its query, signature and field cipher by known answers and nettle, the
// device id, and the ten operations against the loopback account service.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <nettle/cbc.h>
#include <nettle/des.h>

#include <filesystem>

#include "AccountCentre/Array+UCNetwork.h"
#include "AccountCentre/String+URL.h"
#include "AccountCentre/String+UUID.h"
#include "AccountCentre/UserCenterRequest.h"
#include "AppShell/AccountLoginState.h"
#include "AppShell/SysUtils.h"
#include "Crypto/Base64.h"
#include "Crypto/Digest.h"
#include "Foundation/Clock.h"
#include "Foundation/Text.h"
#include "Foundation/UserDefaults.h"
#include "Net/HTTPCookieStorage.h"
#include "support/CloudServices.h"

namespace {

// Read from the bundle's settings rather than written out, so the expected signatures follow the
// configured value.
std::string salt() { return fnd::Bundle::main().settingString("kUserCenterSignSalt"); }
std::string md5(std::string_view s) { return crypto::md5Hex(s, false); }
// An absent reply becomes "none", so a test that expects a code fails with a readable message
// instead of dereferencing nothing.
std::string errnoOf(const UCReply& r) { return r ? std::to_string(AccountLoginState::integerValue((*r)["errno"])) : "none"; }

// Known answers: the query escapes values, the signature takes them raw with every "&" gone.
TEST(UserCenterQuery, EscapesTheQueryAndSignsTheRawText) {
    struct Case {
        UCParams params;
        // The query as it is sent, without its signature, and the text that is signed, without the
        // salt.
        std::string query, signedText;
    } cases[] = {
        {{{"b", "1"}, {"a", "x y"}, {"c", ""}}, "a=x%20y&b=1&c=", "a=x yb=1c="},
        {{{"param", "ab+/cd=="}}, "param=ab%2B%2Fcd%3D%3D", "param=ab+/cd=="},
        {{{"k", "1&2"}, {"K", "中"}}, "K=%E4%B8%AD&k=1%262", "K=中k=12"},
    };
    // Parameters go in byte order of their keys, so "a" comes before "b" though given second, and
    // "K" before "k". In the signed text the "&" inside a value goes too, not only the separators:
    // "1&2" is signed as "12" but sent as "1%262".
    for (const Case& c : cases) {
        EXPECT_EQ(userCenterSigWithPara(c.params), md5(c.signedText + salt())) << c.query;
        // The signature is appended last and is not part of what it signs.
        EXPECT_EQ(urlParameterVeltoUserCenterWithPara(c.params), c.query + "&sig=" + md5(c.signedText + salt()));
    }
    // The expected values above are built from this same setting, so they could not show that it
    // is missing or cut short; its length can.
    ASSERT_EQ(salt().size(), 10u);
}

TEST(UserCenterQuery, UrlEncodedLeavesOnlyTheUnreserved) {
    // Empty text gives no value at all rather than an empty string. The query builder has to allow
    // for that: its first case above still sends "c=".
    EXPECT_FALSE(urlEncoded(""));
    EXPECT_EQ(urlEncoded("Az09-._~"), "Az09-._~");
    // A space becomes %20 and not "+", and a "+" is escaped itself, so base64 text survives the
    // trip.
    EXPECT_EQ(urlEncoded("!*'();:@+$,&=/?%#[] "), "%21%2A%27%28%29%3B%3A%40%2B%24%2C%26%3D%2F%3F%25%23%5B%5D%20");
}

// DES-CBC, the field key as key and IV, PKCS#7, over the lower-cased text, written on nettle.
TEST(UserCenterQuery, FieldCipherIsDesCbcOverTheLowerCasedText) {
    const std::string key = UCFieldKey();
    // DES takes eight bytes for the key and eight for the IV, and both are read straight from this
    // string below.
    ASSERT_EQ(key.size(), 8u);
    // Three lengths around the 8-byte block: 34 bytes get 6 of padding, while the empty text and
    // the full block of 8 each get a whole block more.
    for (const std::string text : {"username=Alice&password=ABCDEF0123", "", "12345678"}) {
        std::string plain = fnd::text::toLower(text);
        // Between 1 and 8, never 0: without the extra block, the end of a text that fills its last
        // block could not be told from padding.
        const std::size_t pad = 8 - plain.size() % 8;
        plain.append(pad, char(pad));
        // Set up afresh for each text, because encrypting moves the chaining block on from the IV.
        struct CBC_CTX(struct des_ctx, DES_BLOCK_SIZE) ctx;
        des_set_key(&ctx.ctx, reinterpret_cast<const std::uint8_t*>(key.data()));
        CBC_SET_IV(&ctx, reinterpret_cast<const std::uint8_t*>(key.data()));
        fnd::Data out(plain.size());
        CBC_ENCRYPT(&ctx, des_encrypt, plain.size(), out.data(), reinterpret_cast<const std::uint8_t*>(plain.data()));
        EXPECT_EQ(UCEncryptField(text), crypto::base64Encode(out)) << text;
        // The way back gives the lower-cased text: the original case is lost before encryption, so
        // nothing that depends on case can travel in this field.
        EXPECT_EQ(svc::AccountService::decipherField(UCEncryptField(text)), fnd::text::toLower(text));
    }
}

TEST(UserCenterQuery, AcceptedCodesCompareAsIntegers) {
    // The last entry is a dictionary, no number at all, to show that such an entry matches
    // nothing.
    const fnd::Array codes{fnd::Value("1000"), fnd::Value("1004"), fnd::Value(fnd::Dictionary{})};
    EXPECT_TRUE(containsErrorCode(codes, fnd::Value(1004)));
    EXPECT_TRUE(containsErrorCode(codes, fnd::Value("1000")));
    // Zero is the telling value here: a dictionary quietly read as 0 would make this match.
    EXPECT_FALSE(containsErrorCode(codes, fnd::Value(0)));
    EXPECT_FALSE(containsErrorCode(codes, fnd::Value()));
}

// Without a link-level address the id comes from the defaults key shared with the foundation.
TEST(DeviceId, WithoutAnAddressTheStoredIdOrItsDigest) {
    // The paths are shared by the whole process, so they are kept here and put back at the end.
    const SysUtils::Paths saved = SysUtils::paths();
    SysUtils::Paths none = saved;
    // A folder that is not there, so that no link-level address can be read from it.
    none.sys = fnd::Sandbox::tmp() + "/no-sys";
    SysUtils::setPaths(none);
    auto& defaults = fnd::UserDefaults::standard();
    const std::string uuid = "0F8E37A2-3B7C-4D5E-9A1B-2C3D4E5F6A7B";
    const std::string kept = "0123456789ABCDEF0123456789ABCDEF";
    struct Case {
        fnd::Value stored;
        std::string id;
    } cases[] = {
        {fnd::Value(uuid), crypto::md5Hex(uuid, true)},  // the foundation's raw UUID
        {fnd::Value(kept), kept},                         // an id of this kind already
    };
    for (const Case& c : cases) {
        defaults.setObject(c.stored, "AppVeltoContactUniqueIdentifier");
        EXPECT_EQ(getUuid(), c.id);
        // The digest replaces the raw UUID in the defaults. The next call then finds an id of the
        // final form and returns it as it is, rather than digesting it a second time.
        EXPECT_EQ(defaults.stringForKey("AppVeltoContactUniqueIdentifier"), c.id);
    }
    defaults.removeObjectForKey("AppVeltoContactUniqueIdentifier");
    const std::string fresh = getUuid();
    EXPECT_THAT(fresh, testing::MatchesRegex("[0-9A-F]{32}"));
    // With nothing stored a new id is made, and the second call must find it kept; otherwise the
    // device would change its id with each request.
    EXPECT_EQ(getUuid(), fresh);
    SysUtils::setPaths(saved);
}

class AccountClient : public cloudtest::CloudServices {
protected:
    // Password digests in either case; the field cipher lower-cases them on the way, so both reach
    // the service alike.
    static std::string hash(const std::string& password, bool upper = false) { return crypto::md5Hex(password, upper); }
    // The parameters of the last request the service received, or an empty map when its query does
    // not decode, in which case lookups with [] give empty text.
    std::map<std::string, std::string> lastParams() {
        auto q = svc::AccountService::decode(account->lastRequest()->rawQuery);
        return q ? q->params : std::map<std::string, std::string>{};
    }
};

TEST_F(AccountClient, LoginCarriesNeitherAccountNorMidWhateverTheBundleSays) {
    namespace fs = std::filesystem;
    const std::string folder = fnd::Bundle::main().path() + "/UserCenterResources.bundle";
    // Whatever stands under that name goes first. A link is removed itself, not what it points to,
    // so the plist below is written into a new folder.
    fs::remove(folder);
    fs::create_directories(folder);
    // Both groups carry an account, and the first a mid as well, so their absence from the login
    // request shows that they are left out on purpose.
    fnd::Dictionary paras{{"0", fnd::Dictionary{{"v", "ios_"}, {"account", "x"}, {"mid", "y"}}},
                          {"1", fnd::Dictionary{{"account", "z"}}}};
    ASSERT_TRUE(fnd::plist::writeXmlFile(folder + "/UserCenterUrlParas.plist", fnd::Value(paras)));
    // The bundle has to read its folder again to see the plist just written.
    fnd::Bundle::main().reload();
    ASSERT_TRUE(account->addCentralAccount("Alice", "secret1", "13800000000"));

    // The digest goes in as upper case and is expected in lower case below, together with the
    // name: "Alice" arrives as "alice".
    auto reply = UserCenterRequest::loginSyncWithUser("Alice", hash("secret1", true));
    EXPECT_EQ(errnoOf(reply), "0");
    const auto raw = account->lastRequest()->rawQuery;
    EXPECT_EQ(raw.find("account="), std::string::npos);
    EXPECT_EQ(raw.find("mid="), std::string::npos);
    auto p = lastParams();
    // The bundle's "v" is only a prefix; the app's short version is added to it.
    EXPECT_EQ(p["v"], "ios_" + fnd::Bundle::main().shortVersionString());
    EXPECT_EQ(svc::AccountService::decipherField(p["param"]), "username=alice&password=" + hash("secret1"));
    // The reply has the name as the account holds it, not in the lower-cased form that was sent.
    EXPECT_EQ((*reply)["user"]["username"].asString(), "Alice");

    // Every other operation names the device.
    UserCenterRequest::getAccountStatusSyncWithUser("Alice");
    EXPECT_THAT(lastParams()["mid"], testing::MatchesRegex("[0-9A-F]{32}"));
}

TEST_F(AccountClient, SmsCodesForEachPurposeAndNotTwiceInAMinute) {
    // Conditions 0 and 1 are asked for a phone that has an account, condition 2 for one that has
    // none.
    ASSERT_TRUE(account->addLegacyAccount("13900000001", "oldpass"));
    const struct {
        int condition;
        std::string phone;
    } cases[] = {{0, "13900000001"}, {1, "13900000001"}, {2, "13500000002"}};
    for (const auto& c : cases) {
        EXPECT_EQ(errnoOf(UserCenterRequest::requestSmsCodeSyncWithUser(c.phone, c.condition)), "0") << c.condition;
        EXPECT_EQ(lastParams()["condition"], std::to_string(c.condition));
        EXPECT_EQ(lastCode(c.phone).size(), 6u);
        // The repeat is refused at once, yet the next case succeeds for the same phone under
        // condition 1: the wait applies to a phone and condition together, not to the phone alone.
        EXPECT_EQ(errnoOf(UserCenterRequest::requestSmsCodeSyncWithUser(c.phone, c.condition)), "1401");
    }
    // This number was not asked for before, so it is refused for itself and not for the wait.
    EXPECT_EQ(errnoOf(UserCenterRequest::requestSmsCodeSyncWithUser("12000000000", 2)), "1101");
}

TEST_F(AccountClient, RegisterSetsASessionThenTheNameThenLogin) {
    const std::string phone = "13800000000";
    ASSERT_EQ(errnoOf(UserCenterRequest::requestSmsCodeSyncWithUser(phone, 2)), "0");
    // A wrong code is refused without using up the right one, which the next call sends with no
    // new request for a code.
    EXPECT_EQ(errnoOf(UserCenterRequest::registerSyncWithUser(phone, hash("pass1234"), std::string("000000"))), "1201");
    auto reply = UserCenterRequest::registerSyncWithUser(phone, hash("pass1234", true), lastCode(phone));
    ASSERT_EQ(errnoOf(reply), "0");
    EXPECT_TRUE(fnd::text::hasPrefix((*reply)["user"]["username"].asString(), "VeltoU"));
    // The session is this one cookie in the shared storage. The rename below passes no account and
    // depends on it, which is why deleting the cookies turns its answer into 1001.
    EXPECT_EQ(net::HTTPCookieStorage::sharedHTTPCookieStorage().cookies().size(), 1u);

    EXPECT_EQ(errnoOf(UserCenterRequest::modifyUserNameWithUser("12345")), "1301");
    EXPECT_EQ(errnoOf(UserCenterRequest::modifyUserNameWithUser("alice_1")), "0");
    net::HTTPCookieStorage::sharedHTTPCookieStorage().deleteAllCookies();
    EXPECT_EQ(errnoOf(UserCenterRequest::modifyUserNameWithUser("alice_2")), "1001");

    // Names are matched without regard to case, and the reply gives the stored spelling.
    reply = UserCenterRequest::loginSyncWithUser("ALICE_1", hash("pass1234"));
    ASSERT_EQ(errnoOf(reply), "0");
    EXPECT_EQ((*reply)["user"]["username"].asString(), "alice_1");
    EXPECT_EQ(errnoOf(UserCenterRequest::changePasswordSyncWithUser("alice_1", hash("wrong"), hash("new12345"))), "5009");
    EXPECT_EQ(errnoOf(UserCenterRequest::changePasswordSyncWithUser("alice_1", hash("pass1234"), hash("new12345"))), "0");
    // Signing in by phone with the new password shows that both names lead to the same account and
    // that the change was stored.
    EXPECT_EQ(errnoOf(UserCenterRequest::loginSyncWithUser(phone, hash("new12345"))), "0");
}

TEST_F(AccountClient, TenWrongPasswordsInADayLockTheAccount) {
    // A fixed clock, so that the day of the lock can be passed without waiting.
    fnd::Clock::useVirtual(fnd::Date::fromUnix(1400000000));
    ASSERT_TRUE(account->addCentralAccount("bob", "right123", "13800000003"));
    for (int i = 1; i <= 9; ++i) EXPECT_EQ(errnoOf(UserCenterRequest::loginSyncWithUser("bob", hash("no"))), "5009") << i;
    // The tenth failure itself is answered with the lock's code, not only the attempt after it.
    EXPECT_EQ(errnoOf(UserCenterRequest::loginSyncWithUser("bob", hash("no"))), "5025");
    // The right password is refused too, and under the phone instead of the name: the lock lies on
    // the account, whichever name is typed.
    EXPECT_EQ(errnoOf(UserCenterRequest::loginSyncWithUser("13800000003", hash("right123"))), "5025");
    // One second more than a day, to be clear of the boundary.
    fnd::Clock::setWallTime(fnd::Clock::now().adding(86400 + 1));
    EXPECT_EQ(errnoOf(UserCenterRequest::loginSyncWithUser("bob", hash("right123"))), "0");
    fnd::Clock::useReal();
}

TEST_F(AccountClient, LegacyAccountsLogInUnactivatedAndAreBoundToACentralOne) {
    ASSERT_TRUE(account->addLegacyAccount("13900000001", "oldpass"));
    ASSERT_TRUE(account->addLegacyAccount("13900000002", "oldpass"));
    // The second legacy phone also belongs to a central account, which is why its login answers
    // 1004 and the first one's 1000.
    ASSERT_TRUE(account->addCentralAccount("carol", "carol123", "13900000002", "carol@example.com"));
    EXPECT_EQ(errnoOf(UserCenterRequest::loginSyncWithUser("13900000001", hash("oldpass"))), "1000");
    EXPECT_EQ(errnoOf(UserCenterRequest::loginSyncWithUser("13900000002", hash("oldpass"))), "1004");

    auto status = UserCenterRequest::getAccountStatusSyncWithUser("13900000001");
    ASSERT_EQ(errnoOf(status), "0");
    // The default of -1 tells a missing status from a real 0, which means not yet activated.
    EXPECT_EQ((*status)["data"]["mobile_user"]["active_status"].asInt(-1), 0);
    EXPECT_FALSE((*status)["data"].contains("zuc_user"));

    ASSERT_EQ(errnoOf(UserCenterRequest::requestSmsCodeSyncWithUser("13900000001", 0)), "0");
    // Binding needs the legacy password, a code sent to the phone, and the central account's mail
    // address and password. The answer names the central account.
    auto bound = UserCenterRequest::activateSyncWithOldUser("13900000001", hash("oldpass"), "13900000001",
                                                            hash("carol123"), lastCode("13900000001"), "carol@example.com",
                                                            hash("carol123"));
    ASSERT_EQ(errnoOf(bound), "0");
    EXPECT_EQ((*bound)["data"]["username"].asString(), "carol");
    // Asked again from the service: the status is now 1 and the central account, absent before, is
    // listed beside it.
    status = UserCenterRequest::getAccountStatusSyncWithUser("13900000001");
    EXPECT_EQ((*status)["data"]["mobile_user"]["active_status"].asInt(-1), 1);
    EXPECT_EQ((*status)["data"]["zuc_user"]["loginemail"].asString(), "carol@example.com");

    // A reset never sends the screens' account type; a legacy account's reset answers 1004.
    ASSERT_EQ(errnoOf(UserCenterRequest::requestSmsCodeSyncWithUser("13900000002", 1)), "0");
    // The last argument is the account type; the parameters checked below must not contain it in
    // either spelling.
    auto reset = UserCenterRequest::resetPasswordSyncWithUser("13900000002", hash("fresh123"), true,
                                                              lastCode("13900000002"), 2);
    EXPECT_EQ(errnoOf(reset), "1004");
    const auto p = lastParams();
    EXPECT_EQ(p.count("accountType") + p.count("accounttype"), 0u);
    // The flag travels as "1"; at() throws if it is missing, where [] would give empty text.
    EXPECT_EQ(p.at("autoLogin"), "1");
}

TEST_F(AccountClient, NoReplyAStatusOutside2xxOrABodyThatIsNotJsonIsNothing) {
    const svc::Failure failures[] = {{svc::Failure::Kind::NoReply}, {svc::Failure::Kind::Corrupt}};
    for (const auto& f : failures) {
        // Holds for one request only, so each failure is set just before the call it is meant for.
        account->failNext(f);
        EXPECT_FALSE(UserCenterRequest::requestCaptchaSync());
    }
    // The web site's reset page, which the reset screen links to.
    net::URLResponse page;
    auto html = net::URLConnection::sendSynchronousRequest(net::URLRequest(account->baseURL() + "/findpwd/"), &page);
    ASSERT_TRUE(html);
    EXPECT_EQ(page.mimeType, "text/html");
    EXPECT_NE(std::string(html->begin(), html->end()).find("找回密码"), std::string::npos);

    account->failNext({svc::Failure::Kind::Code, 1234});
    // A well-formed reply with an error code is still a reply and reaches the caller; only the
    // cases above give nothing. The call after it succeeds again.
    EXPECT_EQ(errnoOf(UserCenterRequest::requestCaptchaSync()), "1234");
    EXPECT_EQ((*UserCenterRequest::requestCaptchaSync())["data"]["captcha"].asString().size(), 4u);
    // With the service gone the connection itself fails, and the caller sees the same empty result
    // as for a missing reply.
    account->stop();
    EXPECT_FALSE(UserCenterRequest::requestCaptchaSync());
}

}  // namespace
