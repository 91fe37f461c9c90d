#pragma once
// The traffic recorder's view of the location service: a monitoring manager while real-time
// monitoring runs, and one-fix managers for samples that wait for their place. Updates closer
// than 10 s (time since boot) to the last accepted one are dropped, and a one-fix request is made
// at most once a minute. Lives on the main thread; getLocationOnce may be called from any thread.
#include <cstdint>
#include <memory>

#include "Device/LocationManager.h"

class LocationMonitor : public dev::LocationManagerDelegate, public std::enable_shared_from_this<LocationMonitor> {
public:
    static constexpr std::int64_t kMinSecondsBetweenUpdates = 10;
    static constexpr std::int64_t kMinSecondsBetweenQueries = 60;

    static std::shared_ptr<LocationMonitor> create();
    ~LocationMonitor() override;

    // Receives every accepted update and every failure; not owned.
    dev::LocationManagerDelegate* delegate() const { return delegate_; }
    void setDelegate(dev::LocationManagerDelegate* d) { delegate_ = d; }

    // The platform's codes: 0 not determined, 1 restricted, 2 denied, 3 authorized.
    int authorizationStatus() const;
    // YES when location services are switched off on the device.
    bool shouldOpenLocationService() const;
    // YES when the app is denied location access.
    bool shouldAuthorizeLocationService() const;

    // Continuous updates, or significant changes only; nothing when monitoring runs already.
    void startMonitoring(bool continuous);
    void stopMonitoring();
    bool isMonitoring() const { return locationManager_ != nullptr; }
    // One fix, on the main queue.
    void getLocationOnce();
    void stopGettingLocation();
    bool isGettingLocation() const { return temporaryLocationManager_ != nullptr; }

    void didUpdateToLocation(dev::LocationManager& manager, const dev::Location& newLocation,
                             const dev::Location* oldLocation) override;
    void didFailWithError(dev::LocationManager& manager, const dev::LocationError& error) override;

private:
    LocationMonitor() = default;
    // A manager that stops being used is let go once the current run-loop pass ends, so one that
    // is still calling back is not destroyed under its own feet.
    static void letGo(std::shared_ptr<dev::LocationManager> manager);

    dev::LocationManagerDelegate* delegate_ = nullptr;
    std::shared_ptr<dev::LocationManager> locationManager_, temporaryLocationManager_;
    std::int64_t lastTimeWhenLocationChanged_ = 0, lastTimeWhenLocationWasQueried_ = 0;
};
