/*
 * Drives a provider that keeps accounts in an SQLite store through opening, saving, setting aside
 * and migration. Models are assembled per version from a registered entity class: the 1.0.0 model
 * has a title, while 1.1.0 has a name and a note. Tests write a store with one version and open it
 * with a provider set to another. Migration runs on the dispatch queue, so each test starts it,
 * drains the queue and only then looks at the files, at checkFileVersion() and at the count of
 * finish notifications. The failing disk has to be installed before the first store opens.
 */
#include <gtest/gtest.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>

#include "AppShell/CoreDataProvider.h"
#include "AppShell/String+LibPath.h"
#include "Foundation/DispatchQueue.h"
#include "Foundation/FileManager.h"
#include "Foundation/NotificationCenter.h"
#include "Foundation/Sandbox.h"
#include "support/StoreReadErrors.h"

namespace {

// Before any store of this program opens, so that every one reads through it.
const bool failingDisk = store_read_errors::install();

// An account entity whose table changed between versions 100 and 110 (title became name).
struct AccountClass : CoreDataEntityClass {
    // Returns attribute names, their types and the default values. The first two lists run in
    // parallel, one type for each name, so they must keep the same length.
    fnd::Array getPropertiesTypesAndDefaultValuesWithVersion(std::int64_t v) const override {
        if (v == 0) return {};  // did not exist
        // Version 1.0.0 counts as 100 and lands here; 1.1.0 counts as 110 and gets the renamed
        // attribute and the note.
        if (v < 110) return {fnd::Array{"title", "count"}, fnd::Array{700, 200}, fnd::Dictionary{}};
        return {fnd::Array{"name", "count", "note"}, fnd::Array{700, 200, 700}, fnd::Dictionary{{"note", fnd::Value("-")}}};
    }
    // The second part of each pair is empty: AccountPolicy copies the values itself.
    std::vector<store::PropertyMapping> getPropertiesMapWithVersion(std::int64_t) const override {
        return {{"name", ""}, {"count", ""}, {"note", ""}};
    }
};

// Moves the old title into the new name.
struct AccountPolicy : store::EntityMigrationPolicy {
    // Runs for a source account and makes its counterpart. The old title has no attribute of the
    // same name in the new model, so it must be carried over by hand.
    bool createDestinationInstances(const store::ObjectPtr& source, const store::EntityMapping& m, store::MigrationManager& manager,
                                    store::Error*) override {
        auto dest = manager.destinationContext()->insertNewObject(m.destinationEntityName);
        dest->setValue(source->valueForKey("title"), "name");
        dest->setValue(source->valueForKey("count"), "count");
        // Records which new object came from which old one, so that the manager can match them
        // later.
        manager.associateSourceInstance(source, dest, m);
        return true;
    }
};

class TestProvider : public CoreDataProvider {
public:
    // Read each time the newest model is built, so it has to be changed before the provider is
    // first used, as writeOldStore() does.
    std::string version = "1.1.0";
    TestProvider() { _strFileName = "SafeBox.sqlite"; }
    store::ModelPtr managedObjectModel() override {
        // Builds the newest model only if none is set. A provider that opened an older store on
        // that store's own model therefore keeps it until the stack is released.
        if (!_managedObjectModel) _managedObjectModel = getLastestModel();
        return _managedObjectModel;
    }
    store::ModelPtr getLastestModel() override {
        return getStoreModelWithVersionHashes(fnd::Dictionary{{"Account", fnd::Value()}}, fnd::Array{version});
    }
    void startMigrationWithMetaData(const fnd::Dictionary& metadata, store::MigrationProgressObserver* observer) override {
        // The stack on the old model goes first. The callback at the end asks for a context again,
        // and that opens the migrated store.
        releaseStack();
        runMigration({getStoreModelWithMeta(metadata), getLastestModel(), policies, getDataFilePath() + ".previous", nullptr,
                      [this] { reopened = managedObjectContext() != nullptr; }},
                     observer);
    }
    // Maps an entity to the name of a registered policy class; a test can put in a name that is
    // not registered to make the migration fail.
    std::map<std::string, std::string> policies{{"Account", "AccountPolicy"}};
    bool reopened = false;
};

struct Progress : store::MigrationProgressObserver {
    std::vector<float> seen;
    void migrationProgressDidChange(store::MigrationManager&, float p) override { seen.push_back(p); }
};

class CoreDataProviderTest : public testing::Test {
protected:
    void SetUp() override {
        CoreDataProvider::registerEntityClass("Account", std::make_shared<AccountClass>());
        store::EntityMigrationPolicy::registerPolicyClass("AccountPolicy", [] { return std::make_unique<AccountPolicy>(); });
        // The notification counts finished migrations whatever their result, so tests with several
        // runs expect 1, 2 and 3.
        token_ = fnd::NotificationCenter::defaultCenter().addObserver("FinishedDatabaseUpgrade", [this](const fnd::Notification&) { ++finished_; });
    }
    // The observer captures this fixture, so it must be gone before the fixture is.
    void TearDown() override { fnd::NotificationCenter::defaultCenter().removeObserver(token_); }

    // A store written by version 1.0.0 with one account.
    void writeOldStore(int accounts = 1) {
        // The provider is local, so its stack is gone on return and the store is free for the
        // provider under test.
        TestProvider old;
        old.version = "1.0.0";
        for (int i = 0; i < accounts; ++i)
            ASSERT_TRUE(old.insertNewObjectWithCreateBlock([&] {
                auto o = old.managedObjectContext()->insertNewObject("Account");
                // Title and count carry the same number, so a test can check that both ended up in
                // the same migrated row.
                o->setValue("mail " + std::to_string(i), "title");
                o->setValue(i, "count");
            }));
    }

    fnd::NotificationCenter::Token token_ = 0;
    int finished_ = 0;
};

}  // namespace

// The dots are dropped and the digits read as one number, from the first identifier only: "1.1.2"
// gives 112, whatever follows it. No identifier, or one without digits, gives 0. Such numbers
// compare sensibly only between versions of equal shape, such as 1.0.0 (100) and 1.1.0 (110).
TEST_F(CoreDataProviderTest, VersionNumbers) {
    struct Case {
        fnd::Array ids;
        std::int64_t version;
    };
    for (const auto& c : std::vector<Case>{{{"1.10"}, 110}, {{"1.9"}, 19}, {{"1.2"}, 12}, {{"1.1.2", "2.0"}, 112}, {{}, 0}, {{"x"}, 0}})
        EXPECT_EQ(CoreDataProvider::getVersionWithVersionIdentifiers(fnd::Value(c.ids)), c.version) << fnd::Value(c.ids).description();
}

TEST_F(CoreDataProviderTest, AssemblingModelsFromEntityClasses) {
    TestProvider p;
    // Three names against two types cannot be paired, so nothing comes back.
    EXPECT_FALSE(p.arrayAttributesWithNames({"a", "b", "c"}, {700, 700}, {}));
    auto attrs = p.arrayAttributesWithNames({"a", "b"}, {700, 300}, {{"b", fnd::Value(5)}});
    ASSERT_TRUE(attrs);
    EXPECT_EQ((*attrs)[1].type, store::AttributeType::Integer64);
    EXPECT_EQ((*attrs)[1].defaultValue, fnd::Value(5));
    // Version 0 has no Account, and an unknown class is left out too.
    fnd::Dictionary hashes{{"Account", fnd::Value()}, {"Unknown", fnd::Value()}};
    // Without identifiers the version is 0, for which the entity class returns nothing. With no
    // entity left the result is empty, not a list of length zero.
    EXPECT_FALSE(p.getEntitiesWithModelVersionHashes(hashes, fnd::Array{}));
    auto entities = p.getEntitiesWithModelVersionHashes(hashes, fnd::Array{"1.1.0"});
    ASSERT_EQ(entities->size(), 1u);
    EXPECT_TRUE((*entities)[0].attributeNamed("note") == nullptr);  // not linked into a model yet
    // Name, count and note, the attributes of version 110.
    EXPECT_EQ((*entities)[0].ownAttributes().size(), 3u);
    EXPECT_FALSE(p.getNormalStoreModelWithVersionHashes(hashes, fnd::Array{"1.1.0"}, {{"Account", fnd::Value(true)}}));
    EXPECT_FALSE(p.getEntitiesWithModelVersionHashes(fnd::Value(), fnd::Array{"1.1.0"}));
}

// The next number follows the highest one in use: with 1 and 3 present it is 4, and the gap at 2
// stays. The hidden file has another name pattern and does not count.
TEST_F(CoreDataProviderTest, BackupNamesTakeTheNextFreeNumber) {
    TestProvider p;
    EXPECT_EQ(p.getBakFilePath(), libPath() + "/SafeBox1.sqlite");
    for (const char* name : {"SafeBox1.sqlite", "SafeBox3.sqlite", ".SafeBoxBak.sqlite"})
        fnd::FileManager::writeFile(libPath() + "/" + name, std::string_view("x"));
    EXPECT_EQ(p.getBakFilePath(), libPath() + "/SafeBox4.sqlite");
}

TEST_F(CoreDataProviderTest, AStoreThatFailsToOpenIsMovedAsideAndAFreshOneMade) {
    TestProvider p;
    const std::string path = p.getDataFilePath();
    fnd::FileManager::writeFile(libPath() + "/SafeBox1.sqlite", std::string_view("older"));
    ASSERT_TRUE(fnd::FileManager::writeFile(path, std::string_view("damaged bytes, not a database at all............")));
    // Opening fails, and so does everything that depends on it, but the file stays where it is
    // until a reset is asked for.
    EXPECT_FALSE(p.persistentStoreCoordinator());
    EXPECT_FALSE(p.managedObjectContext());
    EXPECT_FALSE(p.saveChanges());
    // 3 is the answer for a store that cannot be opened as one; the fresh store below gives 0.
    EXPECT_EQ(p.checkFileVersion(), 3);
    EXPECT_EQ(p.resetAllData(), 0);
    // SafeBox1.sqlite is taken, so the damaged bytes move to number 2 unchanged.
    EXPECT_EQ(fnd::FileManager::readText(libPath() + "/SafeBox2.sqlite"), "damaged bytes, not a database at all............");
    ASSERT_TRUE(p.managedObjectContext());
    EXPECT_TRUE(p.insertNewObjectWithCreateBlock([&] { p.managedObjectContext()->insertNewObject("Account"); }));
    EXPECT_EQ(p.checkFileVersion(), 0);
}

// Only a damaged store is set aside, whoever asks. One whose every read fails, an older one too
// (whose model cannot be read then either), is whole as far as anyone knows: it is no damaged store,
// a reset leaves it as it is, and once its reads come back it opens on its own model.
TEST_F(CoreDataProviderTest, OnlyADamagedStoreIsSetAside) {
    ASSERT_TRUE(failingDisk) << "a store opened before the failing disk was put in";
    using Trouble = CoreDataProvider::StoreTrouble;
    const struct {
        const char* what;
        bool older;
        // Chooses between two kinds of trouble: spoiled bytes, which a reset may move aside, and
        // failing reads, which it must leave alone.
        bool damaged;  // else every read fails
    } rows[] = {{"every read failing", false, false}, {"an older store, every read failing", true, false}, {"random bytes", false, true}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        // Every row needs a folder without the stores of the row before, including numbered
        // copies.
        for (const std::string& name : fnd::FileManager::contentsOfDirectory(libPath()))
            if (name.rfind("SafeBox", 0) == 0) fnd::FileManager::removeItem(libPath() + "/" + name);
        if (row.older) {
            // The helper's own assertions only end the helper, so a failure in it has to be caught
            // here to stop the test.
            ASSERT_NO_FATAL_FAILURE(writeOldStore(2));
        } else {
            TestProvider made;
            ASSERT_TRUE(made.insertNewObjectWithCreateBlock([&] { made.managedObjectContext()->insertNewObject("Account"); }));
        }
        TestProvider p;
        const std::string path = p.getDataFilePath();
        if (row.damaged) {
            ASSERT_TRUE(fnd::FileManager::writeFile(path, std::string(8192, '\x5a')));
        }
        // Taken before the reads are made to fail, as the reference for both outcomes.
        const auto bytes = fnd::FileManager::readFile(path);

        store_read_errors::failReads("SafeBox.sqlite", row.damaged ? 0 : store_read_errors::kEveryRead);
        EXPECT_FALSE(p.persistentStoreCoordinator());
        EXPECT_EQ(p.storeTrouble(), row.damaged ? Trouble::Damaged : Trouble::CannotReadNow);
        // 0 means that the store was set aside and 2 that it was left alone.
        EXPECT_EQ(p.resetAllData(), row.damaged ? 0 : 2);
        store_read_errors::failReads("SafeBox.sqlite", 0);
        // An undamaged store must leave no SafeBox1.sqlite, and reading a missing file gives no
        // value, which matches std::nullopt.
        EXPECT_EQ(fnd::FileManager::readFile(libPath() + "/SafeBox1.sqlite"), row.damaged ? bytes : std::nullopt);
        if (row.damaged) continue;
        EXPECT_EQ(fnd::FileManager::readFile(path), bytes);
        // A new provider has no memory of the trouble, so it shows what the next opening would
        // find: 1 for the older store, 0 for the current one.
        TestProvider again;
        EXPECT_EQ(again.checkFileVersion(), row.older ? 1 : 0);
        ASSERT_TRUE(again.persistentStoreCoordinator());
        EXPECT_EQ(again.storeTrouble(), Trouble::None);
    }
}

TEST_F(CoreDataProviderTest, AnUnwritableStoreGivesNoContext) {
    { TestProvider first; ASSERT_TRUE(first.managedObjectContext()); }
    TestProvider p;
    ::chmod(p.getDataFilePath().c_str(), 0444);
    // A store that can be read but not written is refused altogether; it is not opened for reading
    // only.
    EXPECT_FALSE(p.persistentStoreCoordinator());
    EXPECT_FALSE(p.managedObjectContext());
}

TEST_F(CoreDataProviderTest, AFailedSavePostsSaveChangesError) {
    struct Strict : TestProvider {
        store::ModelPtr getLastestModel() override {
            store::EntityDescription e("Account");
            // The name is required and has no default, so an account inserted without one cannot
            // be saved.
            e.addAttribute(store::AttributeDescription{"name", store::AttributeType::String, false, {}, false});
            return std::make_shared<store::ManagedObjectModel>(std::vector<store::EntityDescription>{e}, std::vector<std::string>{"1.0"});
        }
    } p;
    ASSERT_TRUE(p.managedObjectContext());
    EXPECT_TRUE(p.saveChanges());  // nothing to save
    int posted = 0;
    std::string message;
    auto token = fnd::NotificationCenter::defaultCenter().addObserver("SaveChangesError", [&](const fnd::Notification& n) {
        ++posted;
        // The text is copied inside the callback, since the notification only points at the error.
        message = static_cast<const store::Error*>(n.object)->message;
    });
    EXPECT_FALSE(p.insertNewObjectWithCreateBlock([&] { p.managedObjectContext()->insertNewObject("Account"); }));
    // The observer refers to local variables of this test and must not outlive them.
    fnd::NotificationCenter::defaultCenter().removeObserver(token);
    EXPECT_EQ(posted, 1);
    EXPECT_NE(message.find("name"), std::string::npos);
    // A failed save does not undo the insertion: the account is still pending in the context.
    EXPECT_TRUE(p.managedObjectContext()->hasChanges());
}

TEST_F(CoreDataProviderTest, OlderStoreOpensOnItsOwnModelThenMigratesWithItsPolicy) {
    writeOldStore(3);
    TestProvider p;
    // 1 means that the store is of an older version; it can be opened all the same, on the model
    // it was written with.
    EXPECT_EQ(p.checkFileVersion(), 1);
    ASSERT_TRUE(p.managedObjectContext());  // on the 1.0.0 model
    EXPECT_TRUE(p.managedObjectModel()->entityNamed("Account")->attributeNamed("title"));
    Progress progress;
    p.startMigrationWithMigrationObserver(&progress);
    ASSERT_TRUE(fnd::DispatchQueue::drain());
    EXPECT_EQ(finished_, 1);
    EXPECT_TRUE(p.reopened);
    // The last report has to be exactly 1, the end of the migration.
    EXPECT_EQ(progress.seen.back(), 1.f);
    EXPECT_EQ(p.checkFileVersion(), 0);
    EXPECT_TRUE(fnd::FileManager::fileExists(p.getDataFilePath() + ".previous"));
    store::FetchRequest r("Account");
    // Looks for an old title under the new attribute; the count of 2 then shows that the values of
    // one account stayed together.
    r.predicate = store::Predicate::format("name = %@", {"mail 2"});
    auto found = p.fetchArrayWithRequest(r);
    ASSERT_TRUE(found);
    ASSERT_EQ(found->size(), 1u);
    EXPECT_EQ((*found)[0]->valueForKey("count").asInt(), 2);
}

// Three migrations that cannot succeed run on one store. Each must still post its finish
// notification and leave the store at its old version, and the file must be the same byte for byte
// at the end.
TEST_F(CoreDataProviderTest, AMigrationWithoutUsableMappingOrCancelledStillReportsItsEnd) {
    writeOldStore();
    const auto before = fnd::FileManager::readFile(TestProvider().getDataFilePath());
    {
        TestProvider p;
        // No policy class is registered under this name, so the mapping for the entity cannot be
        // used.
        p.policies = {{"Account", "NoSuchPolicy"}};
        p.startMigrationWithMigrationObserver(nullptr);
        ASSERT_TRUE(fnd::DispatchQueue::drain());
        EXPECT_EQ(finished_, 1);
        EXPECT_EQ(p.checkFileVersion(), 1);
    }
    {
        // No mapping at all: the destination changes a text into data.
        struct Changed : TestProvider {
            void startMigrationWithMetaData(const fnd::Dictionary& metadata, store::MigrationProgressObserver* o) override {
                store::EntityDescription e("Account");
                // The title is text in the store and binary data in this model, and no policy is
                // given to convert it.
                e.addAttribute("title", store::AttributeType::Binary);
                auto dest = std::make_shared<store::ManagedObjectModel>(std::vector<store::EntityDescription>{e}, std::vector<std::string>{"2.0"});
                releaseStack();
                runMigration({getStoreModelWithMeta(metadata), dest, {}, "", nullptr, nullptr}, o);
            }
        } p;
        p.startMigrationWithMigrationObserver(nullptr);
        ASSERT_TRUE(fnd::DispatchQueue::drain());
        EXPECT_EQ(finished_, 2);
    }
    {
        // Cancelled while it runs (at its first report, so that a quick migration cannot finish
        // before the cancel comes).
        struct CancelAtStart : store::MigrationProgressObserver {
            TestProvider* provider = nullptr;
            void migrationProgressDidChange(store::MigrationManager&, float progress) override {
                if (progress == 0) provider->stopMigration();
            }
        } cancel;
        TestProvider p;
        cancel.provider = &p;
        p.startMigrationWithMigrationObserver(&cancel);
        ASSERT_TRUE(fnd::DispatchQueue::drain());
        EXPECT_EQ(finished_, 3);
        EXPECT_EQ(p.checkFileVersion(), 1);
    }
    // Compared after all three attempts, so a change made by any of them would show.
    EXPECT_EQ(fnd::FileManager::readFile(TestProvider().getDataFilePath()), before);
}

// The store path must name a whole store at every moment of the swap: the folder's own record of
// renames and deletions never shows the store's name leaving.
TEST_F(CoreDataProviderTest, TheMigratedStoreReplacesTheOldOneInOneStep) {
    writeOldStore(2);
    TestProvider p;
    const std::string name = fnd::path::lastComponent(p.getDataFilePath());
    // Non-blocking, so that the reading loop below ends once the queue is empty instead of waiting
    // for another event.
    int watch = inotify_init1(IN_NONBLOCK);
    ASSERT_GE(watch, 0);
    // The watch must be in place before the migration starts, because earlier events are not
    // recorded.
    ASSERT_GE(inotify_add_watch(watch, libPath().c_str(), IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO), 0);
    p.startMigrationWithMigrationObserver(nullptr);
    ASSERT_TRUE(fnd::DispatchQueue::drain());

    std::vector<std::string> left, arrived;
    // Events are read in place through a cast pointer, so the buffer needs their alignment.
    alignas(inotify_event) char buffer[64 * 1024];
    for (ssize_t n; (n = ::read(watch, buffer, sizeof buffer)) > 0;)
        for (char* at = buffer; at < buffer + n;) {
            auto* e = reinterpret_cast<inotify_event*>(at);
            std::string file = e->len ? e->name : "";
            ((e->mask & IN_MOVED_TO) ? arrived : left).push_back(file);
            // Events differ in length: a fixed header is followed by len bytes of name, and both
            // must be skipped to reach the next one.
            at += sizeof(inotify_event) + e->len;
        }
    ::close(watch);
    // Deleting the old store or moving it away first would show up here, even if the new one took
    // its place at once. A rename over the existing name does not.
    EXPECT_EQ(std::count(left.begin(), left.end(), name), 0) << "the store's name was left empty";
    // Exactly one rename onto the store's name, which is the swap itself.
    EXPECT_EQ(std::count(arrived.begin(), arrived.end(), name), 1);
    EXPECT_EQ(p.checkFileVersion(), 0);
    // The old store stays whole under its second name.
    auto previous = store::PersistentStoreCoordinator::metadataForPersistentStore(store::kSQLiteStoreType,
                                                                                  p.getDataFilePath() + ".previous");
    ASSERT_TRUE(previous);
    // The copy kept under the second name still carries version 1.0.0, read as 100.
    EXPECT_EQ(CoreDataProvider::getVersionWithVersionIdentifiers((*previous)[store::kStoreModelVersionIdentifiersKey]), 100);
}

TEST_F(CoreDataProviderTest, AMigratedStoreWhoseOldCopyCannotBeKeptIsNotSwappedIn) {
    struct NoRoomForTheOldCopy : TestProvider {
        void startMigrationWithMetaData(const fnd::Dictionary& metadata, store::MigrationProgressObserver* o) override {
            releaseStack();
            // The folder "missing" does not exist, so the old store cannot be kept under this name
            // and the swap must not take place.
            runMigration({getStoreModelWithMeta(metadata), getLastestModel(), policies, libPath() + "/missing/old.sqlite",
                          nullptr, nullptr},
                         o);
        }
    };
    writeOldStore();
    const auto before = fnd::FileManager::readFile(TestProvider().getDataFilePath());
    NoRoomForTheOldCopy p;
    p.startMigrationWithMigrationObserver(nullptr);
    ASSERT_TRUE(fnd::DispatchQueue::drain());
    EXPECT_EQ(finished_, 1);
    // The migration has ended, yet the store is still the older one with its bytes unchanged.
    EXPECT_EQ(p.checkFileVersion(), 1);
    EXPECT_EQ(fnd::FileManager::readFile(p.getDataFilePath()), before);
}
