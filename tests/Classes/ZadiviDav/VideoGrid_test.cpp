// The vault's videos: the folder made on the first visit, videos chosen in the library or recorded
// (what enters the vault's names, what a video without duration leaves behind, when the delete
// prompt comes), playing from one plain copy, a copy that does not decipher whole, and exporting
// one video with its done question and what a peer reads of the exported file.
#include "AlbumScreenTest.h"
#include "AppShell/Configuration.h"
#include "AppShell/FeatureCount.h"
#include "Device/SystemVersion.h"
#include "UI/Application.h"
#include "UI/Button.h"
#include "UI/Label.h"
#include "UI/MoviePlayerViewController.h"
#include "ZadiviDav/Controllers/VideoShowViewController.h"
#include "support/Fixtures.h"
#include "support/Shell.h"

namespace {

int videoCounted(int event) { return FeatureCount::sharedFetureCount().counts()[std::size_t(FeatureCount::slotOf(event))]; }

class VideoGrid : public AlbumScreenTest {
protected:
    std::shared_ptr<VideoShowViewController> openVideos() {
        auto videos = std::make_shared<VideoShowViewController>();
        push(videos);
        window->layoutIfNeeded();
        return videos;
    }
    // Chooses a fixture video in the system picker, from a library album of its own.
    void storeClip(VideoShowViewController& videos, const std::string& fixture) {
        const std::string album = "Album of " + fixture;
        ASSERT_TRUE(dev::AssetsLibrary::addToAlbum(album, {fixturePath("media/" + fixture)}));
        videos.importVideosWithNoLocation();
        driver.wait(1);
        ASSERT_TRUE(driver.tap(album + " (1)")) << driver.lastError();
        ASSERT_TRUE(driver.tap(fixture)) << driver.lastError();
        driver.wait(1);
        EXPECT_EQ(nav->presentedViewController(), nullptr);
        dismissPrompts();
    }
    // Answers the prompts after a store with their first button.
    void dismissPrompts() {
        driver.wait(1);
        for (int i = 0; i < 3 && !driver.alertButtons().empty(); ++i) ASSERT_TRUE(driver.pressAlertButton(driver.alertButtons().front()));
    }
    std::vector<std::string> storedVideos() {
        std::vector<std::string> names;
        for (const auto& folder : vault().getAllDirectoriesWithFileType(SafeBoxFileType::kVideo, true).value_or(SafeBoxDataProvider::Objects{}))
            for (const auto& v : vault().getAllVideosWithDirId(folder->valueForKey("dirId").asInt(0), true).value_or(SafeBoxDataProvider::Objects{}))
                names.push_back(v->valueForKey("fileName").asString(""));
        return names;
    }
    void select(VideoShowViewController& videos, std::vector<int> items) {
        videos.changeEditCancelStatus();
        for (int i : items) tapItem(videos, i);
    }
    static std::string plainCopy(const std::string& name) { return fnd::path::join(mediaFolderPath(), name); }
};

TEST_F(VideoGrid, TheFirstVisitMakesTheFolderAndShowsTheGuide) {
    auto videos = openVideos();
    const auto folders = vault().getAllDirectoriesWithFileType(SafeBoxFileType::kVideo, true).value_or(SafeBoxDataProvider::Objects{});
    ASSERT_EQ(folders.size(), 1u);
    EXPECT_EQ(folders[0]->valueForKey("dirName").asString(""), text("My video"));
    EXPECT_FALSE(videos->mediaListView().imgvBg().isHidden());
    EXPECT_TRUE(videos->mediaListView().tableViewImage().isHidden());
    EXPECT_TRUE(videos->mediaListView().btnTopRight()->isHidden());
}

// The picked file's extension names the vault's file only when it is short and plain; a file that
// is no video is not stored and leaves nothing behind, and only a stored video brings the prompt;
// the picker's plain copy goes in every case.
TEST_F(VideoGrid, PickedFilesEnterTheVaultOnlyAsVideosWithPlainNames) {
    auto videos = openVideos();
    const fnd::Data clip = *fnd::FileManager::readFile(fixturePath("media/clip-2s.mp4"));
    const struct {
        const char* picked;
        bool video;
        const char* extension;  // of the stored name; null when nothing is stored
    } cases[] = {
        {"a.mp4", true, "mp4"},
        {"b.m4v%2F", true, "MOV"},
        {"c.toolong", true, "MOV"},
        {"d", true, "MOV"},
        {"e.mov", false, nullptr},
    };
    for (const auto& c : cases) {
        const std::size_t before = storedVideos().size();
        const std::string picked = writeFile(c.picked, c.video ? clip : fnd::Data(500, 'v'));
        videos->saveVideoWithUrl(picked);
        driver.wait(1);
        const auto stored = storedVideos();
        EXPECT_FALSE(fnd::FileManager::fileExists(picked)) << c.picked;
        if (!c.extension) {
            EXPECT_EQ(stored.size(), before) << c.picked;
            EXPECT_TRUE(driver.alertButtons().empty()) << c.picked;
            continue;
        }
        ASSERT_EQ(stored.size(), before + 1) << c.picked;
        EXPECT_EQ(fnd::path::extension(stored.back()), c.extension) << c.picked;
        dismissPrompts();
    }
    // Only the stored videos' files are in the vault's video folder.
    EXPECT_EQ(fnd::FileManager::contentsOfDirectory(videoFolderPath()).size(), 4u);
}

// A video recorded with the camera is stored without the prompt to delete the library's copy,
// counted when the user takes part in the usage programme.
TEST_F(VideoGrid, ARecordedVideoIsStoredWithoutTheDeletePrompt) {
    vault().setAddFileTimes(3);  // the advice to export is used up
    Configuration::setObject(fnd::Value(true), "KeyJoinUserExperience");
    auto videos = openVideos();
    ui::ImagePickerController::queueCameraShot(fixturePath("media/clip-2s.mp4"));
    const int before = videoCounted(10016);
    videos->captureToSaveItem();
    driver.wait(1);
    ASSERT_TRUE(driver.tap("Record"));
    driver.wait(1);
    EXPECT_EQ(storedVideos().size(), 1u);
    EXPECT_TRUE(driver.alertButtons().empty());
    EXPECT_EQ(videoCounted(10016), before + 1);
    EXPECT_EQ(nav->presentedViewController(), nullptr);
    EXPECT_EQ(videos->itemInfos().size(), 1u);

    storeClip(*videos, "clip-1.5s.avi");  // from the library: the prompt comes
    videos->saveVideoWithUrl(writeFile("f.mp4", *fnd::FileManager::readFile(fixturePath("media/clip-2s.mp4"))));
    driver.wait(1);
    EXPECT_EQ(alertMessage(), text("If your videos are very privace, please delete the rolled videos"));
}

// The first play deciphers a plain copy, the second plays that copy: the player shows the frame
// and the time and finishes at the end.
TEST_F(VideoGrid, PlayingTwiceDeciphersOnce) {
    auto videos = openVideos();
    storeClip(*videos, "clip-3s-turned.mov");
    ASSERT_TRUE(settle());
    const std::string name = storedVideos()[0];
    for (int play = 0; play < 2; ++play) {
        tapItem(*videos, 0);
        ASSERT_TRUE(settle());
        auto* player = videos->player();
        ASSERT_TRUE(player) << play;
        EXPECT_EQ(nav->presentedViewController(), player);
        EXPECT_EQ(player->durationLabel()->text(), "00:03");
        EXPECT_TRUE(player->frameView()->image());
        EXPECT_FALSE(vault().canAutoLock());
        driver.wait(1.2);
        EXPECT_EQ(player->elapsedLabel()->text(), "00:01");
        driver.wait(3);
        EXPECT_EQ(nav->presentedViewController(), nullptr) << play;
        EXPECT_TRUE(vault().canAutoLock());
        // The stored video goes: only the plain copy can play the second time.
        fnd::FileManager::removeItem(fnd::path::join(videoFolderPath(), name));
    }
    EXPECT_TRUE(fnd::FileManager::fileExists(plainCopy(name)));
}

// A stored video cut short, or one asked for after the vault locked, is never played: no plain
// copy is left, and the user is told.
TEST_F(VideoGrid, AVideoThatDoesNotDecipherWholeIsNotPlayed) {
    auto videos = openVideos();
    storeClip(*videos, "clip-2s.mp4");
    ASSERT_TRUE(settle());
    const std::string name = storedVideos()[0];
    const std::string stored = fnd::path::join(videoFolderPath(), name);
    const fnd::Data whole = *fnd::FileManager::readFile(stored);
    for (bool locked : {false, true}) {
        if (locked) {
            fnd::FileManager::writeFile(stored, whole);
            vault().setDefaultAudioName(std::nullopt);
        } else {
            fnd::FileManager::writeFile(stored, fnd::Data(whole.begin(), whole.end() - 40));
        }
        tapItem(*videos, 0);
        ASSERT_TRUE(settle());
        EXPECT_EQ(videos->player(), nullptr) << locked;
        EXPECT_EQ(alertMessage(), text("Video play fail")) << locked;
        EXPECT_FALSE(fnd::FileManager::fileExists(plainCopy(name))) << locked;
        ASSERT_TRUE(driver.pressAlertButton(text("I know")));
    }
    vault().setDefaultAudioName(std::string(kKey));
}

// The exported video is the original's bytes, as long as the original for a peer; the done
// question's Cancel keeps the video, its Delete removes it.
TEST_F(VideoGrid, AnExportedVideoIsTheOriginalAndTheDoneQuestionDeletesOnlyOnDelete) {
    auto videos = openVideos();
    storeClip(*videos, "clip-2s.mp4");
    ASSERT_TRUE(settle());
    const std::string name = storedVideos()[0];
    for (const char* answer : {"Cancel", "Delete"}) {
        select(*videos, {0});
        press(videos->mediaListView().btnMiddle());
        ASSERT_TRUE(driver.pressAlertButton(text("Export to Cameraroll")));
        ASSERT_TRUE(settle());
        driver.wait(1);
        EXPECT_EQ(driver.alertButtons(), (std::vector<std::string>{text("Cancel"), text("Delete")}));
        const int deleted = videoCounted(10023);
        ASSERT_TRUE(driver.pressAlertButton(text(answer)));
        driver.wait(1);
        const bool kept = std::string(answer) == "Cancel";
        EXPECT_EQ(storedVideos().size(), kept ? 1u : 0u) << answer;
        EXPECT_EQ(fnd::FileManager::fileExists(fnd::path::join(videoFolderPath(), name)), kept) << answer;
        EXPECT_EQ(videoCounted(10023), deleted + (kept ? 0 : 1)) << answer;
        EXPECT_FALSE(videos->isEditMode());
    }
    EXPECT_TRUE(vault().canAutoLock());
    const std::string original = fixturePath("media/clip-2s.mp4");
    std::vector<std::string> saved;
    for (const auto& f : fnd::FileManager::contentsOfDirectory(dev::AssetsLibrary::folderPath()))
        if (f != "Library.plist") saved.push_back(fnd::path::join(dev::AssetsLibrary::folderPath(), f));
    // The library's copies: the one chosen at first and the two exported, all the original's.
    EXPECT_EQ(dev::AssetsLibrary::numberOfAssetsInGroup("Saved Photos"), 2);
    ASSERT_EQ(saved.size(), 3u);
    for (const auto& file : saved) {
        EXPECT_EQ(fnd::FileManager::readFile(file), fnd::FileManager::readFile(original));
        const auto duration = [](const std::string& path) {
            return shell::output("mediainfo --Inform='General;%Duration%' '" + path + "'");
        };
        EXPECT_EQ(duration(file), duration(original));
    }
}

// Exporting wants exactly one video; a stored file the saved photos refuse ends the export with
// its message, and the task and the inactivity lock end with it.
TEST_F(VideoGrid, OneVideoAtATimeAndARefusedCopyIsTold) {
    auto videos = openVideos();
    storeClip(*videos, "clip-2s.mp4");
    // A record whose file is no video: what a damaged or foreign file would give.
    const std::string bogus = fnd::path::join(videoFolderPath(), "bogus.mov");
    fnd::FileManager::writeFile(bogus, fnd::Data(3000, 'z'));
    ASSERT_EQ(vault().addVideoWithFilePath(bogus, jpeg(16, 16), videos->dirId(), 2, 2.0, std::nullopt), 0);
    videos->setDataChanged(true);
    videos->viewWillAppear(false);
    ASSERT_TRUE(settle());
    const int bogusIndex = itemNames(*videos)[0] == "bogus.mov" ? 0 : 1;
    select(*videos, {0, 1});
    EXPECT_FALSE(videos->mediaListView().btnMiddle().isEnabled());
    tapItem(*videos, 1 - bogusIndex);  // the real one unticked
    EXPECT_TRUE(videos->mediaListView().btnMiddle().isEnabled());
    vault().setCanAutoLock(false);
    press(videos->mediaListView().btnMiddle());
    ASSERT_TRUE(driver.pressAlertButton(text("Export to Cameraroll")));
    ASSERT_TRUE(settle());
    driver.wait(1);
    EXPECT_EQ(alertMessage(), text("Export video fail"));
    EXPECT_EQ(loadingText(*videos), "");
    EXPECT_TRUE(vault().canAutoLock());
    EXPECT_FALSE(videos->isWorking());
    EXPECT_EQ(dev::AssetsLibrary::numberOfAssetsInGroup("Saved Photos"), std::nullopt);
}

}  // namespace
