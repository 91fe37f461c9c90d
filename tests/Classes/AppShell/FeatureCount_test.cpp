/*
 * Exercises the counting of feature events and their upload against a statistics service started
 * inside the test. An event id is mapped to a slot, the counters are saved to a file, and a sync
 * packs the counters into a URL that the service takes apart and records. Tests then compare the
 * recorded upload, the counters in memory and the file. The counter object is shared by the whole
 * process, so the exact totals expected here hold only if a test begins with its counters at zero.
 */
#include <gtest/gtest.h>

#include <thread>

#include "AppShell/FeatureCount.h"
#include "AppShell/ServiceHosts.h"
#include "AppShell/SysUtils.h"
#include "Crypto/Base64.h"
#include "Device/SystemVersion.h"
#include "Foundation/FileManager.h"
#include "Statistics/StatisticsService.h"

namespace {
class FeatureCountTest : public testing::Test {
protected:
    // The service starts first, so that the address handed to ServiceHosts belongs to a server
    // already listening.
    void SetUp() override {
        ASSERT_TRUE(service.start());
        ServiceHosts::setBaseURL(ServiceHosts::Service::Statistics, service.baseURL());
    }
    FeatureCount& fc = FeatureCount::sharedFetureCount();
    svc::StatisticsService service;
};

// Pass only ids from the table: the slot is used as an index without a check.
std::int32_t counter(FeatureCount& fc, std::int32_t id) { return fc.counts()[std::size_t(FeatureCount::slotOf(id))]; }
}  // namespace

// False from syncWithServer means that no request was made, not that one failed.
TEST_F(FeatureCountTest, NothingCountedMeansNoUpload) {
    EXPECT_FALSE(fc.assembledURL());
    EXPECT_FALSE(fc.syncWithServer());
    EXPECT_EQ(service.requestCount(), 0u);
}

TEST_F(FeatureCountTest, UploadListsEntriesInSlotOrderAndOkClearsThem) {
    fc.count(19000);
    fc.count(19000);
    fc.count(19000);
    fc.count(8023);
    fc.count(18000);
    fc.count(12000);
    // The newline belongs to the check: the reply must still be taken as ok and clear the
    // counters.
    service.setReplyText("ok\n");
    ASSERT_TRUE(fc.syncWithServer());
    ASSERT_EQ(service.uploads().size(), 1u);
    auto up = service.uploads()[0];
    EXPECT_EQ(up.imei, SysUtils::uniqueIdentifier());
    EXPECT_EQ(up.uiVersion, 10008);
    EXPECT_EQ(up.appVersion, "2.0.1");
    EXPECT_EQ(up.osVersion, dev::systemVersion());
    // Slot order, not id order: 8023 comes after 18000.
    EXPECT_EQ(up.text.substr(up.text.find("&Data=")), "&Data=%12000,1%18000,1%8023,1%19000,3&OsVersion=" + dev::systemVersion());
    EXPECT_EQ(service.lastRequest()->path, "/index.php");
    for (auto v : fc.counts()) EXPECT_EQ(v, 0);
    // The cleared counters are saved at full size: 92 slots of 4 bytes make 368.
    EXPECT_EQ(fnd::FileManager::fileSize(FeatureCount::filePath()), 368u);
}

TEST_F(FeatureCountTest, AnyReplyButOkKeepsTheCounters) {
    // Each round counts once and clears nothing, so three refused replies leave the counter at 3.
    for (const char* reply : {"OK", "fail", ""}) {
        fc.count(2000);
        service.setReplyText(reply);
        EXPECT_TRUE(fc.syncWithServer());
    }
    EXPECT_EQ(counter(fc, 2000), 3);
    // The port is read before the stop, so that the next sync goes to an address where the service
    // no longer listens.
    int port = service.port();
    service.stop();
    ServiceHosts::setBaseURL(ServiceHosts::Service::Statistics, "http://127.0.0.1:" + std::to_string(port));
    EXPECT_TRUE(fc.syncWithServer());  // a transport failure still reports an attempt
    EXPECT_EQ(counter(fc, 2000), 3);
}

TEST_F(FeatureCountTest, Base64PlusReachesTheServiceUnescaped) {
    // The OS version is the text's tail; one of three lengths puts "~~~" on a Base64 boundary,
    // where it encodes with a "+".
    std::string url;
    // Three bytes 0x7e split into the sextets 31, 39, 57 and 62, and 62 is written as a plus. The
    // count stays at one digit, so the first tilde keeps its offset, and skipping none, one or two
    // tildes reaches a boundary by k = 5.
    for (int k = 3; k <= 5 && url.find('+') == std::string::npos; ++k) {
        dev::setSystemVersion("6.1" + std::string(std::size_t(k), '~'));
        fc.count(1000);
        url = fc.assembledURL().value_or("");
    }
    ASSERT_NE(url.find('+'), std::string::npos);
    EXPECT_EQ(url.find('%'), std::string::npos);
    EXPECT_TRUE(fc.syncWithServer());
    EXPECT_EQ(service.refusedCount(), 0u);
    ASSERT_EQ(service.uploads().size(), 1u);
    EXPECT_EQ(service.uploads()[0].osVersion, dev::systemVersion());
}

// True does not mean that something was counted: the first three calls return it and leave every
// counter at zero.
TEST_F(FeatureCountTest, TableRules) {
    EXPECT_TRUE(fc.count(14501));     // in the table, but nothing counts it
    EXPECT_TRUE(fc.count(424242));    // not in the table: still saves
    EXPECT_TRUE(fc.count(2000, 5));   // counted by occurrence only: ignored
    EXPECT_TRUE(fc.count(10015, 4));  // counted by quantity
    EXPECT_TRUE(fc.count(10015));     // an occurrence counts for every id in the table
    for (int slot = 0; slot < FeatureCount::kCounterCount; ++slot) {
        std::int32_t id = FeatureCount::eventIdOf(slot);
        EXPECT_EQ(fc.counts()[std::size_t(slot)], id == 10015 ? 5 : 0) << id;
    }
    EXPECT_EQ(fnd::FileManager::fileSize(FeatureCount::filePath()), 368u);
}

TEST_F(FeatureCountTest, ShortFileLoadsTheCountersItCovers) {
    fc.count(1000);
    fc.count(21001);  // last slot
    // Two counters: slot 0 = 7, slot 1 = 9; a partial third is ignored.
    const std::uint8_t bytes[] = {7, 0, 0, 0, 9, 0, 0, 0, 1, 2};
    // The next count reads this file before it adds. Ten bytes hold two whole little-endian
    // counters, so slots 0 and 1 become 7 and 9, and the two spare bytes leave slot 2 at zero
    // until 3000 adds its 1.
    ASSERT_TRUE(fnd::FileManager::writeFile(FeatureCount::filePath(), bytes, sizeof bytes));
    fc.count(3000);
    auto c = fc.counts();
    EXPECT_EQ(c[0], 7);
    EXPECT_EQ(c[1], 9);
    EXPECT_EQ(c[2], 1);
    EXPECT_EQ(c[91], 1);  // kept from memory
    EXPECT_EQ(fnd::FileManager::fileSize(FeatureCount::filePath()), 368u);
}

// Four threads with 50 counts each must give 200. If reading, adding and saving were not one step
// under a lock, one thread could overwrite another's addition.
TEST_F(FeatureCountTest, ConcurrentCountsAreNotLost) {
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([this] {
            for (int i = 0; i < 50; ++i) fc.count(7000);
        });
    }
    for (auto& t : threads) t.join();
    EXPECT_EQ(counter(fc, 7000), 200);
}
