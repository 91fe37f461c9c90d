/*
 * Exercises two offline look-ups: from a phone number to province, city and operator using a pair
 * of data files, and from a number to a spam label and mark count using a third. Prefix
 * normalisation and key splitting, which decide where a look-up searches, have tables of their
 * own, so a wrong rule shows up apart from a wrong search. Fixture files supply known answers;
 * callint_data builds small files in the sandbox's temporary directory where a test needs
 * particular contents. The last test runs both look-ups over damaged files.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <random>

#include "CallIntercepter/CallLocation.h"
#include "CallIntercepter/NumberLocation.h"
#include "CallIntercepter/SpamFile.h"
#include "Foundation/FileManager.h"
#include "Foundation/Sandbox.h"
#include "support/Fixtures.h"
#include "tools/callint/CallintData.h"

namespace {
// Joins the three outputs with bars so that one comparison covers them all. An unknown operator
// leaves a trailing bar, as in "海南|海口|", which keeps it apart from a failed look-up, where the
// outputs are ignored and "未知" is returned.
std::string locate(const std::string& number) {
    std::string p, c, o;
    if (!lookupNumberLocation(number, &p, &c, &o, fixturePath("callint"))) return "未知";
    return p + "|" + c + "|" + o;
}
}  // namespace

// Within group 139 an entry holds from its block start up to the next one. The four digits after
// 139 select it: 0000 gives 北京, 1000 and 4999 both give 深圳, and 9999 gives 上海.
TEST(NumberLocation, KnownAnswersFromFixture) {
    struct Case {
        const char* number;
        const char* expected;
    } cases[] = {
        {"13912345678", "广东|深圳|移动"},
        {"+8613912345678", "广东|深圳|移动"},
        {"008613912345678", "广东|深圳|移动"},
        {"1795113912345678", "广东|深圳|移动"},
        {"013912345678", "广东|深圳|移动"},          // trunk zero before a mobile number
        {"1252002613912345678", "广东|深圳|移动"},   // 12520026 is stripped
        {"1252002513912345678", "未知"},             // 12520025 is kept: prefix 125 has no group
        {"1252013912345678", "广东|深圳|移动"},      // 12520 before an 11-digit mobile number
        {"13900000000", "北京|北京|移动"},           // first block
        {"13910000000", "广东|深圳|移动"},           // exactly a block start
        {"13999999999", "上海|上海|移动"},           // last entry covers the rest
        {"13949999999", "广东|深圳|移动"},
        {"18812345678", "未知"},                     // group of two entries
        {"17000991234", "海南|海口|"},               // operator unknown
        {"17099991234", "广东|深圳|"},
        {"15012345678", "未知"},                     // no group
        {"01012345678", "北京|北京|"},               // "010" → 10
        {"010", "北京|北京|"},                       // three characters suffice for 01x
        {"075512345678", "广东|深圳|"},              // "0755" → 755
        {"075", "未知"},                             // four needed otherwise
        {"057188888888", "浙江|杭州|"},              // first record of the run of 571
        {"089812345678", "海南|海口|"},              // last record
        {"02012345678", "未知"},                     // area 20 absent
        {"12", "未知"},
        {"", "未知"},
        {"95588", "未知"},
        {"+86*", "未知"},
    };
    for (const auto& c : cases) EXPECT_EQ(locate(c.number), c.expected) << c.number;
}

// A prefix goes only when what follows suits it. "+86" alone or before "*" stays whole, and "0" is
// dropped before 139 but kept before 129. "1252012345678901" keeps 12520 although eleven digits
// follow, so length alone does not decide.
TEST(NumberLocation, NormalisationRules) {
    struct Case {
        const char* in;
        // With true, 17951 stays in front of the number; with false, the same input is cut down to
        // 13912345678.
        bool countryOnly;
        const char* out;
    } cases[] = {
        {"+8613912345678", false, "13912345678"},
        {"+86*", false, "+86*"},
        {"0086?", false, "0086?"},
        {"+86", false, "+86"},
        {"+8617951139", false, "17951139"},
        {"1795113912345678", true, "1795113912345678"},
        {"1795113912345678", false, "13912345678"},
        {"19313912345678", false, "13912345678"},
        {"013912345678", false, "13912345678"},
        {"012912345678", false, "012912345678"},
        {"12520", false, "12520"},
        {"1252002613912345678", false, "13912345678"},
        {"12520025139", false, "12520025139"},
        {"1252013912345678", false, "13912345678"},
        {"1252012345678901", false, "1252012345678901"},
    };
    for (const auto& c : cases) EXPECT_EQ(normalizeNumberPrefix(c.in, c.countryOnly), c.out) << c.in;
}

// The text runs the parts together without separators, and a failed look-up yields "未知" rather
// than an empty string, so callers can show the result as it is.
TEST(NumberLocation, CallLocationTextFromBundle) {
    EXPECT_EQ(CallLocation::searchLocation("13912345678"), "广东深圳移动");
    EXPECT_EQ(CallLocation::searchLocation("+86 139"), "未知");
    EXPECT_EQ(CallLocation::searchLocation("01062345678"), "北京");     // municipality: city only
    EXPECT_EQ(CallLocation::searchLocation("18612345678"), "广东广州联通");
    EXPECT_EQ(CallLocation::searchLocation("1"), "未知");
}

// The files are kept between look-ups; an update that replaces them, or writes them anew in
// place (at once, with the same size), is read at the next look-up.
TEST(NumberLocation, ReplacedFilesAreReadAgain) {
    const std::string dir = fnd::Sandbox::tmp() + "/location";
    fnd::FileManager::createDirectory(dir);
    // The argument place indexes places: 0 is 广州, 1 is 深圳. locate.dat gets the same bytes each
    // time and only the index in telnum.dat differs, so the file size cannot reveal the change.
    // Group 139 has three entries because the fixture's group of two entries is not found; all
    // three share one place, so the answer depends on nothing else.
    const auto write = [&](int place, bool inPlace) {
        const std::vector<callint_data::Place> places{{20, "广东", "广州"}, {755, "广东", "深圳"}};
        const std::vector<callint_data::MobileBlock> blocks{{139, 0, place}, {139, 5000, place}, {139, 9000, place}};
        ASSERT_TRUE(fnd::FileManager::writeFile(dir + "/locate.dat", callint_data::buildLocate(places), !inPlace));
        ASSERT_TRUE(fnd::FileManager::writeFile(dir + "/telnum.dat", callint_data::buildTelnum(blocks), !inPlace));
    };
    const auto city = [&] {
        std::string p, c, o;
        return lookupNumberLocation("13912345678", &p, &c, &o, dir) ? c : "未知";
    };
    write(0, false);
    EXPECT_EQ(city(), "广州");
    // Each round asks for the current city first, which also makes sure the files have been read
    // just before they change, then writes the other place. Every write therefore has to flip the
    // answer, and a stale copy fails at once. Both ways of writing are tried in both directions of
    // the flip.
    for (const bool inPlace : {false, true, false, true}) {
        const int place = city() == "广州" ? 1 : 0;
        write(place, inPlace);
        EXPECT_EQ(city(), place ? "深圳" : "广州") << (inPlace ? "in place" : "replaced");
    }
    // Removing one of the two files is enough: contents read earlier must not keep answering once
    // their file is gone.
    std::filesystem::remove(dir + "/locate.dat");
    EXPECT_EQ(city(), "未知");
}

// The keys are integers, so leading zeros vanish: "010" becomes 10. A number of ordinary length
// splits after three characters. For "0755123456789012" the split is at 13 - 6 = 7, giving
// "0755123" and "456789012", hence 755123 and 456789012. A number with nothing after the first key
// has 0 as its second.
TEST(SpamFile, KeysFollowTheNumberRules) {
    struct Case {
        const char* number;
        // Both keys need 64 bits: the first key of a long number can pass 2^32, as a later test
        // shows.
        std::int64_t key1, key2;
    } cases[] = {
        {"13912345678", 139, 12345678},
        {"4001234567", 400, 1234567},
        {"4000123456", 4000, 123456},      // one zero after 400 joins the first key
        {"4000012345", 40000, 12345},
        {"4000001234", 400000, 1234},      // more zeros: a first key no group can hold
        {"075512345678", 75, 512345678},   // fixed line: first three characters and the rest
        {"01012345678", 10, 12345678},
        {"0755123456789012", 755123, 456789012},  // long-number rule: c = 13, split at c - 6
        {"12", 12, 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(spamPrimaryKey(c.number), c.key1) << c.number;
        EXPECT_EQ(spamSecondaryKey(c.number), c.key2) << c.number;
    }
}

// A null label marks a number that must not be found. The search does not strip "+86": 13912345678
// has a label while +8613912345678 has none, so a caller has to normalise the number first.
TEST(SpamFile, LooksUpGeneratedFile) {
    struct Case {
        const char* number;
        const char* label;
        std::uint32_t marks;
    } cases[] = {
        {"13912345678", "骚扰电话", 9999}, {"13900000001", "诈骗电话", 10000}, {"18600000000", "广告推销", 1},
        {"4000123456", "广告推销", 77},    {"4001234567", "快递物流", 12},     {"075512345678", "房产中介", 3},
        {"01012345678", "诈骗电话", 500},  {"13912345679", nullptr, 0},        {"+8613912345678", nullptr, 0},
        {"4000001234", nullptr, 0},        {"", nullptr, 0},
    };
    for (const auto& c : cases) {
        // A new record for each number keeps an earlier label from satisfying a later check.
        SpamRecord r;
        int rc = searchSpamFile(c.number, fixturePath("callint/spam.dat"), r);
        if (!c.label) {
            EXPECT_NE(rc, 0) << c.number;
            continue;
        }
        ASSERT_EQ(rc, 0) << c.number;
        EXPECT_EQ(r.label, c.label);
        EXPECT_EQ(r.markCount, c.marks);
    }
    SpamRecord r;
    // A file that does not exist is reported like a missing number, by a non-zero result.
    EXPECT_NE(searchSpamFile("13912345678", fixturePath("callint/none.dat"), r), 0);
}

TEST(SpamFile, WideLabelIndexAndEightByteKeys) {
    std::vector<callint_data::SpamEntry> entries;
    // Three hundred distinct labels are more than a one-byte index can number. Adding 1000 keeps
    // every suffix at four digits, so "01012341000" to "01012341299" all split into key 10 and a
    // second key that rises with i.
    for (int i = 0; i < 300; ++i) entries.push_back({"0101234" + std::to_string(1000 + i), "label" + std::to_string(i), std::uint32_t(i)});
    std::string bytes = callint_data::buildSpam(entries);
    std::string path = fnd::Sandbox::tmp() + "/wide.dat";
    ASSERT_TRUE(fnd::FileManager::writeFile(path, bytes));
    // The probes are both ends of the run, an inner entry and one next to the start; label 299
    // lies beyond 255. As the mark count equals i, a value read from a neighbouring record would
    // show.
    for (int i : {0, 1, 150, 299}) {
        SpamRecord r;
        ASSERT_EQ(searchSpamFile("0101234" + std::to_string(1000 + i), path, r), 0) << i;
        EXPECT_EQ(r.label, "label" + std::to_string(i));
        EXPECT_EQ(r.markCount, std::uint32_t(i));
    }
}

// A number whose key 1 is 2^32 + 10 falls in group 10 (keys compare in 32 bits), whose key 2 is
// stored in 8 bytes: the width comes from the group, not from the number.
TEST(SpamFile, LongNumberInASmallKeyGroupReadsEightByteKeys) {
    const std::string wide = "4294967306123456789";  // key 1 = 4294967306, key 2 = 123456789
    // These two checks guard the premise: if the split rule changed, the look-up below could pass
    // or fail without touching the 32-bit wrap.
    ASSERT_EQ(spamPrimaryKey(wide), (std::int64_t(1) << 32) + 10);
    ASSERT_EQ(spamSecondaryKey(wide), 123456789);
    // Group 10 holding key 2 = 123456789, and a neighbour on each side.
    std::string bytes = callint_data::buildSpam({{"010123456788", "below", 1},
                                                 {"010123456789", "骚扰电话", 42},
                                                 {"010123456790", "above", 3}});
    std::string path = fnd::Sandbox::tmp() + "/group10.dat";
    ASSERT_TRUE(fnd::FileManager::writeFile(path, bytes));
    SpamRecord r;
    ASSERT_EQ(searchSpamFile(wide, path, r), 0);
    EXPECT_EQ(r.label, "骚扰电话");
    EXPECT_EQ(r.markCount, 42u);
    // The same group is reached, but 123456780 is not among its second keys, so matching the group
    // alone must not count as a hit.
    EXPECT_NE(searchSpamFile("4294967306123456780", path, r), 0);
}

// Truncations, single-byte corruptions and random bytes of the three files: every reading either
// answers or says "not found", never reads outside the file (run under AddressSanitizer too).
TEST(DataReaders, GarbledFilesNeverCrash) {
    auto telnum = *fnd::FileManager::readFile(fixturePath("callint/telnum.dat"));
    auto locateBytes = *fnd::FileManager::readFile(fixturePath("callint/locate.dat"));
    auto spam = *fnd::FileManager::readFile(fixturePath("callint/spam.dat"));
    std::string dir = fnd::Sandbox::tmp() + "/fuzz";
    fnd::FileManager::createDirectory(dir);
    // The numbers lead down different paths: mobile groups, a group of two entries, an unknown
    // operator, area codes, a 400 number and the long-number split.
    const char* numbers[] = {"13912345678", "18812345678", "17099991234", "01012345678", "057188888888",
                             "075512345678", "4000123456", "13900000001", "0755123456789012"};
    // The fixed seed makes a failing round repeatable.
    std::mt19937 rng(20240521);
    // Writes one set of three files and sends every number through both look-ups. The location
    // result is ignored, since damaged bytes may still decode to some answer; for spam only the
    // label's length limit is checked. The location files are kept between calls, so each round
    // counts on the rewritten ones being noticed.
    auto run = [&](const fnd::Data& t, const fnd::Data& l, const fnd::Data& s) {
        fnd::FileManager::writeFile(dir + "/telnum.dat", t);
        fnd::FileManager::writeFile(dir + "/locate.dat", l);
        fnd::FileManager::writeFile(dir + "/spam.dat", s);
        for (const char* n : numbers) {
            std::string p, c, o;
            lookupNumberLocation(n, &p, &c, &o, dir);
            SpamRecord r;
            if (searchSpamFile(n, dir + "/spam.dat", r) == 0) {
                EXPECT_LE(r.label.size(), kSpamMaxLabelBytes);
            }
        }
    };
    // The length is clamped to the file's size, so shorter files stay whole while the longest is
    // still growing. The loop includes the largest size, and its last round runs all three files
    // complete.
    auto cut = [](const fnd::Data& d, std::size_t n) { return fnd::Data(d.begin(), d.begin() + std::ptrdiff_t(std::min(n, d.size()))); };
    for (std::size_t n = 0; n <= std::max({telnum.size(), locateBytes.size(), spam.size()}); ++n)
        run(cut(telnum, n), cut(locateBytes, n), cut(spam, n));
    for (int round = 0; round < 200; ++round) {
        // Damage goes into copies, so it does not build up from round to round.
        auto t = telnum, l = locateBytes, s = spam;
        for (int k = 0; k < 3; ++k) {
            t[rng() % t.size()] = std::uint8_t(rng());
            l[rng() % l.size()] = std::uint8_t(rng());
            s[rng() % s.size()] = std::uint8_t(rng());
        }
        run(t, l, s);
    }
    for (int round = 0; round < 100; ++round) {
        // Lengths run from 0 to 63, so empty files can occur too.
        fnd::Data t(rng() % 64), l(rng() % 64), s(rng() % 64);
        for (auto* d : {&t, &l, &s}) {
            for (auto& b : *d) b = std::uint8_t(rng());
        }
        run(t, l, s);
    }
}
