// The keeper's store: first start, damaged stores, account writes and their order, the settings
// row, and the store read by its peers (sqlite3 and openssl).
#include <gtest/gtest.h>

#include <cstdio>

#include "AppShell/String+LibPath.h"
#include "Foundation/Clock.h"
#include "Foundation/FileManager.h"
#include "Foundation/Text.h"
#include "KeeperFixture.h"
#include "PasswordKeeper/Controllers/PasswordListViewController.h"
#include "Store/Context.h"
#include "support/Shell.h"

using namespace keepertest;

namespace {

// Keeps the order it is given, so one vector comparison checks both which accounts are listed and
// how they are sorted.
std::vector<std::string> titles(const std::vector<store::ObjectPtr>& accounts) {
    std::vector<std::string> out;
    for (const auto& a : accounts) out.push_back(a->valueForKey("name").asString(""));
    return out;
}

}  // namespace

TEST(KeeperStore, FirstStartMakesTheStoreWithItsSettingsRowAndTheBundlesCategories) {
    // Has to run before the first keeper() call, because that call is what creates the folder and
    // the store in it.
    EXPECT_FALSE(fnd::FileManager::fileExists(libPath() + "/.PrivateDoucment"));
    DataManager& k = keeper();
    EXPECT_TRUE(fnd::FileManager::fileExists(storePath()));
    auto row = k.getAppInfos();
    ASSERT_TRUE(row);
    EXPECT_EQ(row->valueForKey("autoLockScreen").asDouble(), 60.0);
    EXPECT_EQ(k.getMaxWrongLoginPasswordStatus(), 0);
    EXPECT_TRUE(row->valueForKey("openSound").asBool());
    EXPECT_TRUE(row->valueForKey("update").asBool());
    EXPECT_EQ(row->valueForKey("version"), fnd::Value("0"));
    EXPECT_TRUE(k.hasAddedPredefinedData());
    EXPECT_TRUE(k.getAppPwd());
    // A new store already has a password object for getAppPwd() to return, although no master
    // password has been set. existAppPassword() is therefore the call that tells the two states
    // apart.
    EXPECT_FALSE(DataManager::existAppPassword());

    // Asks keeper() again on each run, since a restart comes between the two. A failed ASSERT
    // leaves just this lambda, and the test goes on after it.
    auto expectCategories = [] {
        auto categories = keeper().getAllCategoryInfos();
        ASSERT_TRUE(categories);
        ASSERT_EQ(categories->size(), 6u);
        const char* icons[] = {"ico_web.png", "ico_Email.png", "ico_Category_Game.png", "ico_chat.png", "ico_money.png"};
        // categoryId must equal the position in the list, so this checks the order as well as the
        // icons. The sixth category is covered by the size check alone.
        for (std::size_t i = 0; i < 5; ++i) {
            EXPECT_EQ((*categories)[i]->valueForKey("categoryId").asInt(), std::int64_t(i));
            EXPECT_EQ((*categories)[i]->valueForKey("imgName"), fnd::Value(icons[i]));
        }
    };
    expectCategories();
    restart();
    expectCategories();  // written once, not again at every start
    EXPECT_EQ(keeper().getAutoLockScreenTime(), 60.0);
}

// A screen that outlives its sandbox (another device begins before it is let go) leaves the next
// sandbox without a store until the keeper is opened there.
TEST(KeeperStore, AListScreenLetGoInTheNextSandboxMakesNoStoreThere) {
    keeper();
    auto list = std::make_shared<PasswordListViewController>();
    // The root moves while the list screen is still alive, so its destructor runs with the new
    // sandbox in place. The libPath() call below then names the new place too.
    fnd::Sandbox::setRoot(fnd::Sandbox::tmp() + "/next-device");
    list.reset();
    EXPECT_FALSE(fnd::FileManager::fileExists(libPath() + "/.PrivateDoucment/Vovaro.sqlite"));
}

TEST(KeeperStore, DamagedStoresAreSetAsideUnderTheNextNumber) {
    // The second round runs with Vovaro1.sqlite already present, so the damaged file has to go to
    // Vovaro2.sqlite and leave the first copy alone.
    for (int n : {1, 2}) {
        const std::string path = storePath();
        restart();  // the store is closed until the next use
        // The number makes the two files differ, so reading one back shows which round it came
        // from. The text is 221 bytes, longer than SQLite's 100-byte header, and does not begin as
        // that header does.
        const std::string garbage = "not a store, number " + std::to_string(n) + std::string(200, '.');
        ASSERT_TRUE(fnd::FileManager::writeFile(path, std::string_view(garbage)));
        DataManager& k = keeper();
        // On a damaged store the calls still return: the list is null, the count is 0 and a save
        // reports false. After resetAllData() the same reference works on a fresh store, with no
        // restart between.
        EXPECT_FALSE(k.getAllUserInformation());
        EXPECT_EQ(k.getTotalUserInfos(), 0);
        EXPECT_FALSE(k.saveUserInformation(account("t", "a", "p")));
        EXPECT_EQ(k.resetAllData(), 0);
        EXPECT_TRUE(fnd::FileManager::readText(libPath() + "/.PrivateDoucment/Vovaro" + std::to_string(n) + ".sqlite") == garbage);
        EXPECT_EQ(k.getAllCategoryInfos()->size(), 6u);
        EXPECT_TRUE(k.hasAddedPredefinedData());
    }
}

TEST(KeeperStore, AccountWritesNeedThePasswordInMemoryAndSayWhetherTheySaved) {
    DataManager& k = keeper();
    EXPECT_FALSE(k.saveUserInformation(account("Mail", "me@example.org", "s3cret")));
    EXPECT_EQ(k.getTotalUserInfos(), 0);

    ASSERT_TRUE(DataManager::addAppPassword("master1"));
    ASSERT_TRUE(k.saveUserInformation(account("Mail", "me@example.org", "s3cret", "note", "ico_Email.png", 1)));
    auto all = *k.getAllUserInformation();
    ASSERT_EQ(all.size(), 1u);
    store::ObjectPtr a = all[0];
    // The name and category are read as they are stored, while the account, password and notes go
    // through field() with the master password.
    EXPECT_EQ(a->valueForKey("name"), fnd::Value("Mail"));
    EXPECT_EQ(field(a, "dataAccount", "master1"), "me@example.org");
    EXPECT_EQ(field(a, "password", "master1"), "s3cret");
    EXPECT_EQ(field(a, "dataUserNotes", "master1"), "note");
    EXPECT_EQ(a->valueForKey("categoryId").asInt(), 1);
    EXPECT_EQ(k.getUserInfosCount(1), 1);
    EXPECT_EQ(k.getUserInfosCount(4), 0);

    const store::ObjectID id = a->objectID();
    ASSERT_TRUE(k.modifyUserInformation(account("Mail", "you@example.org", "other"), id));
    EXPECT_EQ(field(k.getUserInformation(id), "dataAccount", "master1"), "you@example.org");
    EXPECT_FALSE(k.getUserInformation(id)->valueForKey("dataUserNotes").isData());  // notes taken away

    // A save that fails changes nothing and leaves nothing behind for the next one.
    {
        // The fault lasts until the end of this block, so the save of Bank after it runs normally.
        // If the failed change were still pending, that save would write it too, and the check of
        // Mail after the restart would find the lost values.
        WriteFault fault("ZUSERINFO", 1);
        EXPECT_FALSE(k.modifyUserInformation(account("Mail", "lost@example.org", "lost"), id));
        EXPECT_EQ(field(k.getUserInformation(id), "dataAccount", "master1"), "you@example.org");
    }
    ASSERT_TRUE(k.saveUserInformation(account("Bank", "acct", "pin")));
    restart();
    DataManager& again = keeper();
    // Listing works before the password is entered again, unlike saving. Bank was saved later and
    // comes first, which is why back() below picks Mail.
    EXPECT_EQ(titles(*again.getAllUserInformation()), (std::vector<std::string>{"Bank", "Mail"}));
    EXPECT_FALSE(again.saveUserInformation(account("No key", "x", "y")));  // forgotten with the restart
    ASSERT_TRUE(again.isRightInputPassword("master1"));
    store::ObjectPtr mail = again.getAllUserInformation()->back();
    EXPECT_EQ(field(mail, "dataAccount", "master1"), "you@example.org");

    EXPECT_TRUE(again.deleteUserInformation(mail->objectID()));
    // Deleting or modifying an account that is gone reports false, but erasing all accounts from
    // an empty store still counts as success.
    EXPECT_FALSE(again.deleteUserInformation(mail->objectID()));
    EXPECT_FALSE(again.modifyUserInformation(account("Gone", "x", "y"), mail->objectID()));
    EXPECT_TRUE(again.eraseAllUserAccounts());
    EXPECT_EQ(again.getTotalUserInfos(), 0);
    EXPECT_TRUE(again.eraseAllUserAccounts());
}

TEST(KeeperStore, AccountsListByCategoryThenNewestFirstThenAsStored) {
    // A clock that stands still gives the first three accounts exactly the same time, so the two
    // web accounts can be told apart by stored order alone.
    fnd::Clock::useVirtual(fnd::Date{500000000});
    DataManager& k = keeper();
    ASSERT_TRUE(DataManager::addAppPassword("master1"));
    ASSERT_TRUE(k.saveUserInformation(account("chat, older", "a", "p", {}, "ico_chat.png", 3)));
    ASSERT_TRUE(k.saveUserInformation(account("web, same time 1", "a", "p", {}, "ico_web.png", 0)));
    ASSERT_TRUE(k.saveUserInformation(account("web, same time 2", "a", "p", {}, "ico_web.png", 0)));
    fnd::Clock::advance(10);
    ASSERT_TRUE(k.saveUserInformation(account("chat, newer", "a", "p", {}, "ico_chat.png", 3)));
    // Category 0 comes before 3. The web accounts tie at 500000000 and keep their saving order; in
    // category 3 the one saved at 500000010 precedes the one from 500000000. This differs from the
    // order of saving, where the older chat came first.
    EXPECT_EQ(titles(*k.getAllUserInformation()),
              (std::vector<std::string>{"web, same time 1", "web, same time 2", "chat, newer", "chat, older"}));
    fnd::Clock::useReal();
}

TEST(KeeperStore, SettingsRowKeepsItsValuesAcrossStarts) {
    DataManager& k = keeper();
    const fnd::Date locked{600000000};
    // The three counters get different values, 7, 10 and 2, so a mix-up between their columns
    // would show after the restart.
    EXPECT_TRUE(k.updateWrongLoginPasswordTimes(7));
    EXPECT_TRUE(k.updateMaxWrongLoginPasswordStatus(10));
    EXPECT_TRUE(k.setLockKeyboardTimeWithDate(locked));
    EXPECT_TRUE(k.updateappPressListGuideButtonStatus(true));
    EXPECT_TRUE(k.updateAppPwdWarningTimes(2));
    restart();
    DataManager& again = keeper();
    EXPECT_EQ(again.getWrongLoginPasswordTimes(), 7);
    EXPECT_EQ(again.getMaxWrongLoginPasswordStatus(), 10);
    EXPECT_EQ(again.getLockKeyboardTime(), locked);
    EXPECT_TRUE(again.getPressListGuideButtonStatus());
    // Just the list guide's flag was set, so this one must still be false: the two are stored
    // apart.
    EXPECT_FALSE(again.getPressDetailButtonStatus());
    EXPECT_EQ(again.getAppPwdWarningTimes(), 2);
    // Passing nullopt clears the stored time, and the getter then returns an empty optional, not
    // some zero date.
    EXPECT_TRUE(again.setLockKeyboardTimeWithDate(std::nullopt));
    EXPECT_FALSE(again.getLockKeyboardTime());
}

// The store file as its peers read it: sqlite3 finds the rows, and openssl's two-key triple DES
// (key: the MD5 of the master password, zero IV) deciphers a stored field.
TEST(KeeperStore, PeersReadTheStoreAndDecipherAField) {
    DataManager& k = keeper();
    ASSERT_TRUE(DataManager::addAppPassword("master1"));
    ASSERT_TRUE(k.saveUserInformation(account("Mail", "me@example.org", "s3cret")));
    // Column names are the attribute names in capitals with a Z in front, so dataAccount is
    // ZDATAACCOUNT. hex() turns the binary field into text that can pass through the shell's
    // output.
    std::string rows = shell::output("sqlite3 -readonly '" + storePath() + "' 'SELECT ZNAME, hex(ZDATAACCOUNT) FROM ZUSERINFO'");
    // "Mail|" is the name plus sqlite3's column separator, five characters. Stopping here on a
    // mismatch also protects the next line, where substr(5) throws if the output is shorter than
    // that.
    ASSERT_EQ(rows.substr(0, 5), "Mail|") << rows;
    std::string cipherHex = rows.substr(5, rows.find('\n') - 5);
    EXPECT_EQ(cipherHex.size(), 32u);  // 14 bytes padded to 16
    fnd::Data cipher;
    for (std::size_t i = 0; i + 1 < cipherHex.size(); i += 2) cipher.push_back(std::uint8_t(std::stoi(cipherHex.substr(i, 2), nullptr, 16)));
    const std::string file = fnd::Sandbox::tmp() + "/field.bin";
    ASSERT_TRUE(fnd::FileManager::writeFile(file, cipher));
    // The digest's 16 bytes serve directly as the two 8-byte DES keys, written as the 32 hex
    // digits that -K takes. openssl derives nothing from a passphrase here.
    std::string key = fnd::text::hex(md5WithString("master1").data(), 16);
    // The IV is one 8-byte block, hence 16 zeros. openssl removes the padding itself, so the
    // result is compared with the bare 14 characters.
    std::string plain = shell::output("openssl enc -d -des-ede-cbc -K " + key + " -iv 0000000000000000 -in '" + file + "'");
    EXPECT_EQ(plain, "me@example.org");
    EXPECT_EQ(shell::output("sqlite3 -readonly '" + storePath() + "' 'SELECT count(*) FROM ZCATEGORYINFOS'"), "6\n");
}
