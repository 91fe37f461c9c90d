#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <sys/resource.h>
#include <sys/stat.h>

#include "Foundation/NotificationCenter.h"
#include "VaultTestSupport.h"
#include "support/Fixtures.h"
#include "ZadiviDav/Data/AudioDataInfoManager.h"
#include "ZadiviDav/Data/MutableData+SafeBox.h"
#include "ZadiviDav/Data/SafeBoxSettings.h"
#include "ZadiviDav/Data/String+SafeBox.h"

namespace {

constexpr std::uint16_t kVault = 2;

class CredentialStore : public VaultTest {
protected:
    AudioDataInfoManager& m = AudioDataInfoManager::sharedAudioDataInfoManager();
    std::string store() const { return fnd::path::join(coreDataFolderPath(), "AppDataInfos.db"); }
    std::string backup1() const { return fnd::path::join(coreDataFolderPath(), "AppDataInfos1.db"); }

    // Every record id of the plain store, in order.
    std::vector<std::uint32_t> ids() {
        auto plain = AudioDataInfoManager::deserialize(readAll(store()));
        std::vector<std::uint32_t> out;
        std::size_t at = 0;
        while (plain && at + 13 <= plain->size()) {
            std::uint64_t len = 0;
            for (int i = 0; i < 8; ++i) len |= std::uint64_t((*plain)[at + 5 + std::size_t(i)]) << (8 * i);
            out.push_back(std::uint32_t((*plain)[at]) | std::uint32_t((*plain)[at + 1]) << 8 |
                          std::uint32_t((*plain)[at + 2]) << 16);
            at += 13 + std::size_t(len);
        }
        return out;
    }
};

TEST(SafeBoxScramble, EveryRotationComesBack) {
    const unsigned N = safeBoxCredentialChunkCount();
    EXPECT_EQ(N, 8u);
    for (std::size_t length : {std::size_t(0), std::size_t(3), std::size_t(N * 20), std::size_t(N * 20 + N - 1)}) {
        fnd::Data plain(length);
        for (std::size_t i = 0; i < length; ++i) plain[i] = std::uint8_t(i * 37 + 1);
        for (unsigned r = 0; r < N; ++r) {
            fnd::Data mixed = AudioDataInfoManager::mixer(plain, r);
            ASSERT_EQ(mixed.size(), length + 2);
            EXPECT_EQ(mixed[0], r);
            EXPECT_EQ(AudioDataInfoManager::deserialize(mixed), plain) << length << " r=" << r;
        }
    }
    // The remainder travels with the last chunk: with r = N - 1 it comes first.
    fnd::Data plain(N * 2 + 3);
    for (std::size_t i = 0; i < plain.size(); ++i) plain[i] = std::uint8_t(i);
    fnd::Data mixed = AudioDataInfoManager::mixer(plain, N - 1);
    EXPECT_EQ(fnd::Data(mixed.begin() + 2, mixed.begin() + 7), fnd::Data(plain.end() - 5, plain.end()));
    EXPECT_FALSE(AudioDataInfoManager::deserialize(fnd::Data{1}));
}

TEST_F(CredentialStore, RegisterReadAndChange) {
    EXPECT_FALSE(m.isAudioFormat(kVault));
    EXPECT_FALSE(m.getAudioDataInfoWithFormat(kVault));
    const fnd::Data verifier = {1, 2, 3}, fileKey = {4, 5, 6, 7};
    ASSERT_TRUE(m.createAudio(verifier, fileKey, std::nullopt, kVault));
    EXPECT_EQ(m.strVersion(), "1.0.1");
    EXPECT_TRUE(m.isAudioFormat(kVault));
    EXPECT_FALSE(fnd::FileManager::fileExists(backup1()));
    using namespace AudioDataRecord;
    EXPECT_EQ(ids(), (std::vector<std::uint32_t>{kVersion, kUserType, kUid, kFormatId, kFormatData, kAudioFileData}));

    m.setStrVersion("");
    auto info = m.getAudioDataInfoWithFormat(kVault);
    ASSERT_TRUE(info);
    EXPECT_EQ(m.strVersion(), "1.0.1");
    EXPECT_EQ(info->uid, kVault);
    EXPECT_EQ(info->formatID, kVault);
    EXPECT_EQ(info->formatData, verifier);
    EXPECT_EQ(info->audioFileData, fileKey);
    EXPECT_TRUE(info->audioFileName.empty());
    EXPECT_FALSE(info->audioBitRate);

    // The question set twice leaves one record of each, holding the latest.
    ASSERT_TRUE(m.setAudioFileName("first?", fnd::Data{9}, kVault));
    ASSERT_TRUE(m.setAudioFileName("城市?", fnd::Data{8, 8}, kVault));
    ASSERT_TRUE(m.setAudioBitRate(true, kVault));
    ASSERT_TRUE(m.reEncode(fnd::Data{0xAA}, fnd::Data{0xBB}, "1.0.1", kVault));
    auto ids_ = ids();
    EXPECT_EQ(std::count(ids_.begin(), ids_.end(), kAudioFileName), 1);
    EXPECT_EQ(std::count(ids_.begin(), ids_.end(), kAudioSampleRate), 1);
    info = m.getAudioDataInfoWithFormat(kVault);
    ASSERT_TRUE(info);
    EXPECT_EQ(info->audioFileName, "城市?");
    EXPECT_EQ(info->audioSampleRate, (fnd::Data{8, 8}));
    EXPECT_EQ(info->audioBitRate, true);
    EXPECT_EQ(info->formatData, fnd::Data{0xAA});
    EXPECT_EQ(info->audioFileData, fnd::Data{0xBB});
    EXPECT_FALSE(fnd::FileManager::fileExists(backup1()));
    EXPECT_EQ(m.getFileIndexWithType(kVault), 0);

    // The store holds the scrambled verifier and file key: owner-only, like every credential file.
    struct stat st {};
    ASSERT_EQ(::stat(store().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    // Only the vault's type has a store.
    EXPECT_FALSE(m.getAudioDataInfoWithFormat(3));
    EXPECT_FALSE(m.createAudio(verifier, fileKey, std::nullopt, 3));
}

TEST_F(CredentialStore, LegacyVersionAndItsUpgrade) {
    ASSERT_TRUE(m.createAudio(fnd::Data{1}, fnd::Data{2}, std::string("1.0.0"), kVault));
    m.setStrVersion("");
    ASSERT_TRUE(m.getAudioDataInfoWithFormat(kVault));
    EXPECT_EQ(m.strVersion(), "1.0.0");
    ASSERT_TRUE(m.setNewVersion("1.0.1", kVault));
    m.setStrVersion("");
    ASSERT_TRUE(m.getAudioDataInfoWithFormat(kVault));
    EXPECT_EQ(m.strVersion(), "1.0.1");

    // A password change that also sets the version moves the property with the store, and one
    // without a version leaves it.
    ASSERT_TRUE(m.reEncode(fnd::Data{3}, fnd::Data{4}, "1.0.2", kVault));
    EXPECT_EQ(m.strVersion(), "1.0.2");
    ASSERT_TRUE(m.reEncode(fnd::Data{5}, fnd::Data{6}, kVault));
    EXPECT_EQ(m.strVersion(), "1.0.2");
    m.setStrVersion("");
    EXPECT_FALSE(m.reEncode(fnd::Data{3}, fnd::Data{4}, "9.9.9", 3));  // no store: nothing changes
    EXPECT_EQ(m.strVersion(), "");
}

TEST_F(CredentialStore, ChangesNeedAStore) {
    EXPECT_FALSE(m.setAudioBitRate(true, kVault));
    EXPECT_FALSE(fnd::FileManager::fileExists(store()));
}

TEST_F(CredentialStore, ParseRules) {
    using namespace AudioDataRecord;
    fnd::Data s;
    appendUInt16(s, 0, kUid);
    appendUInt16(s, 5, kFormatId);
    appendData(s, fnd::Data{1}, kFormatData);
    auto info = m.getAudioInfoWithData(s);
    ASSERT_TRUE(info);
    EXPECT_FALSE(info->uid);  // a zero uid stays unset
    EXPECT_EQ(info->formatID, 5);
    EXPECT_EQ(info->len, s.size());
    // A record running past the end makes the whole store unreadable ...
    fnd::Data broken = s;
    broken.resize(broken.size() - 1);
    EXPECT_FALSE(m.getAudioInfoWithData(broken));
    fnd::Data huge = s;
    for (int i = 0; i < 8; ++i) huge[5 + std::size_t(i)] = 0xFF;  // length that wraps the offset
    EXPECT_FALSE(m.getAudioInfoWithData(huge));
    EXPECT_FALSE(m.getAudioInfoWithData({}));
    // ... and replacing it appends a fresh record instead.
    fnd::Data replaced = AudioDataInfoManager::replaceOldData(broken, fnd::Data{7}, kFormatData);
    EXPECT_EQ(replaced.size(), broken.size() + 22);
    EXPECT_EQ(fnd::Data(replaced.begin(), replaced.begin() + std::ptrdiff_t(broken.size())), broken);
    EXPECT_TRUE(AudioDataInfoManager::replaceOldData({}, fnd::Data{7}, kFormatData).empty());
    // A replaced record is rewritten as kind 6 in the same place.
    fnd::Data r = AudioDataInfoManager::replaceOldData(s, fnd::Data{1, 2}, kFormatId);
    EXPECT_EQ(r[23 + 4], 6);
    EXPECT_EQ(m.getAudioInfoWithData(r)->formatID, 0x0201);
}

TEST_F(CredentialStore, InterruptedSaveIsUndoneOnTheNextAccess) {
    ASSERT_TRUE(m.createAudio(fnd::Data{1}, fnd::Data{2}, std::nullopt, kVault));
    const fnd::Data good = readAll(store());
    // As if a save died after backing up: index 1, backup 1 good, the store damaged.
    writeAll(backup1(), good);
    ASSERT_TRUE(m.doneBackupWithType(kVault, 1));
    writeAll(store(), fnd::Data{0, 0, 1, 2, 3});
    EXPECT_TRUE(m.isAudioFormat(kVault));
    EXPECT_EQ(readAll(store()), good);
    EXPECT_EQ(m.getFileIndexWithType(kVault), 0);
    EXPECT_FALSE(fnd::FileManager::fileExists(backup1()));

    // An index naming a backup that is gone keeps the store instead of removing it.
    ASSERT_TRUE(m.saveDoneWithType(kVault, 3));
    EXPECT_TRUE(m.isAudioFormat(kVault));
    EXPECT_EQ(m.getFileIndexWithType(kVault), 0);
}

// A save that died after its index went back to 0 but before its backup went: the next access
// removes that backup (it still holds what the save replaced) once the store reads back, and
// keeps it while the store does not.
TEST_F(CredentialStore, ABackupLeftByAFinishedSaveGoesOnceTheStoreReadsBack) {
    ASSERT_TRUE(m.createAudio(fnd::Data{1}, fnd::Data{2}, std::nullopt, kVault));
    const fnd::Data before = readAll(store());
    ASSERT_TRUE(m.reEncode(fnd::Data{3}, fnd::Data{4}, kVault));
    const fnd::Data after = readAll(store());
    writeAll(backup1(), before);
    ASSERT_EQ(m.getFileIndexWithType(kVault), 0);
    writeAll(store(), fnd::Data{0, 0, 1, 2, 3});  // a store that does not read back keeps it
    EXPECT_FALSE(m.isAudioFormat(kVault));
    EXPECT_TRUE(fnd::FileManager::fileExists(backup1()));
    writeAll(store(), after);
    EXPECT_TRUE(m.isAudioFormat(kVault));
    EXPECT_FALSE(fnd::FileManager::fileExists(backup1()));
    EXPECT_EQ(readAll(store()), after);
    EXPECT_EQ(m.getAudioDataInfoWithFormat(kVault)->formatData, fnd::Data{3});
}

TEST_F(CredentialStore, IndexFileIsAKeyedArchive) {
    ASSERT_TRUE(m.saveDoneWithType(kVault, 4));
    EXPECT_EQ(m.getFileIndexWithType(kVault), 4);
    const std::string index = m.getCurrentFileNamePathWithType(kVault);
    EXPECT_EQ(fnd::path::lastComponent(index), "save2.plist");
    // plistutil (libplist's tool) shows what an archive reader sees.
    const std::string cmd = "plistutil -i '" + index + "' -f xml 2>/dev/null";
    FILE* p = popen(cmd.c_str(), "r");
    ASSERT_TRUE(p);
    std::string xml;
    char buf[512];
    while (std::size_t n = fread(buf, 1, sizeof buf, p)) xml.append(buf, n);
    pclose(p);
    if (xml.empty()) GTEST_SKIP() << "plistutil not available";
    EXPECT_NE(xml.find("<string>NSKeyedArchiver</string>"), std::string::npos);
    EXPECT_NE(xml.find("NSMutableDictionary"), std::string::npos);
    EXPECT_NE(xml.find("CF$UID"), std::string::npos);
    // Garbage reads as index 0.
    writeAll(index, fnd::Data{'b', 'p', 'l', 'i', 's', 't', '0', '0', 1, 2});
    EXPECT_EQ(m.getFileIndexWithType(kVault), 0);
}

// An index file as the phone's archiver (and this app's earlier builds) wrote it still opens, and
// a change keeps its other entries.
TEST_F(CredentialStore, AnEarlierIndexFileStillOpens) {
    const std::string index = m.getCurrentFileNamePathWithType(kVault);
    fnd::FileManager::createDirectory(coreDataFolderPath());
    ASSERT_TRUE(fnd::FileManager::copyItem(fixturePath("vault/save2-earlier.plist"), index));
    EXPECT_EQ(m.getFileIndexWithType(kVault), 3);
    ASSERT_TRUE(m.saveDoneWithType(kVault, 5));
    EXPECT_EQ(m.getFileIndexWithType(kVault), 5);
}

TEST_F(CredentialStore, FailedSaveKeepsTheLastGoodCopy) {
    ASSERT_TRUE(m.createAudio(fnd::Data(10, 1), fnd::Data(10, 2), std::nullopt, kVault));
    const fnd::Data good = readAll(store());
    int posted = 0;
    auto token = fnd::NotificationCenter::defaultCenter().addObserver("SaveChangesError", [&](const fnd::Notification&) { ++posted; });
    // Files may not grow past 1000 bytes: the backup and the index fit, the new store does not.
    struct rlimit old;
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
    auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit cap = old;
    cap.rlim_cur = 1000;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &cap), 0);
    bool saved = m.setAudioFileName(std::string(2000, 'q'), fnd::Data(16, 3), kVault);
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, oldHandler);
    fnd::NotificationCenter::defaultCenter().removeObserver(token);
    EXPECT_FALSE(saved);
    EXPECT_EQ(posted, 1);
    EXPECT_EQ(readAll(store()), good);
    EXPECT_EQ(m.getFileIndexWithType(kVault), 0);
    EXPECT_FALSE(fnd::FileManager::fileExists(backup1()));
    auto info = m.getAudioDataInfoWithFormat(kVault);
    ASSERT_TRUE(info);
    EXPECT_EQ(info->formatData, fnd::Data(10, 1));
}

}  // namespace
