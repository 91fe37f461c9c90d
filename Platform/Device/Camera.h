#pragma once
// The camera, simulated: tests and the simulator install capture devices whose pictures are a
// list of image files; a running capture session hands their bytes out in turn as frames, at the
// output's frame rate on the process clock, on the queue the app chose. Decoding the pictures is
// the viewer's business (the bytes are the files' own, PNG or JPEG).
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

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
};

class Camera {
public:
    // The video capture devices, in the order they were installed.
    static std::vector<CaptureDevice> devices();
    // The first device installed, none when there is none.
    static std::optional<CaptureDevice> defaultDevice();
    // The camera is usable as a picture source (any device installed).
    static bool isAvailable();

    // The simulation's side. Pictures that cannot be read are skipped; a device with no readable
    // picture still exists but delivers nothing.
    static void simulateDevice(const std::string& uniqueID, CaptureDevicePosition position,
                               const std::vector<std::string>& pictureFiles);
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
    // Frames go to `handler` on `queue` at most every `minFrameDuration` seconds.
    void setVideoDataOutput(std::shared_ptr<fnd::DispatchQueue> queue, double minFrameDuration, FrameHandler handler);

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
