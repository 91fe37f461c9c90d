// The earlier traffic monitor's store and day usage file, as the generator writes them and the
// migration reads them, checked with sqlite3, plistutil and Python's plistlib.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "Foundation/FileManager.h"
#include "Foundation/PropertyList.h"
#include "Foundation/Sandbox.h"
#include "NetworkTraffic/CoreData/CoreDataManager.h"
#include "NetworkTraffic/DataMgr.h"
#include "NetworkTraffic/LegacyDayUsageReader.h"
#include "Store/Context.h"
#include "Store/ManagedObject.h"
#include "support/Shell.h"
#include "tools/traffic/LegacyTrafficFolder.h"

namespace {

class LegacyStore : public testing::Test {
protected:
    void SetUp() override {
        o.library = fnd::Sandbox::library();
        o.settingsRows = 2;
        o.billingDay = 17;
        o.planMB = 300;
        o.usedMB = 42.5;
        o.backgroundMonitor = true;
        o.days = 5;
        o.recordsPerDay = 3;
        o.bytesPerRecord = 1000.5;
        o.lastDay = fnd::Date::fromUnix(1700000000);
        o.zone = *fnd::TimeZone::named("Asia/Shanghai");
        std::string error;
        ASSERT_TRUE(writeLegacyTrafficFolder(o, &error)) << error;
    }
    LegacyTrafficFolderOptions o;
    std::string folder = fnd::path::join(fnd::Sandbox::library(), "NetworkTraffic");
};

}  // namespace

TEST_F(LegacyStore, TheLastSettingsRowIsTheOneTakenAndSqliteReadsTheSame) {
    auto& manager = CoreDataManager::sharedCoreDataManager();
    manager.setManageObjectContext(CoreDataManager::openContext());
    auto global = manager.getGlobal();
    ASSERT_TRUE(global);
    EXPECT_EQ(global->valueForKey("yueJieRi").asInt(), 17);
    EXPECT_EQ(global->valueForKey("baoYueLiuLiang").asInt(), 300);
    EXPECT_EQ(global->valueForKey("yiYongLiuLiang").asDouble(), 42.5);
    EXPECT_TRUE(global->valueForKey("shouldBgMonitor").truth());

    const std::string store = CoreDataManager::storePath();
    const std::string query = "sqlite3 -separator ' ' '" + store +
                              "' 'SELECT ZYUEJIERI, ZBAOYUELIULIANG, ZYIYONGLIULIANG, ZSHOULDBGMONITOR FROM ZGLOBAL ORDER BY Z_PK'";
    EXPECT_EQ(shell::output(query), "28 1 0.5 1\n17 300 42.5 1\n");

    manager.cleanCoreDataObjects(global);
    EXPECT_EQ(shell::output(query), "28 1 0.5 1\n");
    EXPECT_TRUE(manager.getGlobal());  // the earlier row is the last one now
}

TEST_F(LegacyStore, TheDayUsageFileReadsAlikeInPlistutilPythonAndTheMigration) {
    const std::string file = fnd::path::join(folder, "DataUsageDetail.plist");
    const std::string binary = fnd::path::join(fnd::Sandbox::tmp(), "usage.bin");
    ASSERT_EQ(std::system(("plistutil -i '" + file + "' -f bin -o '" + binary + "' 2>/dev/null").c_str()), 0);
    auto mine = fnd::plist::readFile(file), theirs = fnd::plist::readFile(binary);
    ASSERT_TRUE(mine && theirs);
    EXPECT_EQ(*mine, *theirs);

    const std::string python = "python3 -c \"import plistlib; d = plistlib.load(open('" + file +
                               "', 'rb')); print(len(d), sum(r['usage'] for day in d for r in day['daylog']))\"";
    EXPECT_EQ(shell::output(python), "5 15007.5\n");

    auto bytes = fnd::FileManager::readFile(file, 1 << 20);
    ASSERT_TRUE(bytes);
    auto days = DataMgr::legacyDayUsage(*bytes);
    ASSERT_EQ(days.size(), 5u);
    EXPECT_EQ(days[0].bytes, 3001);  // 3 x 1000.5, truncated
    EXPECT_EQ(days[4].date, fnd::Calendar(o.zone).startOfDay(o.lastDay));
}

TEST_F(LegacyStore, AFileThatIsNoStoreOrAFolderThatCannotBeMadeGivesNoContext) {
    const std::string garbage = fnd::path::join(fnd::Sandbox::tmp(), "NetworkTraffic.sqlite");
    ASSERT_TRUE(fnd::FileManager::writeFile(garbage, std::string_view("not a store at all, just text")));
    EXPECT_FALSE(CoreDataManager::openContext(garbage));
    EXPECT_EQ(*fnd::FileManager::readText(garbage, 100), "not a store at all, just text");  // left as it was
    EXPECT_FALSE(CoreDataManager::openContext(fnd::path::join(fnd::Sandbox::tmp(), "no/such/NetworkTraffic.sqlite")));

    auto& manager = CoreDataManager::sharedCoreDataManager();
    manager.setManageObjectContext(nullptr);
    EXPECT_FALSE(manager.getGlobal());
    EXPECT_FALSE(manager.saveChangesToCoreData());
}

// Integer usages beyond 64 signed bits as Python's plistlib writes them, in XML and in binary
// (where 2^63 and above take 16 bytes), one below -2^63 that it reads but will not write, and
// negative ones within 64 bits (alone or beside a larger positive one): each leaves its own day
// out and none becomes a negative day. A 16-byte integer within 64 bits is what it says, and a
// wide integer under another key keeps its day.
TEST(LegacyDayUsage, AnIntegerUsageBeyondSixtyFourBitsOrBelowZeroLeavesOnlyItsDayOutInBothForms) {
    const std::string dir = fnd::Sandbox::tmp(), script = fnd::path::join(dir, "wide.py");
    ASSERT_TRUE(fnd::FileManager::writeFile(script, std::string_view(R"(import datetime, plistlib, sys
below, seven = -2**64 - 2, 7  # written in place of two stand-ins
S1, S2 = 2**64 - 2, 2**64 - 3
usages = [[1000, 24], [2**64 - 1], [9500000000000000000], [2**63], [S1], [S2], [-5], [-9000000000000000000], [10, -5], [5]]
days = [{"date": datetime.datetime(2023, 6, i + 1), "daylog": [{"usage": u} for u in us]} for i, us in enumerate(usages)]
days[-1]["count"] = 2**64 - 1
xml = plistlib.dumps(days, fmt=plistlib.FMT_XML)
xml = xml.replace(b">%d<" % S1, b">%d<" % below).replace(b">%d<" % S2, b">%d<" % seven)
binary = plistlib.dumps(days, fmt=plistlib.FMT_BINARY)
for stand_in, value in ((S1, below), (S2, seven)):
    binary = binary.replace(b"\x14" + stand_in.to_bytes(16, "big"), b"\x14" + value.to_bytes(16, "big", signed=True))
for name, data in (("usage.xml", xml), ("usage.bin", binary)):
    open(sys.argv[1] + "/" + name, "wb").write(data)
    print(name, " ".join(",".join(str(r["usage"]) for r in d["daylog"]) for d in plistlib.loads(data)))
)")));
    const std::string held =
        " 1000,24 18446744073709551615 9500000000000000000 9223372036854775808 -18446744073709551618 7 -5"
        " -9000000000000000000 10,-5 5\n";
    ASSERT_EQ(shell::output("python3 '" + script + "' '" + dir + "'"), "usage.xml" + held + "usage.bin" + held);

    const fnd::Date june = fnd::Date::fromUnix(1685577600);  // 2023-06-01 00:00 UTC
    const std::vector<std::pair<fnd::Date, std::int64_t>> expected = {
        {june, 1024}, {june.adding(5 * 86400), 7}, {june.adding(9 * 86400), 5}};
    for (const char* name : {"usage.xml", "usage.bin"}) {
        SCOPED_TRACE(name);
        std::vector<std::pair<fnd::Date, std::int64_t>> days;
        for (const auto& d : DataMgr::legacyDayUsageOfFile(fnd::path::join(dir, name))) days.emplace_back(d.date, d.bytes);
        EXPECT_EQ(days, expected);
    }
}

// Real usages beyond a double's range, which Python's plistlib reads as infinite (or zero) as every
// property-list reader does: too large, positive or negative, leaves only its own day out as "inf"
// does, too small counts as nothing, and one under another key keeps its day. In XML, where the
// text says it, and in binary, where plistlib writes what it read.
TEST(LegacyDayUsage, ARealUsageBeyondADoubleLeavesOnlyItsDayOutInBothForms) {
    const std::string dir = fnd::Sandbox::tmp(), script = fnd::path::join(dir, "reals.py");
    ASSERT_TRUE(fnd::FileManager::writeFile(script, std::string_view(R"(import datetime, plistlib, struct, sys
# Stand-ins plistlib writes, put back as the texts an older writer left.
texts = {1.25e300: b"1e400", -1.25e300: b"-1E+400", 1.25e-300: b"1e-400", 2.5e300: b"1e400"}
usages = [[1000.5, 24], [1.25e300], [float("inf")], [-1.25e300], [1.25e-300, 7], [5], [3.0]]
days = [{"date": datetime.datetime(2023, 6, i + 1), "daylog": [{"usage": u} for u in us]} for i, us in enumerate(usages)]
days[5]["rate"] = 2.5e300
xml = plistlib.dumps(days, fmt=plistlib.FMT_XML)
for stand_in, text in texts.items():
    xml = xml.replace(b">%r<" % stand_in, b">" + text + b"<")
binary = plistlib.dumps(plistlib.loads(xml), fmt=plistlib.FMT_BINARY)
for name, data in (("usage.xml", xml), ("usage.bin", binary)):
    open(sys.argv[1] + "/" + name, "wb").write(data)
    print(name, xml.count(b"400<"), " ".join(",".join(str(r["usage"]) for r in d["daylog"]) for d in plistlib.loads(data)))
)")));
    const std::string held = " 1000.5,24 inf inf -inf 0.0,7 5 3.0\n";
    ASSERT_EQ(shell::output("python3 '" + script + "' '" + dir + "'"), "usage.xml 4" + held + "usage.bin 4" + held);

    const fnd::Date june = fnd::Date::fromUnix(1685577600);  // 2023-06-01 00:00 UTC
    const std::vector<std::pair<fnd::Date, std::int64_t>> expected = {
        {june, 1024}, {june.adding(4 * 86400), 7}, {june.adding(5 * 86400), 5}, {june.adding(6 * 86400), 3}};
    for (const char* name : {"usage.xml", "usage.bin"}) {
        SCOPED_TRACE(name);
        std::vector<std::pair<fnd::Date, std::int64_t>> days;
        for (const auto& d : DataMgr::legacyDayUsageOfFile(fnd::path::join(dir, name))) days.emplace_back(d.date, d.bytes);
        EXPECT_EQ(days, expected);
    }
    // Both ways of taking the XML apart read the same.
    const auto xml = fnd::FileManager::readFile(fnd::path::join(dir, "usage.xml"));
    ASSERT_TRUE(xml);
    EXPECT_EQ(LegacyDayUsageReader::read(reinterpret_cast<const char*>(xml->data()), xml->size(), LegacyDayUsageReader::Tokenizer::Expat).size(),
              expected.size());
}
