#include <gtest/gtest.h>

#include <regex>
#include <string>

#include "Configuration.h"
#include "Device/AddressBook.h"
#include "Device/AudioPlayer.h"
#include "Foundation/FileManager.h"
#include "Foundation/Sandbox.h"
#include "Foundation/UserDefaults.h"
#include "Helper.h"
#include "String+MD5.h"
#include "String+Macaddress.h"

namespace {

// UTF-8 spellings used below.
const std::string kZhong = "\xe4\xb8\xad";   // U+4E2D, 3 bytes
const std::string kWen = "\xe6\x96\x87";     // U+6587
const std::string kEAcute = "\xc3\xa9";      // U+00E9, 2 bytes
const std::string kEuro = "\xe2\x82\xac";    // U+20AC, 3 bytes, not CJK
const std::string kGrin = "\xf0\x9f\x98\x80";  // U+1F600, a surrogate pair
const std::string kU9FFF = "\xe9\xbf\xbf";

TEST(Helper, TextLength) {
    const struct { std::string text; float length; } cases[] = {
        {"abc", 1.5f}, {kZhong + kWen, 2.0f}, {kZhong + kWen + "a", 2.5f}, {"", 0.0f},
        {kEAcute, 0.5f}, {kEuro, 1.0f}, {kGrin, 1.0f},  // each surrogate half weighs 0.5
    };
    for (const auto& c : cases) EXPECT_FLOAT_EQ(Helper::textLength(c.text), c.length) << c.text;
}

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
    EXPECT_EQ(Helper::getFileSizeWithPath(p + ".missing"), 0u);
}

TEST(Helper, ContactsCounts) {
    {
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
    EXPECT_EQ(Helper::hasChangedContacts(), 3);  // no backup count yet
    Configuration::setInt(1, "KeyContactsNumberBackup");
    EXPECT_EQ(Helper::hasChangedContacts(), 2);
    Configuration::setInt(5, "KeyContactsNumberBackup");
    EXPECT_EQ(Helper::hasChangedContacts(), -2);
    Configuration::setObject(fnd::Value("7"), "KeyContactsNumberBackup");  // not a number: as absent
    EXPECT_EQ(Helper::hasChangedContacts(), 3);

    dev::AddressBook::setAuthorizationStatus(dev::AuthorizationStatus::Denied);
    EXPECT_EQ(Helper::contactsCountInAddressBook(), 0);
    Configuration::setInt(1, "KeyContactsNumberBackup");
    EXPECT_EQ(Helper::hasChangedContacts(), -1);
}

TEST(Helper, PlaySound) {
    // A bundle of tiny WAVE sounds under the names the helper asks for.
    const std::string bundle = fnd::path::join(fnd::Sandbox::tmp(), "bundle");
    ASSERT_TRUE(fnd::FileManager::createDirectory(bundle));
    const std::string wave("RIFF\x24\0\0\0WAVEfmt ", 16);
    for (const char* name : {"done_dengdeng.caf", "scroll_list.mp3", "1.aif", "2.aif"})
        ASSERT_TRUE(fnd::FileManager::writeFile(fnd::path::join(bundle, name), std::string_view(wave)));
    fnd::Sandbox::setBundle(bundle);
    dev::AudioPlayer::clearLog();

    Helper::playSound(0);  // sounds are off until the setting says otherwise
    EXPECT_TRUE(dev::AudioPlayer::playLog().empty());

    Configuration::setObject(fnd::Value(true), "KeySoundOpen");
    for (int type : {0, 1, 2, 3, 4, -1}) Helper::playSound(type);
    const std::vector<std::string> expected = {
        fnd::path::join(bundle, "done_dengdeng.caf"), fnd::path::join(bundle, "scroll_list.mp3"),
        fnd::path::join(bundle, "1.aif"), fnd::path::join(bundle, "2.aif")};
    EXPECT_EQ(dev::AudioPlayer::playLog(), expected);
    EXPECT_EQ(dev::AudioPlayer::playingCount(), 1);  // each sound stopped the one before

    Configuration::setObject(fnd::Value(false), "KeySoundOpen");
    Helper::playSound(1);
    EXPECT_EQ(dev::AudioPlayer::playLog().size(), 4u);
}

class HelperUuid : public testing::Test {
protected:
    std::string net = fnd::path::join(fnd::Sandbox::tmp(), "net");
    void SetUp() override { ASSERT_TRUE(fnd::FileManager::createDirectory(net)); }
};

TEST_F(HelperUuid, DigestOfTheMacAddressWhenThereIsOne) {
    const std::string eth = fnd::path::join(net, "eth0");
    ASSERT_TRUE(fnd::FileManager::createDirectory(eth));
    ASSERT_TRUE(fnd::FileManager::writeFile(fnd::path::join(eth, "address"), std::string_view("52:54:00:ab:cd:ef\n")));
    setMacAddressSource("", net);
    EXPECT_EQ(Helper::getUuid(), md5String("52:54:00:AB:CD:EF"));
    EXPECT_TRUE(fnd::UserDefaults::standard().objectForKey("AppVeltoContactUniqueIdentifier").isNull());
}

TEST_F(HelperUuid, StoredUuidOtherwise) {
    setMacAddressSource("", net);  // no interfaces
    const std::string first = Helper::getUuid();
    EXPECT_TRUE(std::regex_match(first, std::regex("[0-9A-F]{8}-[0-9A-F]{4}-4[0-9A-F]{3}-[89AB][0-9A-F]{3}-[0-9A-F]{12}")))
        << first;
    EXPECT_EQ(fnd::UserDefaults::standard().stringForKey("AppVeltoContactUniqueIdentifier"), first);
    EXPECT_EQ(Helper::getUuid(), first);

    fnd::UserDefaults::standard().setObject(fnd::Value("kept-by-the-account-client"), "AppVeltoContactUniqueIdentifier");
    EXPECT_EQ(Helper::getUuid(), "kept-by-the-account-client");
}

}  // namespace
