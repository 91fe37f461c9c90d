#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

#include "Foundation/Value.h"

using namespace fnd;

// A moved-from value is null whatever it held, so reading, copying and comparing it stay safe.
TEST(Value, MovedFromValuesAreNull) {
    const Value samples[] = {Value(Array{1, 2}), Value(Dictionary{{"k", Value("v")}}), Value("text"),
                             Value(Data{1, 2, 3}), Value(7), Value(Date{5})};
    for (const Value& sample : samples) {
        Value a(sample);
        Value b(std::move(a));
        EXPECT_EQ(b, sample) << sample.description();
        EXPECT_TRUE(a.isNull()) << sample.description();
        EXPECT_EQ(a.size(), 0u);
        EXPECT_EQ(a.description(), "null");
        EXPECT_EQ(Value(a), Value());
        EXPECT_TRUE(a.asArray().empty());

        Value c(sample), d;
        d = std::move(c);
        EXPECT_EQ(d, sample);
        EXPECT_TRUE(c.isNull()) << sample.description();
        c.push(1);  // a moved-from value is usable again
        EXPECT_EQ(c.size(), 1u);
    }
}

// Taking a part of a value into the value itself: the part is read before the whole goes.
TEST(Value, AssigningAPartToItsWhole) {
    Value a(Array{Value(Array{1, 2}), 3});
    a = a[0];
    EXPECT_EQ(a, Value(Array{1, 2}));
    a = std::move(a.mutableArray()[1]);
    EXPECT_EQ(a, Value(2));

    Value d(Dictionary{{"x", Value(2.5)}});
    d = d["x"];
    EXPECT_EQ(d, Value(2.5));
    Value e(Array{Value("kept")});
    e = std::move(e.mutableArray()[0]);
    EXPECT_EQ(e.asString(), "kept");
}

// Unsigned numbers above INT64_MAX become reals of the same magnitude instead of wrapping negative.
TEST(Value, UnsignedAboveInt64MaxBecomesAReal) {
    const unsigned long long max = std::numeric_limits<unsigned long long>::max();
    const unsigned long long justAbove = static_cast<unsigned long long>(INT64_MAX) + 1;
    for (unsigned long long u : {justAbove, max}) {
        Value v(u);
        EXPECT_TRUE(v.isReal()) << u;
        EXPECT_GT(v.asDouble(), 9.2e18);
        EXPECT_EQ(v.asInt(), INT64_MAX);  // readings as integers saturate
    }
    Value top(static_cast<unsigned long long>(INT64_MAX));
    EXPECT_TRUE(top.isInteger());
    EXPECT_EQ(top.asInt(), INT64_MAX);
    EXPECT_TRUE(Value(static_cast<unsigned long>(max)).isReal());
    EXPECT_EQ(Value(std::uint64_t(42)).asInt(), 42);
}
