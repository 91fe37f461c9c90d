/*
 * Drives the shared motion manager and audio session through their simulated devices. Readings are
 * injected and then read directly or through a handler on the main queue, which runs when that
 * queue is drained. The audio test switches single steps to failure and checks the result and the
 * session state. Both devices are shared, so the tests put them in a known state first.
 */
#include <gtest/gtest.h>

#include "AppShell/ASCAudioSessionConfiguration.h"
#include "AppShell/RZMotionManager.h"
#include "Device/AudioSession.h"
#include "Foundation/DispatchQueue.h"
#include "Foundation/OperationQueue.h"

TEST(RZMotionManager, OneInstanceAndReadingsFromTheSimulatedSensor) {
    RZMotionManager& m = RZMotionManager::sharedMotionManager();
    EXPECT_EQ(&m, &RZMotionManager::sharedMotionManager());
    m.stopAccelerometerUpdates();
    dev::Acceleration before = m.acceleration();
    EXPECT_EQ(before.x, 0);
    EXPECT_EQ(before.z, 0);
    m.setAccelerometerUpdateInterval(0.05);
    EXPECT_EQ(m.accelerometerUpdateInterval(), 0.05);
    double seenX = 0;
    m.startAccelerometerUpdatesToQueue(fnd::OperationQueue::mainQueue(),
                                       [&](const dev::AccelerometerData& d) { seenX = d.acceleration.x; });
    // The reading is visible at once through acceleration(), while the handler has to wait for the
    // drain below.
    dev::MotionManager::simulateAcceleration({0.5, -0.25, -1});
    EXPECT_EQ(m.acceleration().y, -0.25);
    ASSERT_TRUE(fnd::DispatchQueue::drain(10));
    EXPECT_EQ(seenX, 0.5);
    // The handler holds a reference to the local seenX, so updates must stop before this scope
    // ends.
    m.stopAccelerometerUpdates();
}

TEST(RZMotionManager, UpdatesStartWithTheDevicesLatestReading) {
    dev::MotionManager::simulateAcceleration({0, 0, -1});
    dev::MotionManager later;
    EXPECT_FALSE(later.accelerometerData());
    later.startAccelerometerUpdates();
    ASSERT_TRUE(later.accelerometerData());
    EXPECT_EQ(later.accelerometerData()->acceleration.z, -1);
    later.stopAccelerometerUpdates();
}

TEST(ASCAudioSessionConfiguration, StepsAndFailures) {
    dev::AudioSession& s = dev::AudioSession::sharedInstance();
    s.resetSimulation();
    EXPECT_TRUE(ASCAudioSessionConfiguration::configGlobalAudioSession());
    EXPECT_EQ(s.category(), dev::AVAudioSessionCategoryPlayback);
    EXPECT_TRUE(s.mixesWithOthers());
    EXPECT_TRUE(s.isActive());
    s.simulateFailure(dev::AudioSession::Step::MixProperty, true);
    EXPECT_FALSE(ASCAudioSessionConfiguration::configGlobalAudioSession());

    EXPECT_TRUE(ASCAudioSessionConfiguration::configRecordAudioSession());
    EXPECT_EQ(s.category(), dev::AVAudioSessionCategoryPlayAndRecord);
    s.simulateFailure(dev::AudioSession::Step::Category, true);
    // The earlier calls left the session active, so without this the last check could not show
    // that activation was skipped.
    s.setActive(false);
    EXPECT_FALSE(ASCAudioSessionConfiguration::configRecordAudioSession());
    EXPECT_FALSE(s.isActive());  // stops before activating
    s.resetSimulation();
}
