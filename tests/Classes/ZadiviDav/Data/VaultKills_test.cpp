// The vault after a kill: each import, export and delete of pictures, videos and recordings is
// killed just before each of its file operations in turn; after a relaunch and a login the vault
// holds exactly what its records say (every record has its files, every file its record), no
// plain copy is left anywhere, what was committed before is intact and what was deleted no longer
// deciphers.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <bit>
#include <filesystem>
#include <functional>
#include <map>
#include <set>

#include "Device/AssetsLibrary.h"
#include "Device/MediaAsset.h"
#include "Foundation/RunLoop.h"
#include "Foundation/CrashPoint.h"
#include "Foundation/Sandbox.h"
#include "SafeBoxTestSupport.h"
#include "support/Fixtures.h"
#include "support/KillAt.h"
#include "support/WithoutFileModeOverride.h"
#include "UI/SavedPhotosAlbum.h"
#include "ZadiviDav/Controllers/ImageShowViewController.h"
#include "ZadiviDav/Controllers/VideoShowViewController.h"
#include "ZadiviDav/Data/AudioEncodeFile.h"
#include "ZadiviDav/Data/Data+SafeBox.h"
#include "ZadiviDav/Data/InPlaceJournal.h"

namespace {

constexpr std::uint16_t kUser = 2;
constexpr const char* kPassword = "secret123";

class VaultKills : public SafeBoxTest {
protected:
    // The app on these files again: what the launch does before any screen, then a login.
    static void relaunchAndLogIn() {
        relaunch();
        InPlaceJournal::recoverAll();
        fnd::FileManager::removeStaleTemporaryFiles(fnd::Sandbox::root());
        SafeBoxDataProvider::clearMediaFolder();
        ASSERT_TRUE(vault().canPlayAudio(kPassword, kUser));
    }
    static std::string key() { return *vault().defaultAudioName(); }

    // A video of the fixtures imported into the vault under `name`, as the camera roll hands it over.
    static void importVideo(const char* fixture, const char* name, double seconds) {
        fnd::FileManager::createDirectory(mediaFolderPath());
        const std::string clip = fnd::path::join(mediaFolderPath(), name);
        ASSERT_TRUE(fnd::FileManager::copyItem(fixturePath(fixture), clip));
        ASSERT_EQ(vault().addVideoWithFilePath(clip, randomBytes(400, 4), 0, 2, seconds, std::nullopt), SafeBoxCode::kOk);
    }
    // A recording of `seconds` saved in the vault as take.caf.
    static void saveRecording(double seconds) {
        const std::string recording = fnd::path::join(audioFolderPath(), "take.caf");
        writeRecording(recording, seconds);
        int code = -1;
        vault().addAudioWithFilePath(recording, 0, std::nullopt, std::nullopt, &code);
        ASSERT_EQ(code, 0);
    }


    // Every record has its files and every file its record; the names of the records.
    static std::set<std::string> checkFilesMatchRecords() {
        std::set<std::string> records;
        struct Kind {
            const char* entity;
            std::vector<std::string> folders;
            bool thumbDropsExtension;
        } kinds[] = {
            {"PicInfos", {imageFolderPath(), imageFullScreenFolderPath(), imageThumbFolderPath()}, false},
            {"VideoInfos", {videoFolderPath(), videoThumbFolderPath()}, true},
            {"AudioInfos", {audioFolderPath()}, false},
        };
        for (const auto& kind : kinds) {
            std::vector<std::set<std::string>> expected(kind.folders.size());
            for (std::int64_t dir = 0; dir < 16; ++dir) {
                std::optional<SafeBoxDataProvider::Objects> rows;
                if (std::string(kind.entity) == "PicInfos") rows = vault().getAllPicsWithDirId(dir, true);
                else if (std::string(kind.entity) == "VideoInfos") rows = vault().getAllVideosWithDirId(dir, true);
                else rows = vault().getAllAudiosWithDirId(dir, true);
                for (const auto& row : rows.value_or(SafeBoxDataProvider::Objects{})) {
                    const std::string name = row->valueForKey("fileName").asString("");
                    records.insert(name);
                    for (std::size_t i = 0; i < kind.folders.size(); ++i)
                        expected[i].insert(i > 0 && kind.thumbDropsExtension ? fnd::path::deletingExtension(name) : name);
                }
            }
            for (std::size_t i = 0; i < kind.folders.size(); ++i) {
                const auto names = fnd::FileManager::contentsOfDirectory(kind.folders[i]);
                EXPECT_EQ(std::set<std::string>(names.begin(), names.end()), expected[i]) << kind.folders[i];
            }
        }
        return records;
    }

    // No plain copy of vault content where a launch does not sweep, nor in the swept places.
    static void checkNoPlainCopies() {
        EXPECT_TRUE(fnd::FileManager::contentsOfDirectory(mediaFolderPath()).empty());
        for (const auto& name : fnd::FileManager::contentsOfDirectory(fnd::Sandbox::tmp()))
            for (const char* prefix : {"trim.", "capture.", "saving."}) EXPECT_NE(name.rfind(prefix, 0), 0u) << name;
        for (const std::string& folder : {videoFolderPath(), audioFolderPath()})
            for (const auto& name : fnd::FileManager::contentsOfDirectory(folder)) {
                const std::string path = fnd::path::join(folder, name);
                EXPECT_EQ(dev::MediaAsset(path).pcmLayout(), std::nullopt) << path;
                int code = -1;
                EXPECT_TRUE(AudioEncodeFile::audioConvertorWithPath(path, key(), 0, &code)) << path << " does not decipher";
            }
    }

    // Runs `writer` killed at its 1st, 2nd, ... file operation, each time on a copy of the vault
    // `prepare` made, until it runs to its end; `check` sees each relaunched vault (killed: the
    // kill's number; 0: the run that finished).
    // `ready` readies each copy before the writer runs: by default the relaunch and a login.
    void killAtEveryFileOperation(const std::function<void()>& prepare, const std::function<void()>& writer,
                                  const std::function<void(int killedAt)>& check,
                                  const std::function<void()>& ready = relaunchAndLogIn) {
        const std::string base = fnd::Sandbox::makeTemporaryRoot("vault-kill-base");
        fnd::Sandbox::setRoot(base);
        ASSERT_TRUE(vault().createAudio(kPassword, kUser));
        prepare();
        fnd::Sandbox::setRoot(fnd::Sandbox::makeTemporaryRoot("vault-kill-idle"));  // the base's store closes
        kill_test::killAtEveryFileOperation(base, ready, writer, [&](int killedAt) {
            relaunchAndLogIn();
            check(killedAt);
            checkFilesMatchRecords();
            checkNoPlainCopies();
        });
        std::filesystem::remove_all(base);
    }

    // A picture committed before the writer runs: intact whatever the kill.
    void addKeptPicture() {
        int code = -1;
        auto row = vault().addPic(picture(40, 30), picture(8, 8), 0, 1, &code);
        ASSERT_TRUE(row);
        keptPicture_ = row->valueForKey("fileName").asString();
    }
    void checkKeptPicture() {
        int code = -1;
        auto kept = mediaDecodeWithOldVersionFormat(key(), fnd::path::join(imageFolderPath(), keptPicture_), &code);
        EXPECT_TRUE(kept && !kept->empty()) << "a committed picture was lost";
    }
    std::string keptPicture_;
};

}  // namespace

// A video from the library: its plain copy in the vault's temporary folder, then enciphered into
// the video folder with its thumbnail and record.
TEST_F(VaultKills, VideoImport) {
    const fnd::Data plain = randomBytes(300000, 5);
    killAtEveryFileOperation(
        [&] { addKeptPicture(); },
        [&] {
            fnd::FileManager::createDirectory(mediaFolderPath());
            const std::string copy = fnd::path::join(mediaFolderPath(), "5A2E.MOV");
            if (!fnd::FileManager::writeFile(copy, plain)) return;
            vault().addVideoWithFilePath(copy, randomBytes(600, 6), 0, 2, 4.5, std::nullopt);
        },
        [&](int killedAt) {
            checkKeptPicture();
            const auto videos = vault().getAllVideosWithDirId(0, true).value_or(SafeBoxDataProvider::Objects{});
            if (killedAt == 0) { ASSERT_EQ(videos.size(), 1u); }
            for (const auto& v : videos) {
                int code = -1;
                EXPECT_EQ(AudioEncodeFile::audioConvertorWithPath(fnd::path::join(videoFolderPath(), v->valueForKey("fileName").asString()),
                                                                  key(), 2, &code),
                          plain);
            }
        });
}

// A video from the picker or the camera: its copy in tmp moves to the vault's temporary folder
// and goes once the vault holds its own.
TEST_F(VaultKills, PickedVideo) {
    const fnd::Data plain = randomBytes(200000, 9);
    for (const char* picked : {"trim.7B1D.MOV", "capture.0C44.MOV"}) {
        SCOPED_TRACE(picked);
        killAtEveryFileOperation(
            [] {},
            [&] {
                // The picker's copy, then what the video screen does with it.
                const std::string from = fnd::path::join(fnd::Sandbox::tmp(), picked);
                if (!fnd::FileManager::writeFile(from, plain)) return;
                fnd::FileManager::createDirectory(mediaFolderPath());
                const std::string copy = fnd::path::join(mediaFolderPath(), "6D0F.MOV");
                if (fnd::FileManager::moveItem(from, copy)) vault().addVideoWithFilePath(copy, randomBytes(500, 2), 0, 1, 3, std::nullopt);
                fnd::FileManager::removeItem(from);
            },
            [&](int killedAt) {
                if (killedAt == 0) { EXPECT_EQ(vault().getTotalVideos(), 1u); }
            });
    }
}

TEST_F(VaultKills, PhotoImport) {
    const auto jpeg = fnd::FileManager::readFile(fixturePath("vault/jfif-small.jpg"));
    ASSERT_TRUE(jpeg);
    killAtEveryFileOperation([&] { addKeptPicture(); }, [&] { vault().addPicWithData(jpeg, jpeg, 0, 2); },
                             [&](int killedAt) {
                                 checkKeptPicture();
                                 EXPECT_LE(vault().getTotalPicsWithDirId(0), 2u);
                                 if (killedAt == 0) { EXPECT_EQ(vault().getTotalPicsWithDirId(0), 2u); }
                             });
}

// An album of two pictures deleted: after any kill what is left is whole, and once the delete has
// removed a picture's record nothing of it deciphers any more.
TEST_F(VaultKills, AlbumDelete) {
    std::vector<std::string> deleted;
    killAtEveryFileOperation(
        [&] {
            addKeptPicture();
            ASSERT_EQ(vault().createDirectory("Trip", 1), 0);
            for (int i = 0; i < 2; ++i) {
                int code = -1;
                auto row = vault().addPic(picture(30, 20), picture(8, 8), 1, 1, &code);
                ASSERT_TRUE(row);
                deleted.push_back(row->valueForKey("fileName").asString());
            }
        },
        [&] {
            auto trip = vault().getDirInfosWithDirName("Trip", 1, false);
            if (trip && !trip->empty()) vault().removeAllFilesWithDirInfos(trip->front());
        },
        [&](int killedAt) {
            checkKeptPicture();
            const auto left = checkFilesMatchRecords();
            for (const auto& name : deleted) {
                if (left.count(name)) continue;
                for (const std::string& folder : {imageFolderPath(), imageFullScreenFolderPath(), imageThumbFolderPath()})
                    EXPECT_FALSE(fnd::FileManager::fileExists(fnd::path::join(folder, name))) << name << " still deciphers";
            }
            // Taken back in, a deleted picture would land in the default album beside the kept one.
            EXPECT_EQ(vault().getTotalPicsWithDirId(0), 1u) << "a deleted picture came back";
            if (killedAt == 0) { EXPECT_EQ(vault().getTotalPicsWithDirId(1), 0u); }
        });
}

// A recording made and stored: whatever the kill, a whole recording is listed after the next login
// (the plain CAF taken in, or the container whose record was never saved) and deciphers.
TEST_F(VaultKills, RecordingStore) {
    killAtEveryFileOperation(
        [] {},
        [&] {
            const std::string path = fnd::path::join(audioFolderPath(), "take.caf");
            writeRecording(path, 1.5);
            int code = -1;
            vault().addAudioWithFilePath(path, 0, std::nullopt, std::nullopt, &code);
        },
        [&](int killedAt) {
            EXPECT_LE(vault().getTotalAudios(), 1u);
            if (killedAt == 0) { EXPECT_EQ(vault().getTotalAudios(), 1u); }
        });
}

// One picture or video deleted as its screen deletes it (its files, the main one first, then its
// record): after any kill the item is either whole and listed or gone with nothing that deciphers.
TEST_F(VaultKills, DeleteOfOne) {
    const struct {
        const char* kind;
        std::function<void()> add;
        std::function<std::vector<std::string>(const store::ObjectPtr&)> files;
        std::function<void(const store::ObjectPtr&)> removeRecord;
        std::function<SafeBoxDataProvider::Objects()> listed;
    } kinds[] = {
        {"picture", [] { int code = -1; ASSERT_TRUE(vault().addPic(picture(30, 20), picture(8, 8), 0, 1, &code)); },
         ImageShowViewController::getDeleteFilePath, [](const store::ObjectPtr& o) { vault().removePic(o); },
         [] { return vault().getAllPicsWithDirId(0, true).value_or(SafeBoxDataProvider::Objects{}); }},
        {"video",
         [] {
             fnd::FileManager::createDirectory(mediaFolderPath());
             const std::string copy = fnd::path::join(mediaFolderPath(), "1C2D.MOV");
             ASSERT_TRUE(fnd::FileManager::writeFile(copy, randomBytes(50000, 3)));
             ASSERT_EQ(vault().addVideoWithFilePath(copy, randomBytes(400, 4), 0, 1, 2, std::nullopt), SafeBoxCode::kOk);
         },
         VideoShowViewController::getDeleteFilePath, [](const store::ObjectPtr& o) { vault().removeVideo(o); },
         [] { return vault().getAllVideosWithDirId(0, true).value_or(SafeBoxDataProvider::Objects{}); }},
    };
    for (const auto& kind : kinds) {
        SCOPED_TRACE(kind.kind);
        killAtEveryFileOperation([&] { kind.add(); },
                                 [&] {
                                     const auto items = kind.listed();
                                     if (items.empty()) return;
                                     for (const auto& path : kind.files(items.front())) fnd::FileManager::removeItem(path);
                                     kind.removeRecord(items.front());
                                 },
                                 [&](int killedAt) {
                                     // Killed before its first file operation the item is whole;
                                     // once its main file went, it never comes back.
                                     EXPECT_EQ(kind.listed().size(), killedAt == 1 ? 1u : 0u);
                                 });
    }
}

// A picture exported to the phone's saved photos: deciphered, written as a JPEG in tmp, copied
// into the library and indexed there. After any kill the vault is as it was, no JPEG is left in
// tmp, and the library holds the copy only with its entry (and then whole).
TEST_F(VaultKills, PhotoExport) {
    killAtEveryFileOperation(
        [&] { addKeptPicture(); },
        [&] {
            int code = -1;
            auto plain = mediaDecodeWithOldVersionFormat(key(), fnd::path::join(imageFolderPath(), keptPicture_), &code);
            if (!plain) return;
            bool done = false;
            ui::ImageWriteToSavedPhotosAlbum(ui::Image::imageWithData(*plain), [&](const auto&) { done = true; });
            fnd::RunLoop::main().runUntil([&] { return done; }, 30);
        },
        [&](int killedAt) {
            checkKeptPicture();
            const auto saved = dev::AssetsLibrary::numberOfAssetsInGroup("Saved Photos").value_or(0);
            EXPECT_LE(saved, 1);
            if (killedAt == 0) {
                EXPECT_EQ(saved, 1);
            }
            auto copies = fnd::FileManager::contentsOfDirectory(dev::AssetsLibrary::folderPath());
            std::erase(copies, "Library.plist");
            EXPECT_EQ(copies.size(), std::size_t(saved)) << "a copy in the library without its entry, or an entry without its copy";
            for (const auto& name : copies) {
                auto jpeg = fnd::FileManager::readFile(fnd::path::join(dev::AssetsLibrary::folderPath(), name));
                EXPECT_TRUE(jpeg && ui::Image::imageWithData(*jpeg)) << name << " is not a whole picture";
            }
        });
}

// Plain copies an export or a player left (a kill during a photo's save leaves its JPEG in tmp) go
// at the next launch and whenever the vault locks.
TEST_F(VaultKills, PlainCopiesGoAtLaunchAndLock) {
    ASSERT_TRUE(vault().createAudio(kPassword, kUser));
    auto leave = [] {
        fnd::FileManager::createDirectory(fnd::path::join(fnd::Sandbox::tmp(), "saving.1F2E"));
        writeAll(fnd::path::join(fnd::Sandbox::tmp(), "saving.1F2E/IMG.JPG"), randomBytes(100, 1));
        writeAll(fnd::path::join(fnd::Sandbox::tmp(), "trim.AA.MOV"), randomBytes(100, 2));
        writeAll(fnd::path::join(fnd::Sandbox::tmp(), "capture.BB.MOV"), randomBytes(100, 3));
        fnd::FileManager::createDirectory(mediaFolderPath());
        writeAll(fnd::path::join(mediaFolderPath(), "play.MOV"), randomBytes(100, 4));
        writeAll(fnd::path::join(fnd::Sandbox::tmp(), "other.txt"), randomBytes(10, 5));
    };
    leave();
    relaunchAndLogIn();
    checkNoPlainCopies();
    EXPECT_TRUE(fnd::FileManager::fileExists(fnd::path::join(fnd::Sandbox::tmp(), "other.txt")));
    leave();
    vault().setDefaultAudioName(std::nullopt);  // the vault locks
    EXPECT_TRUE(fnd::FileManager::contentsOfDirectory(mediaFolderPath()).empty());
    EXPECT_EQ(fnd::FileManager::contentsOfDirectory(fnd::Sandbox::tmp()), std::vector<std::string>{"other.txt"});
}

// A recording deleted: the file goes before the record, so a kill between leaves a record the next
// login drops, never a file that deciphers and is taken back in.
TEST_F(VaultKills, RecordWithoutFilesIsDroppedAndUnlistedFilesGo) {
    ASSERT_TRUE(vault().createAudio(kPassword, kUser));
    int code = -1;
    auto kept = vault().addPic(picture(40, 30), picture(8, 8), 0, 1, &code);
    auto blank = vault().addPic(picture(40, 30), picture(8, 8), 0, 1, &code);
    ASSERT_TRUE(kept && blank);
    fnd::FileManager::removeItem(fnd::path::join(imageFolderPath(), blank->valueForKey("fileName").asString()));
    writeAll(fnd::path::join(imageThumbFolderPath(), "ORPHAN"), randomBytes(64, 3));
    writeAll(fnd::path::join(videoFolderPath(), "ORPHAN.MOV"), randomBytes(64, 4));
    relaunchAndLogIn();
    EXPECT_EQ(checkFilesMatchRecords(), std::set<std::string>{kept->valueForKey("fileName").asString()});
}

// The store set aside as damaged (its records lost, the files beside it whole): at the next login
// every whole picture and video comes back, pictures into the default album and videos into the
// videos' folder, with their bytes as they were and their length read again; a copy beside a
// picture that does not read is made again. What is not whole (a picture or video cut short or
// garbled, the thumbnail a cut-short import left alone) goes, without a crash.
TEST_F(VaultKills, WholePicturesAndVideosComeBackAfterTheStoreIsSetAside) {
    ASSERT_TRUE(vault().createAudio(kPassword, kUser));
    ASSERT_EQ(vault().createDirectory("Trip", SafeBoxFileType::kPicture), 0);
    int code = -1;
    std::vector<std::string> pictures;
    for (std::int64_t dir : {0, 1}) {
        auto row = vault().addPic(picture(40, 30), picture(8, 8), dir, 1, &code);
        ASSERT_TRUE(row);
        pictures.push_back(row->valueForKey("fileName").asString());
    }
    ASSERT_NO_FATAL_FAILURE(importVideo("media/clip-3s-turned.mov", "3C1A.MOV", 3));
    ASSERT_NO_FATAL_FAILURE(saveRecording(1.5));
    ASSERT_EQ(vault().addNoteWithString("milk", 0, "shopping"), 0);
    auto plainOf = [&](const std::string& name) {
        int c = -1;
        return mediaDecodeWithOldVersionFormat(key(), fnd::path::join(imageFolderPath(), name), &c);
    };
    const auto firstPlain = plainOf(pictures[0]), secondPlain = plainOf(pictures[1]);
    ASSERT_TRUE(firstPlain && secondPlain);
    const std::string video = vault().getAllVideosWithDirId(0, true).value_or(SafeBoxDataProvider::Objects{}).at(0)
                                  ->valueForKey("fileName").asString();
    const auto videoBytes = fnd::FileManager::readFile(fnd::path::join(videoFolderPath(), video));

    // The second picture's thumbnail garbled; beside them what cut-short or damaged writes leave.
    writeAll(fnd::path::join(imageThumbFolderPath(), pictures[1]), randomBytes(300, 7));
    const auto copyPicture = [&](const std::string& to) {
        for (const std::string& folder : {imageFolderPath(), imageFullScreenFolderPath(), imageThumbFolderPath()})
            ASSERT_TRUE(fnd::FileManager::copyItem(fnd::path::join(folder, pictures[0]), fnd::path::join(folder, to)));
    };
    copyPicture("CUT");
    std::filesystem::resize_file(fnd::path::join(imageFolderPath(), "CUT"), 1000);
    copyPicture("GARBLED");
    auto garbled = *fnd::FileManager::readFile(fnd::path::join(imageFolderPath(), "GARBLED"));
    for (std::size_t i = garbled.size() - 40; i < garbled.size(); ++i) garbled[i] ^= 0x5A;
    writeAll(fnd::path::join(imageFolderPath(), "GARBLED"), garbled);
    writeAll(fnd::path::join(imageThumbFolderPath(), "THUMBONLY"), randomBytes(200, 8));
    ASSERT_TRUE(fnd::FileManager::copyItem(fnd::path::join(videoFolderPath(), video), fnd::path::join(videoFolderPath(), "CUT.MOV")));
    std::filesystem::resize_file(fnd::path::join(videoFolderPath(), "CUT.MOV"), fnd::FileManager::fileSize(fnd::path::join(videoFolderPath(), video)) - 9);
    writeAll(fnd::path::join(videoFolderPath(), "GARBLED.MOV"), randomBytes(5000, 9));

    // What the damaged-store alert's "OK" does: the store set aside, a new one made.
    ASSERT_EQ(vault().resetAllData(), 0);
    EXPECT_TRUE(fnd::FileManager::fileExists(fnd::path::join(coreDataFolderPath(), "SafeBox1.sqlite")));
    relaunchAndLogIn();

    std::set<std::string> listed;
    for (const auto& row : vault().getAllPicsWithDirId(0, true).value_or(SafeBoxDataProvider::Objects{}))
        listed.insert(row->valueForKey("fileName").asString());
    EXPECT_EQ(listed, std::set<std::string>(pictures.begin(), pictures.end()));
    EXPECT_EQ(vault().getTotalPics(), 2u);
    EXPECT_EQ(plainOf(pictures[0]), firstPlain);
    EXPECT_EQ(plainOf(pictures[1]), secondPlain);
    {
        int c = -1;
        EXPECT_TRUE(mediaDecodeWithOldVersionFormat(key(), fnd::path::join(imageThumbFolderPath(), pictures[1]), &c))
            << "the garbled thumbnail was not made again";
    }
    EXPECT_TRUE(vault().hasDefaulDirectoryWithFileType(SafeBoxFileType::kPicture).value_or(SafeBoxDataProvider::Objects{}).size() == 1);
    const auto videoDirs = vault().getAllDirectoriesWithFileType(SafeBoxFileType::kVideo, true).value_or(SafeBoxDataProvider::Objects{});
    ASSERT_EQ(videoDirs.size(), 1u);
    const auto videos = vault().getAllVideosWithDirId(videoDirs[0]->valueForKey("dirId").asInt(), true).value_or(SafeBoxDataProvider::Objects{});
    ASSERT_EQ(videos.size(), 1u);
    EXPECT_EQ(videos[0]->valueForKey("fileName").asString(), video);
    EXPECT_NEAR(videos[0]->valueForKey("duration").asDouble(), 3.0, 0.1);
    EXPECT_EQ(fnd::FileManager::readFile(fnd::path::join(videoFolderPath(), video)), videoBytes);
    EXPECT_EQ(vault().getTotalAudios(), 1u);
    EXPECT_EQ(vault().getTotalNotes(), 0u);  // notes lived in the store set aside
    checkFilesMatchRecords();
    checkNoPlainCopies();
}

// The login that takes whole files back in after the store was set aside, killed at each of its
// file operations: after the next login the picture, the video and both recordings (one a kill
// left plain) are listed, whole, once each.
TEST_F(VaultKills, TakingFilesBackAfterALostStore) {
    std::string pictureName;
    killAtEveryFileOperation(
        [&] {
            int code = -1;
            auto row = vault().addPic(picture(40, 30), picture(8, 8), 0, 1, &code);
            ASSERT_TRUE(row);
            pictureName = row->valueForKey("fileName").asString();
            writeAll(fnd::path::join(imageThumbFolderPath(), pictureName), randomBytes(300, 7));  // made again at the login
            ASSERT_NO_FATAL_FAILURE(importVideo("media/clip-2s.mp4", "4D2B.MOV", 2));
            ASSERT_NO_FATAL_FAILURE(saveRecording(0.5));
            writeRecording(fnd::path::join(audioFolderPath(), "left.caf"), 0.5);
            ASSERT_EQ(vault().resetAllData(), 0);
        },
        [] { vault().canPlayAudio(kPassword, kUser); },
        [&](int) {
            EXPECT_EQ(vault().getTotalPics(), 1u);
            EXPECT_EQ(vault().getTotalVideos(), 1u);
            EXPECT_EQ(vault().getTotalAudios(), 2u);
            int code = -1;
            EXPECT_TRUE(mediaDecodeWithOldVersionFormat(key(), fnd::path::join(imageFolderPath(), pictureName), &code));
        },
        [] {
            relaunch();
            InPlaceJournal::recoverAll();
            fnd::FileManager::removeStaleTemporaryFiles(fnd::Sandbox::root());
            SafeBoxDataProvider::clearMediaFolder();
        });
}

// The take-back after a lost store, on a device short of room or with a store that refuses the
// records: only what does not decipher whole goes. Every whole file (a picture, a video, a
// recording and a plain recording a kill left) is still there after the login, holding what it
// held, and the next login with room lists them all.
TEST_F(VaultKills, TakingBackShortOfRoomOrRefusedKeepsEveryWholeFile) {
    constexpr std::uint64_t kPlenty = UINT64_C(10) << 30;
    const struct {
        const char* what;
        std::uint64_t (*free)(std::uint64_t video, std::uint64_t recording);
        bool refused;
    } rows[] = {
        {"plenty of room", [](std::uint64_t, std::uint64_t) { return kPlenty; }, false},
        {"room for less than the video", [](std::uint64_t video, std::uint64_t) { return kSafeBoxSpaceReserve + video - 1; }, false},
        {"room for less than the recording",
         [](std::uint64_t, std::uint64_t recording) { return kSafeBoxSpaceReserve + recording - 1; }, false},
        {"the store refusing the records", [](std::uint64_t, std::uint64_t) { return kPlenty; }, true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        fnd::Sandbox::setRoot(fnd::Sandbox::makeTemporaryRoot("vault-short"));
        setFreeBytes(kPlenty);
        ASSERT_TRUE(vault().createAudio(kPassword, kUser));
        int code = -1;
        auto pic = vault().addPic(picture(40, 30), picture(8, 8), 0, 1, &code);
        ASSERT_TRUE(pic);
        const std::string picturePath = fnd::path::join(imageFolderPath(), pic->valueForKey("fileName").asString());
        ASSERT_NO_FATAL_FAILURE(importVideo("media/clip-2s.mp4", "4D2B.MOV", 2));
        const std::string video = fnd::path::join(videoFolderPath(), "4D2B.MOV");
        const std::string recording = fnd::path::join(audioFolderPath(), "take.caf");
        writeRecording(recording, 0.05);
        const fnd::Data recordingPlain = readAll(recording);
        vault().addAudioWithFilePath(recording, 0, std::nullopt, std::nullopt, &code);
        ASSERT_EQ(code, 0);
        // A recording a kill ended before it was enciphered, and one cut short (not whole: it goes).
        const std::string leftPlain = fnd::path::join(audioFolderPath(), "left.caf");
        writeRecording(leftPlain, 0.04);
        const std::string cut = fnd::path::join(audioFolderPath(), "cut.caf");
        ASSERT_TRUE(fnd::FileManager::copyItem(recording, cut));
        std::filesystem::resize_file(cut, fnd::FileManager::fileSize(recording) - 9);

        const std::map<std::string, fnd::Data> whole = {
            {picturePath, *mediaDecodeWithOldVersionFormat(key(), picturePath, &code)},
            {video, readAll(fixturePath("media/clip-2s.mp4"))},
            {recording, recordingPlain},
            {leftPlain, readAll(leftPlain)},
        };
        const std::uint64_t videoSize = fnd::FileManager::fileSize(video), recordingSize = fnd::FileManager::fileSize(recording);
        ASSERT_LT(recordingSize, videoSize);
        auto plainOf = [&](const std::string& path) -> std::optional<fnd::Data> {
            int c = -1;
            if (path == picturePath) return mediaDecodeWithOldVersionFormat(key(), path, &c);
            if (dev::MediaAsset(path).pcmLayout()) return fnd::FileManager::readFile(path);  // still plain
            return AudioEncodeFile::audioConvertorWithPath(path, key(), 0, &c);
        };

        ASSERT_EQ(vault().resetAllData(), 0);
        if (row.refused) refuseInsertsInto("ZFILEINFOS");
        setFreeBytes(row.free(videoSize, recordingSize));
        relaunchAndLogIn();
        for (const auto& [path, plain] : whole) EXPECT_EQ(plainOf(path), plain) << path << " was lost";
        EXPECT_FALSE(fnd::FileManager::fileExists(cut));
        EXPECT_TRUE(fnd::FileManager::contentsOfDirectory(mediaFolderPath()).empty());

        if (row.refused) acceptInsertsInto("ZFILEINFOS");
        setFreeBytes(kPlenty);
        relaunchAndLogIn();
        EXPECT_EQ(vault().getTotalPics(), 1u);
        EXPECT_EQ(vault().getTotalVideos(), 1u);
        EXPECT_EQ(vault().getTotalAudios(), 2u);
        std::set<std::string> names;
        for (const auto& [path, plain] : whole) {
            names.insert(fnd::path::lastComponent(path));
            EXPECT_EQ(plainOf(path), plain) << path;
        }
        EXPECT_EQ(checkFilesMatchRecords(), names);
        checkNoPlainCopies();
    }
}

// The take-back after a lost store while one file of an item fails its reads as a failing disk's
// do (its first read only, or every one): that item's files all stay as they are (none removed,
// none made again) and it waits unlisted for a later login; the others come back. The next login
// without the fault lists every item, and every file deciphers to what it held before.
TEST_F(VaultKills, TakingBackWithAFileThatFailsItsReadsKeepsItForTheNextLogin) {
    struct Item {
        std::string main;                // the item's main file
        std::vector<std::string> files;  // all of its files, the main one first
    };
    const struct {
        const char* what;
        const char* item;   // "picture", "video", "recording" or "left" (a recording a kill left plain)
        std::size_t file;   // which of the item's files fails
    } rows[] = {
        {"a picture", "picture", 0},       {"a picture's full-screen copy", "picture", 1},
        {"a picture's thumbnail", "picture", 2}, {"a video", "video", 0},
        {"a video's thumbnail", "video", 1},    {"a recording", "recording", 0},
        {"a recording a kill left plain", "left", 0},
    };
    for (const auto& row : rows)
        for (const bool everyRead : {false, true}) {
            SCOPED_TRACE(std::string(row.what) + (everyRead ? ", every read" : ", its first read"));
            fnd::Sandbox::setRoot(fnd::Sandbox::makeTemporaryRoot("vault-eio"));
            ASSERT_TRUE(vault().createAudio(kPassword, kUser));
            int code = -1;
            auto pic = vault().addPic(picture(40, 30), picture(8, 8), 0, 1, &code);
            ASSERT_TRUE(pic);
            const std::string picName = pic->valueForKey("fileName").asString();
            ASSERT_NO_FATAL_FAILURE(importVideo("media/clip-2s.mp4", "4D2B.MOV", 2));
            ASSERT_NO_FATAL_FAILURE(saveRecording(0.5));
            writeRecording(fnd::path::join(audioFolderPath(), "left.caf"), 0.4);
            std::map<std::string, Item> items = {
                {"picture",
                 {picName,
                  {fnd::path::join(imageFolderPath(), picName), fnd::path::join(imageFullScreenFolderPath(), picName),
                   fnd::path::join(imageThumbFolderPath(), picName)}}},
                {"video", {"4D2B.MOV", {fnd::path::join(videoFolderPath(), "4D2B.MOV"), fnd::path::join(videoThumbFolderPath(), "4D2B")}}},
                {"recording", {"take.caf", {fnd::path::join(audioFolderPath(), "take.caf")}}},
                {"left", {"left.caf", {fnd::path::join(audioFolderPath(), "left.caf")}}},
            };
            // What each file holds deciphered (a plain recording: its bytes), and as it lies.
            auto plainOf = [&](const std::string& path) -> std::optional<fnd::Data> {
                int c = -1;
                if (path.find("/.image") != std::string::npos) return mediaDecodeWithOldVersionFormat(key(), path, &c);
                if (dev::MediaAsset(path).pcmLayout()) return fnd::FileManager::readFile(path);
                return AudioEncodeFile::audioConvertorWithPath(path, key(), 0, &c);
            };
            std::map<std::string, fnd::Data> plain, raw;
            for (const auto& [kind, item] : items)
                for (const std::string& path : item.files) {
                    auto bytes = plainOf(path);
                    ASSERT_TRUE(bytes && !bytes->empty()) << path;
                    plain[path] = *bytes;
                    raw[path] = readAll(path);
                }
            const Item& failing = items.at(row.item);
            ASSERT_LT(row.file, failing.files.size());
            ASSERT_TRUE(row.file == 0 || failing.main != "left.caf");

            ASSERT_EQ(vault().resetAllData(), 0);
            ASSERT_TRUE(fnd::setReadFault(failing.files[row.file], everyRead));
            relaunchAndLogIn();
            fnd::clearReadFault();
            for (const std::string& path : failing.files) EXPECT_EQ(readAll(path), raw[path]) << path << " was removed or changed";
            for (const auto& [path, bytes] : plain) EXPECT_EQ(plainOf(path), bytes) << path << " was lost";
            std::set<std::string> listed;
            for (std::int64_t dir = 0; dir < 16; ++dir)
                for (const auto& r : {vault().getAllPicsWithDirId(dir, true), vault().getAllVideosWithDirId(dir, true),
                                      vault().getAllAudiosWithDirId(dir, true)})
                    for (const auto& o : r.value_or(SafeBoxDataProvider::Objects{})) listed.insert(o->valueForKey("fileName").asString(""));
            std::set<std::string> others;
            for (const auto& [kind, item] : items)
                if (&item != &failing) others.insert(item.main);
            EXPECT_EQ(listed, others) << "the item whose file failed a read was taken back, or another was not";

            relaunchAndLogIn();
            EXPECT_EQ(vault().getTotalPics(), 1u);
            EXPECT_EQ(vault().getTotalVideos(), 1u);
            EXPECT_EQ(vault().getTotalAudios(), 2u);
            for (const auto& [path, bytes] : plain) EXPECT_EQ(plainOf(path), bytes) << path;
            others.insert(failing.main);
            EXPECT_EQ(checkFilesMatchRecords(), others);
            checkNoPlainCopies();
        }
}

// A recording that fails a read as it is saved (its first read, or every one) is no recording
// without a length: it stays plain where it was, and the next login takes it in whole.
TEST_F(VaultKills, ARecordingThatFailsAReadAsItIsSavedIsKeptForTheNextLogin) {
    for (const bool everyRead : {false, true}) {
        SCOPED_TRACE(everyRead ? "every read" : "its first read");
        fnd::Sandbox::setRoot(fnd::Sandbox::makeTemporaryRoot("vault-eio-save"));
        ASSERT_TRUE(vault().createAudio(kPassword, kUser));
        const std::string path = fnd::path::join(audioFolderPath(), "take.caf");
        writeRecording(path, 0.5);
        const fnd::Data plain = readAll(path);
        ASSERT_TRUE(fnd::setReadFault(path, everyRead));
        int code = -1;
        vault().addAudioWithFilePath(path, 0, std::nullopt, std::nullopt, &code);
        fnd::clearReadFault();
        EXPECT_EQ(code, SafeBoxCode::kReadFailed);
        EXPECT_EQ(readAll(path), plain) << "the recording was deleted or changed";
        EXPECT_EQ(vault().getTotalAudios(), 0u);

        relaunchAndLogIn();
        EXPECT_EQ(vault().getTotalAudios(), 1u);
        EXPECT_EQ(AudioEncodeFile::audioConvertorWithPath(path, key(), 0, &code), plain);
    }
}

// Below the vault's reserve a take-back cannot make a picture's lost thumbnail again, nor encipher a
// recording a kill left plain: those files wait, whole, and the pass counts them as waiting for
// room, while the others are taken back. A login with room takes back the rest and leaves none
// waiting.
TEST_F(VaultKills, FilesTheTakeBackLeavesForWantOfRoomAreCounted) {
    ASSERT_TRUE(vault().createAudio(kPassword, kUser));
    std::vector<std::string> pictures;
    for (int i = 0; i < 10; ++i) {
        int code = -1;
        auto row = vault().addPic(picture(40, 30), picture(8, 8), 0, 1, &code);
        ASSERT_TRUE(row);
        pictures.push_back(row->valueForKey("fileName").asString());
    }
    ASSERT_EQ(vault().resetAllData(), 0);
    for (int i : {2, 5, 8}) ASSERT_TRUE(fnd::FileManager::removeItem(fnd::path::join(imageThumbFolderPath(), pictures[std::size_t(i)])));
    writeRecording(fnd::path::join(audioFolderPath(), "left.caf"), 0.04);

    setFreeBytes(kSafeBoxSpaceReserve - 1);
    relaunchAndLogIn();
    EXPECT_EQ(vault().getTotalPics(), 7u);
    EXPECT_EQ(vault().getTotalAudios(), 0u);
    EXPECT_EQ(vault().filesWaitingForRoom(), 4u);

    setFreeBytes(UINT64_C(10) << 30);
    relaunchAndLogIn();
    EXPECT_EQ(vault().getTotalPics(), 10u);
    EXPECT_EQ(vault().getTotalAudios(), 1u);
    EXPECT_EQ(vault().filesWaitingForRoom(), 0u);
    checkFilesMatchRecords();
}

// A login while one of the vault's folders cannot be read (no right to list it, or to list it and
// look into it; the app as on a phone, without CAP_DAC_OVERRIDE): the files are there, unseen, so
// no record goes and no copy or thumbnail beside them goes. Once the folder can be read again each
// item is where it was, with its own record (its album, its number), and every file is as it was.
TEST_F(VaultKills, ALoginWhileAFolderCannotBeReadKeepsItsRecordsAndCopies) {
    const struct {
        const char* what;
        std::string (*folder)();
        mode_t mode;
    } rows[] = {
        {"pictures, 0000", imageFolderPath, 0000},
        {"pictures, 0300", imageFolderPath, 0300},
        {"videos, 0000", videoFolderPath, 0000},
        {"videos, 0300", videoFolderPath, 0300},
        {"recordings, 0000", audioFolderPath, 0000},
    };
    // Each item's record as the lists show it, and every file of the vault with its size.
    const auto records = [] {
        std::set<std::string> out;
        for (std::int64_t dir = 0; dir < 16; ++dir)
            for (const auto* kind : {"picture", "video", "recording"}) {
                const std::string k = kind;
                const auto rows = k == "picture" ? vault().getAllPicsWithDirId(dir, true)
                                  : k == "video" ? vault().getAllVideosWithDirId(dir, true)
                                                 : vault().getAllAudiosWithDirId(dir, true);
                for (const auto& row : rows.value_or(SafeBoxDataProvider::Objects{}))
                    out.insert(k + " " + row->valueForKey("fileName").asString("") + " in " + std::to_string(dir) + " #" +
                               std::to_string(row->valueForKey("fid").asInt()));
            }
        return out;
    };
    const auto files = [] {
        std::map<std::string, std::uintmax_t> out;
        for (const auto& e : std::filesystem::recursive_directory_iterator(safeBoxRootFolderPath()))
            if (e.is_regular_file() && e.path().string().find("/.coredata/") == std::string::npos)
                out[e.path().string()] = e.file_size();
        return out;
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        fnd::Sandbox::setRoot(fnd::Sandbox::makeTemporaryRoot("vault-unread"));
        ASSERT_TRUE(vault().createAudio(kPassword, kUser));
        ASSERT_EQ(vault().createDirectory("Trip", SafeBoxFileType::kPicture), 0);
        int code = -1;
        ASSERT_TRUE(vault().addPic(picture(40, 30), picture(8, 8), 1, 1, &code));
        ASSERT_NO_FATAL_FAILURE(importVideo("media/clip-2s.mp4", "4D2B.MOV", 2));
        ASSERT_NO_FATAL_FAILURE(saveRecording(0.5));
        relaunchAndLogIn();
        const auto recordsBefore = records();
        const auto filesBefore = files();
        ASSERT_EQ(recordsBefore.size(), 3u);

        const std::string home = fnd::Sandbox::root(), folder = row.folder();
        fnd::Sandbox::setRoot(fnd::Sandbox::makeTemporaryRoot("vault-unread-idle"));  // the store closes
        ASSERT_EQ(::chmod(folder.c_str(), row.mode), 0);
        without_override::run([&] {
            fnd::Sandbox::setRoot(home);
            EXPECT_TRUE(vault().canPlayAudio(kPassword, kUser));
        });
        ASSERT_EQ(::chmod(folder.c_str(), 0700), 0);

        fnd::Sandbox::setRoot(home);
        relaunchAndLogIn();
        EXPECT_EQ(records(), recordsBefore);
        EXPECT_EQ(files(), filesBefore);
        checkFilesMatchRecords();
    }
}
