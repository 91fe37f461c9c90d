/*
 * Simulates cameras from lists of picture files and plays them to capture sessions. A process-wide
 * registry holds the installed devices, and a session keeps only a device's description, looking
 * its pictures up by ID at each tick. The timer on the main run loop drives `tick`, which picks
 * the next picture, stores it as the latest frame and then passes it to the handler, on the
 * output's queue or directly. An input must be added before `startRunning`, which otherwise does
 * nothing. Where both locks are needed, the session's is taken first and the registry's second.
 */
#include "Camera.h"

#include <algorithm>
#include <atomic>
#include <map>
#include <mutex>

#include "Foundation/Clock.h"
#include "Foundation/DispatchQueue.h"
#include "Foundation/FileManager.h"
#include "Foundation/RunLoop.h"
#include "Foundation/Timer.h"

namespace dev {
namespace {

// A picture before a device: its file's bytes, decoded at most once, and scaled once for each
// output size asked for.
class Picture {
public:
    Picture(std::string path, fnd::Data bytes, Framing framing)
        : path_(std::move(path)), bytes_(std::make_shared<const fnd::Data>(std::move(bytes))), framing_(framing) {}
    const std::string& path() const { return path_; }
    const std::shared_ptr<const fnd::Data>& bytes() const { return bytes_; }

    // Null when the picture does not decode.
    std::shared_ptr<const PixelBuffer> pixels(int width, int height) {
        // Held through decoding and scaling, so two threads asking at once share one result
        // instead of doing the work twice.
        std::lock_guard g(mu_);
        // The flag is set before the attempt, so a picture that fails to decode is not tried again
        // on later frames.
        if (!decoded_) {
            decoded_ = true;
            if (auto p = pixelBufferOfPicture(*bytes_)) full_ = std::move(*p);
        }
        if (!full_) return nullptr;
        // A new size creates a null entry here, which the next line fills; later frames of that
        // size share the same buffer.
        auto& scaled = scaled_[{width, height}];
        if (!scaled) scaled = std::make_shared<const PixelBuffer>(scaledToFrame(*full_, width, height, framing_));
        return scaled;
    }

private:
    const std::string path_;
    const std::shared_ptr<const fnd::Data> bytes_;
    const Framing framing_;
    std::mutex mu_;
    bool decoded_ = false;
    std::optional<PixelBuffer> full_;
    std::map<std::pair<int, int>, std::shared_ptr<const PixelBuffer>> scaled_;
};

struct Installed {
    CaptureDevice device;
    std::vector<std::shared_ptr<Picture>> pictures;
};

struct CameraRegistry {
    std::mutex mu;
    std::vector<Installed> devices;
};

CameraRegistry& cameraRegistry() {
    static CameraRegistry r;
    return r;
}

// 64 shifted left by 20 bits is 67,108,864 bytes.
constexpr std::uint64_t kMaxPictureBytes = 64u << 20;

// The pictures before the device now; none when it is gone.
std::optional<std::vector<std::shared_ptr<Picture>>> picturesOf(const std::string& uniqueID) {
    auto& r = cameraRegistry();
    std::lock_guard g(r.mu);
    // The returned list is a copy of shared pointers, so a picture in use outlives the removal or
    // replacement of its device.
    for (const auto& d : r.devices)
        if (d.device.uniqueID == uniqueID) return d.pictures;
    // No value means no such device, while an empty list means a device without pictures;
    // `isConnected` relies on the difference.
    return std::nullopt;
}

}  // namespace

std::vector<CaptureDevice> Camera::devices() {
    auto& r = cameraRegistry();
    std::lock_guard g(r.mu);
    std::vector<CaptureDevice> out;
    for (const auto& d : r.devices) out.push_back(d.device);
    return out;
}

std::optional<CaptureDevice> Camera::defaultDevice() {
    auto all = devices();
    if (all.empty()) return std::nullopt;
    return all.front();
}

bool Camera::isAvailable() { return !devices().empty(); }

bool Camera::isConnected(const std::string& uniqueID) { return picturesOf(uniqueID).has_value(); }

void Camera::simulateDevice(const std::string& uniqueID, CaptureDevicePosition position,
                            const std::vector<std::string>& pictureFiles, Framing framing) {
    Installed d{{uniqueID, position}, {}};
    for (const auto& path : pictureFiles) {
        // The files are read before the registry is locked, so slow reads do not hold up the ticks
        // of running sessions.
        if (auto bytes = fnd::FileManager::readFile(path, kMaxPictureBytes); bytes && !bytes->empty())
            d.pictures.push_back(std::make_shared<Picture>(path, std::move(*bytes), framing));
    }
    auto& r = cameraRegistry();
    std::lock_guard g(r.mu);
    auto same = [&](const Installed& i) { return i.device.uniqueID == uniqueID; };
    auto it = std::find_if(r.devices.begin(), r.devices.end(), same);
    // A device installed anew keeps its place: the default device stays the default.
    if (it != r.devices.end())
        *it = std::move(d);
    else
        r.devices.push_back(std::move(d));
}

void Camera::removeAllDevices() {
    auto& r = cameraRegistry();
    std::lock_guard g(r.mu);
    r.devices.clear();
}

struct CaptureSession::State {
    std::mutex mu;
    std::optional<CaptureDevice> input;
    std::optional<VideoDataOutput> output;
    FrameHandler handler;
    // Being set is what "running" means to `startRunning` and `isRunning`.
    std::shared_ptr<fnd::Timer> timer;
    std::optional<CameraFrame> latest;
    std::uint64_t next = 0;
    // A frame handed to the output's queue and not yet handled.
    std::shared_ptr<std::atomic<bool>> inFlight = std::make_shared<std::atomic<bool>>(false);

    // One tick of the frame timer: the next picture of the input device as a frame.
    void tick();
};

void CaptureSession::State::tick() {
    CameraFrame frame;
    VideoDataOutput out;
    FrameHandler handle;
    std::shared_ptr<Picture> picture;
    {
        std::lock_guard g(mu);
        if (!input) return;
        auto pictures = picturesOf(input->uniqueID);
        if (!pictures || pictures->empty()) {
            // Nothing before the lens (or no lens): a preview shows no picture, not the last one.
            latest.reset();
            return;
        }
        // The count wraps over the list: with 3 pictures, frame 4 shows index 1. It also carries
        // on when a list of another length is installed meanwhile.
        picture = (*pictures)[next % pictures->size()];
        frame = CameraFrame{next++, fnd::Clock::monotonic(), picture->path(), picture->bytes(), nullptr};
        // Stored before the output is looked at, so a preview has frames even when no handler is
        // set.
        latest = frame;
        if (!output || !handler) return;
        // Copies let the handler run without the lock, so it may call back into the session.
        out = *output;
        handle = handler;
    }
    // `exchange` returns the earlier value: true means the previous frame is still busy and this
    // one is dropped. Its number is already used, so a handler may see 4 and then 6.
    if (out.alwaysDiscardsLateVideoFrames && inFlight->exchange(true)) return;
    // Scaling comes after the drop check, so a dropped frame costs none. The stored latest frame
    // was copied earlier and has no pixel buffer.
    if (out.width > 0 && out.height > 0) frame.pixelBuffer = picture->pixels(out.width, out.height);
    // The closure owns copies and shares only the busy flag, so it can still run after the session
    // is gone.
    auto deliver = [handle, frame, busy = inFlight] {
        handle(frame);
        busy->store(false);
    };
    if (out.queue)
        out.queue->async(std::move(deliver));
    else
        deliver();
}

CaptureSession::CaptureSession() : s_(std::make_shared<State>()) {}

CaptureSession::~CaptureSession() { stopRunning(); }

bool CaptureSession::canSetSessionPreset(const std::string& preset) const {
    return preset == "high" || preset == "medium" || preset == "low";
}

void CaptureSession::setSessionPreset(const std::string& preset) {
    if (canSetSessionPreset(preset)) preset_ = preset;
}

bool CaptureSession::addInput(const CaptureDevice& device) {
    if (!Camera::isConnected(device.uniqueID)) return false;
    std::lock_guard g(s_->mu);
    s_->input = device;
    return true;
}

std::optional<CaptureDevice> CaptureSession::inputDevice() const {
    std::lock_guard g(s_->mu);
    return s_->input;
}

void CaptureSession::removeInput() {
    std::lock_guard g(s_->mu);
    s_->input.reset();
}

void CaptureSession::setVideoDataOutput(VideoDataOutput output, FrameHandler handler) {
    // Written as a negation so that NaN, for which every comparison is false, also gets the
    // default.
    if (!(output.minFrameDuration > 0)) output.minFrameDuration = 1.0 / 30;
    std::lock_guard g(s_->mu);
    s_->output = std::move(output);
    s_->handler = std::move(handler);
}

void CaptureSession::setVideoDataOutput(std::shared_ptr<fnd::DispatchQueue> queue, double minFrameDuration,
                                        FrameHandler handler) {
    // Width and height stay 0, so no pixel buffers are made.
    VideoDataOutput output;
    output.queue = std::move(queue);
    output.minFrameDuration = minFrameDuration;
    setVideoDataOutput(std::move(output), std::move(handler));
}

void CaptureSession::removeOutput() {
    std::lock_guard g(s_->mu);
    s_->output.reset();
    s_->handler = nullptr;
}

void CaptureSession::startRunning() {
    std::lock_guard g(s_->mu);
    if (s_->timer || !s_->input) return;
    s_->next = 0;
    // Read once: a frame duration set while running counts from the next start.
    const double interval = s_->output ? s_->output->minFrameDuration : 1.0 / 30;
    // The state owns the timer and the timer owns this callback; a strong pointer here would keep
    // both alive forever.
    std::weak_ptr<State> weak = s_;
    // Frames are produced on the main run loop's clock and handed to the app's queue.
    s_->timer = fnd::Timer::timer(interval, true, [weak](fnd::Timer&) {
        if (auto s = weak.lock()) s->tick();
    });
    fnd::RunLoop::main().addTimer(s_->timer);
}

void CaptureSession::stopRunning() {
    std::shared_ptr<fnd::Timer> timer;
    {
        std::lock_guard g(s_->mu);
        // Taken out under the lock but invalidated after it, so no timer code runs while the
        // session is locked.
        timer = std::move(s_->timer);
        s_->timer.reset();
    }
    if (timer) timer->invalidate();
}

bool CaptureSession::isRunning() const {
    std::lock_guard g(s_->mu);
    return s_->timer != nullptr;
}

std::optional<CameraFrame> CaptureSession::latestFrame() const {
    std::lock_guard g(s_->mu);
    return s_->latest;
}

}  // namespace dev
