// Call judging against large lists, and number-location look-ups in a large location file.
#include <benchmark/benchmark.h>

#include <random>

#include "CallIntercepter/CallIntercepterKit/Model/CIDataManager.h"
#include "CallIntercepter/CIEngine.h"
#include "CallIntercepter/CISettings.h"
#include "CallIntercepter/NumberLocation.h"
#include "Device/AddressBook.h"
#include "Device/Telephony.h"
#include "Foundation/Bundle.h"
#include "Foundation/FileManager.h"
#include "Foundation/Sandbox.h"
#include "bench/TempFolder.h"
#include "tools/callint/CallintData.h"

namespace {
// For i below 900,000,000 the sum keeps nine digits, so every number has eleven and different
// indices give different numbers: mobile(20000) is "13100020000". The benchmarks rely on the index
// ranges: 0 to 9999 are black-listed, 20000 to 24999 are contacts, and anything else is a
// stranger.
std::string mobile(int i) { return "13" + std::to_string(100000000 + i); }

// 10,000 black-list entries, 5,000 contacts, mode 2 (contacts): a stranger is blocked, a contact
// is let through, so every judgement consults both lists.
void prepareLists() {
    // Three benchmarks share these lists within one process. Without the flag, each would move the
    // sandbox to another folder and insert everything again.
    static bool done = false;
    if (done) return;
    done = true;
    fnd::Sandbox::setBundle(HALVERN_RESOURCES_DIR);
    fnd::Sandbox::setRoot(bench::freshFolder());
    auto book = dev::AddressBook::create();
    for (int i = 0; i < 5000; ++i) {
        dev::Person p;
        p.lastName = "联系人" + std::to_string(i);
        p.phones.addValue(mobile(20000 + i), dev::kPersonPhoneMobileLabel);
        book->addPerson(p);
    }
    book->save();
    auto& store = CIDataManager::shareCallIntercepterData();
    std::vector<fnd::Dictionary> rows;
    for (int i = 0; i < 10000; ++i)
        rows.push_back({{"PhoneNumber", fnd::Value(mobile(i))}, {"CIListType", fnd::Value(100)}, {"JoinWay", fnd::Value(kCIJoinWayHandWork)}});
    store.insertTable("BlackAndWhiteList", rows);
    store.initList();
    store._readAddressBook();
    CISettings::setInt(2, kCIInterceptMode);
    CISettings::sharedSettings().showRegistrationLocation(false);
}

void BM_JudgeIncomingNumber(benchmark::State& state) {
    prepareLists();
    auto& engine = CIEngine::sharedEngine();
    std::vector<std::optional<std::string>> numbers;
    std::mt19937 rng(7);
    // Indices run from 0 to 39999: a quarter fall on the black list, an eighth on contacts and the
    // rest on strangers, so about seven in eight judgements should block. The fixed seed repeats
    // the same mix on each run, and drawing up front keeps string building out of the timing.
    for (int i = 0; i < 100000; ++i) numbers.push_back(mobile(int(rng() % 40000)));
    std::size_t i = 0, blocked = 0;
    for (auto _ : state) {
        blocked += engine.judgeIncomingNumber(numbers[i++ % numbers.size()]).has_value();
    }
    state.counters["blocked"] = double(blocked);
}
BENCHMARK(BM_JudgeIncomingNumber)->Iterations(100000);

// A whole call through the telephony centre that is let through (a contact), ring to end.
void BM_CallLetThrough(benchmark::State& state) {
    prepareLists();
    // Nothing else here names the engine, so this makes sure it exists before the first ring and
    // keeps its set-up out of the timed loop.
    CIEngine::sharedEngine();
    auto& center = dev::TelephonyCenter::defaultCenter();
    int i = 0;
    for (auto _ : state) {
        auto call = center.ringIncoming(mobile(20000 + (i++ % 5000)));
        center.setStatus(call, dev::kCTCallStatusEnded);
    }
}
BENCHMARK(BM_CallLetThrough)->Iterations(100000);

// A whole blocked call: hang-up, history row written to the database, badge.
void BM_CallBlocked(benchmark::State& state) {
    prepareLists();
    CIEngine::sharedEngine();
    auto& center = dev::TelephonyCenter::defaultCenter();
    int i = 0;
    // The modulus keeps to the black-listed indices. With 2,000 iterations no number comes up
    // twice.
    for (auto _ : state) center.ringIncoming(mobile(i++ % 10000));
}
BENCHMARK(BM_CallBlocked)->Iterations(2000);

// telnum.dat with 300,000 entries (40 prefixes of 7,500 blocks) over 1,000 places, looked up at
// random.
void BM_LocationLookup(benchmark::State& state) {
    // With no fixed iteration count, the library may call this function several times while it
    // settles on one; the static path lets later calls reuse the files already built.
    static std::string dir;
    if (dir.empty()) {
        dir = bench::freshFolder();
        std::vector<callint_data::Place> places;
        for (int k = 0; k < 1000; ++k) places.push_back({100 + k, "省" + std::to_string(k / 30), "市" + std::to_string(k)});
        std::vector<callint_data::MobileBlock> blocks;
        // The last field cycles through 0 to 999, one value per place: prefix 131, block 0 gives
        // 7500 % 1000 = 500.
        for (int p = 0; p < 40; ++p)
            for (int b = 0; b < 7500; ++b) blocks.push_back({130 + p, b, (p * 7500 + b) % 1000});
        fnd::FileManager::writeFile(dir + "/locate.dat", callint_data::buildLocate(places));
        fnd::FileManager::writeFile(dir + "/telnum.dat", callint_data::buildTelnum(blocks));
    }
    std::mt19937 rng(11);
    std::vector<std::string> numbers;
    // Three, four and four digits make eleven, for example 135, 3345 and 1234. The middle part
    // runs from 1000 to 9999 but blocks stop at 7499, so about 28% of the numbers have no entry
    // and misses are timed too.
    for (int i = 0; i < 4096; ++i) numbers.push_back(std::to_string(130 + rng() % 40) + std::to_string(1000 + rng() % 9000) + "1234");
    std::size_t i = 0, found = 0;
    for (auto _ : state) {
        std::string p, c, o;
        found += lookupNumberLocation(numbers[i++ % numbers.size()], &p, &c, &o, dir);
    }
    // This is a running total, so it grows with the iteration count; divide by the iterations to
    // get the hit rate.
    state.counters["found"] = double(found);
}
BENCHMARK(BM_LocationLookup);
}  // namespace
