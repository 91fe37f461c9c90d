#include "AppShell/RZMotionManager.h"

RZMotionManager& RZMotionManager::sharedMotionManager() {
    static RZMotionManager m;
    return m;
}

void RZMotionManager::setDeviceMotionUpdateInterval(double s) {
    deviceMotionUpdateInterval_ = s;
    motionManager_.setDeviceMotionUpdateInterval(s);
}

void RZMotionManager::setAccelerometerUpdateInterval(double s) {
    accelerometerUpdateInterval_ = s;
    motionManager_.setAccelerometerUpdateInterval(s);
}

dev::Acceleration RZMotionManager::acceleration() const {
    auto d = motionManager_.accelerometerData();
    return d ? d->acceleration : dev::Acceleration{};
}
