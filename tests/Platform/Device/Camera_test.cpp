// The simulated camera: devices from picture files, frames in turn at the output's rate.
#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <mutex>
#include <thread>
#include <vector>

#include "Device/Camera.h"
#include "Device/Picture.h"
#include "Foundation/Clock.h"
#include "Foundation/DispatchQueue.h"
#include "Foundation/FileManager.h"
#include "Foundation/Sandbox.h"
#include "support/Fixtures.h"

namespace {

// Camera devices are shared by the whole process, so they are cleared both before and after each
// test. With the virtual clock, time moves when a test advances it, which makes the number of
// frames exact whatever the speed of the machine.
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
    // The description is well formed, but no such device is connected, so the session refuses it.
    // Without an input, startRunning below has no effect.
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
    // With both connected, the default is the front camera, the first one simulated. The list
    // keeps that order too, so devices()[1] below is the back camera.
    EXPECT_EQ(dev::Camera::defaultDevice()->uniqueID, "front");

    dev::CaptureSession session;
    EXPECT_TRUE(session.canSetSessionPreset("medium"));
    EXPECT_FALSE(session.canSetSessionPreset("photo"));
    ASSERT_TRUE(session.addInput(dev::Camera::devices()[1]));
    auto queue = fnd::DispatchQueue::create("camera frames");
    std::atomic<int> frames{0};
    // Unlike frames this is a plain string: the handler writes it on the camera queue, and the
    // test reads it only after drain.
    std::string lastPath;
    session.setVideoDataOutput(queue, 1.0 / 30, [&](const dev::CameraFrame& f) {
        ++frames;
        lastPath = f.path;
        EXPECT_FALSE(fnd::DispatchQueue::current() == fnd::DispatchQueue::main());
    });
    session.startRunning();
    EXPECT_TRUE(session.isRunning());
    // Three intervals of 1/30 make 0.1. The extra millionth keeps rounding from leaving the third
    // frame just beyond the new time.
    fnd::Clock::advance(0.1 + 1e-6);  // three frames
    fnd::DispatchQueue::drain();
    EXPECT_EQ(frames.load(), 3);
    ASSERT_TRUE(session.latestFrame());
    // Sequence numbers start at 0, so the third frame carries 2.
    EXPECT_EQ(session.latestFrame()->sequence, 2u);
    EXPECT_EQ(lastPath, fixturePath("home/camera_red_24x32.png"));  // red, green, red: the missing file is skipped
    session.stopRunning();
    fnd::Clock::advance(1);
    fnd::DispatchQueue::drain();
    EXPECT_EQ(frames.load(), 3);
}

}  // namespace

namespace {

// A JPEG of three upright stripes, red, green and blue, of the given widths, 16 pixels high.
std::string stripes(int red, int green, int blue) {
    const int w = red + green + blue, h = 16;
    // All bytes start at zero, so the loop has to set just one channel of each pixel. With widths
    // 16, 32, 16, x = 20 lies past red and before 48, so its second byte, green, becomes 255.
    std::vector<std::uint8_t> rgb(std::size_t(w * h * 3));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) rgb[std::size_t((y * w + x) * 3 + (x < red ? 0 : x < red + green ? 1 : 2))] = 255;
    const auto jpeg = dev::encodeJPEG(rgb.data(), w, h, 0.95);
    // Each call writes to the same path, replacing the picture of the call before.
    const std::string path = fnd::Sandbox::tmp() + "/stripes.jpg";
    fnd::FileManager::writeFile(path, jpeg.data(), jpeg.size());
    return path;
}

// B, G, R of a pixel.
std::array<int, 3> bgr(const dev::PixelBuffer& p, int x, int y) {
    // Pixels take four bytes each; the fourth is left out of the result.
    const std::uint8_t* px = p.row(y) + x * 4;
    return {px[0], px[1], px[2]};
}

// Allows each channel to differ by up to 24, since JPEG coding and scaling shift colours slightly:
// 231 passes for 255, 230 does not.
bool near(std::array<int, 3> a, std::array<int, 3> b) {
    for (int i = 0; i < 3; ++i)
        if (std::abs(a[std::size_t(i)] - b[std::size_t(i)]) > 24) return false;
    return true;
}

// Handlers add frames from a queue while the test reads them, so both sides take the lock. The
// reader gets a copy, which later frames do not alter.
struct Collected {
    std::mutex mu;
    std::vector<dev::CameraFrame> frames;
    void add(const dev::CameraFrame& f) {
        std::lock_guard g(mu);
        frames.push_back(f);
    }
    std::vector<dev::CameraFrame> all() {
        std::lock_guard g(mu);
        return frames;
    }
};

// Sets only queue and size. The tests rely on the default rate of 30 frames a second and on pixels
// in B, G, R order.
dev::VideoDataOutput bgra(std::shared_ptr<fnd::DispatchQueue> queue, int w, int h) {
    dev::VideoDataOutput out;
    out.queue = std::move(queue);
    out.width = w;
    out.height = h;
    return out;
}

}  // namespace

// A picture of another shape fills the output: its middle is kept, what overflows is cut off, and
// every frame of one picture shares the pixels decoded once.
TEST_F(CameraTest, OutputFramesArePicturesScaledToFillDecodedOnce) {
    // The widths are chosen so that only green survives the crop. 64 x 16 into 16 x 16 keeps
    // columns 24 to 39, within green's 16 to 47. At 320 x 240 the scale is 15, which leaves about
    // 21 middle columns. 112 x 16 into 8 x 16 keeps columns 52 to 59, within green's 44 to 67.
    struct Case {
        const char* what;
        int red, green, blue, width, height;
    } cases[] = {
        {"wider picture, smaller output", 16, 32, 16, 16, 16},
        {"wider picture, larger output", 16, 32, 16, 320, 240},
        {"taller output than the picture's aspect", 44, 24, 44, 8, 16},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Simulating "back" again replaces the device of the previous case, so the default device
        // has the new stripes.
        dev::Camera::simulateDevice("back", dev::CaptureDevicePosition::Back, {stripes(c.red, c.green, c.blue)});
        dev::CaptureSession session;
        ASSERT_TRUE(session.addInput(*dev::Camera::defaultDevice()));
        Collected got;
        session.setVideoDataOutput(bgra(fnd::DispatchQueue::create("frames"), c.width, c.height),
                                   [&](const dev::CameraFrame& f) { got.add(f); });
        session.startRunning();
        fnd::Clock::advance(0.1 + 1e-6);
        session.stopRunning();
        // No drain comes first, so the test counts on all three frames having been handed over by
        // now.
        auto frames = got.all();
        ASSERT_EQ(frames.size(), 3u);
        const auto& p = frames[0].pixelBuffer;
        ASSERT_TRUE(p);
        // Compares the pointers, not the pixels: the first and third frame must share one buffer.
        EXPECT_EQ(p, frames[2].pixelBuffer);
        ASSERT_EQ(p->width, c.width);
        ASSERT_EQ(p->height, c.height);
        EXPECT_EQ(p->bytesPerRow, c.width * 4);
        const std::array<int, 3> green{0, 255, 0};
        for (auto [x, y] : {std::pair{0, 0}, {c.width - 1, c.height - 1}, {c.width / 2, c.height / 2}})
            EXPECT_TRUE(near(bgr(*p, x, y), green)) << x << "," << y;
    }
}

// While a frame is being handled the next ones are dropped, not queued behind it.
// Fitted, the whole picture shows, centred, on white paper where it does not reach; filled, it
// covers the frame. A transparent picture is white paper too, never black.
TEST_F(CameraTest, APictureFitsTheFrameWholeOnWhitePaper) {
    const std::array<int, 3> white{255, 255, 255}, red{0, 0, 255}, green{0, 255, 0};
    const auto picture = dev::pixelBufferOfPicture(*fnd::FileManager::readFile(stripes(16, 32, 16)));  // 64 x 16
    ASSERT_TRUE(picture);
    const auto fitted = dev::scaledToFrame(*picture, 32, 32, dev::Framing::Fit);  // 32 x 8 in the middle
    // Scaled by a half, the picture covers rows 12 to 19, so rows 2 and 29 are bare paper. Red
    // then spans columns 0 to 7 and green 8 to 23.
    EXPECT_TRUE(near(bgr(fitted, 16, 2), white));
    EXPECT_TRUE(near(bgr(fitted, 16, 29), white));
    EXPECT_TRUE(near(bgr(fitted, 1, 16), red));
    EXPECT_TRUE(near(bgr(fitted, 16, 16), green));
    // Filling doubles the picture to 128 x 32 and keeps its middle 32 columns, which all come from
    // the green stripe.
    const auto filled = dev::scaledToFrame(*picture, 32, 32, dev::Framing::Fill);  // the green middle
    for (auto [x, y] : {std::pair{0, 0}, {31, 31}, {16, 2}}) EXPECT_TRUE(near(bgr(filled, x, y), green)) << x << "," << y;

    // A 2 x 1 PNG: an opaque black pixel and a transparent one.
    const std::uint8_t png[] = {
        0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 0x00, 0x00, 0x00, 0x0d, 0x49, 0x48, 0x44, 0x52, 0x00, 0x00,
        0x00, 0x02, 0x00, 0x00, 0x00, 0x01, 0x08, 0x06, 0x00, 0x00, 0x00, 0xf4, 0x22, 0x7f, 0x8a, 0x00, 0x00, 0x00,
        0x0f, 0x49, 0x44, 0x41, 0x54, 0x78, 0x9c, 0x63, 0x60, 0x60, 0x60, 0xf8, 0x0f, 0x04, 0x0c, 0x00, 0x0d, 0xfb,
        0x03, 0xfd, 0xf6, 0x0e, 0x27, 0x38, 0x00, 0x00, 0x00, 0x00, 0x49, 0x45, 0x4e, 0x44, 0xae, 0x42, 0x60, 0x82};
    const auto clear = dev::pixelBufferOfPicture(std::vector<std::uint8_t>(std::begin(png), std::end(png)));
    ASSERT_TRUE(clear);
    // PNG loses nothing, so these colours are compared exactly and not through near.
    EXPECT_EQ(bgr(*clear, 0, 0), (std::array<int, 3>{0, 0, 0}));
    EXPECT_EQ(bgr(*clear, 1, 0), white);
}

TEST_F(CameraTest, LateFramesAreDroppedWhileTheQueueIsBusy) {
    dev::Camera::simulateDevice("back", dev::CaptureDevicePosition::Back, {fixturePath("home/camera_red_24x32.png")});
    dev::CaptureSession session;
    ASSERT_TRUE(session.addInput(*dev::Camera::defaultDevice()));
    std::atomic<bool> release{false};
    std::atomic<int> handled{0};
    // The handler waits for a flag that is set only after advance returns, so it has to run on a
    // thread other than the test's; otherwise advance would never come back.
    session.setVideoDataOutput(bgra(fnd::DispatchQueue::create("slow frames", true), 320, 240), [&](const dev::CameraFrame&) {
        while (!release) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        ++handled;
    });
    session.startRunning();
    fnd::Clock::advance(1);  // 30 frames, the first still being handled
    // Must come before drain, which would otherwise wait on a handler that cannot finish.
    release = true;
    ASSERT_TRUE(fnd::DispatchQueue::drain());
    EXPECT_EQ(handled.load(), 1);
    // Dropped frames still take a sequence number: 30 frames end at 29 although the handler got
    // one.
    EXPECT_EQ(session.latestFrame()->sequence, 29u);  // the preview saw them all
    // Once the queue is free, the next frame reaches the handler again.
    fnd::Clock::advance(1.0 / 30);
    ASSERT_TRUE(fnd::DispatchQueue::drain());
    EXPECT_EQ(handled.load(), 2);
}

// A running session shows what is before its device now, and nothing once the device is gone.
TEST_F(CameraTest, RunningSessionFollowsNewPicturesAndALostDevice) {
    dev::Camera::simulateDevice("back", dev::CaptureDevicePosition::Back, {fixturePath("home/camera_red_24x32.png")});
    dev::CaptureSession session;
    ASSERT_TRUE(session.addInput(*dev::Camera::defaultDevice()));
    Collected got;
    session.setVideoDataOutput(bgra(fnd::DispatchQueue::create("frames"), 320, 240), [&](const dev::CameraFrame& f) { got.add(f); });
    session.startRunning();
    fnd::Clock::advance(1.0 / 30);
    // Same identifier, new picture: the running session picks it up at its next frame, without a
    // new addInput.
    dev::Camera::simulateDevice("back", dev::CaptureDevicePosition::Back, {fixturePath("home/camera_green_24x32.png")});
    fnd::Clock::advance(1.0 / 30);
    auto frames = got.all();
    ASSERT_EQ(frames.size(), 2u);
    EXPECT_TRUE(near(bgr(*frames[0].pixelBuffer, 160, 120), {30, 30, 200}));
    EXPECT_TRUE(near(bgr(*frames[1].pixelBuffer, 160, 120), {30, 200, 30}));
    EXPECT_EQ(frames[1].path, fixturePath("home/camera_green_24x32.png"));

    EXPECT_TRUE(dev::Camera::isConnected("back"));
    dev::Camera::removeAllDevices();
    EXPECT_FALSE(dev::Camera::isConnected("back"));
    fnd::Clock::advance(1);
    EXPECT_EQ(got.all().size(), 2u);
    // Losing the device stops the frames but not the session, which also keeps its input.
    EXPECT_TRUE(session.isRunning());
    EXPECT_EQ(session.inputDevice()->uniqueID, "back");
    // What a preview shows follows the lens: no picture once the device is gone or sees nothing.
    EXPECT_FALSE(session.latestFrame());
    // A device that returns under the same identifier is picked up again without another
    // startRunning.
    dev::Camera::simulateDevice("back", dev::CaptureDevicePosition::Back, {fixturePath("home/camera_red_24x32.png")});
    fnd::Clock::advance(1.0 / 30);
    EXPECT_TRUE(session.latestFrame());
    // The device is connected but has no picture, so the next due frame clears the latest one.
    dev::Camera::simulateDevice("back", dev::CaptureDevicePosition::Back, {});
    fnd::Clock::advance(1.0 / 30);
    EXPECT_FALSE(session.latestFrame());
}
