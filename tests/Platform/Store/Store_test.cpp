#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>

#include <algorithm>
#include <functional>
#include <mutex>
#include <set>
#include <thread>

#include "Foundation/Confinement.h"
#include "Foundation/DispatchQueue.h"
#include "Foundation/FileManager.h"
#include "Foundation/Sandbox.h"
#include "Store/Context.h"
#include "Store/MigrationManager.h"
#include "Store/Sql.h"
#include "StoreTestModels.h"

using namespace storetest;
using store::FetchRequest;
using store::ObjectPtr;
using store::Predicate;

namespace {

std::string storePath(const std::string& name = "Test.sqlite") { return fnd::Sandbox::library() + "/" + name; }

std::vector<std::string> names(const std::vector<ObjectPtr>& objects) {
    std::vector<std::string> out;
    for (const auto& o : objects) out.push_back(o->valueForKey("fileName").asString(""));
    std::sort(out.begin(), out.end());
    return out;
}

ObjectPtr addItem(store::Context& c, const char* entity, const char* name, fnd::Value dirId, fnd::Value size) {
    ObjectPtr o = c.insertNewObject(entity);
    o->setValue(name, "fileName");
    o->setValue(dirId, "dirId");
    o->setValue(size, "filesize");
    return o;
}

// Rows whose text holds the characters a careless store would treat as SQL or as wildcards.
void fillItems(store::Context& c) {
    addItem(c, "PicInfos", "abc", 1, 10);
    addItem(c, "PicInfos", "ABC", 1, 20);
    addItem(c, "VideoInfos", "it's", 2, 30);
    addItem(c, "AudioInfos", "100%", 2, 40);
    addItem(c, "NoteInfos", "a_b", nullptr, 50);
    addItem(c, "NoteInfos", "axb", 3, 60);
    addItem(c, "PicInfos", "\xC3\x89" "bc", 3, 70);  // "Ébc"
}

}  // namespace

TEST(Store, CrudOverAnAbstractParentAndFourChildren) {
    auto s = open(vaultModel(), storePath());
    ASSERT_TRUE(s.context);
    EXPECT_EQ(s.context->insertNewObject("FileInfos"), nullptr);  // abstract
    EXPECT_EQ(s.context->insertNewObject("Nope"), nullptr);
    for (const char* kind : {"PicInfos", "VideoInfos", "AudioInfos", "NoteInfos"}) addItem(*s.context, kind, kind, 1, 5);
    ObjectPtr folder = s.context->insertNewObject("DirectoryInfos");
    EXPECT_EQ(folder->valueForKey("fileType"), fnd::Value(1));  // default
    ASSERT_TRUE(s.context->save());
    EXPECT_FALSE(s.context->hasChanges());

    auto all = s.context->executeFetchRequest(FetchRequest("FileInfos"));
    ASSERT_TRUE(all);
    EXPECT_EQ(names(*all), (std::vector<std::string>{"AudioInfos", "NoteInfos", "PicInfos", "VideoInfos"}));
    for (const auto& o : *all) EXPECT_EQ(o->entity().name(), o->valueForKey("fileName").asString());

    FetchRequest onlyPictures("PicInfos");
    auto pics = s.context->executeFetchRequest(onlyPictures);
    ASSERT_EQ(pics->size(), 1u);
    (*pics)[0]->setValue(fnd::Value(std::int64_t(1) << 40), "filesize");
    for (const auto& o : *all)
        if (o->entity().name() == "NoteInfos") s.context->deleteObject(o);
    ASSERT_TRUE(s.context->save());

    // Another coordinator (its own connection) reads what was saved.
    auto other = open(vaultModel(), storePath());
    ASSERT_TRUE(other.context);
    auto again = other.context->executeFetchRequest(FetchRequest("FileInfos"));
    EXPECT_EQ(names(*again), (std::vector<std::string>{"AudioInfos", "PicInfos", "VideoInfos"}));
    auto pic = other.context->executeFetchRequest(onlyPictures);
    ASSERT_EQ(pic->size(), 1u);
    EXPECT_EQ((*pic)[0]->valueForKey("filesize").asInt(), std::int64_t(1) << 40);
    EXPECT_EQ(s.context->existingObjectWithID((*pics)[0]->objectID()), (*pics)[0]);
    EXPECT_EQ(other.context->countForFetchRequest(FetchRequest("DirectoryInfos")), 1);
}

TEST(Store, EveryPredicateFormMatchesTheSameInSqlAndInMemory) {
    struct Case {
        const char* format;
        std::vector<fnd::Value> args;
        std::vector<std::string> expected;
    };
    const std::vector<Case> cases = {
        {"dirId = %d", {1}, {"ABC", "abc"}},
        {"dirId != %@", {1}, {"100%", "a_b", "axb", "it's", "\xC3\x89" "bc"}},
        {"filesize < %d", {30}, {"ABC", "abc"}},
        {"filesize <= %d", {30}, {"ABC", "abc", "it's"}},
        {"filesize > %d", {50}, {"axb", "\xC3\x89" "bc"}},
        {"filesize >= %d", {60}, {"axb", "\xC3\x89" "bc"}},
        {"dirId == nil", {}, {"a_b"}},
        {"fileName = %@", {"it's"}, {"it's"}},
        {"fileName = %@", {"abc' OR 1=1 --"}, {}},
        {"fileName =[c] %@", {"abc"}, {"ABC", "abc"}},
        {"fileName ==[cd] %@", {"EBC"}, {"\xC3\x89" "bc"}},
        {"fileName LIKE %@", {"100%"}, {"100%"}},
        {"fileName LIKE %@", {"1%"}, {}},
        {"fileName LIKE %@", {"a_b"}, {"a_b"}},
        {"fileName LIKE %@", {"a?b"}, {"a_b", "axb"}},
        {"fileName LIKE %@", {"*'s"}, {"it's"}},
        {"fileName LIKE[c] %@", {"a*"}, {"ABC", "a_b", "abc", "axb"}},
        {"fileName IN %@", {fnd::Array{"abc", "it's", "zzz"}}, {"abc", "it's"}},
        {"dirId = 1 AND filesize > 10", {}, {"ABC"}},
        {"dirId = %d OR fileName = 'abc'", {2}, {"100%", "abc", "it's"}},
        {"NOT (dirId = 1) && filesize < 45", {}, {"100%", "it's"}},
    };
    auto s = open(vaultModel(), storePath());
    ASSERT_TRUE(s.context);
    fillItems(*s.context);
    for (bool saved : {false, true}) {
        if (saved) {
            ASSERT_TRUE(s.context->save());
        }
        for (const auto& c : cases) {
            store::Error error;
            FetchRequest r("FileInfos");
            r.predicate = Predicate::format(c.format, c.args, &error);
            ASSERT_TRUE(r.predicate) << c.format << " " << error.description();
            auto found = s.context->executeFetchRequest(r, &error);
            ASSERT_TRUE(found) << c.format << " " << error.description();
            auto expected = c.expected;
            std::sort(expected.begin(), expected.end());
            EXPECT_EQ(names(*found), expected) << c.format << (saved ? " (saved)" : " (unsaved)");
            EXPECT_EQ(s.context->countForFetchRequest(r), std::int64_t(expected.size())) << c.format;
        }
    }
    // The table still holds every row: no value ever became SQL.
    EXPECT_EQ(s.context->countForFetchRequest(FetchRequest("FileInfos")), 7);
}

TEST(Store, BadPredicatesAndKeysAreErrors) {
    for (const char* bad : {"fileName = ", "fileName ~ 1", "(dirId = 1", "dirId = %d %d", "fileName LIKE 3"}) {
        store::Error error;
        EXPECT_FALSE(Predicate::format(bad, {1}, &error)) << bad;
        EXPECT_EQ(error.code, store::ErrorCode::InvalidRequest);
    }
    auto s = open(vaultModel(), storePath());
    FetchRequest r("PicInfos");
    r.predicate = Predicate::format("title = %@", {"x"});  // an attribute of a sibling only
    store::Error error;
    EXPECT_FALSE(s.context->executeFetchRequest(r, &error));
    EXPECT_EQ(error.code, store::ErrorCode::InvalidRequest);
}

TEST(Store, SortWindowAndSixtyFourBitAggregates) {
    auto s = open(vaultModel(), storePath());
    const std::int64_t big = std::int64_t(3) << 32;  // beyond 32 bits each
    for (int i = 0; i < 5; ++i) addItem(*s.context, "PicInfos", std::to_string(i).c_str(), i % 2, big + i);
    ASSERT_TRUE(s.context->save());
    FetchRequest r("PicInfos");
    r.sortDescriptors = {{"dirId", true}, {"filesize", false}};
    r.fetchOffset = 1;
    r.fetchLimit = 3;
    auto page = s.context->executeFetchRequest(r);
    ASSERT_TRUE(page);
    std::vector<std::string> order;
    for (const auto& o : *page) order.push_back(o->valueForKey("fileName").asString());
    EXPECT_EQ(order, (std::vector<std::string>{"2", "0", "3"}));  // dirId 0: 4,2,0; dirId 1: 3,1

    FetchRequest sum("FileInfos");
    sum.propertiesToFetch = {{"total", "sum:", "filesize", store::AttributeType::Integer64},
                             {"largest", "max:", "filesize", store::AttributeType::Integer64}};
    auto rows = s.context->executeDictionaryFetchRequest(sum);
    ASSERT_TRUE(rows);
    ASSERT_EQ(rows->size(), 1u);
    EXPECT_EQ((*rows)[0].at("total").asInt(), 5 * big + 10);
    EXPECT_EQ((*rows)[0].at("largest").asInt(), big + 4);

    sum.entityName = "VideoInfos";  // no rows: a sum of 0, no maximum
    rows = s.context->executeDictionaryFetchRequest(sum);
    EXPECT_EQ((*rows)[0].at("total").asInt(), 0);
    EXPECT_FALSE((*rows)[0].count("largest"));
}

TEST(Store, FetchesSeeTheContextsOwnUnsavedChanges) {
    auto s = open(vaultModel(), storePath());
    ObjectPtr a = addItem(*s.context, "PicInfos", "a", 1, 1);
    ObjectPtr b = addItem(*s.context, "PicInfos", "b", 1, 2);
    ASSERT_TRUE(s.context->save());
    addItem(*s.context, "PicInfos", "c", 1, 3);  // inserted
    b->setValue(9, "dirId");                      // no longer matches
    s.context->deleteObject(a);                   // gone
    ObjectPtr d = addItem(*s.context, "PicInfos", "d", 9, 4);
    d->setValue(1, "dirId");  // inserted, then changed to match
    FetchRequest r("PicInfos");
    r.predicate = Predicate::format("dirId = 1");
    r.sortDescriptors = {{"filesize", false}};
    auto found = s.context->executeFetchRequest(r);
    ASSERT_TRUE(found);
    ASSERT_EQ(found->size(), 2u);
    EXPECT_EQ((*found)[0]->valueForKey("fileName").asString(), "d");
    EXPECT_EQ((*found)[1]->valueForKey("fileName").asString(), "c");
    EXPECT_EQ(s.context->countForFetchRequest(r), 2);
    // A second context sees none of it until the first saves.
    store::Context other(s.coordinator);
    EXPECT_EQ(other.countForFetchRequest(r), 2);  // a and b as stored
    ASSERT_TRUE(s.context->save());
    EXPECT_EQ(other.countForFetchRequest(r), 2);  // c and d
    EXPECT_EQ(other.countForFetchRequest(FetchRequest("PicInfos")), 3);
}

TEST(Store, ASecondContextOnAnotherThreadSeesSavedChangesAfterARefresh) {
    auto s = open(vaultModel(), storePath());
    ObjectPtr mine = addItem(*s.context, "PicInfos", "x", 1, 1);
    ASSERT_TRUE(s.context->save());
    store::Context reader(s.coordinator);
    ObjectPtr seen = reader.existingObjectWithID(mine->objectID());
    ASSERT_TRUE(seen);
    std::thread writer([&] {
        s.context->lock();
        mine->setValue(2, "filesize");
        EXPECT_TRUE(s.context->save());
        s.context->unlock();
    });
    writer.join();
    EXPECT_EQ(seen->valueForKey("filesize").asInt(), 1);  // until refreshed
    reader.refreshObject(seen, false);
    EXPECT_EQ(seen->valueForKey("filesize").asInt(), 2);
    mine->setValue(3, "filesize");
    ASSERT_TRUE(s.context->save());
    reader.executeFetchRequest(FetchRequest("PicInfos"));  // a fetch refreshes unchanged objects
    EXPECT_EQ(seen->valueForKey("filesize").asInt(), 3);
}

// A context's records belong to the thread, or the serial queue, the context belongs to; another
// thread uses them only while it holds the context's lock. Each use that breaks this is reported,
// and only those: a serial queue's blocks run on whichever pool thread is free.
TEST(Store, RecordsUsedAwayFromTheirContextsThreadAreReported) {
    static std::mutex reportsMutex;
    static std::vector<std::string> reports;
    const auto previous = fnd::Confinement::setViolationHandler([](const std::string& report) {
        std::lock_guard g(reportsMutex);
        reports.push_back(report);
    });
    struct Restore {
        fnd::Confinement::ViolationHandler handler;
        ~Restore() { fnd::Confinement::setViolationHandler(handler); }
    } restore{previous};
    auto onThread = [](const std::function<void()>& f) { std::thread(f).join(); };
    auto queue = fnd::DispatchQueue::create("store.records");

    auto s = open(vaultModel(), storePath());
    ObjectPtr mine = addItem(*s.context, "PicInfos", "x", 1, 1);
    ASSERT_TRUE(s.context->save());
    // A context a queue made and keeps, and one of the main thread's made elsewhere.
    std::shared_ptr<store::Context> queued, mainOwned;
    ObjectPtr queuedRecord, mainRecord;
    queue->sync([&] {
        queued = std::make_shared<store::Context>(s.coordinator);
        queuedRecord = queued->existingObjectWithID(mine->objectID());
    });
    onThread([&] {
        mainOwned = std::make_shared<store::Context>(s.coordinator, fnd::Confinement::mainThread());
        mainRecord = mainOwned->existingObjectWithID(mine->objectID());
    });
    ASSERT_TRUE(queuedRecord && mainRecord);

    const struct {
        const char* use;
        std::function<void()> run;
        bool reported;
    } cases[] = {
        {"read by its thread", [&] { mine->valueForKey("fileName"); }, false},
        {"read on another thread", [&] { onThread([&] { mine->valueForKey("fileName"); }); }, true},
        {"written on another thread", [&] { onThread([&] { mine->setValue(2, "filesize"); }); }, true},
        {"written under the lock on another thread",
         [&] {
             onThread([&] {
                 s.context->lock();
                 mine->setValue(3, "filesize");
                 s.context->unlock();
             });
         },
         false},
        {"read by a later block of its queue", [&] { queue->sync([&] { queuedRecord->valueForKey("fileName"); }); }, false},
        {"read off its queue", [&] { queuedRecord->valueForKey("fileName"); }, true},
        {"read on the main thread it was given to", [&] { mainRecord->valueForKey("fileName"); }, false},
        {"read on the thread that made its context", [&] { onThread([&] { mainRecord->valueForKey("fileName"); }); }, true},
    };
    for (const auto& c : cases) {
        {
            std::lock_guard g(reportsMutex);
            reports.clear();
        }
        c.run();
        std::lock_guard g(reportsMutex);
        EXPECT_EQ(reports.size(), c.reported ? 1u : 0u) << c.use;
        if (!reports.empty()) {
            EXPECT_NE(reports[0].find("PicInfos."), std::string::npos) << reports[0];
        }
    }
    // A record whose context is gone is a plain value.
    s.context->reset();
    {
        std::lock_guard g(reportsMutex);
        reports.clear();
    }
    onThread([&] { mine->valueForKey("fileName"); });
    std::lock_guard g(reportsMutex);
    EXPECT_TRUE(reports.empty()) << reports.front();
}

TEST(Store, ToManyRelationshipsReadThroughTheirInverseAndDeletionClearsThem) {
    auto s = open(bootModel(), storePath());
    ObjectPtr boot = s.context->insertNewObject("BOOT");
    for (int i = 0; i < 3; ++i) {
        ObjectPtr sample = s.context->insertNewObject("HISTORY_PRIMARY");
        sample->setValue(i, "sequence");
        ASSERT_TRUE(sample->setRelatedObject(boot, "boot"));
    }
    EXPECT_EQ(boot->relatedObjects("if_data").size(), 3u);  // unsaved
    ASSERT_TRUE(s.context->save());
    auto other = open(bootModel(), storePath());
    auto boots = other.context->executeFetchRequest(FetchRequest("BOOT"));
    ASSERT_EQ(boots->size(), 1u);
    EXPECT_EQ((*boots)[0]->relatedObjects("if_data").size(), 3u);
    other.context->deleteObject((*boots)[0]);
    ASSERT_TRUE(other.context->save());
    FetchRequest orphans("HISTORY_PRIMARY");
    orphans.predicate = Predicate::relationship("boot", store::ObjectID());
    EXPECT_EQ(other.context->countForFetchRequest(orphans), 3);
}

// A save of many rows into an empty table builds that table's indexes after the rows: the file
// keeps the same indexes, and references between objects of the save hold.
TEST(Store, ABulkSaveIntoAnEmptyTableKeepsItsIndexesAndItsLinks) {
    auto indexes = [] {
        std::set<std::string> out;
        store::sql::Connection db;
        db.open(storePath(), store::sql::OpenMode::ReadOnly);
        auto s = db.prepare("SELECT name || ': ' || sql FROM sqlite_master WHERE type = 'index'");
        s.forEachRow([&](store::sql::Statement& row) { out.insert(std::string(row.columnText(0))); });
        return out;
    };
    auto s = open(bootModel(), storePath());
    const auto before = indexes();
    ASSERT_FALSE(before.empty());
    ObjectPtr boot = s.context->insertNewObject("BOOT");
    for (int i = 0; i < 1500; ++i) {
        ObjectPtr sample = s.context->insertNewObject("HISTORY_PRIMARY");
        sample->setValue(i, "sequence");
        ASSERT_TRUE(sample->setRelatedObject(boot, "boot"));
    }
    ASSERT_TRUE(s.context->save());
    EXPECT_EQ(indexes(), before);
    auto other = open(bootModel(), storePath());
    FetchRequest linked("HISTORY_PRIMARY");
    linked.predicate = Predicate::relationship("boot", boot->objectID());
    EXPECT_EQ(other.context->countForFetchRequest(linked), 1500);
    FetchRequest one("HISTORY_PRIMARY");
    one.predicate = Predicate::format("sequence == %d", {700});
    auto found = other.context->executeFetchRequest(one);
    ASSERT_TRUE(found && found->size() == 1);
    EXPECT_EQ((*found)[0]->relatedObject("boot")->objectID().primaryKey(), boot->objectID().primaryKey());
}

TEST(Store, FailedSaveKeepsTheChanges) {
    store::EntityDescription e("Row");
    e.addAttribute(store::AttributeDescription{"name", store::AttributeType::String, false, {}, false});
    auto model = std::make_shared<store::ManagedObjectModel>(std::vector<store::EntityDescription>{e});
    auto s = open(model, storePath());
    ObjectPtr row = s.context->insertNewObject("Row");
    store::Error error;
    EXPECT_FALSE(s.context->save(&error));
    EXPECT_EQ(error.code, store::ErrorCode::ValidationMissingMandatory);
    EXPECT_TRUE(s.context->hasChanges());
    row->setValue("now", "name");
    EXPECT_TRUE(s.context->save());
}

TEST(Store, RollbackDropsEveryUnsavedChangeAndKeepsTheObjects) {
    auto s = open(vaultModel(), storePath());
    fillItems(*s.context);
    ASSERT_TRUE(s.context->save());
    auto all = *s.context->executeFetchRequest(FetchRequest("FileInfos"));
    ObjectPtr changed = all[0], deleted = all[1];
    const fnd::Value name = changed->valueForKey("fileName");
    changed->setValue("changed", "fileName");
    s.context->deleteObject(deleted);
    ObjectPtr added = addItem(*s.context, "PicInfos", "added", 9, 1);

    s.context->rollback();
    EXPECT_FALSE(s.context->hasChanges());
    EXPECT_EQ(changed->valueForKey("fileName"), name);
    EXPECT_FALSE(changed->hasChanges());
    EXPECT_FALSE(deleted->isDeleted());
    EXPECT_EQ(deleted->managedObjectContext(), s.context.get());
    EXPECT_EQ(added->managedObjectContext(), nullptr);
    // Nothing of the dropped changes comes back with the next save.
    changed->setValue(7, "dirId");
    ASSERT_TRUE(s.context->save());
    auto again = open(vaultModel(), storePath());
    EXPECT_EQ(names(*again.context->executeFetchRequest(FetchRequest("FileInfos"))), names(all));
}

TEST(Store, MetadataRoundTripsWithoutOpeningTheStore) {
    const std::string path = storePath();
    {
        auto s = open(vaultModel(), path);
        fnd::Dictionary md = s.coordinator->metadataForPersistentStore(s.store);
        md["NextUnusedImageFid"] = fnd::Value(static_cast<long long>(UINT64_C(0xFFFFFFFF00000001)));
        md["When"] = fnd::Date{123.456};
        md["Blob"] = fnd::Data{0, 1, 2};
        s.coordinator->setMetadata(md, s.store);
        addItem(*s.context, "PicInfos", "p", 0, 0);
        ASSERT_TRUE(s.context->save());
    }
    auto md = store::PersistentStoreCoordinator::metadataForPersistentStore(store::kSQLiteStoreType, path);
    ASSERT_TRUE(md);
    EXPECT_EQ((*md)["NextUnusedImageFid"].asInt(), static_cast<std::int64_t>(UINT64_C(0xFFFFFFFF00000001)));
    EXPECT_EQ((*md)["When"].asDate().secondsSinceReference, 123.456);
    EXPECT_EQ((*md)["Blob"].asData(), (fnd::Data{0, 1, 2}));
    EXPECT_EQ((*md)[store::kStoreModelVersionIdentifiersKey], fnd::Value(fnd::Array{"1.0"}));
    EXPECT_TRUE(vaultModel()->isConfigurationCompatibleWithStoreMetadata(*md));
    EXPECT_FALSE(vaultModel(true)->isConfigurationCompatibleWithStoreMetadata(*md));

    (*md)["Extra"] = "x";
    (*md)[store::kStoreModelVersionIdentifiersKey] = fnd::Array{"9.9"};  // the store's own keys stay
    ASSERT_TRUE(store::PersistentStoreCoordinator::setMetadataForPersistentStore(*md, store::kSQLiteStoreType, path));
    auto again = store::PersistentStoreCoordinator::metadataForPersistentStore(store::kSQLiteStoreType, path);
    EXPECT_EQ((*again)["Extra"], fnd::Value("x"));
    EXPECT_EQ((*again)[store::kStoreModelVersionIdentifiersKey], fnd::Value(fnd::Array{"1.0"}));
}

TEST(Store, AddingAStoreFailsCleanly) {
    store::Error error;
    EXPECT_FALSE(store::PersistentStoreCoordinator::metadataForPersistentStore(store::kSQLiteStoreType, storePath("none.sqlite"), &error));
    EXPECT_EQ(error.code, store::ErrorCode::FileNoSuchFile);

    {
        auto s = open(vaultModel(), storePath());
        addItem(*s.context, "PicInfos", "p", 0, 0);
        ASSERT_TRUE(s.context->save());
    }
    const auto before = fnd::FileManager::readFile(storePath());
    auto incompatible = open(vaultModel(true), storePath(), &error);
    EXPECT_FALSE(incompatible.store);
    EXPECT_EQ(error.code, store::ErrorCode::StoreIncompatibleModel);
    EXPECT_EQ(fnd::FileManager::readFile(storePath()), before);

    ::chmod(storePath().c_str(), 0444);
    auto readOnly = open(vaultModel(), storePath(), &error);
    EXPECT_FALSE(readOnly.store);
    EXPECT_EQ(error.code, store::ErrorCode::FileWriteNoPermission);

    const std::string garbage = storePath("Garbage.sqlite");
    ASSERT_TRUE(fnd::FileManager::writeFile(garbage, std::string_view("this is not a database, not at all........")));
    auto bad = open(vaultModel(), garbage, &error);
    EXPECT_FALSE(bad.store);
    EXPECT_EQ(fnd::FileManager::readText(garbage), "this is not a database, not at all........");
    EXPECT_FALSE(store::PersistentStoreCoordinator::metadataForPersistentStore(store::kSQLiteStoreType, garbage, &error));
    EXPECT_EQ(error.code, store::ErrorCode::FileCorrupt);
}

// A store that cannot be written is read where it is, whatever its folder is called (SQLite is
// given its name as a URI then), and nothing is left beside it: a -wal or -shm the look made would
// keep the store's mode of now and stop its writes once it can be written again.
TEST(Store, AStoreThatCannotBeWrittenIsReadWithNothingLeftBesideIt) {
    const std::string library = fnd::Sandbox::library();
    for (const std::string& dir : {library + "/plain", library + "/a?b#c%41 d", library + "/\xE6\x95\xB0 \xC3\xBC", "/" + library + "/twice"}) {
        SCOPED_TRACE(dir);
        ASSERT_TRUE(fnd::FileManager::createDirectory(dir, true));
        const std::string path = dir + "/Test.sqlite";
        {
            auto s = open(vaultModel(), path);
            ASSERT_TRUE(s.context);
            addItem(*s.context, "PicInfos", "p", 0, 0);
            ASSERT_TRUE(s.context->save());
        }
        const std::vector<std::string> alone = {"Test.sqlite"};
        ASSERT_EQ(fnd::FileManager::contentsOfDirectory(dir), alone);
        ASSERT_EQ(::chmod(path.c_str(), 0400), 0);
        EXPECT_FALSE(store::PersistentStoreCoordinator::canWriteStore(path));
        store::Error error;
        auto metadata = store::PersistentStoreCoordinator::metadataForPersistentStore(store::kSQLiteStoreType, path, &error);
        ASSERT_TRUE(metadata) << error.message;
        EXPECT_TRUE(vaultModel()->isConfigurationCompatibleWithStoreMetadata(*metadata));
        EXPECT_EQ(fnd::FileManager::contentsOfDirectory(dir), alone);
    }
}

// Another connection (another process on the phone) holding the file's lock makes each operation
// fail with an error after the wait; no fetch comes back short and no save half-done.
TEST(Store, ALockedStoreGivesErrorsNotShortResults) {
    {
        auto s = open(vaultModel(), storePath());
        fillItems(*s.context);
        ASSERT_TRUE(s.context->save());
    }
    store::sql::Connection holder;
    store::StoreOptions quick;
    quick.busyTimeoutMilliseconds = 50;
    store::Error error;
    {
        ASSERT_TRUE(holder.open(storePath(), store::sql::OpenMode::ReadWrite));
        auto coordinator = std::make_shared<store::PersistentStoreCoordinator>(vaultModel());
        ASSERT_TRUE(coordinator->addPersistentStore(store::kSQLiteStoreType, "", storePath(), quick, nullptr));
        store::Context context(coordinator);

        // A writer holds the write lock: the save fails whole and can be repeated.
        ASSERT_TRUE(holder.exec("BEGIN IMMEDIATE"));
        addItem(context, "PicInfos", "new", 9, 1);
        EXPECT_FALSE(context.save(&error));
        EXPECT_EQ(error.code, store::ErrorCode::StoreSave);
        EXPECT_NE(error.message.find("locked"), std::string::npos) << error.message;
        EXPECT_TRUE(context.hasChanges());
        ASSERT_TRUE(holder.exec("COMMIT"));
        ASSERT_TRUE(context.save());
        EXPECT_EQ(context.countForFetchRequest(FetchRequest("FileInfos")), 8);
        holder.close();
    }

    // Readers of a WAL file are never locked out, but a store file in the rollback-journal mode
    // (one opened read-only keeps the mode it has) is, while another connection writes to it.
    {
        store::sql::Connection c;
        ASSERT_TRUE(c.open(storePath(), store::sql::OpenMode::ReadWrite));
        ASSERT_TRUE(c.exec("PRAGMA journal_mode=DELETE"));
    }
    quick.readOnly = true;
    auto readOnly = std::make_shared<store::PersistentStoreCoordinator>(vaultModel());
    ASSERT_TRUE(readOnly->addPersistentStore(store::kSQLiteStoreType, "", storePath(), quick, &error)) << error.message;
    store::Context reader(readOnly);
    ASSERT_EQ(reader.executeFetchRequest(FetchRequest("FileInfos"))->size(), 8u);
    ASSERT_TRUE(holder.open(storePath(), store::sql::OpenMode::ReadWrite));
    ASSERT_TRUE(holder.exec("BEGIN EXCLUSIVE"));
    error = {};
    EXPECT_FALSE(reader.executeFetchRequest(FetchRequest("FileInfos"), &error));
    EXPECT_EQ(error.code, store::ErrorCode::InvalidRequest);
    error = {};
    EXPECT_EQ(reader.countForFetchRequest(FetchRequest("FileInfos"), &error), -1);
    EXPECT_TRUE(error);
    // Opening is refused as a failure to open, not as a file that is no store.
    error = {};
    auto third = std::make_shared<store::PersistentStoreCoordinator>(vaultModel());
    EXPECT_FALSE(third->addPersistentStore(store::kSQLiteStoreType, "", storePath(), quick, &error));
    EXPECT_EQ(error.code, store::ErrorCode::StoreOpen) << error.message;
    ASSERT_TRUE(holder.exec("ROLLBACK"));
    EXPECT_EQ(reader.executeFetchRequest(FetchRequest("FileInfos"))->size(), 8u);
}

// ---- migration ----

namespace {
struct Progress : store::MigrationProgressObserver {
    std::vector<float> seen;
    store::MigrationManager* cancelAt = nullptr;
    void migrationProgressDidChange(store::MigrationManager& m, float p) override {
        seen.push_back(p);
        if (cancelAt && p > 0.2f) m.cancelMigration();
    }
};

// Upper-cases every picture's name on the way.
struct ShoutingPolicy : store::EntityMigrationPolicy {
    bool createDestinationInstances(const ObjectPtr& source, const store::EntityMapping& m, store::MigrationManager& manager,
                                    store::Error* error) override {
        if (!EntityMigrationPolicy::createDestinationInstances(source, m, manager, error)) return false;
        ObjectPtr dest = manager.destinationInstancesForSourceInstance(source.get()).front();
        std::string n = source->valueForKey("fileName").asString("");
        for (char& c : n) c = char(std::toupper(static_cast<unsigned char>(c)));
        dest->setValue(n, "fileName");
        return true;
    }
};

void fillVersionOne(int pictures) {
    auto s = open(vaultModel(), storePath());
    for (int i = 0; i < pictures; ++i) addItem(*s.context, "PicInfos", ("p" + std::to_string(i)).c_str(), 0, i);
    addItem(*s.context, "NoteInfos", "note", 0, 1);
    fnd::Dictionary md = s.coordinator->metadataForPersistentStore(s.store);
    md["NextUnusedImageFid"] = 77;
    s.coordinator->setMetadata(md, s.store);
    ASSERT_TRUE(s.context->save());
}
}  // namespace

TEST(StoreMigration, InferredMigrationCopiesDefaultsAndReportsProgress) {
    fillVersionOne(50);
    auto v1 = vaultModel(), v2 = vaultModel(true);
    auto mapping = store::MappingModel::inferredMappingModel(*v1, *v2);
    ASSERT_TRUE(mapping);
    store::MigrationManager manager(v1, v2);
    Progress progress;
    manager.addObserver(&progress);
    store::Error error;
    ASSERT_TRUE(manager.migrateStore(storePath(), store::kSQLiteStoreType, {}, *mapping, storePath("v2.sqlite"), store::kSQLiteStoreType, {}, &error))
        << error.description();
    ASSERT_GE(progress.seen.size(), 3u);
    EXPECT_EQ(progress.seen.front(), 0.f);
    EXPECT_EQ(progress.seen.back(), 1.f);
    EXPECT_TRUE(std::is_sorted(progress.seen.begin(), progress.seen.end()));

    auto migrated = open(v2, storePath("v2.sqlite"));
    ASSERT_TRUE(migrated.context);
    FetchRequest r("PicInfos");
    r.predicate = Predicate::format("fileName = 'p7'");
    auto p7 = migrated.context->executeFetchRequest(r);
    ASSERT_EQ(p7->size(), 1u);
    EXPECT_EQ((*p7)[0]->valueForKey("filesize").asInt(), 7);
    EXPECT_EQ((*p7)[0]->valueForKey("rating").asInt(), 3);  // added with its default
    EXPECT_EQ(migrated.context->countForFetchRequest(FetchRequest("FileInfos")), 51);
    EXPECT_EQ(migrated.coordinator->metadataForPersistentStore(migrated.store).at("NextUnusedImageFid").asInt(), 77);
    EXPECT_TRUE(open(v1, storePath()).store);  // the source is untouched
}

TEST(StoreMigration, CustomPolicyAndCancel) {
    fillVersionOne(300);
    store::EntityMigrationPolicy::registerPolicyClass("ShoutingPolicy", [] { return std::make_unique<ShoutingPolicy>(); });
    auto v1 = vaultModel(), v2 = vaultModel(true);
    auto mapping = store::MappingModel::inferredMappingModel(*v1, *v2);
    for (auto& m : mapping->entityMappings)
        if (m.sourceEntityName == "PicInfos") {
            m.mappingType = store::EntityMapping::Type::Custom;
            m.entityMigrationPolicyClassName = "ShoutingPolicy";
        }
    {
        store::MigrationManager manager(v1, v2);
        Progress progress;
        progress.cancelAt = &manager;
        manager.addObserver(&progress);
        store::Error error;
        EXPECT_FALSE(manager.migrateStore(storePath(), store::kSQLiteStoreType, {}, *mapping, storePath("v2.sqlite"), store::kSQLiteStoreType, {}, &error));
        EXPECT_EQ(error.code, store::ErrorCode::MigrationCancelled);
        EXPECT_LT(progress.seen.back(), 1.f);
        for (const char* leftover : {"v2.sqlite", "v2.sqlite.migrating", "v2.sqlite.migrating-wal"})
            EXPECT_FALSE(fnd::FileManager::fileExists(storePath(leftover))) << leftover;
    }
    store::MigrationManager manager(v1, v2);
    ASSERT_TRUE(manager.migrateStore(storePath(), store::kSQLiteStoreType, {}, *mapping, storePath("v2.sqlite"), store::kSQLiteStoreType, {}));
    auto migrated = open(v2, storePath("v2.sqlite"));
    FetchRequest r("FileInfos");
    r.predicate = Predicate::format("fileName IN {'P12', 'note'}");
    EXPECT_EQ(migrated.context->countForFetchRequest(r), 2);  // pictures through the policy, notes inferred

    mapping->entityMappings.front().entityMigrationPolicyClassName = "NobodyRegisteredThis";
    mapping->entityMappings.front().mappingType = store::EntityMapping::Type::Custom;
    store::Error error;
    EXPECT_FALSE(store::MigrationManager(v1, v2).migrateStore(storePath(), store::kSQLiteStoreType, {}, *mapping, storePath("v3.sqlite"),
                                                             store::kSQLiteStoreType, {}, &error));
    EXPECT_FALSE(fnd::FileManager::fileExists(storePath("v3.sqlite")));
}

TEST(StoreMigration, NoMappingIsInferredAcrossATypeChange) {
    auto v1 = vaultModel();
    store::EntityDescription dir("DirectoryInfos");
    dir.addAttribute("dirName", store::AttributeType::Binary);
    store::ManagedObjectModel changed(std::vector<store::EntityDescription>{dir});
    store::Error error;
    EXPECT_FALSE(store::MappingModel::inferredMappingModel(*v1, changed, &error));
    EXPECT_EQ(error.code, store::ErrorCode::MigrationMissingMapping);
}

namespace {
// The default policy under a name of its own: a mapping that names it is carried out object by object.
void registerPlainPolicy() {
    store::EntityMigrationPolicy::registerPolicyClass("PlainPolicy", [] { return std::make_unique<store::EntityMigrationPolicy>(); });
}

bool migrate(const store::ModelPtr& from, const store::ModelPtr& to, const store::MappingModel& mapping, const std::string& destination) {
    store::Error error;
    const bool ok = store::MigrationManager(from, to).migrateStore(storePath(), store::kSQLiteStoreType, {}, mapping, storePath(destination),
                                                                   store::kSQLiteStoreType, {}, &error);
    EXPECT_TRUE(ok) << error.description();
    return ok;
}

void execute(const std::string& path, const std::string& statement) {
    store::sql::Connection db;
    ASSERT_TRUE(db.open(path, store::sql::OpenMode::ReadWrite));
    ASSERT_TRUE(db.exec(statement)) << statement << ": " << db.errorMessage();
}

std::vector<std::string> column(const std::string& path, const std::string& query) {
    std::vector<std::string> out;
    store::sql::Connection db;
    db.open(path, store::sql::OpenMode::ReadOnly);
    auto s = db.prepare(query);
    s.forEachRow([&](store::sql::Statement& row) { out.emplace_back(row.columnText(0)); });
    return out;
}

const char* const kIndexes = "SELECT name || ': ' || sql FROM sqlite_master WHERE type = 'index' ORDER BY name";
}  // namespace

// Rows the stores copy between the files read back as the rows a policy makes object by object,
// whatever odd value the source holds; the defaults of the destination fill its nulls.
TEST(StoreMigration, RowsCopiedByTheStoresReadAsThoseMadeObjectByObject) {
    fillVersionOne(1100);  // enough for the bulk path that builds the indexes after the rows
    {
        auto s = open(vaultModel(), storePath());
        ObjectPtr dir = s.context->insertNewObject("DirectoryInfos");
        dir->setValue("album", "dirName");
        addItem(*s.context, "NoteInfos", "empty", 0, 0);
        ASSERT_TRUE(s.context->save());
    }
    for (const char* odd : {"UPDATE ZFILEINFOS SET ZFILESIZE = '12abc' WHERE ZFILENAME = 'p1'",
                            "UPDATE ZFILEINFOS SET ZFILESIZE = 3.7 WHERE ZFILENAME = 'p2'",
                            "UPDATE ZFILEINFOS SET ZCREATETIME = 'later' WHERE ZFILENAME = 'p3'",
                            "UPDATE ZFILEINFOS SET ZNOTES = x'' WHERE ZFILENAME = 'empty'",
                            "UPDATE ZFILEINFOS SET ZNOTES = x'00ff' WHERE ZFILENAME = 'note'",
                            "UPDATE ZDIRECTORYINFOS SET ZHIDDEN = 5, ZFILETYPE = NULL, ZDIRNAME = x'6869'"})
        execute(storePath(), odd);
    auto v1 = vaultModel(), v2 = vaultModel(true);
    auto mapping = store::MappingModel::inferredMappingModel(*v1, *v2);
    ASSERT_TRUE(mapping);
    ASSERT_TRUE(migrate(v1, v2, *mapping, "copied.sqlite"));
    registerPlainPolicy();
    for (auto& m : mapping->entityMappings)
        if (!m.sourceEntityName.empty()) m.entityMigrationPolicyClassName = "PlainPolicy";
    ASSERT_TRUE(migrate(v1, v2, *mapping, "objects.sqlite"));

    auto copied = open(v2, storePath("copied.sqlite")), objects = open(v2, storePath("objects.sqlite"));
    for (const char* entity : {"PicInfos", "NoteInfos", "DirectoryInfos"}) {
        auto a = copied.context->executeFetchRequest(FetchRequest(entity)), b = objects.context->executeFetchRequest(FetchRequest(entity));
        ASSERT_TRUE(a && b);
        ASSERT_EQ(a->size(), b->size()) << entity;
        for (std::size_t i = 0; i < a->size(); ++i)
            for (const auto* attribute : (*a)[i]->entity().attributes())
                EXPECT_EQ((*a)[i]->valueForKey(attribute->name), (*b)[i]->valueForKey(attribute->name)) << entity << " " << i << " " << attribute->name;
    }
    auto folder = copied.context->executeFetchRequest(FetchRequest("DirectoryInfos"));
    ASSERT_EQ(folder->size(), 1u);
    EXPECT_EQ((*folder)[0]->valueForKey("fileType").asInt(), 1);  // the default, for the null
    EXPECT_EQ((*folder)[0]->valueForKey("hidden"), fnd::Value(true));
    EXPECT_EQ((*folder)[0]->valueForKey("dirName").asString(), "hi");
    EXPECT_EQ(column(storePath("copied.sqlite"), kIndexes), column(storePath("objects.sqlite"), kIndexes));
    // New objects take keys above the copied ones.
    copied.context->insertNewObject("PicInfos")->setValue("new", "fileName");
    store::Error error;
    EXPECT_TRUE(copied.context->save(&error)) << error.description();
    EXPECT_EQ(copied.context->countForFetchRequest(FetchRequest("FileInfos")), 1103);
}

// A table the destination model keeps as it was moves whole: its keys stay, and a row of no entity
// stays behind.
TEST(StoreMigration, AnUnchangedTableMovesWholeWithItsKeys) {
    fillVersionOne(20);
    execute(storePath(), "DELETE FROM ZFILEINFOS WHERE ZFILENAME IN ('p3', 'p4')");
    execute(storePath(), "INSERT INTO ZFILEINFOS (Z_PK, Z_ENT, ZFILENAME) VALUES (500, 99, 'of no entity')");
    auto v1 = vaultModel();
    auto mapping = store::MappingModel::inferredMappingModel(*v1, *v1);
    ASSERT_TRUE(mapping);
    ASSERT_TRUE(migrate(v1, v1, *mapping, "same.sqlite"));
    const std::string rows = "SELECT Z_PK || ' ' || Z_ENT || ' ' || ZFILENAME FROM ZFILEINFOS WHERE Z_PK < 500 ORDER BY Z_PK";
    EXPECT_EQ(column(storePath("same.sqlite"), rows), column(storePath(), rows));
    EXPECT_EQ(column(storePath("same.sqlite"), "SELECT COUNT(*) FROM ZFILEINFOS"), std::vector<std::string>{"19"});
    EXPECT_EQ(column(storePath("same.sqlite"), kIndexes), column(storePath(), kIndexes));
    auto same = open(v1, storePath("same.sqlite"));
    FetchRequest named("PicInfos");
    named.predicate = Predicate::format("fileName = 'p7'");
    EXPECT_EQ(same.context->countForFetchRequest(named), 1);
    addItem(*same.context, "VideoInfos", "new", 1, 1);
    ASSERT_TRUE(same.context->save());
    EXPECT_EQ(column(storePath("same.sqlite"), "SELECT MAX(Z_PK) FROM ZFILEINFOS"), std::vector<std::string>{"22"});
}

// Objects with relationships are made by the policies, which link them again.
TEST(StoreMigration, RelationshipsSurviveAMigration) {
    {
        auto s = open(bootModel(), storePath());
        ObjectPtr boot = s.context->insertNewObject("BOOT");
        for (int i = 0; i < 3; ++i) ASSERT_TRUE(s.context->insertNewObject("HISTORY_PRIMARY")->setRelatedObject(boot, "boot"));
        ASSERT_TRUE(s.context->save());
    }
    auto v1 = bootModel();
    store::EntityDescription boot("BOOT");
    boot.addAttribute("sequence", AttributeType::Integer64);
    boot.addAttribute("uptime", AttributeType::Double);
    boot.addRelationship({"if_data", "HISTORY_PRIMARY", "boot", true});
    store::EntityDescription sample("HISTORY_PRIMARY");
    sample.addAttribute("sequence", AttributeType::Integer64);
    sample.addRelationship({"boot", "BOOT", "if_data", false});
    auto v2 = std::make_shared<store::ManagedObjectModel>(std::vector<store::EntityDescription>{boot, sample}, std::vector<std::string>{"2"});
    auto mapping = store::MappingModel::inferredMappingModel(*v1, *v2);
    ASSERT_TRUE(mapping);
    ASSERT_TRUE(migrate(v1, v2, *mapping, "linked.sqlite"));
    auto linked = open(v2, storePath("linked.sqlite"));
    auto boots = linked.context->executeFetchRequest(FetchRequest("BOOT"));
    ASSERT_EQ(boots->size(), 1u);
    EXPECT_EQ((*boots)[0]->relatedObjects("if_data").size(), 3u);
}

namespace {
// Samples and sums of one tree share a table; both are fetched one entity at a time by an attribute.
store::ModelPtr sharedTableModel() {
    store::EntityDescription data("DATA");
    data.setAbstract(true);
    data.addAttribute("bytes", store::AttributeType::Integer64);
    store::EntityDescription sample("SAMPLE", "DATA");
    store::AttributeDescription sequence{"sequence", store::AttributeType::Integer64};
    sequence.indexedByEntity = true;
    sample.addAttribute(sequence);
    store::EntityDescription sum("DAY_SUM", "DATA");
    store::AttributeDescription date{"date", store::AttributeType::Date};
    date.indexedByEntity = true;
    sum.addAttribute(date);
    return std::make_shared<store::ManagedObjectModel>(std::vector<store::EntityDescription>{data, sample, sum});
}

std::vector<std::int64_t> sequences(const std::vector<ObjectPtr>& objects) {
    std::vector<std::int64_t> out;
    for (const auto& o : objects) out.push_back(o->valueForKey("sequence").asInt(-1));
    return out;
}
}  // namespace

TEST(Store, AttributesIndexedByEntityLeadWithTheEntityColumn) {
    { auto s = open(sharedTableModel(), storePath()); ASSERT_TRUE(s.store); }
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open_v2(storePath().c_str(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
    std::set<std::string> indexes;
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db,
                       "SELECT il.name, group_concat(ii.name, ',') FROM pragma_index_list('ZDATA') il, "
                       "pragma_index_info(il.name) ii GROUP BY il.name",
                       -1, &st, nullptr);
    while (sqlite3_step(st) == SQLITE_ROW) indexes.insert(reinterpret_cast<const char*>(sqlite3_column_text(st, 1)));
    sqlite3_finalize(st);
    sqlite3_close(db);
    EXPECT_TRUE(indexes.count("Z_ENT,ZSEQUENCE")) << "sequence";
    EXPECT_TRUE(indexes.count("Z_ENT,ZDATE")) << "date";
}

// A limited fetch while changes are pending reads only a widened window of stored rows; whatever
// the changes, it must give what the whole merged list gives.
TEST(Store, LimitedFetchesWithPendingChangesMatchTheWholeMergedList) {
    auto s = open(sharedTableModel(), storePath());
    std::vector<ObjectPtr> rows;
    for (int i = 1; i <= 20; ++i) {
        rows.push_back(s.context->insertNewObject("SAMPLE"));
        rows.back()->setValue(i, "sequence");
    }
    ASSERT_TRUE(s.context->save());
    rows[19]->setValue(0, "sequence");   // the top row falls to the bottom
    rows[0]->setValue(30, "sequence");   // a bottom row rises to the top
    s.context->deleteObject(rows[18]);   // 19 goes
    s.context->deleteObject(rows[17]);   // 18 goes
    s.context->insertNewObject("SAMPLE")->setValue(25, "sequence");
    s.context->insertNewObject("SAMPLE");  // no sequence: last in descending order
    s.context->insertNewObject("DAY_SUM");  // another entity of the same table

    FetchRequest all("SAMPLE");
    all.sortDescriptors = {{"sequence", false}};
    auto whole = s.context->executeFetchRequest(all);
    ASSERT_TRUE(whole);
    ASSERT_EQ(whole->size(), 20u);
    EXPECT_EQ(sequences(*whole).front(), 30);
    for (auto [offset, limit] : std::vector<std::pair<std::size_t, std::size_t>>{{0, 1}, {0, 3}, {1, 2}, {5, 4}, {17, 5}, {25, 1}}) {
        FetchRequest r = all;
        r.fetchOffset = offset;
        r.fetchLimit = limit;
        auto page = s.context->executeFetchRequest(r);
        ASSERT_TRUE(page);
        std::size_t from = std::min(offset, whole->size()), to = std::min(whole->size(), offset + limit);
        EXPECT_EQ(sequences(*page), sequences(std::vector<ObjectPtr>(whole->begin() + long(from), whole->begin() + long(to))))
            << offset << "+" << limit;
    }
}
