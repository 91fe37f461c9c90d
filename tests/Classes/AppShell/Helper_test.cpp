/*
 * Tests a set of helper functions: measuring and cutting text, file sizes, changes in the number
 * of contacts, sounds, dates and the device identifier. Contacts, settings and played sounds are
 * kept outside the helper, so those tests set up that state first and then change it step by step.
 * The date tests build their instants in UTC and fix the default time zone, so that results do not
 * depend on the machine. The identifier tests use FakeNet to replace the machine's network
 * interfaces with their own.
 */
#include <gtest/gtest.h>

#include <regex>
#include <string>

#include "AppShell/Configuration.h"
#include "AppShell/Helper.h"
#include "AppShell/String+MD5.h"
#include "AppShell/SysUtils.h"
#include "Device/AddressBook.h"
#include "Device/AudioPlayer.h"
#include "FakeNet.h"
#include "Foundation/Calendar.h"
#include "Foundation/FileManager.h"
#include "Foundation/Sandbox.h"
#include "Foundation/TimeZone.h"
#include "Foundation/UserDefaults.h"

namespace {

// UTF-8 spellings used below.
const std::string kZhong = "\xe4\xb8\xad";   // U+4E2D, 3 bytes
const std::string kWen = "\xe6\x96\x87";     // U+6587
const std::string kEAcute = "\xc3\xa9";      // U+00E9, 2 bytes
const std::string kEuro = "\xe2\x82\xac";    // U+20AC, 3 bytes, not CJK
const std::string kGrin = "\xf0\x9f\x98\x80";  // U+1F600, a surrogate pair
// U+9FFF ends the CJK block and counts as Chinese here, although the user name check already
// refuses U+9FA6.
const std::string kU9FFF = "\xe9\xbf\xbf";

// The weight follows neither bytes nor characters: an accented Latin letter takes two bytes and
// weighs 0.5, while the euro sign weighs 1 without being Chinese. Two Chinese characters and a
// letter give 1 + 1 + 0.5 = 2.5.
TEST(Helper, TextLength) {
    const struct { std::string text; float length; } cases[] = {
        {"abc", 1.5f}, {kZhong + kWen, 2.0f}, {kZhong + kWen + "a", 2.5f}, {"", 0.0f},
        {kEAcute, 0.5f}, {kEuro, 1.0f}, {kGrin, 1.0f},  // each surrogate half weighs 0.5
    };
    for (const auto& c : cases) EXPECT_FLOAT_EQ(Helper::textLength(c.text), c.length) << c.text;
}

// The limit uses the weights of textLength, so 2 leaves room for four Latin letters. In the mixed
// text the first two characters weigh 1.5, and the third would make 2.5, so a limit of 2 stops
// before it. A surrogate pair is kept whole or dropped whole.
TEST(Helper, SubStringWithLimitLength) {
    const std::string mixed = kZhong + "a" + kWen;
    const struct { std::string text; unsigned limit; std::string out; } cases[] = {
        {mixed, 1, kZhong},
        {mixed, 2, kZhong + "a"},
        {mixed, 10, mixed},
        {mixed, 0, ""},
        {"abcde", 2, "abcd"},
        {"", 3, ""},
        {"a" + kGrin + "b", 1, "a"},          // the pair would be cut after its first half: left out
        {"a" + kGrin + "b", 2, "a" + kGrin + "b"},
        {kGrin + kGrin, 1, kGrin},
    };
    for (const auto& c : cases) EXPECT_EQ(Helper::subString(c.text, c.limit), c.out) << c.text << " / " << c.limit;
}

// Empty text is false, although it holds no character that fails the test.
TEST(Helper, IsAllUTF8Chinese) {
    const struct { std::string text; bool all; } cases[] = {
        {"", false}, {"abc", false}, {kZhong + kWen, true}, {kZhong + "a", false},
        {kU9FFF, true}, {kEAcute, false}, {kEuro, false}, {kGrin, false},
    };
    for (const auto& c : cases) EXPECT_EQ(Helper::isAllUTF8ChineseWithString(c.text), c.all) << c.text;
}

TEST(Helper, FileSize) {
    const std::string p = fnd::path::join(fnd::Sandbox::tmp(), "five");
    ASSERT_TRUE(fnd::FileManager::writeFile(p, std::string_view("12345")));
    EXPECT_EQ(Helper::getFileSizeWithPath(p), 5u);
    // A missing file gives 0 rather than an error, the same answer as an empty file.
    EXPECT_EQ(Helper::getFileSizeWithPath(p + ".missing"), 0u);
}

TEST(Helper, ContactsCounts) {
    {
        // The book goes out of scope before the count, so the helper must find the contacts in the
        // saved store.
        auto book = dev::AddressBook::create();
        ASSERT_TRUE(book);
        for (const char* name : {"Ann", "Bo", "Cy"}) {
            dev::Person p;
            p.firstName = name;
            book->addPerson(p);
        }
        ASSERT_TRUE(book->save());
    }
    EXPECT_EQ(Helper::contactsCountInAddressBook(), 3);
    // The result is the present count minus the count at the last backup: 3 - 0 = 3, then 3 - 1 =
    // 2, then 3 - 5 = -2. A negative value means fewer contacts than were backed up.
    EXPECT_EQ(Helper::hasChangedContacts(), 3);  // no backup count yet
    Configuration::setInt(1, "KeyContactsNumberBackup");
    EXPECT_EQ(Helper::hasChangedContacts(), 2);
    Configuration::setInt(5, "KeyContactsNumberBackup");
    EXPECT_EQ(Helper::hasChangedContacts(), -2);
    Configuration::setObject(fnd::Value("7"), "KeyContactsNumberBackup");  // not a number: as absent
    EXPECT_EQ(Helper::hasChangedContacts(), 3);

    // Without permission the count is 0, so a backup count of 1 gives 0 - 1 = -1, just as if the
    // contact had been removed.
    dev::AddressBook::setAuthorizationStatus(dev::AuthorizationStatus::Denied);
    EXPECT_EQ(Helper::contactsCountInAddressBook(), 0);
    Configuration::setInt(1, "KeyContactsNumberBackup");
    EXPECT_EQ(Helper::hasChangedContacts(), -1);
}

TEST(Helper, PlaySound) {
    // The bundle's own sounds, each in the format its name says.
    fnd::Sandbox::setBundle(HALVERN_RESOURCES_DIR);
    dev::AudioPlayer::clearLog();

    Helper::playSound(0);  // sounds are off until the setting says otherwise
    EXPECT_TRUE(dev::AudioPlayer::playLog().empty());

    Configuration::setObject(fnd::Value(true), "KeySoundOpen");
    // Types 0 to 3 have a sound; 4 and -1 are ignored, so six calls add only four log entries.
    for (int type : {0, 1, 2, 3, 4, -1}) Helper::playSound(type);
    const std::string bundle = HALVERN_RESOURCES_DIR;
    const std::vector<std::string> expected = {
        fnd::path::join(bundle, "done_dengdeng.caf"), fnd::path::join(bundle, "scroll_list.mp3"),
        fnd::path::join(bundle, "1.aif"), fnd::path::join(bundle, "2.aif")};
    EXPECT_EQ(dev::AudioPlayer::playLog(), expected);
    EXPECT_EQ(dev::AudioPlayer::playingCount(), 1);  // each sound stopped the one before

    Configuration::setObject(fnd::Value(false), "KeySoundOpen");
    Helper::playSound(1);
    // The log still holds the four earlier entries, which shows that the setting is read anew at
    // each call.
    EXPECT_EQ(dev::AudioPlayer::playLog().size(), 4u);
}

// The device's zone for one test, never the machine's.
class HelperDates : public testing::Test {
protected:
    const fnd::TimeZone plus8 = fnd::TimeZone::forSecondsFromGMT(8 * 3600);
    void SetUp() override { fnd::TimeZone::setDefaultTimeZone(plus8); }
    void TearDown() override { fnd::TimeZone::resetToMachineZone(); }
    // Builds an instant from UTC fields whatever the default zone is, so a test can change that
    // zone without moving its inputs.
    static fnd::Date utc(int y, int mo, int d, int h = 0, int mi = 0, int s = 0) {
        fnd::DateComponents c;
        c.year = y;
        c.month = mo;
        c.day = d;
        c.hour = h;
        c.minute = mi;
        c.second = s;
        return fnd::Calendar(fnd::TimeZone::utc()).dateFromComponents(c);
    }
};

TEST_F(HelperDates, StringForTimeIsInShanghai) {
    fnd::TimeZone::setDefaultTimeZone(fnd::TimeZone::forSecondsFromGMT(-5 * 3600));  // must not matter
    EXPECT_EQ(utc(2012, 5, 1).unixTime(), 1335830400.0);
    EXPECT_EQ(Helper::getStringForTime(utc(2012, 5, 1)), "2012年05月01日 08:00:00");
    // 16:30:05 UTC plus eight hours is 00:30:05 on the next day, hence 2 May.
    EXPECT_EQ(Helper::getStringForTime(utc(2012, 5, 1, 16, 30, 5), "yyyy年MM月dd日"), "2012年05月02日");
    EXPECT_EQ(Helper::getStringForTime(utc(2012, 5, 1), "HH:mm"), "08:00");
}

TEST_F(HelperDates, Components) {
    const fnd::Date d = utc(2012, 4, 30, 23, 30);  // 2012-05-01 07:30 at UTC+8, a Tuesday
    // Weekdays count from Sunday as 1, so Tuesday is 3, and the same instant is still Monday, 2,
    // in UTC. The hour gives 0 although the local time is 07:30, as do the era and the number 12.
    const struct { unsigned unit; long atPlus8, atUtc; } cases[] = {
        {Helper::kYearUnit, 2012, 2012}, {Helper::kMonthUnit, 5, 4}, {Helper::kDayUnit, 1, 30},
        {Helper::kWeekdayUnit, 3, 2}, {Helper::kWeekUnit, 18, 18}, {Helper::kHourUnit, 0, 0},
        {Helper::kEraUnit, 0, 0}, {12, 0, 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Helper::getComponent(c.unit, d, plus8), c.atPlus8) << c.unit;
        EXPECT_EQ(Helper::getComponent(c.unit, d), c.atPlus8) << c.unit;  // the default zone
        EXPECT_EQ(Helper::getComponent(c.unit, d, fnd::TimeZone::utc()), c.atUtc) << c.unit;
    }
    // Weeks begin on Sunday and week 1 holds 1 January, even when that is in December.
    const struct { fnd::Date date; long week; } weeks[] = {
        {utc(2012, 1, 1), 1}, {utc(2012, 1, 7), 1}, {utc(2012, 1, 8), 2}, {utc(2012, 12, 29), 52},
        {utc(2012, 12, 30), 1}, {utc(2012, 12, 31), 1}, {utc(2013, 1, 5), 1}, {utc(2013, 1, 6), 2},
        {utc(2016, 12, 31), 53},  // 1 January 2017 is a Sunday: no wrap
    };
    // For example, 29 December 2012 is day 364, and 363 / 7 = 51 full weeks before it make week
    // 52. The next day is a Sunday whose week holds 1 January 2013, so it is already week 1.
    for (const auto& w : weeks) EXPECT_EQ(Helper::getComponent(Helper::kWeekUnit, w.date, fnd::TimeZone::utc()), w.week);
}

TEST_F(HelperDates, Ordinals) {
    const auto z = fnd::TimeZone::utc();
    const fnd::Date may15 = utc(2012, 5, 15, 7, 30, 9);  // a Tuesday
    // Ordinals start at 1, so 07:30:09 lies in hour 8, minute 31 and second 10. 15 May is day 31 +
    // 29 + 31 + 30 + 15 = 136 of the leap year 2012, and the third Tuesday of its month. The week
    // within the year does not wrap: 31 December 2012 gives 53 here but 1 from getComponent. A
    // first unit that is larger than the second gives 0.
    const struct { unsigned smaller, larger; fnd::Date date; long ordinal; } cases[] = {
        {Helper::kDayUnit, Helper::kYearUnit, may15, 136},
        {Helper::kDayUnit, Helper::kYearUnit, utc(2012, 12, 31), 366},
        {Helper::kDayUnit, Helper::kYearUnit, utc(2013, 12, 31), 365},
        {Helper::kMonthUnit, Helper::kYearUnit, may15, 5},
        {Helper::kWeekUnit, Helper::kYearUnit, utc(2012, 12, 31), 53},
        {Helper::kDayUnit, Helper::kMonthUnit, may15, 15},
        {Helper::kWeekUnit, Helper::kMonthUnit, utc(2012, 5, 5), 1},  // 1 May is a Tuesday
        {Helper::kWeekUnit, Helper::kMonthUnit, utc(2012, 5, 6), 2},
        {Helper::kWeekdayOrdinalUnit, Helper::kMonthUnit, may15, 3},
        {Helper::kDayUnit, Helper::kWeekUnit, may15, 3},
        {Helper::kWeekdayUnit, Helper::kWeekUnit, may15, 3},
        {Helper::kHourUnit, Helper::kDayUnit, may15, 8},
        {Helper::kMinuteUnit, Helper::kHourUnit, may15, 31},
        {Helper::kSecondUnit, Helper::kMinuteUnit, may15, 10},
        {Helper::kHourUnit, Helper::kMonthUnit, may15, 14 * 24 + 8},
        {Helper::kYearUnit, Helper::kEraUnit, may15, 2012},
        {Helper::kYearUnit, Helper::kDayUnit, may15, 0},
        {Helper::kMonthUnit, Helper::kWeekUnit, may15, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Helper::getOrdinalComponentOfUnit(c.smaller, c.larger, c.date, z), c.ordinal) << c.smaller << " in " << c.larger;
    // The day of the year of 1 May 07:30 at UTC+8 (30 April in UTC).
    EXPECT_EQ(Helper::getOrdinalComponentOfUnit(Helper::kDayUnit, Helper::kYearUnit, utc(2012, 4, 30, 23, 30)), 122);
}

// The server keeps an all-day date as midnight UTC of the calendar day seen on the device, so the
// conversions move the day's label between zones and do not keep the instant.
TEST_F(HelperDates, DayBoundsBetweenZones) {
    // 2012-05-01 07:30 at UTC+8 starts at 2012-05-01 00:00:00 UTC on the server.
    EXPECT_EQ(Helper::getServerStartDateWithDate(utc(2012, 4, 30, 23, 30)), utc(2012, 5, 1));
    // 15:59:59 UTC is 23:59:59 on 30 April at UTC+8, the last second that still belongs to that
    // day.
    EXPECT_EQ(Helper::getServerStartDateWithDate(utc(2012, 4, 30, 15, 59, 59)), utc(2012, 4, 30));
    // An all-day end at 23:59:59 local gives the next day's midnight; one earlier stays.
    EXPECT_EQ(Helper::getServerEndDateWithDate(utc(2012, 5, 1, 15, 59, 59)), utc(2012, 5, 2));
    // This is 23:59:58 local time. Only the very last second of a day is rounded up to the next
    // midnight.
    EXPECT_EQ(Helper::getServerEndDateWithDate(utc(2012, 5, 1, 15, 59, 58)), utc(2012, 5, 1));
    // Back from the server: midnight UTC becomes local midnight of the same calendar day.
    EXPECT_EQ(Helper::getLocalStartDateWithDate(utc(2012, 5, 1)), utc(2012, 4, 30, 16));
    // The time of day is dropped: the UTC date alone decides the local day.
    EXPECT_EQ(Helper::getLocalStartDateWithDate(utc(2012, 5, 1, 23, 59, 59)), utc(2012, 4, 30, 16));
    // The first argument is the end and the second the start. The server's end is exclusive, so 2
    // May stands for the last second of 1 May, which at UTC+8 is 15:59:59 UTC.
    EXPECT_EQ(Helper::getLocalEndDateWithDate(utc(2012, 5, 2), utc(2012, 5, 1)), utc(2012, 5, 1, 15, 59, 59));
    EXPECT_EQ(Helper::getLocalEndDateWithDate(utc(2012, 5, 4), utc(2012, 5, 1)), utc(2012, 5, 3, 15, 59, 59));
    // An end not after the start: the start's day.
    EXPECT_EQ(Helper::getLocalEndDateWithDate(utc(2012, 5, 1), utc(2012, 5, 1)), utc(2012, 5, 1, 15, 59, 59));
    EXPECT_EQ(Helper::getLocalEndDateWithDate(utc(2012, 4, 1), utc(2012, 5, 1)), utc(2012, 5, 1, 15, 59, 59));

    // West of UTC the days shift the other way.
    fnd::TimeZone::setDefaultTimeZone(fnd::TimeZone::forSecondsFromGMT(-5 * 3600));
    // 03:00 UTC is 22:00 on the day before at UTC-5, so the server day is 30 April. On the way
    // back, local midnight falls at 05:00 UTC.
    EXPECT_EQ(Helper::getServerStartDateWithDate(utc(2012, 5, 1, 3)), utc(2012, 4, 30));
    EXPECT_EQ(Helper::getLocalStartDateWithDate(utc(2012, 5, 1)), utc(2012, 5, 1, 5));
}

using HelperUuid = FakeNet;

TEST_F(HelperUuid, DigestOfTheMacAddressWhenThereIsOne) {
    // The address is given in lower case while the digest expected below is of its upper-case
    // form, so changing the case would change the identifier. Nothing is stored when an address is
    // found.
    add("eth0", "52:54:00:ab:cd:ef");
    EXPECT_EQ(Helper::getUuid(), md5String("52:54:00:AB:CD:EF"));
    EXPECT_TRUE(fnd::UserDefaults::standard().objectForKey("AppVeltoContactUniqueIdentifier").isNull());
}

TEST_F(HelperUuid, StoredUuidOtherwise) {
    // No interfaces at all.
    const std::string first = Helper::getUuid();
    // The pattern is that of a random UUID: the third group begins with the version digit 4 and
    // the fourth with one of the variant digits 8, 9, A or B.
    EXPECT_TRUE(std::regex_match(first, std::regex("[0-9A-F]{8}-[0-9A-F]{4}-4[0-9A-F]{3}-[89AB][0-9A-F]{3}-[0-9A-F]{12}")))
        << first;
    // The new value is stored, and this is what lets the next call return the same identifier.
    EXPECT_EQ(fnd::UserDefaults::standard().stringForKey("AppVeltoContactUniqueIdentifier"), first);
    EXPECT_EQ(Helper::getUuid(), first);

    // A stored string is returned as it stands, without having to look like a UUID.
    fnd::UserDefaults::standard().setObject(fnd::Value("kept-by-the-account-client"), "AppVeltoContactUniqueIdentifier");
    EXPECT_EQ(Helper::getUuid(), "kept-by-the-account-client");
}

}  // namespace
