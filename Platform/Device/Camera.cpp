#include "Camera.h"

#include <algorithm>
#include <mutex>

#include "Foundation/Clock.h"
#include "Foundation/DispatchQueue.h"
#include "Foundation/FileManager.h"
#include "Foundation/RunLoop.h"
#include "Foundation/Timer.h"

namespace dev {
namespace {

struct Installed {
    CaptureDevice device;
    std::vector<std::pair<std::string, std::shared_ptr<const fnd::Data>>> pictures;
};

struct CameraRegistry {
    std::mutex mu;
    std::vector<Installed> devices;
};

CameraRegistry& cameraRegistry() {
    static CameraRegistry r;
    return r;
}

constexpr std::uint64_t kMaxPictureBytes = 64u << 20;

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

void Camera::simulateDevice(const std::string& uniqueID, CaptureDevicePosition position,
                            const std::vector<std::string>& pictureFiles) {
    Installed d{{uniqueID, position}, {}};
    for (const auto& path : pictureFiles) {
        if (auto bytes = fnd::FileManager::readFile(path, kMaxPictureBytes); bytes && !bytes->empty())
            d.pictures.emplace_back(path, std::make_shared<const fnd::Data>(std::move(*bytes)));
    }
    auto& r = cameraRegistry();
    std::lock_guard g(r.mu);
    std::erase_if(r.devices, [&](const Installed& i) { return i.device.uniqueID == uniqueID; });
    r.devices.push_back(std::move(d));
}

void Camera::removeAllDevices() {
    auto& r = cameraRegistry();
    std::lock_guard g(r.mu);
    r.devices.clear();
}

struct CaptureSession::State {
    std::mutex mu;
    std::vector<std::pair<std::string, std::shared_ptr<const fnd::Data>>> pictures;
    std::shared_ptr<fnd::DispatchQueue> queue;
    FrameHandler handler;
    double minFrameDuration = 1.0 / 30;
    std::shared_ptr<fnd::Timer> timer;
    std::optional<CameraFrame> latest;
    std::uint64_t next = 0;
    bool hasInput = false;
};

CaptureSession::CaptureSession() : s_(std::make_shared<State>()) {}

CaptureSession::~CaptureSession() { stopRunning(); }

bool CaptureSession::canSetSessionPreset(const std::string& preset) const {
    return preset == "high" || preset == "medium" || preset == "low";
}

void CaptureSession::setSessionPreset(const std::string& preset) {
    if (canSetSessionPreset(preset)) preset_ = preset;
}

bool CaptureSession::addInput(const CaptureDevice& device) {
    auto& r = cameraRegistry();
    std::lock_guard g(r.mu);
    auto it = std::find_if(r.devices.begin(), r.devices.end(),
                           [&](const Installed& i) { return i.device.uniqueID == device.uniqueID; });
    if (it == r.devices.end()) return false;
    std::lock_guard sg(s_->mu);
    s_->pictures = it->pictures;
    s_->hasInput = true;
    return true;
}

void CaptureSession::setVideoDataOutput(std::shared_ptr<fnd::DispatchQueue> queue, double minFrameDuration,
                                        FrameHandler handler) {
    std::lock_guard g(s_->mu);
    s_->queue = std::move(queue);
    s_->handler = std::move(handler);
    s_->minFrameDuration = minFrameDuration > 0 ? minFrameDuration : 1.0 / 30;
}

void CaptureSession::startRunning() {
    std::lock_guard g(s_->mu);
    if (s_->timer || !s_->hasInput) return;
    s_->next = 0;
    std::weak_ptr<State> weak = s_;
    // Frames are produced on the main run loop's clock and handed to the app's queue.
    s_->timer = fnd::Timer::timer(s_->minFrameDuration, true, [weak](fnd::Timer&) {
        auto s = weak.lock();
        if (!s) return;
        CameraFrame frame;
        std::shared_ptr<fnd::DispatchQueue> queue;
        FrameHandler handler;
        {
            std::lock_guard g(s->mu);
            if (s->pictures.empty()) return;
            const auto& pic = s->pictures[s->next % s->pictures.size()];
            frame = CameraFrame{s->next++, fnd::Clock::monotonic(), pic.first, pic.second};
            s->latest = frame;
            queue = s->queue;
            handler = s->handler;
        }
        if (!handler) return;
        if (queue)
            queue->async([handler, frame] { handler(frame); });
        else
            handler(frame);
    });
    fnd::RunLoop::main().addTimer(s_->timer);
}

void CaptureSession::stopRunning() {
    std::shared_ptr<fnd::Timer> timer;
    {
        std::lock_guard g(s_->mu);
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
