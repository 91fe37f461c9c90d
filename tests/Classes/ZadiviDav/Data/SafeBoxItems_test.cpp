// Folders, the default album and the four kinds of item.
#include <bit>

#include "Device/MediaAsset.h"
#include "Foundation/Clock.h"
#include "Foundation/NotificationCenter.h"
#include "SafeBoxTestSupport.h"
#include "support/Fixtures.h"
#include "ZadiviDav/Data/AudioEncodeFile.h"
#include "ZadiviDav/Data/Data+SafeBox.h"
#include "ZadiviDav/Data/Image+SafeBox.h"

namespace {

// Drives the vault's folders, pictures, videos, recordings and notes through their add, change and
// remove calls, then checks the answered code, the stored row and the files on disk against each
// other. Storing an item needs a held key, so the item tests call open() first and lock again to
// see the refusal; folders need none. Code 0 is success, 2 missing or unusable data, 5 no folder
// given, 28 no space, and 32 a locked vault or a refused save, among others. The literal is split
// before abc because the hex escape would take those letters as further digits.
constexpr const char* kKeyText = "k3Y\x01\x7f" "abc";

class SafeBoxItemsTest : public SafeBoxTest {
protected:
    void SetUp() override {
        SafeBoxTest::SetUp();
        // Time stands still until a test advances it, which makes differences between stored times
        // exact. It is set before the vault is started.
        fnd::Clock::useVirtual(fnd::Date{400000000});
        vault();  // started: the vault's folders exist
    }
    // The virtual clock is static state and would otherwise stay frozen for whatever test runs
    // next.
    void TearDown() override {
        fnd::Clock::useReal();
        SafeBoxTest::TearDown();
    }
    // Holding a key is all it takes to unlock the vault, so no password is set up here. The same
    // call with std::nullopt locks it again.
    static void open() { vault().setDefaultAudioName(std::string(kKeyText)); }
    // Keeps the order of the list, which the album tests compare. A query without a result counts
    // as an empty list.
    static std::vector<std::string> names(const std::optional<SafeBoxDataProvider::Objects>& dirs) {
        std::vector<std::string> out;
        for (const auto& d : dirs.value_or(SafeBoxDataProvider::Objects{})) out.push_back(d->valueForKey("dirName").asString(""));
        return out;
    }
    // A stored picture has one file in each of the three folders, so it counts as 3 here, and 0
    // means that a failed add left nothing behind.
    static std::size_t pictureFiles() { return filesIn(imageFolderPath()) + filesIn(imageFullScreenFolderPath()) + filesIn(imageThumbFolderPath()); }

    // A recording of the given seconds, in the recordings folder.
    static std::string recording(double seconds) {
        const std::string path = SafeBoxDataProvider::getAudioFilePath();
        writeRecording(path, seconds);
        return path;
    }
};

}  // namespace

TEST_F(SafeBoxItemsTest, FolderNamesAreUniquePerType) {
    EXPECT_EQ(vault().createDirectory("Trip", SafeBoxFileType::kPicture), 0);
    EXPECT_EQ(vault().createDirectory("Trip", SafeBoxFileType::kPicture), 1);
    EXPECT_EQ(vault().createDirectory("Trip", SafeBoxFileType::kVideo), 0);
    EXPECT_EQ(vault().createDirectory("trip", SafeBoxFileType::kPicture), 0);  // exact names only
    // With the last argument true the case is ignored, so both "Trip" and "trip" match; the video
    // folder of that name is not counted, being of another type.
    EXPECT_EQ(vault().getDirInfosWithDirName("TRIP", 1, true)->size(), 2u);
    EXPECT_EQ(vault().getDirInfosWithDirName("TRIP", 1, false)->size(), 0u);

    auto trip = vault().getDirInfosWithDirName("Trip", 1, false)->front();
    // The first album gets 1, which leaves 0 to the default album.
    EXPECT_EQ(trip->valueForKey("dirId").asInt(), 1);
    EXPECT_EQ(vault().changeDirectory(trip, "Trip"), 1);  // its own name counts
    EXPECT_EQ(vault().changeDirectory(trip, "trip"), 1);
    fnd::Clock::advance(5);
    EXPECT_EQ(vault().changeDirectory(trip, "Holiday"), 0);
    // The row already in hand is updated by the rename, and its modified time moves by the five
    // seconds advanced while its creation time stays.
    EXPECT_EQ(trip->valueForKey("modifiedTime").asDate().since(trip->valueForKey("createTime").asDate()), 5);
    EXPECT_EQ(vault().getDirInfosWithDirName("Holiday", 1, false)->size(), 1u);
    // A folder from before the store was reset is not written through.
    relaunch();
    // The row still belongs to the store as it was before the relaunch, so the rename must be
    // refused and must not reach the new store under any name.
    EXPECT_EQ(vault().changeDirectory(trip, "Stale"), 32);
    EXPECT_EQ(vault().getDirInfosWithDirName("Stale", 1, false)->size(), 0u);
}

TEST_F(SafeBoxItemsTest, AlbumListsPutTheDefaultAlbumFirst) {
    EXPECT_EQ(vault().createDirectory("B", 1), 0);
    fnd::Clock::advance(1);
    // Made between B and C on purpose: by time alone it would land in the middle of the list, so
    // its first place below can only come from being the default album.
    EXPECT_EQ(vault().createDefaultDirectory("我的相册", 1), 0);
    fnd::Clock::advance(1);
    EXPECT_EQ(vault().createDirectory("C", 1), 0);
    EXPECT_EQ(vault().createDefaultDirectory("Videos", 2), 0);
    EXPECT_EQ(vault().createDirectory("V", 2), 0);

    EXPECT_EQ(names(vault().getAllDirectoriesWithFileType(1, true)), (std::vector<std::string>{"我的相册", "B", "C"}));
    // Only the others turn round when the order is reversed.
    EXPECT_EQ(names(vault().getAllDirectoriesWithFileType(1, false)), (std::vector<std::string>{"我的相册", "C", "B"}));
    EXPECT_EQ(names(vault().getAllDirectoriesWithFileType(2, true)), (std::vector<std::string>{"V"}));  // never dirId 0
    const std::int64_t b = vault().getDirInfosWithDirName("B", 1, false)->front()->valueForKey("dirId").asInt();
    // The third argument leaves one album out by its dirId, and 0 leaves out the default album
    // itself.
    EXPECT_EQ(names(vault().getAllDirectoriesWithFileType(1, true, b)), (std::vector<std::string>{"我的相册", "C"}));
    EXPECT_EQ(names(vault().getAllDirectoriesWithFileType(1, true, 0)), (std::vector<std::string>{"B", "C"}));
    EXPECT_EQ(vault().getTotalDirectoriesWithFileType(1), 3u);
    EXPECT_EQ(vault().hasDefaulDirectoryWithFileType(1)->size(), 1u);
}

TEST_F(SafeBoxItemsTest, TheDefaultAlbumFollowsItsNameAndAdoptsANamesake) {
    // A namesake album and its pictures become the default album.
    open();
    ASSERT_EQ(vault().createDirectory("我的相册", 1), 0);
    const std::int64_t id = vault().getDirInfosWithDirName("我的相册", 1, false)->front()->valueForKey("dirId").asInt();
    ASSERT_EQ(vault().addPic(picture(20, 20), picture(8, 8), id, 1), 0);
    // An ordinary createDirectory would answer 1 for a name already taken. Here the namesake is
    // turned into album 0 and its pictures move along, so one folder remains and nothing is left
    // under the old id.
    EXPECT_EQ(vault().createDefaultDirectory("我的相册", 1), 0);
    EXPECT_EQ(vault().getTotalPicsWithDirId(0), 1u);
    EXPECT_EQ(vault().getTotalPicsWithDirId(id), 0u);
    EXPECT_EQ(vault().getTotalDirectoriesWithFileType(1), 1u);
    // Every start: the same name changes nothing, another name renames it.
    EXPECT_EQ(vault().createDefaultDirectory("我的相册", 1), 0);
    EXPECT_EQ(vault().createDefaultDirectory("My Album", 1), 0);
    EXPECT_EQ(names(vault().hasDefaulDirectoryWithFileType(1)), (std::vector<std::string>{"My Album"}));
    EXPECT_EQ(vault().getTotalDirectoriesWithFileType(1), 1u);
}

TEST_F(SafeBoxItemsTest, AddingAPictureAnswersItsCode) {
    int code = -1;
    // The vault is still locked, yet a missing picture gives 2 and a missing folder 5: both are
    // checked before the key, and 32 appears only once the two are good.
    EXPECT_FALSE(vault().addPic(nullptr, nullptr, 0, 1, &code));
    EXPECT_EQ(code, 2);
    EXPECT_FALSE(vault().addPic(picture(40, 30), picture(8, 8), std::nullopt, 1, &code));
    EXPECT_EQ(code, 5);
    EXPECT_FALSE(vault().addPic(picture(40, 30), picture(8, 8), 0, 1, &code));  // the vault is locked
    EXPECT_EQ(code, 32);
    open();
    EXPECT_FALSE(vault().addPic(picture(40, 30), nullptr, 0, 1, &code));  // no thumbnail to store
    EXPECT_EQ(code, 2);
    // Only ten bytes are left above the reserve, too few for the picture.
    setFreeBytes(kSafeBoxSpaceReserve + 10);
    EXPECT_FALSE(vault().addPic(picture(40, 30), picture(8, 8), 0, 1, &code));
    EXPECT_EQ(code, 28);
    // Covers both failures above, the missing thumbnail and the full disk.
    EXPECT_EQ(pictureFiles(), 0u);
    // The rest of the test stores a picture and needs the space back. The 64-bit constant matters,
    // because 10 << 30 does not fit a 32-bit int.
    setFreeBytes(UINT64_C(10) << 30);

    auto row = vault().addPic(picture(400, 300), picture(75, 75), 0, 2, &code);
    ASSERT_TRUE(row);
    EXPECT_EQ(code, 0);
    const std::string name = row->valueForKey("fileName").asString();
    EXPECT_EQ(name.size(), 36u);
    EXPECT_EQ(row->valueForKey("source").asInt(), 2);
    EXPECT_EQ(row->valueForKey("dirId").asInt(), 0);
    // The row's size is the sum of the three files as they lie on disk, enciphered, and the
    // album's total is built from the same figure.
    std::uint64_t total = 0;
    for (const std::string& f : {imageFolderPath(), imageFullScreenFolderPath(), imageThumbFolderPath()})
        total += fnd::FileManager::fileSize(fnd::path::join(f, name));
    EXPECT_EQ(std::uint64_t(row->valueForKey("filesize").asInt()), total);
    EXPECT_EQ(vault().getTotalSizeOfPicsWithDirId(0), total);
    // The full-screen copy is the picture itself below 320 x 480 in area.
    auto full = imageWithName(name, kKeyText, 1, &code);
    ASSERT_TRUE(full);
    // 400 x 300 is 120000 pixels, under the 153600 of the limit, so the width is unchanged.
    EXPECT_EQ(full->pixelWidth(), 400);
    EXPECT_EQ(imageWithName(name, kKeyText, 2, &code)->pixelWidth(), 75);
    EXPECT_EQ(vault().getLastestPicNameWithDirId(0), name);
}

TEST_F(SafeBoxItemsTest, APictureWhoseRowIsNotSavedLeavesNoFiles) {
    open();
    auto saveErrors = 0;
    auto token = fnd::NotificationCenter::defaultCenter().addObserver("SaveChangesError", [&](const fnd::Notification&) { ++saveErrors; });
    // Makes the store refuse the new row while the key, the data and the space are all good, so
    // the failure comes from the save alone.
    refuseInsertsInto("ZFILEINFOS");
    int code = -1;
    EXPECT_FALSE(vault().addPic(picture(40, 30), picture(8, 8), 0, 1, &code));
    EXPECT_EQ(code, 32);
    const auto jpeg = fnd::FileManager::readFile(fixturePath("vault/jfif-small.jpg"));
    EXPECT_EQ(vault().addPicWithData(jpeg, jpeg, 0, 2), 32);
    // One notification for each of the two failed saves.
    EXPECT_EQ(saveErrors, 2);
    EXPECT_EQ(pictureFiles(), 0u);
    // The refused rows are not saved later by someone else's save either.
    acceptInsertsInto("ZFILEINFOS");
    // This save must succeed. A refused picture row still waiting in the store would be written
    // along with it, now that inserts are accepted again.
    EXPECT_EQ(vault().addNoteWithString("n", 0, "t"), 0);
    EXPECT_EQ(vault().getTotalPics(), 0u);
    // The observer holds a reference to the local counter, so it must go before the test returns.
    fnd::NotificationCenter::defaultCenter().removeObserver(token);
}

TEST_F(SafeBoxItemsTest, ImportedPictureDataIsKeptAsGiven) {
    const auto jpeg = *fnd::FileManager::readFile(fixturePath("vault/jfif-small.jpg"));
    // The order of checks is the same as for addPic: data, then folder, then key.
    EXPECT_EQ(vault().addPicWithData(std::nullopt, std::nullopt, 0, 2), 2);
    EXPECT_EQ(vault().addPicWithData(jpeg, jpeg, std::nullopt, 2), 5);
    EXPECT_EQ(vault().addPicWithData(jpeg, jpeg, 0, 2), 32);
    open();
    EXPECT_EQ(vault().addPicWithData(randomBytes(500, 3), jpeg, 0, 2), 2);  // not a picture
    EXPECT_EQ(vault().addPicWithData(jpeg, std::nullopt, 0, 2), 2);
    // A missing thumbnail is a failure of the whole add, so the picture itself may not stay behind
    // either.
    EXPECT_EQ(pictureFiles(), 0u);
    ASSERT_EQ(vault().addPicWithData(jpeg, jpeg, 0, 2), 0);
    const std::string name = *vault().getLastestPicNameWithDirId(0);
    int code = -1;
    // Deciphering gives back the given bytes one for one, which shows that the picture was not
    // compressed again.
    EXPECT_EQ(mediaDecodeWithOldVersionFormat(kKeyText, fnd::path::join(imageFolderPath(), name), &code), jpeg);
}

TEST_F(SafeBoxItemsTest, VideosAreEncipheredInPlaceWithTheirThumbnail) {
    // The movie already lies in the vault's own folder under its final name; adding it enciphers
    // that very file.
    const std::string movie = fnd::path::join(videoFolderPath(), "4F1C.mp4");
    const fnd::Data plain = randomBytes(5000, 7);
    writeAll(movie, plain);
    EXPECT_EQ(vault().addVideoWithFilePath(std::nullopt, std::nullopt, 0, 1, 3, std::nullopt), 2);
    EXPECT_EQ(vault().addVideoWithFilePath(movie, randomBytes(50, 1), std::nullopt, 1, 3, std::nullopt), 5);
    EXPECT_EQ(vault().addVideoWithFilePath(movie, randomBytes(50, 1), 0, 1, 3, std::nullopt), 32);  // locked
    open();
    EXPECT_EQ(vault().addVideoWithFilePath(movie, randomBytes(50, 1), 0, 1, 0, std::nullopt), 32);  // no duration
    // The refusals so far must not touch the movie, since the caller still has only this plain
    // copy at that path.
    EXPECT_EQ(readAll(movie), plain);  // left as it was
    EXPECT_EQ(vault().addVideoWithFilePath(movie, std::nullopt, 0, 1, 3, std::nullopt), 2);  // no thumbnail
    // Unlike the refusals before it, a missing thumbnail costs the movie its file, which is why it
    // is written again below.
    EXPECT_FALSE(fnd::FileManager::fileExists(movie));

    writeAll(movie, plain);
    const fnd::Data thumb = randomBytes(700, 8);
    fnd::Clock::useVirtual(fnd::Date::fromUnix(1700000000));
    ASSERT_EQ(vault().addVideoWithFilePath(movie, thumb, 0, 1, 12.7, std::nullopt), 0);
    auto video = vault().getAllVideosWithDirId(0, true)->front();
    EXPECT_EQ(video->valueForKey("fileName").asString(), "4F1C.mp4");
    // Both files count after enciphering. The thumbnail goes by the movie's name without its
    // extension, 4F1C for 4F1C.mp4.
    EXPECT_EQ(std::uint64_t(video->valueForKey("filesize").asInt()),
              fnd::FileManager::fileSize(movie) + fnd::FileManager::fileSize(fnd::path::join(videoThumbFolderPath(), "4F1C")));
    EXPECT_EQ(video->valueForKey("duration").asDouble(), 12.7);
    // With no note given, one is composed and stored enciphered. The clock's 1700000000 is
    // 22:13:20 UTC on 14 November 2023, written here eight hours ahead as 06:13:20 on the 15th.
    // The 12.7 seconds are cut to 12 in the text, while the row keeps the fraction.
    EXPECT_EQ(mediaDecodeWithFormat(video->valueForKey("notes").asData(), kKeyText),
              fnd::Data(std::string_view("创建时间：2023年11月15日 06:13:20\n时长：12").begin(), std::string_view("创建时间：2023年11月15日 06:13:20\n时长：12").end()));
    int code = -1;
    EXPECT_EQ(AudioEncodeFile::audioConvertorWithPath(movie, kKeyText, 2, &code), plain);
    EXPECT_EQ(mediaDecodeWithFormat(kKeyText, fnd::path::join(videoThumbFolderPath(), "4F1C"), &code), thumb);
    EXPECT_EQ(vault().getTotalVideos(), 1u);
}

TEST_F(SafeBoxItemsTest, RecordingsNeedADurationAndAreDeletedOnEveryFailure) {
    // Random bytes cannot be read as a sound, so there is no duration to store, although the vault
    // is open.
    const std::string noise = fnd::path::join(audioFolderPath(), "noise.caf");
    writeAll(noise, randomBytes(4000, 9));
    open();
    int code = -1;
    vault().addAudioWithFilePath(noise, 0, std::nullopt, std::nullopt, &code);
    EXPECT_EQ(code, 32);
    EXPECT_FALSE(fnd::FileManager::fileExists(noise));

    std::string take = recording(1.5);
    // The recording is good this time and only the key is missing; the file still has to go, or it
    // would stay in the folder in plain form.
    vault().setDefaultAudioName(std::nullopt);
    vault().addAudioWithFilePath(take, 0, std::nullopt, std::nullopt, &code);
    EXPECT_EQ(code, 32);
    EXPECT_FALSE(fnd::FileManager::fileExists(take));

    open();
    take = recording(1.5);
    // The last way to fail: key and recording are good but the row is refused.
    refuseInsertsInto("ZFILEINFOS");
    vault().addAudioWithFilePath(take, 0, std::nullopt, std::nullopt, &code);
    EXPECT_EQ(code, 32);
    EXPECT_FALSE(fnd::FileManager::fileExists(take));
    acceptInsertsInto("ZFILEINFOS");

    take = recording(1.5);
    vault().addAudioWithFilePath(take, 0, std::nullopt, std::string("at the park"), &code);
    EXPECT_EQ(code, 0);
    auto audio = vault().getAllAudiosWithDirId(0, true)->front();
    EXPECT_EQ(audio->valueForKey("title").asString(), "录音2");  // the refused one had drawn 1
    EXPECT_EQ(audio->valueForKey("duration").asDouble(), 1.5);
    // Measured after enciphering, as the file now lies on disk.
    EXPECT_EQ(std::uint64_t(audio->valueForKey("filesize").asInt()), fnd::FileManager::fileSize(take));
    EXPECT_EQ(mediaDecodeWithFormat(audio->valueForKey("notes").asData(), kKeyText), fnd::Data({'a', 't', ' ', 't', 'h', 'e', ' ', 'p', 'a', 'r', 'k'}));
    EXPECT_EQ(dev::MediaAsset(take).duration(), 0);  // enciphered now
    EXPECT_EQ(vault().addAudioWithData(std::nullopt, 0, "t", "n"), 2);
    // Data given directly needs no readable duration: these random bytes are accepted, where a
    // file of noise was refused above.
    EXPECT_EQ(vault().addAudioWithData(randomBytes(3000, 4), 0, "Memo", std::nullopt), 0);
    // The recording and the memo only; none of the failed attempts left a row.
    EXPECT_EQ(vault().getTotalAudios(), 2u);
}

TEST_F(SafeBoxItemsTest, NotesKeepTheirTextEnciphered) {
    // Nothing is stored while the vault is locked, and that is said.
    EXPECT_EQ(vault().addNoteWithString("secret", 0, "t"), 32);
    EXPECT_EQ(vault().getTotalNotes(), 0u);
    open();
    // An empty title is replaced by a numbered one when a note is added. Folder 4 was never
    // created, and the add does not ask for it.
    ASSERT_EQ(vault().addNoteWithString("第一条 note", 4, ""), 0);
    auto note = vault().getAllNotesWithDirId(4, true)->front();
    EXPECT_EQ(note->valueForKey("title").asString(), "笔记1");
    EXPECT_EQ(vault().getNoteContentWithNoteInfos(note), "第一条 note");
    // Notes have no file of their own, so the size is that of the enciphered text in the row.
    EXPECT_EQ(std::uint64_t(note->valueForKey("filesize").asInt()), note->valueForKey("notes").asData().size());
    EXPECT_NE(note->valueForKey("notes").asData(), fnd::Data(std::string_view("第一条 note").begin(), std::string_view("第一条 note").end()));

    EXPECT_EQ(vault().modifyNoteInfo(note, "changed", 4, ""), 0);
    EXPECT_EQ(note->valueForKey("title").asString(), "");  // an empty title stays empty
    // No text leaves the content alone, and no title brings back the numbered one, which differs
    // from the empty title above. The number is 1 again.
    EXPECT_EQ(vault().modifyNoteInfo(note, std::nullopt, 4, std::nullopt), 0);
    EXPECT_EQ(note->valueForKey("title").asString(), "笔记1");
    EXPECT_EQ(vault().getNoteContentWithNoteInfos(note), "changed");
    vault().setDefaultAudioName(std::nullopt);
    // A refused change must leave the old text whole: once the key is held again the note still
    // reads "changed".
    EXPECT_EQ(vault().modifyNoteInfo(note, "while locked", 4, "x"), 32);
    EXPECT_FALSE(vault().getNoteContentWithNoteInfos(note));
    open();
    EXPECT_EQ(vault().getNoteContentWithNoteInfos(note), "changed");
    EXPECT_EQ(vault().getTotalSizeOfNotesWithDirId(4), note->valueForKey("notes").asData().size());
    vault().removeNote(note);
    EXPECT_EQ(vault().getTotalNotes(), 0u);
}

TEST_F(SafeBoxItemsTest, RemovingAnAlbumsFilesStopsWhenTheVaultLocks) {
    open();
    ASSERT_EQ(vault().createDirectory("Trip", 1), 0);
    auto trip = vault().getDirInfosWithDirName("Trip", 1, false)->front();
    // Trip is the first album and so has dirId 1; the fourth picture goes to album 0 to show that
    // the removal spares it.
    for (int i = 0; i < 3; ++i) ASSERT_EQ(vault().addPic(picture(30, 20), picture(8, 8), 1, 1), 0);
    ASSERT_EQ(vault().addPic(picture(30, 20), picture(8, 8), 0, 1), 0);
    EXPECT_EQ(vault().getTotalSizeOfPics(), vault().getTotalSizeOfPicsWithDirId(0) + vault().getTotalSizeOfPicsWithDirId(1));

    vault().setDefaultAudioName(std::nullopt);
    // With no key held the removal does nothing at all: the three pictures stay, and so does the
    // album, which would otherwise be gone while its files remained.
    vault().removeAllFilesWithDirInfos(trip);
    EXPECT_EQ(vault().getTotalPicsWithDirId(1), 3u);
    EXPECT_EQ(vault().getTotalDirectoriesWithFileType(1), 1u);

    open();
    vault().removeAllFilesWithDirInfos(trip);
    EXPECT_EQ(vault().getTotalPicsWithDirId(1), 0u);
    EXPECT_EQ(vault().getTotalDirectoriesWithFileType(1), 0u);
    EXPECT_EQ(pictureFiles(), 3u);  // the other album's picture
    auto rest = *vault().getAllPicsWithDirId(0, true);
    // Moving needs no existing folder: 7 was never created, and the picture is counted there all
    // the same.
    vault().changePics(rest, 7);
    EXPECT_EQ(vault().getTotalPicsWithDirId(7), 1u);
}

// A delete the store refuses says so and leaves the note, also for the saves that follow.
TEST_F(SafeBoxItemsTest, ARefusedNoteDeleteReportsAndKeepsTheNote) {
    open();
    ASSERT_EQ(vault().addNoteWithString(std::string("two litres"), 0, std::string("milk")), 0);
    auto note = vault().getAllNotesWithDirId(0, true)->front();
    // The trigger aborts each delete from the table inside the database, so removeNote fails at
    // its save and has to answer false.
    sql("CREATE TRIGGER refuse_delete BEFORE DELETE ON ZFILEINFOS BEGIN SELECT RAISE(ABORT, 'refused'); END;");
    EXPECT_FALSE(vault().removeNote(note));
    // Dropped before the next save, so that a delete still pending would now go through and show
    // up as a missing note.
    sql("DROP TRIGGER refuse_delete;");
    ASSERT_EQ(vault().addNoteWithString(std::string("six"), 0, std::string("eggs")), 0);  // a later save
    // Reads the notes back from disk, not from rows kept in memory. The key must be held again
    // afterwards.
    relaunch();
    open();
    EXPECT_EQ(vault().getAllNotesWithDirId(0, true)->size(), 2u);
    // The earlier row belongs to the store before the relaunch, so the note is fetched anew before
    // it is deleted.
    note = vault().getAllNotesWithDirId(0, true)->front();
    EXPECT_TRUE(vault().removeNote(note));
    EXPECT_EQ(vault().getAllNotesWithDirId(0, true)->size(), 1u);
}
