// The favourites file: a change is appended to the journal beside the list's keyed archive, the
// archive stays what earlier versions read, and a kill at any step loses no change that was made
// and leaves none half made.
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <functional>

#include "AppAdvisor/FavoritesViewController.h"
#include "AppAdvisor/FavouritesFile.h"
#include "Foundation/FileManager.h"
#include "Foundation/Sandbox.h"
#include "support/KillAt.h"

namespace {

// The name and url are built from the id, so tests can compare ids alone: app(7) has an url ending
// in 600000007.
std::shared_ptr<AppList> app(int id) {
    auto r = std::make_shared<AppList>();
    r->app_id = id;
    r->name = "应用 " + std::to_string(id);
    r->url = "itms-apps://itunes.apple.com/app/id" + std::to_string(600000000 + id);
    return r;
}

// A null record comes out as -1, so a hole in a list shows up in a comparison instead of being
// dereferenced.
std::vector<int> ids(const Records<AppList>& list) {
    std::vector<int> out;
    for (const auto& r : list) out.push_back(r ? r->app_id : -1);
    return out;
}

std::string path() { return FavoritesViewController::getAppLogFilePath(); }
std::string journal() { return path() + FavouritesFile::kJournalSuffix; }
// Reads the list the way the application does, archive and journal together. No list and an empty
// list both come out empty here.
std::vector<int> stored() { return ids(FavoritesViewController::loadAppLogData().value_or(Records<AppList>{})); }
// What an earlier version, which reads the archive alone, finds.
std::vector<int> storedForEarlierReader() {
    return ids(TBInterface::ReadListFromFile<AppList>(path(), FavoritesViewController::kKey).value_or(Records<AppList>{}));
}
// Replaces the archive directly and leaves the journal beside it alone, which lets a test pair a
// new archive with an old journal. The ASSERT leaves this helper, not the test that called it.
void storeWhole(const std::vector<int>& list) {
    Records<AppList> records;
    for (int id : list) records.push_back(app(id));
    fnd::FileManager::createDirectory(FavoritesViewController::getConfigDirectory());
    ASSERT_TRUE(TBInterface::WriteDataToFile(records, path(), FavoritesViewController::kKey));
}
// Imitates a restart: the shared controller is dropped, so the next one has to get its list from
// the files.
std::shared_ptr<FavoritesViewController> relaunch() {
    FavoritesViewController::releasInstance();
    return FavoritesViewController::sharedController();
}

// The controller is shared by the whole process. It is released on both sides of a test so that no
// list held in memory passes from one test to the next.
class Favourites : public testing::Test {
protected:
    void SetUp() override { FavoritesViewController::releasInstance(); }
    void TearDown() override { FavoritesViewController::releasInstance(); }
};

}  // namespace

TEST_F(Favourites, ChangesAreJournalledAndTheArchiveTakesThemInWhenTheJournalGrows) {
    auto f = FavoritesViewController::sharedController();
    // New records go to the front: these three leave 3, 2, 1. Removing 2 makes index 0 the record
    // 3, and after that goes and 4 is added the list is 4, 1.
    for (int id : {1, 2, 3}) f->appendAppInFavoritesAndSave(app(id));
    EXPECT_EQ(storedForEarlierReader(), std::vector<int>{1}) << "the first change writes the archive";
    EXPECT_TRUE(fnd::FileManager::fileExists(journal()));
    f->removeAppidInFavoritesAndSave(2);
    f->removeAppInFavoritesAndSave(f->listData()[0]);  // 3
    f->appendAppInFavoritesAndSave(app(4));
    f->removeAppidInFavoritesAndSave(99);  // matches none
    EXPECT_EQ(ids(f->listData()), (std::vector<int>{4, 1}));
    EXPECT_EQ(stored(), (std::vector<int>{4, 1}));
    EXPECT_EQ(ids(relaunch()->listData()), (std::vector<int>{4, 1}));

    // The relaunch above put a new controller in place, so f has to be fetched again; the old
    // pointer still names the earlier one.
    f = FavoritesViewController::sharedController();
    // The journal's disappearance marks the rewrite of the archive. The cap of 64 ends the loop if
    // that does not happen.
    int added = 0;
    while (fnd::FileManager::fileExists(journal()) && added < 64) f->appendAppInFavoritesAndSave(app(100 + added++));
    // Six changes followed the one that wrote the archive: two additions, two removals, the
    // addition of 4, and the removal that matched nothing. The additions counted here make up the
    // rest.
    EXPECT_EQ(added, int(FavouritesFile::kMinChangesBeforeRewrite) - 6);
    // With the journal gone, the archive alone must hold the full list.
    EXPECT_EQ(storedForEarlierReader(), ids(f->listData()));
    f->appendAppInFavoritesAndSave(app(500));
    EXPECT_EQ(stored(), ids(f->listData()));
}

TEST_F(Favourites, OneChangeAmongThousandsLeavesTheArchiveAsItIs) {
    std::vector<int> many;
    for (int i = 0; i < 3000; ++i) many.push_back(i + 1);
    storeWhole(many);
    auto f = relaunch();
    ASSERT_EQ(f->listData().size(), 3000u);
    // A rewrite through a temporary file and a rename would give the path a new inode, even if the
    // size came out the same. Comparing both inode and size catches either way of touching the
    // archive.
    struct stat before {}, after {};
    ASSERT_EQ(::stat(path().c_str(), &before), 0);
    f->appendAppInFavoritesAndSave(app(5000));
    f->removeAppidInFavoritesAndSave(17);
    ASSERT_EQ(::stat(path().c_str(), &after), 0);
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_EQ(after.st_size, before.st_size);
    // Two changes must fit in 4096 bytes, far less than 3000 records take, so an entry has to hold
    // its change and not the list.
    EXPECT_LT(fnd::FileManager::fileSize(journal()), 4096u);
    auto expected = many;
    expected.insert(expected.begin(), 5000);
    std::erase(expected, 17);
    EXPECT_EQ(stored(), expected);
}

TEST_F(Favourites, AJournalOfAnotherArchiveOrWithADamagedTailIsNotTakenForChanges) {
    auto f = FavoritesViewController::sharedController();
    f->appendAppInFavoritesAndSave(app(1));
    f->appendAppInFavoritesAndSave(app(2));
    ASSERT_EQ(stored(), (std::vector<int>{2, 1}));
    // The first addition went into the archive, so these bytes hold a single entry, the addition
    // of 2. A case that loses that entry therefore expects the archive's list of 1.
    const auto journalBytes = *fnd::FileManager::readFile(journal());

    // Damage after a good entry costs nothing already recorded, so the torn tail still gives 2, 1.
    // Damage inside the entry or the head drops the addition of 2. The torn bytes contain zeros,
    // so their length of 6 is passed explicitly.
    struct Case {
        const char* what;
        std::function<void()> damage;
        std::vector<int> expected;
    } cases[] = {
        {"the archive written by another", [] { storeWhole({7}); }, {7}},
        {"a torn last entry", [] { std::ofstream(journal(), std::ios::app) << std::string("\0\0\1\0zz", 6); }, {2, 1}},
        {"a changed byte in the entry",
         [&] {
             auto b = journalBytes;
             // Flipping one bit leaves the length as it was, so the entry can be refused only by
             // looking at its content.
             b.back() ^= 0x40;
             fnd::FileManager::writeFile(journal(), b);
         },
         {1}},
        {"a journal cut inside its head", [&] { fnd::FileManager::writeFile(journal(), fnd::Data(journalBytes.begin(), journalBytes.begin() + 10)); }, {1}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The order matters: archive, then the saved journal, then the damage. The archive is
        // written anew with the same list, and the torn-tail case shows that the saved journal is
        // still accepted beside it.
        storeWhole({1});
        ASSERT_TRUE(fnd::FileManager::writeFile(journal(), journalBytes));
        c.damage();
        EXPECT_EQ(stored(), c.expected);
        // The next change lands after what was read, and the one after it too.
        f = relaunch();
        f->appendAppInFavoritesAndSave(app(8));
        f->appendAppInFavoritesAndSave(app(9));
        auto expected = c.expected;
        // The newest comes first, so the case with the foreign archive ends as 9, 8, 7. An entry
        // appended behind unreadable bytes would be missing here.
        expected.insert(expected.begin(), {9, 8});
        EXPECT_EQ(stored(), expected);
    }
}

TEST_F(Favourites, AKillAtAnyStepLosesNoChangeMadeAndLeavesNoneHalfMade) {
    // 40 changes from a list of five: entries appended, the journal started afresh, and the
    // archive written whole once the journal is long.
    struct Change {
        bool add;
        int id;
    };
    std::vector<Change> script;
    // Every fourth change removes the id added just before it: i = 3 removes 102, which i = 2
    // added. That gives 30 additions and 10 removals.
    for (int i = 0; i < 40; ++i) script.push_back(i % 4 == 3 ? Change{false, 100 + i - 1} : Change{true, 100 + i});
    // states[k] is the list after k changes, so the 40 changes give 41 states, starting with the
    // untouched list.
    std::vector<std::vector<int>> states{{5, 4, 3, 2, 1}};
    for (const auto& c : script) {
        auto next = states.back();
        if (c.add) next.insert(next.begin(), c.id);
        else std::erase(next, c.id);
        states.push_back(next);
    }
    // The changes run in a process that gets killed. A shared mapping lets its count survive and
    // be read here, where an ordinary variable would be changed in the other process's copy alone.
    auto* done = static_cast<int*>(::mmap(nullptr, sizeof(int), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0));
    ASSERT_NE(done, MAP_FAILED);
    int kills = 0;
    for (const char* step : {"favourites.before-append", "favourites.appended", "atomic-write.before-rename",
                             "favourites.before-journal-removal"}) {
        // Kills at the first passing of the step, then the second, and so on. A run that ends
        // without being killed has passed the step fewer times than asked, so the next step is
        // taken up.
        for (int occurrence = 1; occurrence <= 45; ++occurrence) {
            // Both files are put back for each run, since the previous kill may have left a
            // journal and a changed archive.
            fnd::FileManager::removeItem(journal());
            storeWhole(states[0]);
            *done = 0;
            const pid_t killed = kill_test::runKilledAt(
                step,
                [&] {
                    auto f = relaunch();
                    for (const auto& c : script) {
                        if (c.add) f->appendAppInFavoritesAndSave(app(c.id));
                        else f->removeAppidInFavoritesAndSave(c.id);
                        // Counted after the call returns, so a change interrupted halfway is not
                        // in the count.
                        ++*done;
                    }
                },
                occurrence);
            if (!killed) break;
            ++kills;
            SCOPED_TRACE(std::string(step) + " #" + std::to_string(occurrence) + " after " + std::to_string(*done) + " changes");
            const auto now = stored();
            // A killed run cannot have finished the script, which also keeps the index *done + 1
            // below within states.
            ASSERT_LT(*done, int(script.size()));
            // The interrupted change may be wholly in or wholly out. With 3 done, the list starts
            // with 102, 101, 100, or with 101, 100 if the removal of 102 had already reached the
            // disk.
            EXPECT_TRUE(now == states[std::size_t(*done)] || now == states[std::size_t(*done) + 1]);
            // And the list goes on from there.
            auto f = relaunch();
            f->appendAppInFavoritesAndSave(app(900));
            auto expected = now;
            expected.insert(expected.begin(), 900);
            EXPECT_EQ(stored(), expected);
        }
    }
    ::munmap(done, sizeof(int));
    // Guards against an empty pass: if the step names were not reached, no run would be killed and
    // the checks above would not execute.
    EXPECT_GT(kills, 40);
}

// An archive that reads as no list (cut short, other bytes in its place) is moved aside with its
// journal under the next numbered name, and the favourites start afresh: however many changes
// follow, neither is written over.
TEST_F(Favourites, ADamagedArchiveIsSetAsideWithItsJournalAndTheListStartsAfresh) {
    const struct {
        const char* what;
        std::function<std::string(const std::string& archive)> damage;
    } rows[] = {
        {"cut short", [](const std::string& archive) { return archive.substr(0, archive.size() / 2); }},
        {"other bytes", [](const std::string&) { return std::string("\x01\x02 not an archive \xFF", 19); }},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        // A fresh root for each row makes the numbered names start again at 1, the name both rows
        // look for below.
        fnd::Sandbox::setRoot(fnd::Sandbox::makeTemporaryRoot("favourites"));
        const std::string folder = FavoritesViewController::getConfigDirectory();
        storeWhole({1, 2});
        relaunch()->appendAppInFavoritesAndSave(app(3));  // in the journal
        const std::string damaged = row.damage(fnd::FileManager::readText(path()).value_or(""));
        ASSERT_TRUE(fnd::FileManager::writeFile(path(), damaged));
        // Read before the relaunch, because that is what moves the journal away together with the
        // archive.
        const auto changes = fnd::FileManager::readText(journal());
        ASSERT_TRUE(changes);

        auto f = relaunch();
        EXPECT_TRUE(f->listData().empty());
        std::vector<int> added;
        // One change writes the new archive and kMinChangesBeforeRewrite more fill its journal, so
        // the archive is rewritten once within this loop. The files set aside must outlast that
        // rewrite too.
        for (int id = 100; id <= 100 + int(FavouritesFile::kMinChangesBeforeRewrite); ++id) {
            f->appendAppInFavoritesAndSave(app(id));
            added.insert(added.begin(), id);
        }
        EXPECT_EQ(fnd::FileManager::readText(folder + "/TabMyFavorites1.db"), damaged);
        EXPECT_EQ(fnd::FileManager::readText(folder + "/TabMyFavorites1.db" + FavouritesFile::kJournalSuffix), changes);
        EXPECT_EQ(ids(relaunch()->listData()), added);
    }
}
