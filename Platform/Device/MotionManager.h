#pragma once
// The motion sensors, simulated: tests and the simulator feed readings, which reach the app as
// the latest values and, when it asked for them, through its handler on its operation queue.
#include <functional>
#include <memory>
#include <optional>

namespace fnd {
class OperationQueue;
}

namespace dev {

struct Acceleration {
    double x = 0, y = 0, z = 0;
};
struct AccelerometerData {
    Acceleration acceleration;
};
struct DeviceMotion {
    Acceleration gravity;
    Acceleration userAcceleration;
    double roll = 0, pitch = 0, yaw = 0;
};

class MotionManager {
public:
    using AccelerometerHandler = std::function<void(const AccelerometerData&)>;

    MotionManager();
    ~MotionManager();

    void setDeviceMotionUpdateInterval(double s) { deviceMotionUpdateInterval_ = s; }
    void setAccelerometerUpdateInterval(double s) { accelerometerUpdateInterval_ = s; }
    double deviceMotionUpdateInterval() const { return deviceMotionUpdateInterval_; }
    double accelerometerUpdateInterval() const { return accelerometerUpdateInterval_; }

    bool isDeviceMotionAvailable() const;
    std::optional<DeviceMotion> deviceMotion() const;
    std::optional<AccelerometerData> accelerometerData() const;

    void startDeviceMotionUpdates();
    void stopDeviceMotionUpdates();
    void startAccelerometerUpdates();
    void stopAccelerometerUpdates();
    void startAccelerometerUpdatesToQueue(std::shared_ptr<fnd::OperationQueue> queue, AccelerometerHandler handler);

    bool isAccelerometerActive() const;
    bool isDeviceMotionActive() const;

    // The simulation's side: readings reach every manager that is updating, and a manager that
    // starts updates later begins with the latest one. An accelerometer reading (in g) also moves
    // the device's attitude, as the phone's sensor fusion does for a phone held still: gravity
    // points along the reading.
    static void simulateAcceleration(const Acceleration& a);
    static void simulateDeviceMotion(const DeviceMotion& m);
    static void setDeviceMotionAvailable(bool available);

    struct State;

private:
    std::shared_ptr<State> s_;
    double deviceMotionUpdateInterval_ = 0.01;
    double accelerometerUpdateInterval_ = 0.01;
};

}  // namespace dev
