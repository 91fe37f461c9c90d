#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "Device/Location.h"

TEST(Location, GeodesicDistancesOnWGS84) {
    struct Case {
        dev::Location a, b;
        double metres, tolerance;
    } cases[] = {
        // Along the equator the geodesic is the equator itself: the semi-major axis times the angle.
        {{0, 0}, {0, 1}, 6378137.0 * std::numbers::pi / 180, 1e-6},
        // JFK to LHR, the worked inverse problem of GeographicLib's documentation: 5551759.4 m.
        {{40.6, -73.8}, {51.6, -0.5}, 5551759.4, 0.05},
        {{31.2304, 121.4737}, {31.2304, 121.4737}, 0, 0},
    };
    for (const Case& c : cases) {
        EXPECT_NEAR(c.a.distanceFromLocation(c.b), c.metres, c.tolerance);
        EXPECT_NEAR(c.b.distanceFromLocation(c.a), c.metres, c.tolerance);
    }
    EXPECT_TRUE(std::isnan(dev::Location(91, 0).distanceFromLocation({0, 0})));
    EXPECT_TRUE(std::isnan(dev::Location(0, 0).distanceFromLocation({NAN, 0})));
}
