// The traffic store file damaged in each way a device meets: what a launch does with it, what it
// says on standard error, and that no byte of it is lost. A file that the system will not let
// anyone write, rename or remove (immutable, as only a privileged process makes it) stays where it
// is: every launch reads what it can of it, copies nothing aside and says why traffic is not
// recorded.
#include <gtest/gtest.h>

#include <functional>

#include "Foundation/Text.h"
#include "NetworkTraffic/IFDataStorage.h"
#include "Store/Sql.h"
#include "TrafficFixture.h"
#include "support/Immutable.h"
#include "support/StoreReadErrors.h"

namespace {

// Before any store of this program opens, so that every one reads through it.
const bool failingDisk = store_read_errors::install();

class StoreDamage : public TrafficTest {
protected:
    // A launch of the traffic recorder: it takes one sample and tells what it wrote on stderr.
    std::string launchAndRecord(std::uint64_t received) {
        fnd::Sandbox::setRoot(fnd::Sandbox::root());
        testing::internal::CaptureStderr();
        {
            auto w = worker();
            setCounters("ww0", received, 0);
            w->recordTrafficAtCurrentLocation(nullptr, false);
        }
        return testing::internal::GetCapturedStderr();
    }
    std::vector<std::string> storeFiles() {
        std::vector<std::string> out;
        for (const auto& name : fnd::FileManager::contentsOfDirectory(fnd::Sandbox::library()))
            if (fnd::text::hasSuffix(name, ".sqlite")) out.push_back(name);
        return out;
    }
    std::string bytesOf(const std::string& path) { return fnd::FileManager::readText(path).value_or("<none>"); }
};

}  // namespace

TEST_F(StoreDamage, AStoreThatCannotBeOpenedIsSetAsideWholeAndANewOneRecords) {
    const std::string path = IFDataStorage::storePath(), aside = fnd::Sandbox::library() + "/IFData1.sqlite";
    bootAtDate(at(2023, 6, 1));
    setNow(at(2023, 6, 20, 12));
    struct Case {
        const char* name;
        std::function<void()> damage;
        std::string inside = "";  // the file whose bytes are kept, within the store's path
    } cases[] = {
        {"random bytes", [&] { ASSERT_TRUE(fnd::FileManager::writeFile(path, std::string(5000, '\x9c'))); }},
        {"a folder in its place",
         [&] {
             ASSERT_TRUE(fnd::FileManager::createDirectory(path));
             ASSERT_TRUE(fnd::FileManager::writeFile(path + "/kept", std::string_view("kept")));
         },
         "/kept"},
        {"another program's database",
         [&] {
             store::sql::Connection db;
             ASSERT_TRUE(db.open(path, store::sql::OpenMode::Create));
             ASSERT_TRUE(db.exec("CREATE TABLE notes (text TEXT); INSERT INTO notes VALUES ('kept');"));
         }},
        {"cut short",
         [&] {
             launchAndRecord(1000);
             fnd::Sandbox::setRoot(fnd::Sandbox::root());
             auto bytes = fnd::FileManager::readFile(path);
             ASSERT_TRUE(bytes && bytes->size() > 4096);
             bytes->resize(4096 + 100);
             ASSERT_TRUE(fnd::FileManager::writeFile(path, *bytes));
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        for (const std::string& f : fnd::FileManager::contentsOfDirectory(fnd::Sandbox::library()))
            if (fnd::text::hasPrefix(f, "IFData")) fnd::FileManager::removeItem(fnd::Sandbox::library() + "/" + f);
        c.damage();
        fnd::Sandbox::setRoot(fnd::Sandbox::root());
        const std::string damaged = bytesOf(path + c.inside);
        const std::string said = launchAndRecord(5000);
        EXPECT_NE(said.find("the store was moved to " + aside), std::string::npos) << said;
        EXPECT_TRUE(bytesOf(aside + c.inside) == damaged);
        EXPECT_EQ(saved(ifdata::kHistoryPrimary).size(), 1u);
        EXPECT_EQ(storeFiles(), (std::vector<std::string>{"IFData.sqlite", "IFData1.sqlite"}));
    }
}

// Reads of the store that fail at a launch (the first one, the first few, every one) say nothing of
// what it holds: it is not set aside, and the next launch shows every sample it held.
TEST_F(StoreDamage, AStoreWhoseReadsFailStaysForTheNextLaunch) {
    ASSERT_TRUE(failingDisk) << "a store opened before the failing disk was put in";
    bootAtDate(at(2023, 6, 1));
    setNow(at(2023, 6, 20, 12));
    launchAndRecord(1000);
    std::uint64_t received = 1000;
    for (const int reads : {1, 5, 10, store_read_errors::kEveryRead}) {
        SCOPED_TRACE(reads);
        const std::size_t held = saved(ifdata::kHistoryPrimary).size();
        ASSERT_GT(held, 0u);
        store_read_errors::failReads("IFData.sqlite", reads);
        const std::string said = launchAndRecord(received += 1000);
        EXPECT_GT(store_read_errors::failedReads(), 0);
        store_read_errors::failReads("IFData.sqlite", 0);
        EXPECT_EQ(said.find("moved to"), std::string::npos) << said;
        EXPECT_EQ(storeFiles(), std::vector<std::string>{"IFData.sqlite"});
        launchAndRecord(received += 1000);
        EXPECT_GT(saved(ifdata::kHistoryPrimary).size(), held) << "a sample the store held is lost";
    }
}

TEST_F(StoreDamage, AnUndeletableStoreIsKeptAsItIsAndSaysWhyNothingIsRecorded) {
    const std::string path = IFDataStorage::storePath();
    struct Case {
        const char* name;
        std::function<void()> make;
        std::size_t samples;  // what the store shows
        const char* says;
    } cases[] = {
        {"a store with one sample", [&] { launchAndRecord(1000); }, 1, "can be read but neither written nor moved aside"},
        {"damaged bytes", [&] { ASSERT_TRUE(fnd::FileManager::writeFile(path, std::string_view("no database"))); }, 0,
         "can be neither opened nor moved aside"},
    };
    bootAtDate(at(2023, 6, 1));
    setNow(at(2023, 6, 20, 12));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fnd::FileManager::removeItem(fnd::Sandbox::library());
        fnd::FileManager::createDirectory(fnd::Sandbox::library());
        c.make();
        fnd::Sandbox::setRoot(fnd::Sandbox::root());  // the store file is closed
        const std::string before = bytesOf(path);
        immutable::Guard fixed(path);
        if (!fixed.made()) GTEST_SKIP() << "making a file immutable needs a privileged process";
        for (int launch = 0; launch < 2; ++launch) {
            const std::string said = launchAndRecord(5000 + launch);
            EXPECT_NE(said.find(c.says), std::string::npos) << said;
            EXPECT_NE(said.find("traffic is not recorded"), std::string::npos) << said;
            EXPECT_EQ(saved(ifdata::kHistoryPrimary).size(), c.samples);
        }
        EXPECT_EQ(storeFiles(), std::vector<std::string>{"IFData.sqlite"});
        EXPECT_TRUE(bytesOf(path) == before);
    }
}
