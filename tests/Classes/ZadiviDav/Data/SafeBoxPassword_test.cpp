// The vault password, the recovery question and the file key, and the credential file's states.
#include <sys/stat.h>

#include "support/KillAt.h"

#include "SafeBoxTestSupport.h"
#include "ZadiviDav/Data/AudioDataInfoManager.h"
#include "ZadiviDav/Data/Data+SafeBox.h"
#include "ZadiviDav/Data/Image+SafeBox.h"
#include "ZadiviDav/Data/SafeBoxCipher.h"
#include "ZadiviDav/Data/SafeBoxSettings.h"

namespace {

constexpr std::uint16_t kVault = 2;
using State = SafeBoxDataProvider::CredentialState;

AudioDataInfoManager& credentials() { return AudioDataInfoManager::sharedAudioDataInfoManager(); }

class SafeBoxPasswordTest : public SafeBoxTest {
protected:
    void lock() { vault().setDefaultAudioName(std::nullopt); }
    std::string setUp(const std::string& password) {
        EXPECT_TRUE(vault().createAudio(password, kVault));
        return vault().defaultAudioName().value_or("");
    }
    fnd::Data credentialFile() { return readAll(credentialPath()); }
    // An earlier release kept the credential as a row of the store, media variant, no version.
    static void writeLegacyPasswordRow(const std::string& password, const std::string& key) {
        writeEarlierStore([&](store::Context& c) {
            auto row = c.insertNewObject("PasswordInfos");
            row->setValue(mediaEncodeWithFormat(fnd::bytesOf(safeBoxVerifierConstant()), password), "password");
            row->setValue(mediaEncodeWithFormat(fnd::bytesOf(key), password), "fileEncryptKey");
            row->setValue(2, "uid");
            row->setValue(2, "userType");
        });
    }
};

}  // namespace

TEST_F(SafeBoxPasswordTest, ThePasswordOpensTheVaultWithTheSameKey) {
    EXPECT_FALSE(vault().isAudioFormat(kVault));
    EXPECT_FALSE(vault().canPlayAudio("1234", kVault));
    EXPECT_EQ(vault().credentialStateWithFormat(kVault), State::None);

    const std::string key = setUp("1234");
    ASSERT_EQ(key.size(), 8u);
    for (char c : key) EXPECT_TRUE(c >= 1 && c <= 127);
    EXPECT_TRUE(vault().isAudioFormat(kVault));
    EXPECT_EQ(vault().credentialStateWithFormat(kVault), State::Set);
    EXPECT_EQ(credentials().strVersion(), "1.0.1");
    EXPECT_EQ(vault().numberUid(), kVault);
    auto info = credentials().getAudioDataInfoWithFormat(kVault);
    EXPECT_EQ(info->formatData.size(), 32u);
    EXPECT_EQ(info->audioFileData.size(), 16u);

    lock();
    EXPECT_FALSE(vault().canPlayAudio("4321", kVault));
    EXPECT_FALSE(vault().defaultAudioName());
    EXPECT_FALSE(vault().canPlayAudio("", kVault));
    EXPECT_TRUE(vault().canPlayAudio("1234", kVault));
    EXPECT_EQ(vault().defaultAudioName(), key);
    // A new key every set-up.
    EXPECT_NE(SafeBoxDataProvider::getAudioFileName(), SafeBoxDataProvider::getAudioFileName());
}

TEST_F(SafeBoxPasswordTest, AChangedPasswordKeepsTheKeyAndEveryFile) {
    const std::string key = setUp("1234");
    ASSERT_EQ(vault().addPic(picture(60, 40), picture(10, 10), 0, 1), 0);
    const std::string name = *vault().getLastestPicNameWithDirId(0);
    ASSERT_TRUE(vault().reEncode("new pass", kVault));
    lock();
    EXPECT_FALSE(vault().canPlayAudio("1234", kVault));
    ASSERT_TRUE(vault().canPlayAudio("new pass", kVault));
    EXPECT_EQ(vault().defaultAudioName(), key);
    int code = -1;
    auto back = imageWithName(name, key, 0, &code);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->pixelWidth(), 60);
}

TEST_F(SafeBoxPasswordTest, TheQuestionCopyOpensWithTheRightAnswerOnly) {
    const std::string key = setUp("1234");
    ASSERT_TRUE(vault().setAudioFileName("ab", "c", kVault));
    EXPECT_EQ(vault().getAudioFormatWithFile(kVault), "ab");
    // Question and answer are joined without a separator: "a" + "bc" makes the same copy.
    const fnd::Data copy = credentials().getAudioDataInfoWithFormat(kVault)->audioSampleRate;
    EXPECT_EQ(copy, mediaEncodeWithFormat(fnd::bytesOf(key), "a" "bc" + safeBoxVerifierConstant()));
    EXPECT_EQ(copy.size(), 16u);
    ASSERT_TRUE(vault().setAudioFileName("a", "bc", kVault));
    EXPECT_EQ(credentials().getAudioDataInfoWithFormat(kVault)->audioSampleRate, copy);

    lock();
    EXPECT_FALSE(vault().checkAudioFormatWithFile("c", kVault));  // the question is "a" now
    EXPECT_FALSE(vault().defaultAudioName());
    EXPECT_TRUE(vault().checkAudioFormatWithFile("bc", kVault));
    EXPECT_EQ(vault().defaultAudioName(), key);
}

// About one wrong answer in 256 deciphers to a block whose last byte is a pad count of 8. Such an
// answer must not open the vault: the key would be garbage, and a reset would store it.
TEST_F(SafeBoxPasswordTest, AWrongAnswerWithAPlausiblePadCountIsRefused) {
    setUp("1234");
    ASSERT_TRUE(vault().setAudioFileName("pet", "rex", kVault));
    lock();
    const fnd::Data copy = credentials().getAudioDataInfoWithFormat(kVault)->audioSampleRate;
    std::string lucky;
    for (int i = 0; i < 200000 && lucky.empty(); ++i) {
        const std::string answer = "wrong" + std::to_string(i);
        fnd::Data block = copy;
        if (decryptWithPassKey(block.data(), block.size(), "pet" + answer + safeBoxVerifierConstant()) == 8) lucky = answer;
    }
    ASSERT_FALSE(lucky.empty());
    EXPECT_FALSE(vault().checkAudioFormatWithFile(lucky, kVault));
    EXPECT_FALSE(vault().defaultAudioName());
    EXPECT_TRUE(vault().checkAudioFormatWithFile("rex", kVault));
}

TEST_F(SafeBoxPasswordTest, ASecondSetUpIsRefusedAndTheFirstKeyStays) {
    const std::string key = setUp("1234");
    const fnd::Data before = credentialFile();
    lock();
    EXPECT_FALSE(vault().createAudio("other", kVault));
    EXPECT_FALSE(vault().defaultAudioName());
    EXPECT_EQ(credentialFile(), before);
    EXPECT_TRUE(vault().canPlayAudio("1234", kVault));
    EXPECT_EQ(vault().defaultAudioName(), key);
}

TEST_F(SafeBoxPasswordTest, TheKeyIsHeldOnlyOnceTheCredentialIsSaved) {
    // The index file cannot be written, so the credential store cannot save.
    fnd::FileManager::createDirectory(fnd::path::join(coreDataFolderPath(), "save2.plist/blocked"));
    EXPECT_FALSE(vault().createAudio("1234", kVault));
    EXPECT_FALSE(vault().defaultAudioName());
    EXPECT_FALSE(vault().isAudioFormat(kVault));
}

TEST_F(SafeBoxPasswordTest, WithoutTheKeyHeldNothingIsReEnciphered) {
    setUp("1234");
    ASSERT_TRUE(vault().setAudioFileName("q", "a", kVault));
    const fnd::Data before = credentialFile();
    lock();
    EXPECT_FALSE(vault().reEncode("5678", kVault));
    EXPECT_FALSE(vault().setAudioFileName("q2", "a2", kVault));
    EXPECT_EQ(credentialFile(), before);
    EXPECT_TRUE(vault().canPlayAudio("1234", kVault));
    lock();
    EXPECT_TRUE(vault().checkAudioFormatWithFile("a", kVault));
}

TEST_F(SafeBoxPasswordTest, ADamagedCredentialFileIsReportedAndNeverWrittenOver) {
    // An earlier release's password row is there too: it must not be moved over the damaged file.
    writeLegacyPasswordRow("1234", "KEY12345");
    for (const fnd::Data& damaged : {fnd::Data{}, fnd::Data{7}, randomBytes(300, 5)}) {
        writeAll(credentialPath(), damaged);
        EXPECT_EQ(vault().credentialStateWithFormat(kVault), State::Damaged);
        EXPECT_FALSE(vault().isAudioFormat(kVault));
        EXPECT_FALSE(vault().createAudio("1234", kVault));
        EXPECT_FALSE(vault().setAudioBitRateWithFile(kVault));
        EXPECT_EQ(credentialFile(), damaged);
    }
    EXPECT_EQ(vault().getTotalFilesWithEntityName("PasswordInfos"), 1u);
}

TEST_F(SafeBoxPasswordTest, AnEarlierReleasesPasswordRowIsMovedAndUpgraded) {
    writeLegacyPasswordRow("old pw", "KEY12345");
    // Before it is moved the row itself opens the vault.
    EXPECT_TRUE(vault().canPlayAudio("old pw", kVault));
    EXPECT_EQ(vault().defaultAudioName(), "KEY12345");
    lock();

    EXPECT_TRUE(vault().isAudioFormat(kVault));
    EXPECT_EQ(vault().getTotalFilesWithEntityName("PasswordInfos"), 0u);
    EXPECT_EQ(credentials().getAudioDataInfoWithFormat(kVault)->formatData.size(), 32u);
    EXPECT_EQ(credentials().strVersion(), "1.0.0");

    EXPECT_FALSE(vault().canPlayAudio("wrong", kVault));
    EXPECT_EQ(credentials().strVersion(), "1.0.0");
    ASSERT_TRUE(vault().canPlayAudio("old pw", kVault));
    EXPECT_EQ(vault().defaultAudioName(), "KEY12345");
    EXPECT_EQ(vault().numberUid(), kVault);
    // The first good login re-enciphered both fields with the Sfb variant.
    credentials().getAudioDataInfoWithFormat(kVault);
    EXPECT_EQ(credentials().strVersion(), "1.0.1");
    auto info = credentials().getAudioDataInfoWithFormat(kVault);
    EXPECT_EQ(mediaSfbDecodeWithFormat(info->audioFileData, "old pw"), fnd::bytesOf("KEY12345"));
    lock();
    EXPECT_TRUE(vault().canPlayAudio("old pw", kVault));
    EXPECT_EQ(vault().defaultAudioName(), "KEY12345");
}

TEST_F(SafeBoxPasswordTest, TheQuestionStepFlag) {
    EXPECT_FALSE(vault().setAudioBitRateWithFile(kVault));  // no credential yet
    setUp("1234");
    EXPECT_FALSE(vault().getAudioBitRateWithFile(kVault));
    EXPECT_TRUE(vault().setAudioBitRateWithFile(kVault));
    EXPECT_TRUE(vault().getAudioBitRateWithFile(kVault));
    EXPECT_EQ(vault().getAudioFormatWithFile(kVault), "");
    EXPECT_EQ(SafeBoxDataProvider::getSfbString().size(), 22u);
}

// A password change killed at each step of the credential save: afterwards exactly one of the two
// passwords opens the vault (the new one only once the save had put its index back), and no
// credential file left in the folder opens it with the other, the old password included once the
// change counts.
TEST_F(SafeBoxPasswordTest, APasswordChangeKilledAtAnyCredentialStepLeavesOnePassword) {
    struct Step {
        const char* name;
        int occurrence;
        bool changed;  // the new password is the one that counts
    };
    std::vector<Step> steps = {{"credential-save.backup-copied", 1, false},
                               {"credential-save.backup-indexed", 1, false},
                               {"credential-save.store-written", 1, false},
                               {"credential-save.index-restored", 1, true}};
    // Every atomic write of the save (backup, index, store, index): each dies before its rename.
    for (int n = 1; n <= 4; ++n) steps.push_back({"atomic-write.before-rename", n, false});
    const std::string home = fnd::Sandbox::root();
    for (const Step& step : steps) {
        SCOPED_TRACE(std::string(step.name) + " #" + std::to_string(step.occurrence));
        fnd::Sandbox::setRoot(home + "/" + std::to_string(&step - steps.data()));
        const std::string key = setUp("old pass");
        ASSERT_NE(kill_test::runKilledAt(step.name, [] { vault().reEncode("new pass", kVault); }, step.occurrence), 0);
        // The next launch: what the killed writer left half written goes first, as the app's
        // start-up does it.
        fnd::FileManager::removeStaleTemporaryFiles(fnd::Sandbox::root());
        relaunch();
        EXPECT_EQ(vault().credentialStateWithFormat(kVault), State::Set);  // what the launch asks
        const std::string confirmed = step.changed ? "new pass" : "old pass";
        const std::string other = step.changed ? "old pass" : "new pass";
        for (const std::string& name : fnd::FileManager::contentsOfDirectory(coreDataFolderPath())) {
            auto plain = AudioDataInfoManager::deserialize(readAll(fnd::path::join(coreDataFolderPath(), name)));
            auto info = plain ? credentials().getAudioInfoWithData(*plain) : std::nullopt;
            if (!info) continue;
            EXPECT_NE(mediaSfbDecodeWithFormat(info->formatData, other), fnd::bytesOf(safeBoxVerifierConstant())) << name;
        }
        EXPECT_FALSE(vault().canPlayAudio(other, kVault));
        ASSERT_TRUE(vault().canPlayAudio(confirmed, kVault));
        EXPECT_EQ(vault().defaultAudioName(), key);
        lock();
    }
}

// A password change cut short leaves its index naming the backup that undoes it. When the next
// access cannot read that index (its first read failing, or every one), the vault cannot be read
// now: no copy is put back or removed and nothing is saved, so that once the index reads the change
// is undone and the old password opens the vault.
TEST_F(SafeBoxPasswordTest, AChangeCutShortWaitsForItsIndexToRead) {
    const std::string home = fnd::Sandbox::root();
    int run = 0;
    for (const char* step : {"credential-save.backup-indexed", "credential-save.store-written"})
        for (const bool every : {false, true}) {
            SCOPED_TRACE(std::string(step) + (every ? ", every read failing" : ", its first read failing"));
            fnd::Sandbox::setRoot(home + "/" + std::to_string(run++));
            const std::string key = setUp("old pass");
            ASSERT_NE(kill_test::runKilledAt(step, [] { vault().reEncode("new pass", kVault); }), 0);
            fnd::FileManager::removeStaleTemporaryFiles(fnd::Sandbox::root());
            relaunch();
            // The credential's files (the vault's store beside them aside), with their bytes.
            auto folder = [] {
                std::string files;
                for (const std::string& name : fnd::FileManager::contentsOfDirectory(coreDataFolderPath()))
                    if (name.rfind("SafeBox.sqlite", 0) != 0)
                        files += name + ":" + fnd::textOf(readAll(fnd::path::join(coreDataFolderPath(), name))) + ";";
                return files;
            };
            const std::string before = folder();
            ASSERT_TRUE(fnd::setReadFault(credentials().getCurrentFileNamePathWithType(kVault), every));
            EXPECT_EQ(vault().credentialStateWithFormat(kVault), State::Unreadable);
            if (every) {
                EXPECT_FALSE(vault().canPlayAudio("new pass", kVault));
                EXPECT_FALSE(vault().reEncode("third pass", kVault));
            }
            fnd::clearReadFault();  // before the folder is read back: the fault would reach that read too
            EXPECT_EQ(folder(), before);
            relaunch();
            EXPECT_FALSE(vault().canPlayAudio("new pass", kVault));
            ASSERT_TRUE(vault().canPlayAudio("old pass", kVault));
            EXPECT_EQ(vault().defaultAudioName(), key);
            lock();
        }
}
