#include "Device/MotionManager.h"

#include <algorithm>
#include <cmath>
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
    // The device's latest reading and attitude: a manager that starts updates has them at once,
    // as the phone's first sample follows the start within one interval.
    std::optional<Acceleration> current;
    std::optional<DeviceMotion> currentMotion;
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

namespace {
std::optional<DeviceMotion> currentMotion() {
    std::lock_guard g(world().mu);
    return world().currentMotion;
}
}  // namespace

void MotionManager::startDeviceMotionUpdates() {
    const bool available = isDeviceMotionAvailable();
    const auto now = currentMotion();
    std::lock_guard g(s_->mu);
    s_->motion = available;
    if (available && now) s_->lastMotion = now;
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

namespace {
// The device motion a phone held still reports for an accelerometer reading, given what it
// reported before (flat on its back when nothing was).
DeviceMotion deviceMotionForReading(const Acceleration& a, const std::optional<DeviceMotion>& before) {
    DeviceMotion m = before.value_or(DeviceMotion{{0, 0, -1}, {}, 0, 0, 0});
    const double length = std::sqrt(a.x * a.x + a.y * a.y + a.z * a.z);
    // In free fall the reading says nothing of which way is down: the attitude stays where the
    // gyroscope last had it, and the whole reading is the user's acceleration.
    if (length > 1e-6) {
        m.gravity = {a.x / length, a.y / length, a.z / length};
        // Yaw, then pitch about x, then roll about y: gravity in the device's frame is
        // (sin roll cos pitch, -sin pitch, -cos roll cos pitch).
        m.pitch = std::asin(std::clamp(-m.gravity.y, -1.0, 1.0));
        m.roll = std::atan2(m.gravity.x, 0.0 - m.gravity.z);  // +0 upright, where -z would be -0 and roll pi
    }
    m.userAcceleration = {a.x - m.gravity.x, a.y - m.gravity.y, a.z - m.gravity.z};
    return m;
}
}  // namespace

void MotionManager::simulateAcceleration(const Acceleration& a) {
    DeviceMotion motion;
    {
        std::lock_guard g(world().mu);
        world().current = a;
        motion = deviceMotionForReading(a, world().currentMotion);
        world().currentMotion = motion;
    }
    for (auto& s : live()) {
        std::shared_ptr<fnd::OperationQueue> queue;
        AccelerometerHandler handler;
        {
            std::lock_guard g(s->mu);
            if (s->motion) s->lastMotion = motion;
            if (!s->accelerometer) continue;
            s->lastAccel = AccelerometerData{a};
            queue = s->queue;
            handler = s->handler;
        }
        if (queue && handler) queue->addOperation([handler, a] { handler(AccelerometerData{a}); });
    }
}

void MotionManager::simulateDeviceMotion(const DeviceMotion& m) {
    {
        std::lock_guard g(world().mu);
        world().currentMotion = m;
    }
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
