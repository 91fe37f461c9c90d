// Truncated, garbled and random replies fed to every decoder of the update service: each must
// fail or succeed cleanly (run under AddressSanitizer too).
#include <gtest/gtest.h>

#include <functional>
#include <random>

#include "AppShell/Db.h"
#include "AppShell/ServiceResponse.h"
#include "AppShell/SysUpdateInfo.h"

namespace {
// The cast to unsigned comes first so that the shifts are well defined for negative values too: -5
// becomes ff ff ff fb.
fnd::Data bigEndian32(std::int32_t v) {
    auto u = static_cast<std::uint32_t>(v);
    return {std::uint8_t(u >> 24), std::uint8_t(u >> 16), std::uint8_t(u >> 8), std::uint8_t(u)};
}
void add(fnd::Data& d, const fnd::Data& more) { d.insert(d.end(), more.begin(), more.end()); }
// The length counts bytes without a terminator, so "desc" becomes 00 00 00 04 followed by its four
// letters.
void addStr(fnd::Data& d, const std::string& s) {
    add(d, bigEndian32(int(s.size())));
    d.insert(d.end(), s.begin(), s.end());
}

using Decoder = std::function<bool(const fnd::Data&)>;

template <typename R>
Decoder reply() {
    return [](const fnd::Data& d) { return R::parseData(d) != nullptr; };
}
// Records are decoded from an offset and report how much they consumed. The bound on that figure
// is checked before the result, so it also holds for input the decoder refuses.
template <typename R>
Decoder record() {
    return [](const fnd::Data& d) {
        std::size_t used = 0;
        auto r = R::parseData(d, 0, &used);
        EXPECT_LE(used, d.size());
        return r != nullptr;
    };
}

std::vector<std::pair<std::string, Decoder>> decoders() {
    return {
        {"Register", reply<RegisterResponse>()},
        {"CheckUpdate", reply<CheckUpdateResponse>()},
        {"SysUpdate", reply<SysUpdateResponse>()},
        {"GetUrl", reply<GetUrlResponse>()},
        {"DbNotify", reply<DbNotifyResponse>()},
        {"DbUpdate", reply<DbUpdateResponse>()},
        {"DbUpdateV8", reply<DbUpdateResponseV8>()},
        {"SysUpdateInfo", record<SysUpdateInfo>()},
        {"SoftwareUpdateInfo", record<SoftwareUpdateInfo>()},
        {"DbSoftwareInfo", record<DbSoftwareInfo>()},
        {"DbNumberDb", record<DbNumberDb>()},
        {"DbBlessingMessage", record<DbBlessingMessage>()},
        {"DbMaliciousPlugin", record<DbMaliciousPlugin>()},
        {"DbKeyword", record<DbKeyword>()},
    };
}

// A well-formed reply that exercises most readers: a V8 update with keyword and number blocks.
fnd::Data validV8() {
    // Unlike the big-endian fields elsewhere, these pairs have the low byte first: 1, then 2,
    // which is the length of "hi".
    fnd::Data kw = {1, 0, 2, 0, 'h', 'i'};
    fnd::Data num;
    add(num, bigEndian32(1));
    addStr(num, "f");
    add(num, bigEndian32(1));
    num.push_back(9);
    fnd::Data d;
    add(d, bigEndian32(200));
    add(d, bigEndian32(0));
    add(d, bigEndian32(5));
    // Must equal the number of blocks appended by the loop below.
    d.push_back(2);
    for (auto [type, block] : {std::pair{14, kw}, std::pair{1, num}}) {
        d.push_back(std::uint8_t(type));
        add(d, bigEndian32(1));
        add(d, bigEndian32(0));
        // The length is taken from the block itself, so editing a block keeps the reply
        // consistent. With 13 bytes of header per block and payloads of 6 and 14, the whole reply
        // is 59 bytes.
        add(d, bigEndian32(int(block.size())));
        add(d, block);
    }
    return d;
}

fnd::Data validCheckUpdate() {
    fnd::Data d;
    add(d, bigEndian32(200));
    d.push_back(1);
    for (auto s : {"n", "u", "v"}) addStr(d, s);
    add(d, bigEndian32(10));
    add(d, bigEndian32(0));
    addStr(d, "desc");
    d.push_back(1);
    addStr(d, "db");
    return d;
}
}  // namespace

TEST(ServiceResponseFuzz, EveryPrefixOfAValidReplyFailsCleanly) {
    for (const fnd::Data& full : {validV8(), validCheckUpdate()}) {
        for (const auto& [name, decode] : decoders()) {
            for (std::size_t n = 0; n <= full.size(); ++n) {
                // A separate buffer of exactly n bytes lets AddressSanitizer notice a read past
                // the prefix, which a view into the full reply would hide.
                fnd::Data prefix(full.begin(), full.begin() + std::ptrdiff_t(n));
                // The result is ignored because most decoders here are given a reply meant for
                // another type, and either answer is acceptable.
                decode(prefix);
            }
        }
    }
    // The whole replies decode; every proper prefix of them is refused.
    EXPECT_TRUE(DbUpdateResponseV8::parseData(validV8()));
    EXPECT_TRUE(CheckUpdateResponse::parseData(validCheckUpdate()));
    // Runs from the bare four-byte code to one byte short of the full 59, which makes 55 prefixes.
    for (std::size_t n = 4; n < validV8().size(); ++n) {
        fnd::Data v = validV8();
        EXPECT_FALSE(DbUpdateResponseV8::parseData(fnd::Data(v.begin(), v.begin() + std::ptrdiff_t(n)))) << n;
    }
}

TEST(ServiceResponseFuzz, HugeLengthsAndCountsAreRefusedWithoutAllocating) {
    fnd::Data hugeString = bigEndian32(200);
    add(hugeString, bigEndian32(0x7fffffff));
    EXPECT_FALSE(GetUrlResponse::parseData(hugeString));
    // A negative length turns into about four billion once converted to unsigned, so it has to be
    // refused as well as the large positive one.
    fnd::Data negative = bigEndian32(200);
    add(negative, bigEndian32(-5));
    EXPECT_FALSE(GetUrlResponse::parseData(negative));
    std::size_t used = 0;
    EXPECT_FALSE(DbNumberDb::parseData(bigEndian32(0x7fffffff), 0, &used));
    // Low byte first, these two bytes are 32767, with nothing behind them.
    EXPECT_FALSE(DbKeyword::parseData(fnd::Data{0xff, 0x7f}, 0, &used));
}

TEST(ServiceResponseFuzz, RandomAndMutatedRepliesNeverCrash) {
    std::mt19937 rng(20240611);  // fixed seed: the same cases on every run
    std::uniform_int_distribution<int> byte(0, 255);
    std::vector<fnd::Data> seeds = {validV8(), validCheckUpdate()};
    for (int round = 0; round < 3000; ++round) {
        fnd::Data d;
        // Even rounds use random bytes of length 0 to 63; odd rounds damage a valid reply.
        if (round % 2 == 0) {
            d.resize(std::size_t(rng() % 64));
            for (auto& b : d) b = std::uint8_t(byte(rng));
            if (d.size() >= 4 && round % 4 == 0) {
                d[0] = 0;
                d[1] = 0;
                d[2] = 0;
                d[3] = 200;  // most random replies should get past the code
            }
        } else {
            // Assigning a fresh copy keeps damage from piling up across rounds. Round 1 takes the
            // first seed, round 3 the second, round 5 the first again.
            d = seeds[std::size_t(round / 2) % seeds.size()];
            // One to four writes, which may hit the same position or write the value already
            // there, so a damaged reply can still be valid and no result is asserted.
            for (int flips = 1 + int(rng() % 4); flips > 0; --flips) d[rng() % d.size()] = std::uint8_t(byte(rng));
        }
        for (const auto& [name, decode] : decoders()) decode(d);
    }
}
