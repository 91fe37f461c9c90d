#pragma once
// The location service, simulated: whether location services are on, what the user allowed the
// app, and where the device is. Managers that update continuously hear of every new place; those
// that watch significant changes only of a move of 500 m or more since the last place they heard.
// Every callback comes on the main run loop. The simulator and tests play the device's side.
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>

#include "Device/Location.h"

namespace dev {

// The phone's codes.
enum class LocationAuthorizationStatus { NotDetermined = 0, Restricted = 1, Denied = 2, Authorized = 3 };

// kCLErrorDomain codes.
inline constexpr int kLocationErrorLocationUnknown = 0;
inline constexpr int kLocationErrorDenied = 1;

struct LocationError {
    int code = kLocationErrorLocationUnknown;
};

// Desired accuracies in metres; "best" asks for the most the device can do.
inline constexpr double kLocationAccuracyBest = -1;
inline constexpr double kLocationAccuracyHundredMeters = 100;

// A move of at least this many metres is a significant change.
inline constexpr double kSignificantChangeMetres = 500;

class LocationManager;

class LocationManagerDelegate {
public:
    virtual ~LocationManagerDelegate() = default;
    // `oldLocation` is the place this manager reported before, or null.
    virtual void didUpdateToLocation(LocationManager&, const Location& newLocation, const Location* oldLocation) {
        (void)newLocation, (void)oldLocation;
    }
    virtual void didFailWithError(LocationManager&, const LocationError& error) { (void)error; }
};

class LocationManager : public std::enable_shared_from_this<LocationManager> {
public:
    static std::shared_ptr<LocationManager> create();
    ~LocationManager();
    LocationManager(const LocationManager&) = delete;
    LocationManager& operator=(const LocationManager&) = delete;

    LocationManagerDelegate* delegate() const { return delegate_; }
    void setDelegate(LocationManagerDelegate* d) { delegate_ = d; }  // not owned
    double desiredAccuracy() const { return desiredAccuracy_; }
    void setDesiredAccuracy(double metres) { desiredAccuracy_ = metres; }

    // Starting while location services are off or the app is not allowed reports error 1; while
    // the user has not decided yet, the system asks once and the updates wait for the answer.
    void startUpdatingLocation();
    void stopUpdatingLocation();
    void startMonitoringSignificantLocationChanges();
    void stopMonitoringSignificantLocationChanges();
    bool isUpdatingLocation() const { return continuous_; }
    bool isMonitoringSignificantLocationChanges() const { return significant_; }
    // The last place reported to this manager.
    std::optional<Location> location() const { return last_; }

    static bool locationServicesEnabled();
    static LocationAuthorizationStatus authorizationStatus();
    // Whether the manager answers authorizationStatus at all: from system 4.2 on.
    static bool answersAuthorizationStatus();

    // ---- the device's side ----
    // Switching services off or taking the permission away makes every running manager fail
    // with error 1; switching them on or allowing the app gives running managers the current place.
    static void setLocationServicesEnabled(bool enabled);
    static void setAuthorizationStatus(LocationAuthorizationStatus status);
    // The device is now here (null: the place is unknown).
    static void setCurrentLocation(std::optional<Location> location);
    static std::optional<Location> currentLocation();
    // The system's question to the user, raised when a manager starts while the user has not
    // decided; the handler shows it (on the main run loop) and the answer comes back through
    // answerAuthorizationRequest. Without a handler the question waits unseen.
    static void setAuthorizationRequestHandler(std::function<void()> handler);
    static bool authorizationRequestPending();
    static void answerAuthorizationRequest(bool allow);

    // Every setting back to a new device: services on, not determined, place unknown, no handler
    // (also at every new sandbox).
    static void resetSimulation();

    struct State;

private:
    LocationManager() = default;
    void start(bool continuous);
    void stop(bool continuous);
    // The current place to this manager when it is running and may have it.
    void offer(const Location& place, bool force);
    void fail();

    LocationManagerDelegate* delegate_ = nullptr;
    double desiredAccuracy_ = kLocationAccuracyBest;
    bool continuous_ = false, significant_ = false;
    std::optional<Location> last_;
};

}  // namespace dev
