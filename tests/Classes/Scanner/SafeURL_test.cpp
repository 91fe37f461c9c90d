// The URL safety check's client: normalisation and digests, the request it sends, the reply it
// reads, and the service's verdicts end to end against the loopback service.
#include <gtest/gtest.h>

#include <sys/xattr.h>

#include <filesystem>
#include <fstream>

#include "AppShell/ServiceHosts.h"
#include "AppShell/SysUtils.h"
#include "Foundation/Base64.h"
#include "Foundation/Bundle.h"
#include "Foundation/Clock.h"
#include "Foundation/DispatchQueue.h"
#include "Foundation/PropertyList.h"
#include "Foundation/Sandbox.h"
#include "Net/URLRequest.h"
#include "Scanner/YKDataService.h"
#include "Scanner/YKPathUtil.h"
#include "Scanner/YKSafeURLUtil.h"
#include "UrlSafety/UrlSafetyService.h"

namespace {

std::string md5(const std::string& s) { return YKSafeURLUtil::MD5(s); }

// The normalised address inside a `urls` value: the letter substitution undone with the bundle's
// map, then the Base64 decoded.
std::string addressIn(const std::string& urls) {
    const std::string map = fnd::Bundle::main().settingString("UrlSafetyLetterMap");
    std::string encoded = urls.substr(urls.find('\t') + 1);
    for (char& c : encoded) {
        const auto at = map.find(c);
        if (at != std::string::npos) c = char(at < 26 ? 'A' + at : 'a' + (at - 26));
    }
    const auto bytes = fnd::base64Decode(encoded);
    return bytes ? std::string(bytes->begin(), bytes->end()) : "<not base64>";
}

}  // namespace

TEST(SafeURL, AddressesAreNormalisedBeforeTheyAreDigested) {
    struct Case {
        const char* address;
        const char* normalised;
    } cases[] = {
        {"HTTP://Example.COM/A?b=2&A=1&c=", "http://example.com/a?a=1&b=2"},
        {"example.com", "http://example.com/"},
        {"https://example.com//a//b/", "https://example.com/a/b"},
        {"http://..example..com.\\a\\b", "http://example.com/a/b"},
        {"http://example.com/a?", "http://example.com/a"},
        {"http://example.com/a?x=&y=", "http://example.com/a"},
        {"http://example.com/?a=1=2&b", "http://example.com/?a=1"},
        {"http://example.com/?k=1&K=2&k=3", "http://example.com/?k=3"},
        {"http://example.com/?b=1&C=2&a=3", "http://example.com/?a=3&b=1&c=2"},
        {"http://example.com/p?a=1?b=2", "http://example.com/p?a=1"},
        {"ftp://example.com/", "http://ftp:/example.com"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.address);
        std::string part;
        const std::string urls = YKSafeURLUtil::URLNormalization(c.address, part);
        EXPECT_EQ(addressIn(urls), c.normalised);
        EXPECT_EQ(urls.substr(0, 33), md5(c.normalised) + "|");
    }
}

// The registrable domain by the generic and country label lists.
TEST(SafeURL, RegistrableDomainFollowsTheLabelLists) {
    struct Case {
        const char* host;
        const char* domain;
    } cases[] = {
        {"shop.example.com", "example.com"},
        {"shop.example.com.cn", "example.com.cn"},
        {"a.shop.co.uk", "shop.co.uk"},
        {"a.b.shop.cn", "shop.cn"},
        // "example" is itself one of the generic labels: the label before it belongs to the domain.
        {"a.example.co.uk", "a.example.co.uk"},
        {"danger.test", "danger.test"},
        {"localhost", "localhost"},
        {"com", "com"},
        {"10.1.2.3", "3"},
        {"uk", "uk"},
        {"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(YKSafeURLUtil::registrableDomain(c.host), c.domain) << c.host;
}

TEST(SafeURL, UrlsFieldCarriesTheThreeDigestsAndTheirPrefixes) {
    std::string part;
    const std::string urls = YKSafeURLUtil::URLNormalization("example.com", part);
    EXPECT_EQ(urls.rfind("a6bf1757fff057f266b697df9cf176fd|5ababd603b22780302dd8d83498e5172|5ababd603b22780302dd8d83498e5172\t", 0), 0u) << urls;
    EXPECT_EQ(part, "a65a5a");

    // Host digest and domain digest part ways once the host has more labels than its domain.
    YKSafeURLUtil::URLNormalization("http://www.shop.com.cn/x", part);
    EXPECT_EQ(part, md5("http://www.shop.com.cn/x").substr(0, 2) + md5("shop.com.cn").substr(0, 2) + md5("www.shop.com.cn").substr(0, 2));
}

TEST(SafeURL, LetterSubstitutionKeepsEverythingButLetters) {
    const std::string map = fnd::Bundle::main().settingString("UrlSafetyLetterMap");
    ASSERT_EQ(map.size(), 52u);
    const std::string expected = std::string(1, map[0]) + map[51] + "09+/=\t";
    EXPECT_EQ(YKSafeURLUtil::str_rot13("Az09+/=\t"), expected);
    EXPECT_EQ(YKSafeURLUtil::MD5(std::string("ab\0cd", 5)), md5("ab"));  // up to the first zero byte
}

TEST(SafeURL, OnlyAddressesWithALowerCaseWebSchemeAreWebAddresses) {
    struct Case {
        std::optional<std::string> text;
        bool web;
    } cases[] = {
        {"http://a", true},
        {"https://example.com/x?y=1", true},
        {"http://", false},
        {"https://", false},
        {"HTTP://example.com", false},
        {"Https://example.com", false},
        {"ftp://example.com", false},
        {"example.com", false},
        {"http://example.com/a b", false},
        {"http://例子.com", false},
        {"", false},
        {std::nullopt, false},
    };
    for (const auto& c : cases) EXPECT_EQ(YKSafeURLUtil::validURL(c.text), c.web) << c.text.value_or("(null)");
    EXPECT_EQ(YKSafeURLUtil::trim(std::string("  a  ")), " a ");
    EXPECT_EQ(YKSafeURLUtil::trim(std::nullopt), std::nullopt);
}

// Safe needs status 200 and a judgement that is the number 0; whatever cannot be read as a
// judgement is a failed check.
TEST(SafeURL, ReplyGivesSafeDangerousOrFailed) {
    struct Case {
        int status;
        const char* body;
        int verdict;
    } cases[] = {
        {200, "ok\t0\tfine", 3},
        {200, "  ok\t0\tfine \r\n\r\nmore\tlines\there\n", 3},
        {200, "ok\t 0 \tfine", 3},
        {200, "ok\t60\tbad", 4},
        {200, "ok\t50\tbad", 4},
        {200, "ok\t70\tbad", 4},
        {200, "ok\t1\tother", 7},
        {200, "ok\t0", 7},
        {200, "ok\t0\tfine\textra", 7},
        {200, "", 7},
        {200, " \r\n \n", 7},
        {200, "ok\tzero\tfine", 7},
        {200, "ok\t\tfine", 7},
        {200, "ok\t0x\tfine", 7},
        {200, "ok\t99999999999999999999\tfine", 7},
        {200, "\xff\xfe\t0\tx", 7},
        {500, "ok\t0\tfine", 7},
        {500, "", 7},
        {302, "ok\t0\tfine", 7},
    };
    for (const auto& c : cases)
        EXPECT_EQ(YKDataService::verdictForReply(c.status, c.body), c.verdict) << c.status << " " << c.body;
}

TEST(SafeURL, FreshUserOnceWhileTheFlagFileStays) {
    const std::string folder = fnd::Sandbox::library() + "/Zovizezez";
    EXPECT_TRUE(YKDataService::isFreshUser());
    EXPECT_FALSE(YKDataService::isFreshUser());
    EXPECT_FALSE(YKDataService::isFreshUser());
    const auto flags = fnd::plist::readFile(folder + "/yk_config.plist");
    ASSERT_TRUE(flags);
    EXPECT_EQ((*flags)["YK_UD_FRESH_USER"].asString(""), "0");
    char value = 0;
    EXPECT_EQ(getxattr(folder.c_str(), "user.com.apple.MobileBackup", &value, 1), 1);
    EXPECT_EQ(value, 1);
    std::filesystem::remove(folder + "/yk_config.plist");
    EXPECT_TRUE(YKDataService::isFreshUser());
}

TEST(SafeURL, DeviceIdentifierFromTheMacAddressOrNull) {
    const std::string bundleId = fnd::Bundle::main().objectForInfoDictionaryKey("CFBundleIdentifier").asString("");
    const SysUtils::Paths saved = SysUtils::paths();
    SysUtils::Paths fake = saved;
    fake.sys = fnd::Sandbox::tmp() + "/sys";
    std::filesystem::create_directories(fake.sys + "/class/net/en0");
    std::ofstream(fake.sys + "/class/net/en0/address") << "0a:1b:2c:3d:4e:5f\n";
    SysUtils::setPaths(fake);
    SysUtils::setPrimaryInterface("en0");
    EXPECT_EQ(YKSafeURLUtil::macaddress(), "0A:1B:2C:3D:4E:5F");
    EXPECT_EQ(YKSafeURLUtil::user_mid(), md5("0A:1B:2C:3D:4E:5F" + bundleId));
    std::filesystem::remove(fake.sys + "/class/net/en0/address");
    EXPECT_EQ(YKSafeURLUtil::macaddress(), std::nullopt);
    EXPECT_EQ(YKSafeURLUtil::user_mid(), md5("(null)" + bundleId));
    SysUtils::setPrimaryInterface("");
    SysUtils::setPaths(saved);
}
