// The master password: setting and checking it, and changing it with the pass that re-enciphers
// every account, through cancels, restarts and failed saves.
#include <gtest/gtest.h>

#include "Foundation/NotificationCenter.h"
#include "KeeperFixture.h"
#include "Store/Context.h"

using namespace keepertest;

namespace {

// Checks the change of the master password through DataManager and what the store holds
// afterwards. Tests with accounts seed the same three under one password, start a change, then
// drain the dispatch queue so that the pass has ended or stopped before its status, position and
// fields are read. Two channels watch the pass: notifications count into done_ and failed_, and a
// step observer lets a test stop it between accounts. updateAppPassword both starts a change and,
// while the status is 1, resumes one; within the same run a stop must first be lifted with
// canStartUpdate.
struct Plain {
    std::string title, name, password;
    std::optional<std::string> notes;
};
// Titles must stay unique, since readableUnder finds an account's plain text by its title. Bank
// has no notes, which covers an absent optional field.
const std::vector<Plain> kAccounts = {
    {"Mail", "me@example.org", "s3cret", "recovery code 1234"},
    {"Bank", "4711", "pin-0815", std::nullopt},
    {"Forum", "handle", "hunter2", "old notes"},
};

class MasterPassword : public testing::Test {
protected:
    void SetUp() override {
        auto& center = fnd::NotificationCenter::defaultCenter();
        // Both callbacks capture this and the center is shared by the whole process, so TearDown
        // has to remove them by these tokens before the fixture goes.
        tokens_ = {center.addObserver(DataManager::kUpdateAllUserInfosDone, [this](const fnd::Notification&) { ++done_; }),
                   center.addObserver(DataManager::kUpdateAllUserInfosFailed, [this](const fnd::Notification&) { ++failed_; })};
    }
    void TearDown() override {
        // Drops a stop set by stopAfter, so that it cannot cut short a pass in a later test.
        keeper().setUpdateStepObserver(nullptr);
        for (auto t : tokens_) fnd::NotificationCenter::defaultCenter().removeObserver(t);
    }

    // Returns void because ASSERT macros need it; a failure leaves this helper only, not the
    // calling test.
    void makeAccounts(const std::string& master) {
        ASSERT_TRUE(DataManager::addAppPassword(master));
        for (const auto& a : kAccounts) ASSERT_TRUE(keeper().saveUserInformation(account(a.title, a.name, a.password, a.notes)));
    }
    // Which accounts read back under the key, in list order.
    std::vector<bool> readableUnder(const std::string& key) {
        std::vector<bool> out;
        auto accounts = keeper().getAllUserInformation();
        for (const auto& o : *accounts) {
            const std::string title = o->valueForKey("name").asString("");
            // The result is dereferenced unchecked, so every stored account must have a title from
            // kAccounts.
            const Plain& p = *std::find_if(kAccounts.begin(), kAccounts.end(), [&](const Plain& a) { return a.title == title; });
            // For Bank the notes are absent under either key, so its name and password decide
            // whether the key is right.
            out.push_back(field(o, "dataAccount", key) == p.name && field(o, "password", key) == p.password &&
                          field(o, "dataUserNotes", key) == p.notes);
        }
        return out;
    }
    // The observer is given the position in the whole change, not in the current run: after one
    // account is done, stopAfter(2) lets a resumed pass do one more. It compares for equality, so
    // it acts at that one step.
    void stopAfter(int accounts) {
        keeper().setUpdateStepObserver([accounts](int done) {
            if (done == accounts) keeper().stopUpdateData();
        });
    }

    std::vector<fnd::NotificationCenter::Token> tokens_;
    int done_ = 0, failed_ = 0;
};

}  // namespace

TEST_F(MasterPassword, SettingCheckingAndForgetting) {
    EXPECT_FALSE(DataManager::existAppPassword());
    EXPECT_FALSE(keeper().isRightInputPassword("master1"));
    ASSERT_TRUE(DataManager::addAppPassword("master1"));
    EXPECT_TRUE(DataManager::existAppPassword());
    EXPECT_EQ(DataManager::getAppPassword(), "master1");
    // Forgets the password in memory only; the stored check still works, and the right input below
    // fills memory again.
    keeper().clearInputPwd();
    EXPECT_FALSE(DataManager::getAppPassword());
    EXPECT_FALSE(keeper().isRightInputPassword("master2"));
    EXPECT_FALSE(DataManager::getAppPassword());
    EXPECT_TRUE(keeper().isRightInputPassword("master1"));
    EXPECT_FALSE(keeper().isRightInputPassword("Master1"));
    EXPECT_EQ(DataManager::getAppPassword(), "master1");  // a wrong try leaves memory as it was
    restart();
    EXPECT_TRUE(DataManager::existAppPassword());
    EXPECT_FALSE(DataManager::getAppPassword());
}

// Made inactive while the first account is in hand, active again, then killed after the second:
// every stop keeps the position, and the next login with the new password finishes the change.
TEST_F(MasterPassword, AChangeStopsAfterTheAccountInHandAndResumesWhereItStopped) {
    makeAccounts("master1");
    // Set before the change starts, so the observer is in place for the first step.
    stopAfter(1);
    ASSERT_TRUE(keeper().updateAppPassword("master2"));
    ASSERT_TRUE(fnd::DispatchQueue::drain());
    EXPECT_EQ(keeper().getAppPwdModifiedNumber(), 1);
    EXPECT_EQ(DataManager::getAppPasswordUpdateStatus(), 1);
    // The old password has to outlive the stop, because the second and third accounts can still be
    // read only with it.
    EXPECT_TRUE(keeper().getAppPwdOldPwd());
    EXPECT_EQ(readableUnder("master2"), (std::vector<bool>{true, false, false}));
    EXPECT_EQ(readableUnder("master1"), (std::vector<bool>{false, true, true}));
    EXPECT_EQ(done_, 0);

    // Lifts the stop requested by stopUpdateData; the next call then goes on from position 1.
    keeper().canStartUpdate();
    stopAfter(2);
    ASSERT_TRUE(keeper().updateAppPassword(*DataManager::getAppPassword()));
    ASSERT_TRUE(fnd::DispatchQueue::drain());
    EXPECT_EQ(keeper().getAppPwdModifiedNumber(), 2);

    restart();
    // The new password alone opens the keeper once the change has begun, although the third
    // account is still under the old one.
    EXPECT_FALSE(keeper().isRightInputPassword("master1"));
    ASSERT_TRUE(keeper().isRightInputPassword("master2"));
    ASSERT_EQ(DataManager::getAppPasswordUpdateStatus(), 1);
    // No canStartUpdate is needed here, as a restart does not keep the stop.
    ASSERT_TRUE(keeper().updateAppPassword("master2"));
    ASSERT_TRUE(fnd::DispatchQueue::drain());
    EXPECT_EQ(DataManager::getAppPasswordUpdateStatus(), 2);
    EXPECT_FALSE(keeper().getAppPwdOldPwd());
    // One notification for the whole change: the two interrupted runs posted none.
    EXPECT_EQ(done_, 1);
    EXPECT_EQ(failed_, 0);
    EXPECT_EQ(readableUnder("master2"), (std::vector<bool>{true, true, true}));
}

// With no account to step through, the pass still has to write its end status and post its
// notification.
TEST_F(MasterPassword, AChangeOverNoAccountsEndsAtOnce) {
    ASSERT_TRUE(DataManager::addAppPassword("master1"));
    ASSERT_TRUE(keeper().updateAppPassword("master2"));
    ASSERT_TRUE(fnd::DispatchQueue::drain());
    EXPECT_EQ(DataManager::getAppPasswordUpdateStatus(), 2);
    EXPECT_EQ(done_, 1);
    EXPECT_TRUE(keeper().isRightInputPassword("master2"));
}

// Whichever write of a change fails (its start, an account, its end), one password opens the
// keeper afterwards and, once its pass has run, every account.
TEST_F(MasterPassword, AFailedSaveAtAnyWriteOfAChangeLeavesOnePasswordForEveryAccount) {
    const std::string home = fnd::Sandbox::root();
    // One write for the start, one for each account and one for the end: 2 + 3 = 5 rounds.
    const int writes = 2 + int(kAccounts.size());
    for (int failing = 1; failing <= writes; ++failing) {
        SCOPED_TRACE(failing);
        // A root of its own gives each round an empty store, untouched by the round before.
        fnd::Sandbox::setRoot(home + "/" + std::to_string(failing));
        failed_ = 0;
        makeAccounts("master1");
        {
            WriteFault fault("ZAPPPASSWORD", failing);
            // When write 1 fails the change never starts, so the call returns false and nothing is
            // posted. From write 2 on the call has already succeeded, and the failure arrives as a
            // notification.
            EXPECT_EQ(keeper().updateAppPassword("master2"), failing > 1);
            ASSERT_TRUE(fnd::DispatchQueue::drain());
            EXPECT_EQ(failed_, failing > 1 ? 1 : 0);
        }
        // The fault's block has ended, so the saves of the resumed pass can succeed.
        restart();
        const bool oldOpens = keeper().isRightInputPassword("master1");
        // Empties memory so that the second check does not start from the first one's password.
        keeper().clearInputPwd();
        const bool newOpens = keeper().isRightInputPassword("master2");
        EXPECT_NE(oldOpens, newOpens);
        EXPECT_EQ(newOpens, failing > 1);
        const std::string key = newOpens ? "master2" : "master1";
        ASSERT_TRUE(keeper().isRightInputPassword(key));
        if (DataManager::getAppPasswordUpdateStatus() == 1) {
            ASSERT_TRUE(keeper().updateAppPassword(key));
            ASSERT_TRUE(fnd::DispatchQueue::drain());
        }
        // Not 1, rather than exactly 2, because in round 1 no change was begun.
        EXPECT_NE(DataManager::getAppPasswordUpdateStatus(), 1);
        EXPECT_EQ(readableUnder(key), (std::vector<bool>{true, true, true}));
    }
}

TEST_F(MasterPassword, APassWhoseOldPasswordDoesNotDecipherSaysSoAndChangesNothing) {
    makeAccounts("master1");
    // Fakes an interrupted change: a junk old password and status 1, with the position still 0 and
    // the accounts really under master1.
    ASSERT_TRUE(keeper().updateAppPwdOldPwd(fnd::Data(16, 0x5A)));
    ASSERT_TRUE(keeper().updateAppPwdUpdateStatus(1));
    ASSERT_TRUE(keeper().updateAppPassword("master1"));  // resumes
    ASSERT_TRUE(fnd::DispatchQueue::drain());
    EXPECT_EQ(failed_, 1);
    EXPECT_EQ(done_, 0);
    EXPECT_EQ(keeper().getAppPwdModifiedNumber(), 0);
    EXPECT_EQ(readableUnder("master1"), (std::vector<bool>{true, true, true}));
}

TEST_F(MasterPassword, AFieldThatDoesNotDecipherKeepsItsBytes) {
    makeAccounts("master1");
    store::ObjectPtr first = keeper().getAllUserInformation()->front();
    const std::optional<std::string> password = field(first, "password", "master1");
    ASSERT_TRUE(password);
    // Puts bytes enciphered under a third key into one field, so that neither master password can
    // read it.
    auto foreign = encryptWithAlgorithmType(bytesOf("written under another key"), kCipherType3DES, "another");
    first->setValue(fnd::Value(*foreign), "dataUserNotes");
    ASSERT_TRUE(keeper().saveChanges());
    ASSERT_TRUE(keeper().updateAppPassword("master2"));
    ASSERT_TRUE(fnd::DispatchQueue::drain());
    EXPECT_EQ(DataManager::getAppPasswordUpdateStatus(), 2);
    store::ObjectPtr after = keeper().getAllUserInformation()->front();
    // The unreadable field is carried over byte for byte, while the password of the same account
    // moves to the new key and the pass still ends with status 2.
    EXPECT_EQ(after->valueForKey("dataUserNotes"), fnd::Value(*foreign));
    EXPECT_EQ(field(after, "password", "master2"), password);
}

// A damaged position starts the pass from the first account: one already done does not decipher
// under the old password and keeps its bytes.
TEST_F(MasterPassword, AStoredPositionBelowZeroStartsFromTheFirstAccount) {
    makeAccounts("master1");
    stopAfter(1);
    ASSERT_TRUE(keeper().updateAppPassword("master2"));
    ASSERT_TRUE(fnd::DispatchQueue::drain());
    ASSERT_TRUE(keeper().updateAppPwdModifiedNumber(-4));
    keeper().canStartUpdate();
    // Counting starts again from the first account, so the observer from stopAfter(1) would stop
    // this pass too.
    keeper().setUpdateStepObserver(nullptr);
    ASSERT_TRUE(keeper().updateAppPassword("master2"));
    ASSERT_TRUE(fnd::DispatchQueue::drain());
    EXPECT_EQ(DataManager::getAppPasswordUpdateStatus(), 2);
    EXPECT_EQ(readableUnder("master2"), (std::vector<bool>{true, true, true}));
}
