/*
 * Simulates location updates for managers that share one mutex-guarded state: services switch,
 * permission, current place and the list of started managers. Starting a manager lists it; a
 * change to the state then picks the listed managers under the lock and, once it is released,
 * hands each a place or a failure. Both reach the delegate through blocks posted to the main run
 * loop, which check again that the manager is alive and started. The first start while permission
 * is undecided posts the request handler instead.
 */
#include "Device/LocationManager.h"

#include <algorithm>
#include <cstdlib>
#include <mutex>
#include <vector>

#include "Device/SystemVersion.h"
#include "Foundation/RunLoop.h"
#include "Foundation/Sandbox.h"

namespace dev {

// One instance serves every manager. The list holds weak pointers, so being started does not keep
// a manager alive. Methods ending in Locked expect the caller to hold the mutex, which is not
// recursive.
struct LocationManager::State {
    std::mutex lock;
    bool servicesEnabled = true;
    LocationAuthorizationStatus status = LocationAuthorizationStatus::NotDetermined;
    std::optional<Location> current;
    bool requestPending = false;
    std::function<void()> requestHandler;
    std::vector<std::weak_ptr<LocationManager>> running;

    // Leaves the running list alone, so managers started before a reset still hear of later
    // changes.
    void resetLocked() {
        servicesEnabled = true;
        status = LocationAuthorizationStatus::NotDetermined;
        current.reset();
        requestPending = false;
        requestHandler = nullptr;
    }
    bool allowedLocked() const { return servicesEnabled && status == LocationAuthorizationStatus::Authorized; }
    // Returns strong pointers so the managers outlive the lock while the caller posts to them, and
    // drops dead entries on the way.
    std::vector<std::shared_ptr<LocationManager>> runningLocked() {
        std::vector<std::shared_ptr<LocationManager>> out;
        for (auto it = running.begin(); it != running.end();) {
            if (auto m = it->lock()) {
                out.push_back(std::move(m));
                ++it;
            } else {
                it = running.erase(it);
            }
        }
        return out;
    }
};

namespace {
LocationManager::State& state() {
    static LocationManager::State* s = [] {
        // Never deleted, so the reset hook and managers destroyed late can still use it.
        auto* made = new LocationManager::State;
        fnd::Sandbox::addResetHook([made] {
            std::lock_guard g(made->lock);
            made->resetLocked();
        });
        return made;
    }();
    return *s;
}
}  // namespace

std::shared_ptr<LocationManager> LocationManager::create() { return std::shared_ptr<LocationManager>(new LocationManager); }

LocationManager::~LocationManager() {
    State& s = state();
    std::lock_guard g(s.lock);
    // By now this manager's own weak pointer has expired too, so removing expired entries also
    // removes this one.
    std::erase_if(s.running, [](const std::weak_ptr<LocationManager>& w) { return w.expired(); });
}

bool LocationManager::locationServicesEnabled() {
    State& s = state();
    std::lock_guard g(s.lock);
    return s.servicesEnabled;
}

bool LocationManager::answersAuthorizationStatus() {
    const std::string v = systemVersion();
    const int major = systemMajorVersion();
    const auto dot = v.find('.');
    // For "4.2.1" atoi reads "2.1" and stops at the second dot, giving 2, which passes; "4" has no
    // dot, counts as minor 0 and fails.
    const int minor = dot == std::string::npos ? 0 : std::atoi(v.c_str() + dot + 1);
    return major > 4 || (major == 4 && minor >= 2);
}

LocationAuthorizationStatus LocationManager::authorizationStatus() {
    State& s = state();
    std::lock_guard g(s.lock);
    return s.status;
}

void LocationManager::startUpdatingLocation() { start(true); }
void LocationManager::startMonitoringSignificantLocationChanges() { start(false); }
void LocationManager::stopUpdatingLocation() { stop(true); }
void LocationManager::stopMonitoringSignificantLocationChanges() { stop(false); }

// Decides under the lock and acts after it, because the mutex must not be held while other code is
// called.
void LocationManager::start(bool continuous) {
    (continuous ? continuous_ : significant_) = true;
    State& s = state();
    std::function<void()> ask;
    std::optional<Location> place;
    bool refused = false;
    {
        std::lock_guard g(s.lock);
        auto self = weak_from_this();
        // A repeated start, or a start in the other mode, must not list the manager twice, or it
        // would get each place twice.
        bool listed = std::any_of(s.running.begin(), s.running.end(),
                                  [this](const std::weak_ptr<LocationManager>& w) { return w.lock().get() == this; });
        if (!listed) s.running.push_back(self);
        if (!s.servicesEnabled || s.status == LocationAuthorizationStatus::Denied ||
            s.status == LocationAuthorizationStatus::Restricted) {
            refused = true;
        } else if (s.status == LocationAuthorizationStatus::NotDetermined) {
            // Further starts while the request is pending do not ask again. The flag is set even
            // with no handler, so the request can still be answered.
            if (!s.requestPending) {
                s.requestPending = true;
                ask = s.requestHandler;
            }
        } else {
            place = s.current;
        }
    }
    if (refused) fail();
    if (place) offer(*place, true);
    if (ask) fnd::RunLoop::main().post(std::move(ask));
}

void LocationManager::stop(bool continuous) {
    (continuous ? continuous_ : significant_) = false;
    // A manager still running in the other mode stays listed.
    if (continuous_ || significant_) return;
    State& s = state();
    std::lock_guard g(s.lock);
    std::erase_if(s.running, [this](const std::weak_ptr<LocationManager>& w) {
        auto m = w.lock();
        return !m || m.get() == this;
    });
}

void LocationManager::offer(const Location& place, bool force) {
    // The block holds a weak pointer because the manager may be destroyed or stopped before the
    // run loop reaches it.
    fnd::RunLoop::main().post([weak = weak_from_this(), place, force] {
        auto self = weak.lock();
        if (!self || !(self->continuous_ || self->significant_)) return;
        {
            State& s = state();
            std::lock_guard g(s.lock);
            // Permission or services may have been withdrawn since the place was posted.
            if (!s.allowedLocked()) return;
        }
        // With only significant changes on, a place too near the last delivered one is dropped and
        // last_ stays put, so small moves add up: two steps of 0.6 times the threshold in one
        // direction deliver on the second. The negated comparison also drops a NaN distance.
        if (!self->continuous_ && !force && self->last_ &&
            !(self->last_->distanceFromLocation(place) >= kSignificantChangeMetres))
            return;
        // Copied before last_ is overwritten; the pointer given to the delegate is valid only
        // during the call.
        std::optional<Location> old = self->last_;
        self->last_ = place;
        if (self->delegate_) self->delegate_->didUpdateToLocation(*self, place, old ? &*old : nullptr);
    });
}

void LocationManager::fail() {
    fnd::RunLoop::main().post([weak = weak_from_this()] {
        auto self = weak.lock();
        if (!self || !(self->continuous_ || self->significant_)) return;
        if (self->delegate_) self->delegate_->didFailWithError(*self, LocationError{kLocationErrorDenied});
    });
}

void LocationManager::setLocationServicesEnabled(bool enabled) {
    State& s = state();
    std::vector<std::shared_ptr<LocationManager>> managers;
    std::optional<Location> place;
    {
        std::lock_guard g(s.lock);
        if (s.servicesEnabled == enabled) return;
        s.servicesEnabled = enabled;
        managers = s.runningLocked();
        // Without authorization the place stays empty, and switching services on tells nobody
        // anything.
        if (enabled && s.status == LocationAuthorizationStatus::Authorized) place = s.current;
    }
    for (auto& m : managers) {
        if (!enabled) m->fail();
        else if (place) m->offer(*place, true);
    }
}

void LocationManager::setAuthorizationStatus(LocationAuthorizationStatus status) {
    State& s = state();
    std::vector<std::shared_ptr<LocationManager>> managers;
    std::optional<Location> place;
    {
        std::lock_guard g(s.lock);
        // Cleared before the equality check, so setting NotDetermined again still lets the next
        // start ask.
        s.requestPending = false;
        if (s.status == status) return;
        s.status = status;
        managers = s.runningLocked();
        // The new status is kept but not announced while services are off; switching them on later
        // offers the place if authorized.
        if (!s.servicesEnabled) return;
        if (status == LocationAuthorizationStatus::Authorized) place = s.current;
    }
    for (auto& m : managers) {
        if (status == LocationAuthorizationStatus::Denied || status == LocationAuthorizationStatus::Restricted) m->fail();
        else if (place) m->offer(*place, true);
    }
}

void LocationManager::setCurrentLocation(std::optional<Location> location) {
    State& s = state();
    std::vector<std::shared_ptr<LocationManager>> managers;
    {
        std::lock_guard g(s.lock);
        s.current = location;
        // The place is stored even when it may not be delivered, so a later start or grant can
        // offer it.
        if (!location || !s.allowedLocked()) return;
        managers = s.runningLocked();
    }
    // Not forced, so the distance filter applies to managers with only significant changes on.
    for (auto& m : managers) m->offer(*location, false);
}

std::optional<Location> LocationManager::currentLocation() {
    State& s = state();
    std::lock_guard g(s.lock);
    return s.current;
}

void LocationManager::setAuthorizationRequestHandler(std::function<void()> handler) {
    State& s = state();
    std::lock_guard g(s.lock);
    s.requestHandler = std::move(handler);
}

bool LocationManager::authorizationRequestPending() {
    State& s = state();
    std::lock_guard g(s.lock);
    return s.requestPending;
}

void LocationManager::answerAuthorizationRequest(bool allow) {
    // Without a pending request the answer is ignored and the status stays as it was.
    if (!authorizationRequestPending()) return;
    setAuthorizationStatus(allow ? LocationAuthorizationStatus::Authorized : LocationAuthorizationStatus::Denied);
}

void LocationManager::resetSimulation() {
    State& s = state();
    std::lock_guard g(s.lock);
    s.resetLocked();
}

}  // namespace dev
