// The simulated camera: devices from picture files, frames in turn at the output's rate.
#include <gtest/gtest.h>

#include <atomic>

#include "Device/Camera.h"
#include "Foundation/Clock.h"
#include "Foundation/DispatchQueue.h"
#include "support/Fixtures.h"

namespace {

class CameraTest : public testing::Test {
protected:
    void SetUp() override {
        fnd::Clock::useVirtual(fnd::Date{400000000.0});
        dev::Camera::removeAllDevices();
    }
    void TearDown() override { dev::Camera::removeAllDevices(); }
};

TEST_F(CameraTest, NoDeviceNoInput) {
    EXPECT_FALSE(dev::Camera::isAvailable());
    EXPECT_FALSE(dev::Camera::defaultDevice());
    dev::CaptureSession session;
    EXPECT_FALSE(session.addInput({"back", dev::CaptureDevicePosition::Back}));
    session.startRunning();
    EXPECT_FALSE(session.isRunning());
}

TEST_F(CameraTest, FramesCycleThroughThePicturesOnTheQueue) {
    dev::Camera::simulateDevice("front", dev::CaptureDevicePosition::Front, {fixturePath("home/camera_red_24x32.png")});
    dev::Camera::simulateDevice("back", dev::CaptureDevicePosition::Back,
                                {fixturePath("home/camera_red_24x32.png"), fixturePath("home/missing.png"),
                                 fixturePath("home/camera_green_24x32.png")});
    ASSERT_EQ(dev::Camera::devices().size(), 2u);
    EXPECT_EQ(dev::Camera::defaultDevice()->uniqueID, "front");

    dev::CaptureSession session;
    EXPECT_TRUE(session.canSetSessionPreset("medium"));
    EXPECT_FALSE(session.canSetSessionPreset("photo"));
    ASSERT_TRUE(session.addInput(dev::Camera::devices()[1]));
    auto queue = fnd::DispatchQueue::create("camera frames");
    std::atomic<int> frames{0};
    std::string lastPath;
    session.setVideoDataOutput(queue, 1.0 / 30, [&](const dev::CameraFrame& f) {
        ++frames;
        lastPath = f.path;
        EXPECT_FALSE(fnd::DispatchQueue::current() == fnd::DispatchQueue::main());
    });
    session.startRunning();
    EXPECT_TRUE(session.isRunning());
    fnd::Clock::advance(0.1 + 1e-6);  // three frames
    fnd::DispatchQueue::drain();
    EXPECT_EQ(frames.load(), 3);
    ASSERT_TRUE(session.latestFrame());
    EXPECT_EQ(session.latestFrame()->sequence, 2u);
    EXPECT_EQ(lastPath, fixturePath("home/camera_red_24x32.png"));  // red, green, red: the missing file is skipped
    session.stopRunning();
    fnd::Clock::advance(1);
    fnd::DispatchQueue::drain();
    EXPECT_EQ(frames.load(), 3);
}

}  // namespace
