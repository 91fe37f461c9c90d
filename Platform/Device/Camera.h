#pragma once
// The camera, simulated: tests and the simulator install capture devices whose pictures are a
// list of image files; a running capture session hands them out in turn as frames, at the
// output's frame rate on the process clock, on the queue the app chose. A frame carries the
// picture file's own bytes (PNG or JPEG, for a preview to draw) and, when the output asks for a
// size, the picture as BGRA pixels of that size, decoded once and scaled to fill. A session
// follows its device: pictures installed anew show in the next frame, and a device taken away
// delivers nothing more.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Device/PixelBuffer.h"
#include "Foundation/Value.h"

namespace fnd {
class DispatchQueue;
}

namespace dev {

enum class CaptureDevicePosition { Unspecified, Back, Front };

struct CaptureDevice {
    std::string uniqueID;
    CaptureDevicePosition position = CaptureDevicePosition::Unspecified;
};

struct CameraFrame {
    std::uint64_t sequence = 0;  // 0 for the first frame of a session
    double timestamp = 0;        // process clock seconds
    std::string path;            // the picture file it came from
    std::shared_ptr<const fnd::Data> bytes;
    // The picture at the output's size (null when the output asked for none).
    std::shared_ptr<const PixelBuffer> pixelBuffer;
};

// What a video data output asks for.
struct VideoDataOutput {
    std::shared_ptr<fnd::DispatchQueue> queue;  // null: frames arrive on the main run loop
    double minFrameDuration = 1.0 / 30;
    // Frames as BGRA pixel buffers of this size; 0 x 0 for none.
    int width = 0;
    int height = 0;
    // A frame that comes while the one before is still queued or being handled is dropped.
    bool alwaysDiscardsLateVideoFrames = true;
};

class Camera {
public:
    // The video capture devices, in the order they were installed.
    static std::vector<CaptureDevice> devices();
    // The first device installed, none when there is none.
    static std::optional<CaptureDevice> defaultDevice();
    // The camera is usable as a picture source (any device installed).
    static bool isAvailable();
    // The device is installed (still).
    static bool isConnected(const std::string& uniqueID);

    // The simulation's side. Pictures that cannot be read are skipped; a device with no readable
    // picture still exists but delivers nothing. `framing`: how a picture of another shape takes
    // the frames (filling them, as a lens close up; or whole, as a person aims at a code).
    static void simulateDevice(const std::string& uniqueID, CaptureDevicePosition position,
                               const std::vector<std::string>& pictureFiles, Framing framing = Framing::Fill);
    static void removeAllDevices();
};

class CaptureSession {
public:
    using FrameHandler = std::function<void(const CameraFrame&)>;

    CaptureSession();
    ~CaptureSession();
    CaptureSession(const CaptureSession&) = delete;
    CaptureSession& operator=(const CaptureSession&) = delete;

    // Presets "high", "medium", "low" are accepted.
    bool canSetSessionPreset(const std::string& preset) const;
    void setSessionPreset(const std::string& preset);
    const std::string& sessionPreset() const { return preset_; }

    // The device's input; false when no such device is installed (any more).
    bool addInput(const CaptureDevice& device);
    // The device of the input, when there is one.
    std::optional<CaptureDevice> inputDevice() const;
    void removeInput();
    // Frames go to `handler` as the output asks.
    void setVideoDataOutput(VideoDataOutput output, FrameHandler handler);
    // Frames of the pictures' own bytes only.
    void setVideoDataOutput(std::shared_ptr<fnd::DispatchQueue> queue, double minFrameDuration, FrameHandler handler);
    void removeOutput();

    void startRunning();
    void stopRunning();
    bool isRunning() const;
    // The frame delivered last (what a preview shows); none before the first.
    std::optional<CameraFrame> latestFrame() const;

    struct State;

private:
    std::shared_ptr<State> s_;
    std::string preset_ = "high";
};

}  // namespace dev
