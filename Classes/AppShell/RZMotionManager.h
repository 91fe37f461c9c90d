#pragma once
// The one motion manager of the app (home background tilt, shake trigger, bounce-ball game).
#include <memory>
#include <optional>

#include "Device/MotionManager.h"

class RZMotionManager {
public:
    static RZMotionManager& sharedMotionManager();

    void setDeviceMotionUpdateInterval(double s);
    void setAccelerometerUpdateInterval(double s);
    double deviceMotionUpdateInterval() const { return deviceMotionUpdateInterval_; }
    double accelerometerUpdateInterval() const { return accelerometerUpdateInterval_; }

    std::optional<dev::DeviceMotion> deviceMotion() const { return motionManager_.deviceMotion(); }
    std::optional<dev::AccelerometerData> accelerometerData() const { return motionManager_.accelerometerData(); }
    bool isDeviceMotionAvailable() const { return motionManager_.isDeviceMotionAvailable(); }
    // The latest accelerometer reading; (0, 0, 0) before the first.
    dev::Acceleration acceleration() const;

    void startDeviceMotionUpdates() { motionManager_.startDeviceMotionUpdates(); }
    void stopDeviceMotionUpdates() { motionManager_.stopDeviceMotionUpdates(); }
    void startAccelerometerUpdates() { motionManager_.startAccelerometerUpdates(); }
    void stopAccelerometerUpdates() { motionManager_.stopAccelerometerUpdates(); }
    void startAccelerometerUpdatesToQueue(std::shared_ptr<fnd::OperationQueue> queue,
                                          dev::MotionManager::AccelerometerHandler handler) {
        motionManager_.startAccelerometerUpdatesToQueue(std::move(queue), std::move(handler));
    }

    RZMotionManager(const RZMotionManager&) = delete;
    RZMotionManager& operator=(const RZMotionManager&) = delete;

private:
    RZMotionManager() = default;
    dev::MotionManager motionManager_;
    double deviceMotionUpdateInterval_ = 0.01;
    double accelerometerUpdateInterval_ = 0.01;
};
