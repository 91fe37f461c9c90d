/*
 * Runs up to two location managers with this object as their delegate: a lasting one for
 * monitoring and a temporary one that ends with the first accepted update or a failure. Updates
 * from both pass through one callback and one time stamp, which thins them out before they reach
 * the outside delegate. A stopped manager is detached at once and released later on the main run
 * loop.
 */
#include "NetworkTraffic/LocationMonitor.h"

#include "Foundation/DispatchQueue.h"
#include "Foundation/RunLoop.h"
#include "NetworkTraffic/IFUtil.h"

// The private constructor rules out std::make_shared, yet a shared owner is needed, because
// getLocationOnce takes a weak pointer to the object.
std::shared_ptr<LocationMonitor> LocationMonitor::create() { return std::shared_ptr<LocationMonitor>(new LocationMonitor); }

LocationMonitor::~LocationMonitor() {
    stopMonitoring();
    stopGettingLocation();
}

int LocationMonitor::authorizationStatus() const { return int(dev::LocationManager::authorizationStatus()); }

bool LocationMonitor::shouldOpenLocationService() const { return !dev::LocationManager::locationServicesEnabled(); }

bool LocationMonitor::shouldAuthorizeLocationService() const {
    return dev::LocationManager::authorizationStatus() == dev::LocationAuthorizationStatus::Denied;
}

void LocationMonitor::letGo(std::shared_ptr<dev::LocationManager> manager) {
    // Detached at once, since the monitor may be gone before the posted release runs.
    manager->setDelegate(nullptr);
    fnd::RunLoop::main().post([manager = std::move(manager)]() mutable { manager.reset(); });
}

void LocationMonitor::startMonitoring(bool continuous) {
    if (locationManager_) return;
    locationManager_ = dev::LocationManager::create();
    locationManager_->setDelegate(this);
    locationManager_->setDesiredAccuracy(dev::kLocationAccuracyHundredMeters);
    if (continuous) locationManager_->startUpdatingLocation();
    else locationManager_->startMonitoringSignificantLocationChanges();
}

void LocationMonitor::stopMonitoring() {
    if (!locationManager_) return;
    // The mode given to startMonitoring is not kept, so both kinds of updates are stopped.
    locationManager_->stopUpdatingLocation();
    locationManager_->stopMonitoringSignificantLocationChanges();
    letGo(std::move(locationManager_));
    locationManager_ = nullptr;
}

void LocationMonitor::getLocationOnce() {
    fnd::DispatchQueue::main()->async([weak = weak_from_this()] {
        auto self = weak.lock();
        if (!self) return;
        const std::int64_t now = IFUtil::sharedObject().secondsSinceBoot();
        if (now - self->lastTimeWhenLocationWasQueried_ < kMinSecondsBetweenQueries) return;
        // Stamped before the check for a running manager, so a request that finds one still uses
        // up its minute: after 100 s the next can count at 160 s.
        self->lastTimeWhenLocationWasQueried_ = now;
        if (self->temporaryLocationManager_) return;
        self->temporaryLocationManager_ = dev::LocationManager::create();
        self->temporaryLocationManager_->setDelegate(self.get());
        self->temporaryLocationManager_->startUpdatingLocation();
    });
}

void LocationMonitor::stopGettingLocation() {
    if (!temporaryLocationManager_) return;
    temporaryLocationManager_->stopUpdatingLocation();
    letGo(std::move(temporaryLocationManager_));
    temporaryLocationManager_ = nullptr;
}

void LocationMonitor::didUpdateToLocation(dev::LocationManager& manager, const dev::Location& newLocation,
                                          const dev::Location* oldLocation) {
    const std::int64_t now = IFUtil::sharedObject().secondsSinceBoot();
    // The one-fix manager keeps running through an ignored update.
    if (now - lastTimeWhenLocationChanged_ < kMinSecondsBetweenUpdates) return;
    // Both managers share this stamp: after an update accepted at 500 s, one at 509 s is dropped
    // and one at 510 s passes.
    lastTimeWhenLocationChanged_ = now;
    if (delegate_) delegate_->didUpdateToLocation(manager, newLocation, oldLocation);
    // An update or a failure from the monitoring manager ends a pending one-fix request too.
    stopGettingLocation();
}

void LocationMonitor::didFailWithError(dev::LocationManager& manager, const dev::LocationError& error) {
    if (delegate_) delegate_->didFailWithError(manager, error);
    stopGettingLocation();
}
