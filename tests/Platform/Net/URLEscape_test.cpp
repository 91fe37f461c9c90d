#include <gtest/gtest.h>

#include "Net/URLEscape.h"

using namespace net;

TEST(URLEscape, Variants) {
    struct Case {
        const char* in;
        const char* whole;
        const char* component;
    } cases[] = {
        {"http://h/q.php?a=中&b=x y", "http://h/q.php?a=%E4%B8%AD&b=x%20y",
         "http%3A%2F%2Fh%2Fq.php%3Fa%3D%E4%B8%AD%26b%3Dx%20y"},
        {"a+b/c=d", "a+b/c=d", "a%2Bb%2Fc%3Dd"},
        {"100%\"<>", "100%25%22%3C%3E", "100%25%22%3C%3E"},
        {"-._~", "-._~", "-._~"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(addingPercentEscapes(c.in), c.whole) << c.in;
        EXPECT_EQ(percentEscapeComponent(c.in), c.component) << c.in;
        EXPECT_EQ(removingPercentEscapes(c.component), std::string(c.in));
    }
    EXPECT_EQ(removingPercentEscapes("a+b"), "a+b");
    EXPECT_FALSE(removingPercentEscapes("%4"));
    EXPECT_FALSE(removingPercentEscapes("%zz"));
}
