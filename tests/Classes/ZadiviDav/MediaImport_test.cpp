// Importing from the photo library: the album pickers, the photo and video choosers' selection
// rules, imports with unreadable items, a full device, the app going away and the user quitting,
// the chunked copy, and a stored video that deciphers to the library's bytes.
#include <chrono>
#include <thread>

#include "Device/AssetsLibrary.h"
#include "Foundation/FileManager.h"
#include "Foundation/Format.h"
#include "Foundation/NotificationCenter.h"
#include "MediaScreenTest.h"
#include "TrelvaneWorks/IndicatorView.h"
#include "UI/Application.h"
#include "UI/Label.h"
#include "UI/TableView.h"
#include "ZadiviDav/Controllers/ImageChooseViewController.h"
#include "ZadiviDav/Controllers/VideoChooseViewController.h"
#include "ZadiviDav/Controllers/MediaPickerViewController.h"
#include "Store/Context.h"
#include "Store/PersistentStoreCoordinator.h"
#include "ZadiviDav/Data/AudioEncodeFile.h"
#include "ZadiviDav/Data/SafeBoxDataModel.h"
#include "ZadiviDav/Data/String+SafeBox.h"
#include "ZadiviDav/Views/Media/MediaListView.h"
#include "support/Fixtures.h"

namespace {

// Runs imports from a photo library filled by the tests into the vault, and compares the records,
// files and ticks that remain. A test writes its files, puts them in a library album, opens a
// chooser on it, ticks thumbnails by touch and starts with addFile(); settle() then lets the
// import run out. Tests that step in halfway turn the main loop in small steps instead, until
// enough items are handled or a copy has begun. The chunked copy and the reading of extensions are
// called directly, without a screen.
constexpr std::uint64_t MiB = std::uint64_t(1) << 20;

// Helpers for the tests below. An album has to be in the library before choose() is called for it,
// since the chooser's group is looked up by name and comes back null when there is none.
class MediaImport : public MediaScreenTest {
protected:
    // An album of `photos` pictures and `others` files that are no picture, in that order.
    void album(const std::string& name, int photos, int others = 0) {
        // Each picture is one pixel wider than the one before, so no two in an album are alike.
        // The others are 300 bytes of 'x' under a .jpg name: they can be listed and ticked like
        // photos, but fail when they are read as pictures.
        std::vector<std::string> files;
        for (int i = 0; i < photos; ++i) files.push_back(writeFile(name + std::to_string(i) + ".jpg", jpeg(40 + i, 30)));
        for (int i = 0; i < others; ++i) files.push_back(writeFile(name + "-text" + std::to_string(i) + ".jpg", fnd::Data(300, 'x')));
        ASSERT_TRUE(dev::AssetsLibrary::addToAlbum(name, files));
    }
    // Returns the album of that name, or null when there is none; of several with the same name,
    // the last one listed wins. The block checks its group for null, because the enumeration marks
    // its end with a null group.
    std::shared_ptr<dev::AssetsGroup> group(const std::string& name) {
        std::shared_ptr<dev::AssetsGroup> found;
        dev::AssetsLibrary().enumerateGroupsWithTypes(
            dev::AssetsGroupAll, [&](std::shared_ptr<dev::AssetsGroup> g) { if (g && g->name() == name) found = g; }, nullptr);
        // The result is read only after a turn of the main loop, so that groups delivered there
        // have arrived.
        driver.wait(0);
        return found;
    }
    // The chooser of a library album over the picker, as the picker pushes it.
    template <class Chooser>
    std::shared_ptr<Chooser> choose(const std::string& albumName, std::optional<std::int64_t> dirId) {
        // The picker's type follows the chooser's: videos over the video picker, photos over the
        // image picker. It has to lie under the chooser on the stack, because the way back after
        // an import leaves both screens, which the tests check by looking for the root.
        auto picker = std::make_shared<std::conditional_t<std::is_same_v<Chooser, VideoChooseViewController>, VideoPickerViewController,
                                                          ImagePickerViewController>>();
        picker->setDataDirId(dirId);
        push(picker);
        auto chooser = std::make_shared<Chooser>();
        // Folder, group and kind are set before the push, so that the screen has them when it
        // comes up. The kind is 1 for videos and 0 for photos.
        chooser->setDataDirId(dirId);
        chooser->setAssetGroup(group(albumName));
        chooser->setMediaChoose(std::is_same_v<Chooser, VideoChooseViewController> ? 1 : 0);
        push(chooser);
        // Fills the rows on screen, so tick() finds cells to touch.
        window->layoutIfNeeded();
        return chooser;
    }
    // Ticks item i by touching its thumbnail (scrolling its row into view first).
    void tick(MediaChooseViewController& chooser, int item) {
        // Rows hold four items: item 21 is row 5, column 1. The touch takes the same way as a
        // user's, so the limits apply and a second tick on an item unticks it. A refused tick
        // raises no error here; the tests read selectedItems() to see it.
        ui::TableView& table = chooser.mediaListView().tableViewImage();
        table.scrollToRowAtIndexPath({0, item / 4}, ui::TableViewScrollPosition::None, false);
        // Scrolling alone does not promise a cell for the row; the layout after it does, and the
        // lookup below needs one.
        window->layoutIfNeeded();
        auto cell = std::dynamic_pointer_cast<AlbumContentsCell>(table.cellForRowAtIndexPath({0, item / 4}));
        ASSERT_TRUE(cell);
        tap(centreOf(*cell->arrayThumbs()[std::size_t(item % 4)]));
    }
    // The text of the warning on show, or an empty string when there is no bubble, it is hidden,
    // or it has no label. A missing warning thus fails as a plain text difference.
    std::string bubble(MediaChooseViewController& c) {
        auto* b = c.warningBubble();
        return b && !b->isHidden() && b->lblIndicator() ? b->lblIndicator()->text() : std::string();
    }
    // Runs the main loop until the import has handled `items` items (or it ended).
    void runUntilHandled(MediaChooseViewController& c, int items) {
        // At most 4000 turns with a pause of 1 ms or more, so about four seconds at the least
        // before giving up. It can return with fewer items handled, or with more when the import
        // runs on between two looks, so callers check the count as a range.
        for (int i = 0; i < 4000 && c.currentLoadingItem() < items && (c.isImportLoopRunning() || c.isImportingItem()); ++i) {
            driver.wait(0);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
    // Taken around an import that fails or is cancelled, to show that it left nothing in the
    // folder.
    static std::size_t filesIn(const std::string& folder) { return fnd::FileManager::contentsOfDirectory(folder).size(); }
    // Records of videos in a vault folder, written in one go beside the data layer (their files do
    // not matter to the counting).
    void addVideoRows(int n, std::int64_t folder) {
        // Opens the vault's SQLite file through a second coordinator. Hundreds of records then
        // cost one save instead of hundreds of imports, but the vault's data layer is not told of
        // them.
        auto coordinator = std::make_shared<store::PersistentStoreCoordinator>(safeBoxCurrentModel());
        ASSERT_TRUE(coordinator->addPersistentStore(store::kSQLiteStoreType, "", fnd::path::join(coreDataFolderPath(), "SafeBox.sqlite"),
                                                    {}, nullptr));
        store::Context context(coordinator);
        for (int i = 0; i < n; ++i) {
            auto v = context.insertNewObject("VideoInfos");
            v->setValue(static_cast<long long>(1000 + i), "fid");
            v->setValue(static_cast<long long>(folder), "dirId");
            v->setValue("v" + std::to_string(i) + ".mp4", "fileName");
            v->setValue(fnd::Clock::now(), "createTime");
            v->setValue(1.0, "duration");
        }
        // Nothing reaches the file before this save.
        ASSERT_TRUE(context.save());
    }
    // Returns the id of the first video folder, making one if the vault has none. A failed listing
    // counts as empty in the first look; the second look expects a folder to be there.
    std::int64_t videoFolder() {
        if (vault().getAllDirectoriesWithFileType(SafeBoxFileType::kVideo, true).value_or(SafeBoxDataProvider::Objects{}).empty())
            vault().createDirectory("Videos", SafeBoxFileType::kVideo);
        return vault().getAllDirectoriesWithFileType(SafeBoxFileType::kVideo, true)->front()->valueForKey("dirId").asInt();
    }
};

TEST_F(MediaImport, PickersListTheAlbumsWithItemsOfTheirKind) {
    album("A", 3);
    // B holds only movies and C nothing at all, so B may appear only in the video picker and C in
    // neither.
    ASSERT_TRUE(dev::AssetsLibrary::addToAlbum("B", {fixturePath("media/clip-2s.mp4"), fixturePath("media/clip-1.5s.avi")}));
    album("C", 0);
    album("D", 5);
    const struct {
        std::shared_ptr<MediaPickerViewController> picker;
        std::vector<std::string> rows;
    } cases[] = {
        {std::make_shared<ImagePickerViewController>(), {"A (3)", "D (5)"}},
        {std::make_shared<VideoPickerViewController>(), {"B (2)"}},
    };
    for (const auto& c : cases) {
        push(c.picker);
        std::vector<std::string> rows;
        // The picker is asked for its rows directly as the table's data source, so rows outside
        // the screen are compared too.
        for (int r = 0; r < c.picker->numberOfRowsInSection(c.picker->imagePick().tvAblum(), 0); ++r)
            rows.push_back(c.picker->cellForRowAtIndexPath(c.picker->imagePick().tvAblum(), {0, r})->textLabel()->text());
        EXPECT_EQ(rows, c.rows);
        nav->popViewControllerAnimated(false);
    }
    // Denied photos: the picker goes without a word.
    dev::AssetsLibrary::setAuthorizationStatus(dev::AuthorizationStatus::Denied);
    // Denied access is tried last, after the pickers that need the library have been read. The
    // turn of the main loop that follows lets the picker take itself off the stack.
    push(std::make_shared<ImagePickerViewController>());
    driver.wait(1);
    EXPECT_EQ(nav->topViewController(), root.get());
    EXPECT_TRUE(driver.alertButtons().empty());
}

// The whole road: picker, album, ticks, Import; the photos go into the vault album and the screen
// that opened the picker comes back.
TEST_F(MediaImport, PhotosImportFromThePickerAndTheOpenerComesBack) {
    album("Trip", 3);
    auto picker = std::make_shared<ImagePickerViewController>();
    picker->setDataDirId(0);  // the default album
    push(picker);
    ASSERT_TRUE(driver.tap("Trip (3)")) << driver.lastError();
    // A plain pointer: the navigation stack owns this chooser. It must not be used once the
    // prompt's button has gone back, and the checks after that ask only the stack and the vault.
    auto* chooser = dynamic_cast<ImageChooseViewController*>(nav->topViewController());
    ASSERT_TRUE(chooser);
    window->layoutIfNeeded();
    tick(*chooser, 0);
    tick(*chooser, 2);
    EXPECT_EQ(chooser->lblNumOfImageChoose().text(), fnd::format(text("You already have chosen %d / 20 pictures"), {2L}));
    ASSERT_TRUE(driver.tap(text("Import")));
    ASSERT_TRUE(settle());
    EXPECT_EQ(vault().getTotalPicsWithDirId(0), 2u);
    // The first quiet import ends with the important prompt; its button goes back.
    ASSERT_TRUE(driver.expect(text("Important Prompt")));
    ASSERT_TRUE(driver.pressAlertButton(text("I know it")));
    driver.wait(1);
    EXPECT_EQ(nav->topViewController(), root.get());
    // The count of handled items stays at 2 after an import that ran to its end. Only the flag
    // checked next tells an interrupted import from a finished one.
    EXPECT_EQ(vault().getInterruptExecutImage(), 2);
    EXPECT_FALSE(vault().getInterruptOperation());
}

TEST_F(MediaImport, TwentyPhotosATimeAndUnreadableOnesAreCountedAndReported) {
    album("Many", 22);
    auto chooser = choose<ImageChooseViewController>("Many", 0);
    // The twenty-first tick, item 20, is the one refused.
    for (int i = 0; i < 21; ++i) tick(*chooser, i);
    EXPECT_EQ(chooser->selectedItems().size(), 20u);
    EXPECT_EQ(bubble(*chooser), text("Sorry! 20 pictures each time"));
    // Unticking item 3 leaves 19, so item 21 fits and the count is 20 again.
    tick(*chooser, 3);   // unticked
    tick(*chooser, 21);  // room again
    EXPECT_EQ(chooser->selectedItems().size(), 20u);
    EXPECT_TRUE(chooser->selectedItems().count(21));

    album("Mixed", 4, 1);
    chooser = choose<ImageChooseViewController>("Mixed", 0);
    // With nothing ticked the call only shows the bubble.
    chooser->addFile();
    EXPECT_EQ(bubble(*chooser), text("Please choose the photos you want to import"));
    // Items 0 to 3 are pictures, item 4 is the file that is none.
    for (int i = 0; i < 5; ++i) tick(*chooser, i);
    const std::uint32_t before = vault().getTotalPicsWithDirId(0);
    chooser->addFile();
    ASSERT_TRUE(settle());
    // Of five ticked items four are stored and one is counted as broken. The broken one loses its
    // tick as well, since it was handled; only items that the import never finished with keep
    // theirs.
    EXPECT_EQ(vault().getTotalPicsWithDirId(0), before + 4);
    EXPECT_EQ(chooser->numOfBrokenPhotos(), 1);
    EXPECT_TRUE(chooser->selectedItems().empty());
    EXPECT_TRUE(driver.expect(fnd::format(text("Done rolling photos, but %d of photos can not be rolled.If your photos are very "
                                               "privace, please delete the rolled photos"),
                                          {1L})));
}

TEST_F(MediaImport, AFullDeviceStopsTheImportWithOneAlert) {
    album("Five", 5);
    auto chooser = choose<ImageChooseViewController>("Five", 0);
    for (int i = 0; i < 5; ++i) tick(*chooser, i);
    // Room for two photos' files (each photo's own file is its last): the third meets a full device.
    setFreeSpaceProbe([] {
        // Free space is worked out from the files already stored, not from how often the probe is
        // asked. So it drops from 10 GiB to 0 after the second photo, however many times the
        // import looks.
        const bool full = fnd::FileManager::contentsOfDirectory(imageFolderPath()).size() >= 2;
        return std::optional<std::uint64_t>(full ? 0 : std::uint64_t(10) << 30);
    });
    chooser->addFile();
    ASSERT_TRUE(settle());
    EXPECT_EQ(vault().getTotalPicsWithDirId(0), 2u);
    // The list is exactly one button long, so a second button on the alert would fail the check.
    EXPECT_EQ(driver.alertButtons(), (std::vector<std::string>{text("I know it")}));
    EXPECT_TRUE(driver.expect(text("Not have enough space")));
    EXPECT_EQ(chooser->selectedItems(), (std::set<int>{3, 4}));  // the third left, the rest stay ticked
}

TEST_F(MediaImport, GoingToTheBackgroundMidImportLeavesTheInterruptedRecord) {
    album("Ten", 10);
    auto chooser = choose<ImageChooseViewController>("Ten", 0);
    for (int i = 0; i < 10; ++i) tick(*chooser, i);
    chooser->addFile();
    runUntilHandled(*chooser, 3);
    // Posting the notification is enough to stop the import; the test itself never leaves the
    // foreground.
    fnd::NotificationCenter::defaultCenter().post(ui::ApplicationDidEnterBackgroundNotification);
    ASSERT_TRUE(settle());
    EXPECT_TRUE(vault().getInterruptOperation());
    EXPECT_EQ(vault().getInterruptTotalImage(), 10);
    // An optional, because 0 is a real folder id, the default album, and has to differ from no
    // folder recorded.
    EXPECT_EQ(vault().getInterruptDirId(), std::optional<std::int64_t>(0));
    const int done = vault().getInterruptExecutImage();
    EXPECT_GE(done, 3);
    EXPECT_LT(done, 10);  // it stopped after the item in hand
    // The record has to agree with the vault: a count ahead of the stored photos would name items
    // as done that are not there.
    EXPECT_EQ(int(vault().getTotalPicsWithDirId(0)), done);
}

// Every item fails, and the user quits in the middle: the loop stops after the item in hand, and
// the way back, asked for while it ran, follows its end (nothing waits on anything).
TEST_F(MediaImport, QuittingWhileItemsFailEndsTheImportAndGoesBack) {
    // No pictures and twelve unreadable files, so every item takes the failing way.
    album("Broken", 0, 12);
    auto chooser = choose<ImageChooseViewController>("Broken", 0);
    for (int i = 0; i < 12; ++i) tick(*chooser, i);
    chooser->addFile();
    runUntilHandled(*chooser, 2);
    chooser->btnUpdateCancelClick();
    // The cancel button asks first; this answer is what quits and asks for the way back.
    ASSERT_TRUE(driver.pressAlertButton(text("quit improting")));
    ASSERT_TRUE(settle());
    driver.wait(1);
    // Fewer than 12 handled shows that the loop was cut short and did not just run out of items.
    // The chooser has left the stack by now, and the shared pointer held here keeps it alive for
    // these reads.
    EXPECT_LT(chooser->currentLoadingItem(), 12);
    EXPECT_FALSE(chooser->isImportLoopRunning());
    EXPECT_EQ(nav->topViewController(), root.get());
    EXPECT_EQ(vault().getTotalPicsWithDirId(0), 0u);
}

TEST_F(MediaImport, TheChunkedCopyReadsAMiBAtATimeAndSucceedsOnlyWhole) {
    // Two and a half chunks: 2,621,440 bytes, so that the last read with data is a short one.
    const std::uint64_t size = MiB * 5 / 2;
    const std::string path = fnd::path::join(fnd::Sandbox::tmp(), "copy");
    std::vector<std::size_t> reads;
    std::optional<std::uint64_t> failAt;
    // The reader's contract: it puts up to length bytes from offset into the buffer and returns
    // how many. Zero means the end, unless *failed is set, which makes it an error; a copy that
    // looked only at the count would take an error for the end.
    auto read = [&](std::uint8_t* buffer, std::uint64_t offset, std::size_t length, bool* failed) -> std::size_t {
        // Any read reaching beyond failAt fails. With 1.5 MiB the first chunk, up to 1 MiB,
        // succeeds and the second, up to 2 MiB, does not.
        if (failAt && offset + length > *failAt) {
            *failed = true;
            reads.push_back(0);
            return 0;
        }
        const std::size_t n = std::size_t(std::min<std::uint64_t>(length, size > offset ? size - offset : 0));
        // Fills the bytes with the number of the chunk they belong to: 0, 1, then 2.
        std::fill(buffer, buffer + n, std::uint8_t(offset >> 20));
        reads.push_back(n);
        return n;
    };
    // The quit check may be null, for a copy that cannot be stopped.
    EXPECT_TRUE(MediaChooseViewController::copyInChunks(read, size, path, nullptr));
    // The last entry is the read that returns nothing: the copy goes on until the reader reports
    // the end, and does not stop at the size it was told.
    EXPECT_EQ(reads, (std::vector<std::size_t>{MiB, MiB, MiB / 2, 0}));
    EXPECT_EQ(fnd::FileManager::fileSize(path), size);

    const struct {
        std::optional<std::uint64_t> failAt;
        int quitAfter;  // chunks, -1 never
        std::uint64_t claimed;
    } failures[] = {
        {MiB * 3 / 2, -1, size},  // a read error is no end
        {std::nullopt, 1, size},  // the user quit
        {std::nullopt, -1, size + 1},  // fewer bytes than the asset says
    };
    for (const auto& f : failures) {
        failAt = f.failAt;
        int chunks = 0;
        // A quitAfter of 1 answers yes at the first question; -1 never does, as the comparison
        // fails before the count is raised. Only the result is compared here, while the import
        // tests below check that no file stays behind.
        EXPECT_FALSE(MediaChooseViewController::copyInChunks(read, f.claimed, path, [&] { return f.quitAfter >= 0 && ++chunks >= f.quitAfter; }));
    }
}

TEST_F(MediaImport, ALibraryAddressKeepsItsExtensionOnlyWhenItIsShortAndPlain) {
    const struct {
        const char* url;
        std::optional<std::string> ext;
    } cases[] = {
        {"assets-library://asset/asset.MOV?id=1&ext=MOV", "MOV"},
        {"assets-library://asset/asset.mp4?id=2&ext=mp4", "mp4"},
        {"assets-library://asset/asset.m4v2x?id=3", "m4v2x"},
        {"assets-library://asset/asset.toolong?id=4", std::nullopt},
        {"assets-library://asset/asset.m%2Fv?id=5", std::nullopt},
        {"assets-library://asset/asset.a%20b?id=6", std::nullopt},
        {"assets-library://asset/asset?id=7", std::nullopt},
        {"assets-library://asset/asset.?id=8", std::nullopt},
        {"assets-library://asset.dir/asset?id=9", std::nullopt},
    };
    // The extension comes from the path, not the query: the third address has no ext parameter and
    // still gives "m4v2x". Upper case is kept, five characters pass and seven do not, a percent
    // escape rules it out, and a dot in the host part does not count.
    for (const auto& c : cases) EXPECT_EQ(MediaChooseViewController::extensionOfAssetURL(c.url), c.ext) << c.url;
}

TEST_F(MediaImport, VideoTicksStopAtTwentyAndAtFiveHundredInTheAlbum) {
    const std::int64_t folder = videoFolder();
    // One clip listed 22 times gives 22 separate items to tick.
    std::vector<std::string> clips(22, fixturePath("media/clip-2s.mp4"));
    ASSERT_TRUE(dev::AssetsLibrary::addToAlbum("Clips", clips));
    auto chooser = choose<VideoChooseViewController>("Clips", folder);
    for (int i = 0; i < 21; ++i) tick(*chooser, i);
    EXPECT_EQ(chooser->selectedItems().size(), 20u);
    EXPECT_EQ(bubble(*chooser), text("Sorry! 20 videos each time"));
    // The limit of twenty is tried first, while the folder is empty. With 495 videos in it the
    // album's limit would be met before the twentieth tick.
    nav->popToRootViewControllerAnimated(false);

    // 495 records and five ticks make 500, so the sixth tick is refused, with a different message
    // from the one for twenty.
    addVideoRows(495, folder);
    chooser = choose<VideoChooseViewController>("Clips", folder);
    for (int i = 0; i < 6; ++i) tick(*chooser, i);
    EXPECT_EQ(chooser->selectedItems().size(), 5u);
    EXPECT_EQ(bubble(*chooser), text("You can only import 500 photos in each ablum"));
}

// The stored video deciphers to the library file's bytes; a read error in the middle of the next
// copy stores nothing and leaves no file.
TEST_F(MediaImport, AnImportedVideoDeciphersToTheLibrarysBytes) {
    const std::int64_t folder = videoFolder();
    fnd::Data big = *fnd::FileManager::readFile(fixturePath("media/clip-2s.mp4"));
    // A free box after the movie makes it 2.5 MiB: still the same video.
    const std::uint32_t pad = std::uint32_t(MiB * 5 / 2 - big.size());
    // Box sizes are big-endian, so the highest byte goes first.
    for (int i = 3; i >= 0; --i) big.push_back(std::uint8_t(pad >> (8 * i)));
    for (char c : std::string("free")) big.push_back(std::uint8_t(c));
    big.resize(MiB * 5 / 2, 0);
    const std::string bigFile = writeFile("big.mp4", big);
    ASSERT_TRUE(dev::AssetsLibrary::addToAlbum("Clips", {fixturePath("media/clip-2s.mp4"), bigFile}));
    auto chooser = choose<VideoChooseViewController>("Clips", folder);
    ASSERT_EQ(chooser->assets().size(), 2u);
    // Set for the second clip alone: its first 1 MiB chunk can be read and its second, which
    // crosses 1.5 MiB, fails. The first clip imports undisturbed.
    dev::AssetsLibrary::failReadsFrom(chooser->assets()[1]->url(), MiB * 3 / 2);
    tick(*chooser, 0);
    chooser->addFile();
    ASSERT_TRUE(settle());
    auto videos = vault().getAllVideosWithDirId(folder, true).value_or(SafeBoxDataProvider::Objects{});
    ASSERT_EQ(videos.size(), 1u);
    EXPECT_DOUBLE_EQ(videos[0]->valueForKey("duration").asDouble(), chooser->assets()[0]->duration());
    const std::string stored = fnd::path::join(videoFolderPath(), videos[0]->valueForKey("fileName").asString(""));
    EXPECT_EQ(fnd::path::extension(stored), "mp4");
    // Starts at -1, so the 0 checked below has to have been written by the call.
    int error = -1;
    EXPECT_EQ(AudioEncodeFile::audioConvertorWithPath(stored, kKey, 2, &error), fnd::FileManager::readFile(fixturePath("media/clip-2s.mp4")));
    EXPECT_EQ(error, 0);

    // The first import ended with the prompt, and its button takes the chooser off the stack. It
    // has to be answered before a new chooser is pushed.
    ASSERT_TRUE(driver.pressAlertButton(text("I know it")));
    driver.wait(1);
    chooser = choose<VideoChooseViewController>("Clips", folder);
    tick(*chooser, 1);
    // Counted after the first import, so the file of the stored video is part of the number.
    const std::size_t filesBefore = filesIn(videoFolderPath());
    chooser->addFile();
    ASSERT_TRUE(settle());
    EXPECT_EQ(vault().getAllVideosWithDirId(folder, true)->size(), 1u);
    EXPECT_EQ(filesIn(videoFolderPath()), filesBefore);
    EXPECT_EQ(chooser->selectedItems(), (std::set<int>{1}));  // not handled: still ticked
}

// The user cancels while a long copy runs: it stops at the next 1 MiB and leaves no file.
TEST_F(MediaImport, CancellingInTheMiddleOfACopyLeavesNoFile) {
    const std::int64_t folder = videoFolder();
    fnd::Data movie = *fnd::FileManager::readFile(fixturePath("media/clip-2s.mp4"));
    // 64 chunks of 1 MiB make the copy long enough to be caught while it runs.
    const std::uint64_t total = 64 * MiB;
    const std::uint32_t pad = std::uint32_t(total - movie.size());
    for (int i = 3; i >= 0; --i) movie.push_back(std::uint8_t(pad >> (8 * i)));
    for (char c : std::string("free")) movie.push_back(std::uint8_t(c));
    movie.resize(total, 0);
    ASSERT_TRUE(dev::AssetsLibrary::addToAlbum("Long", {writeFile("long.mp4", movie)}));
    auto chooser = choose<VideoChooseViewController>("Long", folder);
    tick(*chooser, 0);
    chooser->addFile();
    // Once the copy has begun, the cancel button.
    bool copying = false;
    // Polls for up to 20000 turns, with a pause of 200 microseconds after each miss, until some
    // file in the temporary folder has bytes in it. The main loop is turned each time, because the
    // import needs it to get as far as the copy.
    for (int i = 0; i < 20000 && !copying; ++i) {
        driver.wait(0);
        // The plain copy is made in the vault's temporary folder.
        for (const auto& name : fnd::FileManager::contentsOfDirectory(mediaFolderPath()))
            copying = copying || fnd::FileManager::fileSize(fnd::path::join(mediaFolderPath(), name)) > 0;
        if (!copying) std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    // Without a copy under way the checks below would pass and prove nothing, so the test stops
    // here.
    ASSERT_TRUE(copying);
    // The click alone stops the copy: the question it raises is not answered in this test, and its
    // text is still on the screen after settle().
    chooser->btnUpdateCancelClick();
    ASSERT_TRUE(settle());
    EXPECT_TRUE(driver.expect(text("Do you want to cancel import videos")));
    // Both folders have to be empty, the one for stored videos and the one where the plain copy
    // was growing.
    EXPECT_EQ(filesIn(videoFolderPath()), 0u);
    EXPECT_EQ(filesIn(mediaFolderPath()), 0u);
    EXPECT_TRUE(vault().getAllVideosWithDirId(folder, true)->empty());
    // A cancelled item was not handled, so it keeps its tick and the user could start again.
    EXPECT_EQ(chooser->selectedItems(), (std::set<int>{0}));
}

}  // namespace
