// Which texts the URL class takes, as the phone's does.
#include <gtest/gtest.h>

#include "Net/URL.h"

TEST(URL, TakesOnlyTextsAURLCanHold) {
    struct Case {
        const char* text;
        bool valid;
        const char* scheme;
    } cases[] = {
        {"http://example.com/a?b=1&c=%E4%B8%AD#top", true, "http"},
        {"HTTP://Example.COM/", true, "HTTP"},
        {"mailto:someone@example.com", true, "mailto"},
        {"itms-services://?action=download-manifest&url=x", true, "itms-services"},
        {"example.com/a", true, ""},
        {"", true, ""},
        {"http://example.com/a b", false, ""},
        {"http://example.com/\"q\"", false, ""},
        {"http://example.com/<x>", false, ""},
        {"http://example.com/a\\b", false, ""},
        {"http://example.com/{a}|^`", false, ""},
        {"http://例子.com/", false, ""},
        {"http://example.com/\n", false, ""},
        {"http://example.com/%zz", false, ""},
        {"http://example.com/%4", false, ""},
        {"http://example.com/#a#b", false, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        auto url = net::URL::withString(c.text);
        ASSERT_EQ(url.has_value(), c.valid);
        if (!url) continue;
        EXPECT_EQ(url->absoluteString(), c.text);
        EXPECT_EQ(url->scheme(), c.scheme);
    }
}

// A web address is taken apart as the loading library reads it: the host that is checked is the
// one that is contacted, and the address given to the loader names no other.
TEST(URL, WebAddressHostIsTheOneContacted) {
    struct Case {
        const char* text;
        const char* host;        // "" when the text is no URL
        const char* webAddress;  // what the loader is given
    } cases[] = {
        {"http://safe.test@danger.test/", "danger.test", "http://danger.test/"},
        {"http://danger.test:80/", "danger.test", "http://danger.test/"},
        {"http://danger.test#@safe.test/", "danger.test", "http://danger.test/#@safe.test/"},
        {"http://danger%2etest/", "danger.test", "http://danger.test/"},
        {"https://user:pass@danger.test/", "danger.test", "https://danger.test/"},
        {"https://danger.test:443/a?b=1", "danger.test", "https://danger.test/a?b=1"},
        {"http://a@b@danger.test:8080/x?q=@safe.test", "danger.test", "http://danger.test:8080/x?q=@safe.test"},
        {"http://danger.test%2F@safe.test/", "safe.test", "http://safe.test/"},
        {"HTTP://DANGER.Test./A", "danger.test", "http://danger.test/A"},
        {"http://%44anger.test", "danger.test", "http://danger.test/"},
        {"http://danger.test?@safe.test/", "danger.test", "http://danger.test/?@safe.test/"},
        {"http://%E4%BE%8B%E5%AD%90.test/", "xn--fsqu00a.test", "http://xn--fsqu00a.test/"},
        {"http://%EF%BC%A4anger.test/", "danger.test", "http://danger.test/"},  // full-width D
        {"http://0x7f.1/", "127.0.0.1", "http://127.0.0.1/"},
        {"http://2130706433:8080/", "127.0.0.1", "http://127.0.0.1:8080/"},
        {"http://0177.0.0.01/", "127.0.0.1", "http://127.0.0.1/"},
        {"http://[0:0::1]:81/", "[::1]", "http://[::1]:81/"},
        {"http://danger.test:/", "danger.test", "http://danger.test/"},
        {"http:///danger.test/", "", ""},
        {"http://", "", ""},
        {"http://user@/", "", ""},
        {"http://danger..test/", "", ""},
        {"http://danger.test:99999/", "", ""},
        {"http://danger.test:8o/", "", ""},
        {"http://danger%00.test/", "", ""},
        {"http://danger%25.test/", "", ""},
        {"http://danger.test%3A81/", "", ""},
        {"http://1.2.3.4.5/", "", ""},
        {"http://256.0.0.1/", "", ""},
        {"http://[::g]/", "", ""},
        {"http:danger.test", "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        auto url = net::URL::withString(c.text);
        ASSERT_EQ(url.has_value(), *c.host != '\0');
        if (!url) continue;
        EXPECT_TRUE(url->isWebAddress());
        EXPECT_EQ(url->host(), c.host);
        EXPECT_EQ(url->webAddress(), c.webAddress);
        EXPECT_EQ(url->absoluteString(), c.text);
    }
    // Other schemes keep the text as it stands.
    auto mail = net::URL::withString("mailto:a@danger.test");
    ASSERT_TRUE(mail);
    EXPECT_FALSE(mail->isWebAddress());
    EXPECT_EQ(mail->webAddress(), "mailto:a@danger.test");
}
