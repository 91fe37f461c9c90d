#include <gtest/gtest.h>

#include "Net/JSON.h"

using net::JSON;

TEST(JSON, ParsesIntoValues) {
    auto v = JSON::parse(R"({"code":200,"big":18446744073709551615,"r":1.5,"ok":true,"n":null,"list":["中",1],"o":{}})");
    ASSERT_TRUE(v);
    EXPECT_EQ((*v)["code"], fnd::Value(200));
    EXPECT_TRUE((*v)["big"].isReal());
    EXPECT_EQ((*v)["r"], fnd::Value(1.5));
    EXPECT_EQ((*v)["ok"], fnd::Value(true));
    EXPECT_TRUE((*v)["n"].isNull());
    EXPECT_TRUE(v->contains("n"));
    EXPECT_EQ((*v)["list"][0], fnd::Value("中"));
    EXPECT_TRUE((*v)["o"].isDictionary());
}

TEST(JSON, RefusesMalformedAndDeepText) {
    for (const char* bad : {"", "{", "{\"a\":}", "[1,]", "\"\\x\"", "{\"a\":1} x"}) EXPECT_FALSE(JSON::parse(bad)) << bad;
    std::string deep(100000, '[');
    EXPECT_FALSE(JSON::parse(deep));
    std::string fine = std::string(200, '[') + std::string(200, ']');
    EXPECT_TRUE(JSON::parse(fine));
    EXPECT_TRUE(JSON::parse("[\"[[[[\"]"));  // brackets inside texts do not count
}

TEST(JSON, RoundTrip) {
    fnd::Value v;
    v.set("a", fnd::Array{1, "x", 2.5, true});
    v.set("b", "q\"uote");
    EXPECT_EQ(JSON::stringify(v), R"({"a":[1,"x",2.5,true],"b":"q\"uote"})");
    EXPECT_EQ(JSON::parse(JSON::stringify(v)), v);
}
