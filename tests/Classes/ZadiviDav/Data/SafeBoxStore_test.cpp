// The vault store: start-up, identifiers, model versions and migration, a store that does not open,
// and the store lock around migrations.
#include <future>
#include <thread>

#include "Foundation/DispatchQueue.h"
#include "Foundation/NotificationCenter.h"
#include "SafeBoxTestSupport.h"

namespace {

class SafeBoxStoreTest : public SafeBoxTest {
protected:
    void SetUp() override {
        SafeBoxTest::SetUp();
        token_ = fnd::NotificationCenter::defaultCenter().addObserver("FinishedDatabaseUpgrade", [this](const fnd::Notification&) { ++finished_; });
    }
    void TearDown() override {
        fnd::NotificationCenter::defaultCenter().removeObserver(token_);
        SafeBoxTest::TearDown();
    }

    // An earlier-release store: two pictures (fid 3 and 7), a video (fid 9), an album, both rows
    // without the later fields, and no identifier counters in its metadata.
    static void writeOlderRelease() {
        writeEarlierStore([](store::Context& c) {
            for (int fid : {3, 7}) {
                auto p = c.insertNewObject("PicInfos");
                p->setValue(fid, "fid");
                p->setValue(0, "dirId");
                p->setValue("pic" + std::to_string(fid), "fileName");
                p->setValue(100, "filesize");
            }
            auto v = c.insertNewObject("VideoInfos");
            v->setValue(9, "fid");
            v->setValue(1, "dirId");
            v->setValue(5000, "filesize");
            auto d = c.insertNewObject("DirectoryInfos");
            d->setValue(4, "dirId");
            d->setValue("旅行", "dirName");
            d->setValue(1, "fileType");
            c.insertNewObject("SettingInfos")->setValue(30.0, "autoLockTime");
            c.insertNewObject("ConfigInfos");
        });
    }

    fnd::NotificationCenter::Token token_ = 0;
    int finished_ = 0;
};

// Holds the migration on its queue at its first progress report until released.
struct HeldMigration : store::MigrationProgressObserver {
    std::promise<void> reached, release;
    std::shared_future<void> released = release.get_future().share();
    bool first = true;
    void migrationProgressDidChange(store::MigrationManager&, float) override {
        if (!first) return;
        first = false;
        reached.set_value();
        released.wait();
    }
};

}  // namespace

TEST_F(SafeBoxStoreTest, FirstStartMakesTheFoldersAndBothRows) {
    EXPECT_EQ(vault().checkFileVersion(), 0);
    for (const std::string& f : {imageFolderPath(), imageFullScreenFolderPath(), imageThumbFolderPath(), mediaFolderPath(),
                                 videoFolderPath(), videoThumbFolderPath(), audioFolderPath(), noteFolderPath(), coreDataFolderPath()})
        EXPECT_TRUE(fnd::FileManager::isDirectory(f)) << f;
    ASSERT_TRUE(vault().getSettingInfo());
    ASSERT_TRUE(vault().getConfigInfo());
    EXPECT_EQ(vault().getSettingInfo()->entity().name(), "SettingInfos");
    EXPECT_TRUE(vault().canAutoLock());
    EXPECT_TRUE(vault().canShowUninstallAlert());
    EXPECT_FALSE(vault().needNotRestart());
    EXPECT_FALSE(vault().defaultAudioName());
    // A relaunch finds the same single rows rather than adding more.
    relaunch();
    vault().setAutoLockTime(45);
    relaunch();
    EXPECT_EQ(vault().getAutoLockTime(), 45.f);
    EXPECT_EQ(vault().getTotalFilesWithEntityName("SettingInfos"), 1u);
}

TEST_F(SafeBoxStoreTest, IdentifiersKeepRisingAfterDeletionsAndPicturesShareWithVideos) {
    vault().setDefaultAudioName("k3Y\x01\x7f" "abc");
    EXPECT_EQ(vault().createDirectory("Album", SafeBoxFileType::kPicture), 0);
    for (int i = 0; i < 3; ++i) ASSERT_EQ(vault().addPic(picture(40, 30), picture(8, 8), 0, 1), 0);
    auto pics = *vault().getAllPicsWithDirId(0, true);
    ASSERT_EQ(pics.size(), 3u);
    EXPECT_EQ(pics.back()->valueForKey("fid").asInt(), 3);
    vault().removePic(pics.back());
    ASSERT_EQ(vault().addPic(picture(40, 30), picture(8, 8), 0, 1), 0);
    EXPECT_EQ(vault().getAllPicsWithDirId(0, true)->back()->valueForKey("fid").asInt(), 4);

    // A video takes the next number of the same counter.
    const std::string movie = fnd::path::join(videoFolderPath(), "CLIP.mov");
    writeAll(movie, randomBytes(3000, 1));
    ASSERT_EQ(vault().addVideoWithFilePath(movie, randomBytes(900, 2), 0, 2, 12.5, std::nullopt), 0);
    auto videos = *vault().getAllVideosWithDirId(0, true);
    ASSERT_EQ(videos.size(), 1u);
    EXPECT_EQ(videos[0]->valueForKey("fid").asInt(), 5);
    EXPECT_EQ(videos[0]->valueForKey("title").asString(), "视频5");
    EXPECT_EQ(vault().nextImageFid(), 6u);
    EXPECT_EQ(vault().nextDirId(), 2u);  // the album took 1

    // The counters live in the store's metadata, written with the saves: a relaunch goes on from
    // the last saved one (6 was handed out above but went with no save).
    relaunch();
    EXPECT_EQ(vault().nextImageFid(), 6u);
    EXPECT_EQ(vault().maxExistingImageFid(), 4u);
}

TEST_F(SafeBoxStoreTest, WithoutCountersTheNextIdentifierIsTheLargestPlusOne) {
    writeOlderRelease();
    // The store opens on its own model first, so its counters are read from its rows.
    EXPECT_EQ(vault().checkFileVersion(), 1);
    EXPECT_EQ(vault().maxExistingImageFid(), 7u);
    // Pictures and videos share the counter, so the video's 9 counts too.
    EXPECT_EQ(vault().nextImageFid(), 10u);
    EXPECT_EQ(vault().nextImageFid(), 11u);
    EXPECT_EQ(vault().nextDirId(), 5u);
    EXPECT_EQ(vault().nextNoteId(), 1u);
    EXPECT_EQ(vault().nextAudioId(), 1u);
}

TEST_F(SafeBoxStoreTest, CheckFileVersionFollowsTheStoreFile) {
    EXPECT_EQ(vault().checkFileVersion(), 0);  // the start made the store
    fnd::FileManager::removeItem(storePath());
    EXPECT_EQ(vault().checkFileVersion(), 3);  // as before any store file existed
    relaunch();
    for (const char* suffix : {"", "-wal", "-shm"}) fnd::FileManager::removeItem(storePath() + suffix);
    writeOlderRelease();
    EXPECT_EQ(vault().checkFileVersion(), 1);
}

TEST_F(SafeBoxStoreTest, AnOlderStoreWorksOnItsOwnModelThenMigratesKeepingThePreviousFile) {
    writeOlderRelease();
    relaunch();
    EXPECT_EQ(vault().getAutoLockTime(), 30.f);
    EXPECT_EQ(vault().getTotalPics(), 2u);
    EXPECT_EQ(vault().nextImageFid(), 10u);  // saved as a counter with the next write
    vault().setSortedByAscending(true);

    vault().startMigrationWithMigrationObserver(nullptr);
    ASSERT_TRUE(fnd::DispatchQueue::drain());
    EXPECT_EQ(finished_, 1);
    EXPECT_EQ(vault().checkFileVersion(), 0);
    EXPECT_TRUE(fnd::FileManager::fileExists(fnd::path::join(coreDataFolderPath(), ".SafeBoxBak_.sqlite")));
    EXPECT_FALSE(fnd::FileManager::fileExists(fnd::path::join(coreDataFolderPath(), ".SafeBoxBak.sqlite")));
    // Rows, settings and counters came across; the new fields have their defaults.
    EXPECT_EQ(vault().getTotalPics(), 2u);
    EXPECT_EQ(vault().getTotalVideos(), 1u);
    EXPECT_EQ(vault().getAutoLockTime(), 30.f);
    EXPECT_TRUE(vault().isSortedByAscending());
    EXPECT_EQ(vault().nextImageFid(), 11u);
    EXPECT_TRUE(vault().canPerformLockKeyboardTime());
    EXPECT_EQ(vault().getEnterAppWarningTimes(), 0);
    EXPECT_EQ(vault().getSettingInfo()->valueForKey("isOpenSound"), fnd::Value(true));

    // A second migration replaces the kept file with the store it replaced.
    relaunch();
    fnd::FileManager::removeItem(storePath());
    writeOlderRelease();
    relaunch();
    vault().startMigrationWithMigrationObserver(nullptr);
    ASSERT_TRUE(fnd::DispatchQueue::drain());
    EXPECT_EQ(finished_, 2);
    EXPECT_EQ(vault().checkFileVersion(), 0);
}

TEST_F(SafeBoxStoreTest, AFailedMigrationLeavesTheStoreAndStillPosts) {
    writeOlderRelease();
    relaunch();
    vault().getTotalPics();
    relaunch();  // the store closed, so its file is complete on disk
    const auto before = fnd::FileManager::readFile(storePath());
    // Stopped while it runs, whatever the speed of the migration.
    HeldMigration held;
    vault().startMigrationWithMigrationObserver(&held);
    held.reached.get_future().wait();
    vault().stopMigration();
    held.release.set_value();
    ASSERT_TRUE(fnd::DispatchQueue::drain());
    EXPECT_EQ(finished_, 1);
    EXPECT_EQ(fnd::FileManager::readFile(storePath()), before);
    EXPECT_EQ(vault().checkFileVersion(), 1);
    EXPECT_FALSE(fnd::FileManager::fileExists(fnd::path::join(coreDataFolderPath(), ".SafeBoxBak_.sqlite")));
    // The store reopened on its own model and still answers.
    EXPECT_EQ(vault().getTotalPics(), 2u);
}

TEST_F(SafeBoxStoreTest, CallsDuringAMigrationAnswerTheirEmptyResult) {
    writeOlderRelease();
    relaunch();
    vault().setDefaultAudioName("k3Y\x01\x7f" "abc");
    HeldMigration held;
    vault().startMigrationWithMigrationObserver(&held);
    held.reached.get_future().wait();
    // The store is closed: nothing reads it, nothing writes it, nothing reopens it.
    EXPECT_EQ(vault().getTotalPics(), 0u);
    EXPECT_FALSE(vault().getAllPicsWithDirId(0, true));
    EXPECT_FALSE(vault().getSettingInfo());
    EXPECT_EQ(vault().addNoteWithString("during", 0, "t"), 32);
    EXPECT_EQ(vault().createDirectory("Later", SafeBoxFileType::kPicture), 32);
    EXPECT_EQ(vault().addPic(picture(40, 30), picture(8, 8), 0, 1), 32);
    EXPECT_EQ(filesIn(imageFolderPath()), 0u);
    EXPECT_EQ(vault().resetAllData(), 2);
    held.release.set_value();
    ASSERT_TRUE(fnd::DispatchQueue::drain());
    EXPECT_EQ(finished_, 1);
    EXPECT_EQ(vault().checkFileVersion(), 0);
    EXPECT_EQ(vault().getTotalPics(), 2u);
    EXPECT_EQ(vault().getTotalNotes(), 0u);
    EXPECT_EQ(vault().addNoteWithString("after", 0, "t"), 0);
}

TEST_F(SafeBoxStoreTest, AMigrationWaitsForTheRunningStoreCall) {
    writeOlderRelease();
    relaunch();
    vault().setDefaultAudioName("k3Y\x01\x7f" "abc");
    // A store call on another thread that stops inside its save (the failed save's notification
    // is posted while the call holds the store).
    refuseInsertsInto("ZFILEINFOS");
    std::promise<void> inside, release;
    std::shared_future<void> released = release.get_future().share();
    auto token = fnd::NotificationCenter::defaultCenter().addObserver("SaveChangesError", [&](const fnd::Notification&) {
        inside.set_value();
        released.wait();
    });
    auto call = std::async(std::launch::async, [] { return vault().addNoteWithString("import", 0, "t"); });
    inside.get_future().wait();
    auto migration = std::async(std::launch::async, [] { vault().startMigrationWithMigrationObserver(nullptr); });
    EXPECT_EQ(migration.wait_for(std::chrono::milliseconds(100)), std::future_status::timeout);
    release.set_value();
    EXPECT_EQ(call.get(), 32);
    migration.get();
    fnd::NotificationCenter::defaultCenter().removeObserver(token);
    ASSERT_TRUE(fnd::DispatchQueue::drain());
    EXPECT_EQ(finished_, 1);
    EXPECT_EQ(vault().checkFileVersion(), 0);
}

TEST_F(SafeBoxStoreTest, AStoreThatIsNotSQLiteAnswersEmptyUntilResetSetsItAside) {
    fnd::FileManager::createDirectory(coreDataFolderPath());
    const std::string junk = "this is not a database, just forty-odd bytes of text";
    ASSERT_TRUE(fnd::FileManager::writeFile(storePath(), std::string_view(junk)));
    vault().setDefaultAudioName("k3Y\x01\x7f" "abc");
    EXPECT_EQ(vault().checkFileVersion(), 3);
    EXPECT_FALSE(vault().getSettingInfo());
    EXPECT_EQ(vault().getAutoLockTime(), 0.f);
    EXPECT_FALSE(vault().getFirstTimeImport());
    EXPECT_FALSE(vault().getAllDirectoriesWithFileType(1, true));
    EXPECT_EQ(vault().getTotalPics(), 0u);
    EXPECT_EQ(vault().getTotalSizeOfPics(), 0u);
    EXPECT_EQ(vault().createDirectory("A", 1), 32);
    EXPECT_EQ(vault().createDefaultDirectory("我的相册", 1), 32);
    EXPECT_EQ(vault().addNoteWithString("x", 0, "t"), 32);
    int code = 0;
    EXPECT_FALSE(vault().addPic(picture(40, 30), picture(8, 8), 0, 1, &code));
    EXPECT_EQ(code, 32);
    vault().setAutoLockTime(5);  // changes nothing, breaks nothing
    EXPECT_EQ(fnd::FileManager::readText(storePath()), junk);

    EXPECT_EQ(vault().resetAllData(), 0);
    EXPECT_EQ(fnd::FileManager::readText(fnd::path::join(coreDataFolderPath(), "SafeBox1.sqlite")), junk);
    EXPECT_EQ(vault().checkFileVersion(), 0);
    EXPECT_EQ(vault().getAutoLockTime(), 90.f);
    EXPECT_TRUE(vault().getFirstTimeImport());
    EXPECT_EQ(vault().createDefaultDirectory("我的相册", 1), 0);
}
