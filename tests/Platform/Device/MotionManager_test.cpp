// The simulated motion sensors: an accelerometer reading of a phone held still tells its attitude,
// which the device-motion updates report as the phone's sensor fusion would.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "Device/MotionManager.h"

namespace {

using dev::Acceleration;
using dev::MotionManager;

constexpr double kPi = std::numbers::pi;

struct MotionFromReadings : ::testing::Test {
    void SetUp() override { MotionManager::setDeviceMotionAvailable(true); }
    void TearDown() override { MotionManager::simulateAcceleration({0, 0, -1}); }
};

TEST_F(MotionFromReadings, AReadingGivesTheAttitudeItImplies) {
    MotionManager updating;
    updating.startDeviceMotionUpdates();
    struct Case {
        const char* pose;
        Acceleration reading;
        double roll, pitch;
    } cases[] = {
        {"flat on its back", {0, 0, -1}, 0, 0},
        {"upright in portrait", {0, -1, 0}, 0, kPi / 2},
        {"top edge down", {0, 1, 0}, 0, -kPi / 2},
        {"right edge down", {1, 0, 0}, kPi / 2, 0},
        {"left edge down", {-1, 0, 0}, -kPi / 2, 0},
        {"face down", {0, 0, 1}, kPi, 0},
        // Half way to the right and raised 30 degrees, read at half a g more than gravity.
        {"rolled and raised, pushed", {1.5 * std::sin(kPi / 4) * std::cos(kPi / 6), -1.5 * std::sin(kPi / 6),
                                       -1.5 * std::cos(kPi / 4) * std::cos(kPi / 6)}, kPi / 4, kPi / 6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pose);
        MotionManager::simulateAcceleration(c.reading);
        const auto m = updating.deviceMotion();
        ASSERT_TRUE(m);
        EXPECT_NEAR(m->roll, c.roll, 1e-9);
        EXPECT_NEAR(m->pitch, c.pitch, 1e-9);
        // Gravity is one g along the reading; what is left over is the user's.
        EXPECT_NEAR(std::hypot(m->gravity.x, m->gravity.y, m->gravity.z), 1, 1e-9);
        EXPECT_NEAR(m->gravity.x + m->userAcceleration.x, c.reading.x, 1e-9);
        EXPECT_NEAR(m->gravity.y + m->userAcceleration.y, c.reading.y, 1e-9);
        EXPECT_NEAR(m->gravity.z + m->userAcceleration.z, c.reading.z, 1e-9);
    }
}

// A phone in free fall reads nothing: it keeps the attitude it had, and a manager that starts its
// updates later begins with the latest attitude rather than none.
TEST_F(MotionFromReadings, FreeFallKeepsTheAttitudeAndALateStartHasIt) {
    MotionManager::simulateAcceleration({1, 0, 0});
    MotionManager::simulateAcceleration({0, 0, 0});
    MotionManager late;
    late.startDeviceMotionUpdates();
    const auto m = late.deviceMotion();
    ASSERT_TRUE(m);
    EXPECT_NEAR(m->roll, kPi / 2, 1e-9);
    EXPECT_NEAR(m->gravity.x, 1, 1e-9);
    EXPECT_NEAR(m->userAcceleration.x, -1, 1e-9);
    // Not updating, a manager hears nothing new.
    late.stopDeviceMotionUpdates();
    MotionManager::simulateAcceleration({0, -1, 0});
    EXPECT_NEAR(late.deviceMotion()->roll, kPi / 2, 1e-9);
}

}  // namespace
