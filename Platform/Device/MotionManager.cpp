#include "Device/MotionManager.h"

#include <algorithm>
#include <mutex>
#include <vector>

#include "Foundation/OperationQueue.h"

namespace dev {

struct MotionManager::State {
    std::mutex mu;
    bool accelerometer = false;
    bool motion = false;
    std::optional<AccelerometerData> lastAccel;
    std::optional<DeviceMotion> lastMotion;
    std::shared_ptr<fnd::OperationQueue> queue;
    AccelerometerHandler handler;
};

namespace {
struct World {
    std::mutex mu;
    std::vector<std::weak_ptr<MotionManager::State>> managers;
    bool motionAvailable = true;
    // The device's latest reading: a manager that starts updates has it at once, as the phone's
    // first sample follows the start within one interval.
    std::optional<Acceleration> current;
};
World& world() {
    static World w;
    return w;
}
std::vector<std::shared_ptr<MotionManager::State>> live() {
    std::lock_guard g(world().mu);
    std::vector<std::shared_ptr<MotionManager::State>> out;
    auto& v = world().managers;
    v.erase(std::remove_if(v.begin(), v.end(), [](const auto& w) { return w.expired(); }), v.end());
    for (auto& w : v)
        if (auto s = w.lock()) out.push_back(s);
    return out;
}
}  // namespace

MotionManager::MotionManager() : s_(std::make_shared<State>()) {
    std::lock_guard g(world().mu);
    world().managers.push_back(s_);
}
MotionManager::~MotionManager() = default;

bool MotionManager::isDeviceMotionAvailable() const {
    std::lock_guard g(world().mu);
    return world().motionAvailable;
}

std::optional<DeviceMotion> MotionManager::deviceMotion() const {
    std::lock_guard g(s_->mu);
    return s_->lastMotion;
}

std::optional<AccelerometerData> MotionManager::accelerometerData() const {
    std::lock_guard g(s_->mu);
    return s_->lastAccel;
}

void MotionManager::startDeviceMotionUpdates() {
    std::lock_guard g(s_->mu);
    s_->motion = isDeviceMotionAvailable();
}
void MotionManager::stopDeviceMotionUpdates() {
    std::lock_guard g(s_->mu);
    s_->motion = false;
}

namespace {
std::optional<Acceleration> currentAcceleration() {
    std::lock_guard g(world().mu);
    return world().current;
}
}  // namespace

void MotionManager::startAccelerometerUpdates() {
    const auto now = currentAcceleration();
    std::lock_guard g(s_->mu);
    s_->accelerometer = true;
    if (now) s_->lastAccel = AccelerometerData{*now};
}
void MotionManager::stopAccelerometerUpdates() {
    std::lock_guard g(s_->mu);
    s_->accelerometer = false;
    s_->handler = nullptr;
    s_->queue.reset();
}
void MotionManager::startAccelerometerUpdatesToQueue(std::shared_ptr<fnd::OperationQueue> queue,
                                                     AccelerometerHandler handler) {
    const auto now = currentAcceleration();
    std::lock_guard g(s_->mu);
    s_->accelerometer = true;
    if (now) s_->lastAccel = AccelerometerData{*now};
    s_->queue = std::move(queue);
    s_->handler = std::move(handler);
}
bool MotionManager::isAccelerometerActive() const {
    std::lock_guard g(s_->mu);
    return s_->accelerometer;
}
bool MotionManager::isDeviceMotionActive() const {
    std::lock_guard g(s_->mu);
    return s_->motion;
}

void MotionManager::simulateAcceleration(const Acceleration& a) {
    {
        std::lock_guard g(world().mu);
        world().current = a;
    }
    for (auto& s : live()) {
        std::shared_ptr<fnd::OperationQueue> queue;
        AccelerometerHandler handler;
        {
            std::lock_guard g(s->mu);
            if (!s->accelerometer) continue;
            s->lastAccel = AccelerometerData{a};
            queue = s->queue;
            handler = s->handler;
        }
        if (queue && handler) queue->addOperation([handler, a] { handler(AccelerometerData{a}); });
    }
}

void MotionManager::simulateDeviceMotion(const DeviceMotion& m) {
    for (auto& s : live()) {
        std::lock_guard g(s->mu);
        if (s->motion) s->lastMotion = m;
    }
}

void MotionManager::setDeviceMotionAvailable(bool available) {
    std::lock_guard g(world().mu);
    world().motionAvailable = available;
}

}  // namespace dev
