/*
 * Checks what is sent when a device token is registered and when nothing needs sending. The first
 * tests cover the pure helpers for language, token text and token id. The fixture then starts a
 * local registry service and points the host table at it, so that the last test can follow stored
 * state and request counts through a series of registrations.
 */
#include <gtest/gtest.h>

#include "AppShell/PushTokenRegistration.h"
#include "AppShell/ServiceHosts.h"
#include "AppShell/String+MD5.h"
#include "Device/SystemVersion.h"
#include "Foundation/Bundle.h"
#include "Foundation/UserDefaults.h"
#include "PushToken/PushTokenService.h"

namespace {
class PushTokenTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(service.start());
        ServiceHosts::setBaseURL(ServiceHosts::Service::PushTokenRegistry, service.baseURL());
    }
    // Built anew for each test with the key from the bundle settings, so the request counts start
    // from zero.
    svc::PushTokenService service{fnd::Bundle::main().settingString("PushTokenRegistryKey")};
};
}  // namespace

// The first language decides: zh-Hans gives "cn" and the others here give "en". An empty list or a
// null value falls back to "cn".
TEST(PushTokenRegistration, LanguageCodes) {
    struct Case {
        fnd::Value languages;
        const char* code;
    } cases[] = {
        {fnd::Array{"zh-Hans", "en"}, "cn"},
        {fnd::Array{"zh-Hant"}, "en"},
        {fnd::Array{"en", "zh-Hans"}, "en"},
        {fnd::Array{}, "cn"},
        {fnd::Value(), "cn"},
    };
    for (const auto& c : cases) EXPECT_EQ(PushTokenRegistration::languageCode(c.languages), c.code) << c.languages.description();
}

TEST(PushTokenRegistration, TokenTextAndIdForms) {
    EXPECT_EQ(PushTokenRegistration::tokenText({0x00, 0xab, 0x7f}), "00ab7f");
    // The id digests the bytes read as text, which a zero byte ends.
    EXPECT_EQ(PushTokenRegistration::tokenId({'A', 0, 'B'}), md5String("A"));
    // The byte is taken as the character U+00E9 and digested as its two UTF-8 bytes, not as the
    // single raw byte.
    EXPECT_EQ(PushTokenRegistration::tokenId({0xe9}), md5String("\xc3\xa9"));
}

TEST_F(PushTokenTest, RegistersOnceForTheSameContent) {
    // Language and system version are part of the content sent, so both are fixed before the first
    // registration.
    fnd::UserDefaults::standard().setObject(fnd::Array{"zh-Hans"}, "AppleLanguages");
    dev::setSystemVersion("6.1.3");
    EXPECT_EQ(PushTokenRegistration::registerDeviceToken("00ab7f"), PushTokenRegistration::Result::Registered);
    EXPECT_EQ(fnd::UserDefaults::standard().stringForKey("devtoken"), "00ab7f");
    ASSERT_EQ(service.registrations().size(), 1u);
    auto r = service.registrations()[0];
    EXPECT_EQ(r.deviceToken, "00ab7f");
    EXPECT_EQ(r.osVersion, "6.1.3");
    EXPECT_EQ(r.appVersion, fnd::Bundle::main().shortVersionString());
    EXPECT_EQ(r.language, "cn");
    EXPECT_EQ(service.refusedCount(), 0u);

    EXPECT_EQ(PushTokenRegistration::registerDeviceToken("00ab7f"), PushTokenRegistration::Result::AlreadyRegistered);
    // The count is still 1, so the repeat was settled locally without asking the service.
    EXPECT_EQ(service.requestCount(), 1u);

    // New content goes out again; a reply other than "ok" leaves "devtoken" as it was.
    dev::setSystemVersion("7.0");
    service.setReplyText("no");
    EXPECT_EQ(PushTokenRegistration::registerDeviceToken("ffff"), PushTokenRegistration::Result::NotAccepted);
    EXPECT_EQ(fnd::UserDefaults::standard().stringForKey("devtoken"), "00ab7f");
    EXPECT_EQ(service.requestCount(), 2u);
    EXPECT_EQ(PushTokenRegistration::registerDeviceToken(""), PushTokenRegistration::Result::NotSent);
}
