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
