/*
 * Drives the simulated device through LocationManager's static setters and checks what each
 * manager passes to its delegate. A test sets permission, services and place, starts its managers,
 * then drains the main run loop with settle() before it reads what LocationHeard has recorded.
 * Permission, services and place are shared by all managers, so one static call can reach several
 * of them, and the fixture resets the simulation before each test.
 */
#include <gtest/gtest.h>

#include <vector>

#include "Device/LocationManager.h"
#include "Foundation/RunLoop.h"
#include "Foundation/Sandbox.h"

namespace {

using dev::Location;
using dev::LocationAuthorizationStatus;
using dev::LocationManager;

// Entries of places and hadOld with the same index come from the same callback, so hadOld[4]
// belongs to the fifth place heard.
struct LocationHeard : dev::LocationManagerDelegate {
    std::vector<Location> places;
    std::vector<bool> hadOld;
    std::vector<int> errors;
    void didUpdateToLocation(LocationManager&, const Location& place, const Location* old) override {
        places.push_back(place);
        // Only the presence of an earlier place is kept, not the pointer, so the record does not
        // depend on how long that place lives.
        hadOld.push_back(old != nullptr);
    }
    void didFailWithError(LocationManager&, const dev::LocationError& e) override { errors.push_back(e.code); }
};

void settle() { fnd::RunLoop::main().runUntilIdle(); }

// About 111 m of latitude per 0.001 degree.
Location north(double metres) { return Location(31.0 + metres / 111000.0, 121.0); }

class LocationManagerTest : public testing::Test {
protected:
    void SetUp() override { LocationManager::resetSimulation(); }
    // The manager gets a plain pointer to heard, so each test declares its LocationHeard before
    // the manager and it is destroyed after it.
    std::shared_ptr<LocationManager> manager(LocationHeard& heard) {
        auto m = LocationManager::create();
        m->setDelegate(&heard);
        return m;
    }
};

}  // namespace

TEST_F(LocationManagerTest, ContinuousUpdatesHearEveryPlaceSignificantChangesOnlyLongMoves) {
    LocationManager::setAuthorizationStatus(LocationAuthorizationStatus::Authorized);
    LocationManager::setCurrentLocation(north(0));
    LocationHeard every, significant;
    auto a = manager(every), b = manager(significant);
    a->startUpdatingLocation();
    b->startMonitoringSignificantLocationChanges();
    settle();
    ASSERT_EQ(every.places.size(), 1u);  // the current place at start, with nothing before it
    EXPECT_FALSE(every.hadOld[0]);
    ASSERT_EQ(significant.places.size(), 1u);

    // The loop is drained once after all four moves, so the five places expected below (the first
    // one plus four) also show that waiting places are not merged into the latest.
    for (double metres : {300.0, 450.0, 1100.0, 1500.0}) LocationManager::setCurrentLocation(north(metres));
    settle();
    EXPECT_EQ(every.places.size(), 5u);
    EXPECT_TRUE(every.hadOld[4]);
    // 300 and 450 m stay within 500 m of the start; 1100 m is a move; 1500 m is 400 m on from there.
    ASSERT_EQ(significant.places.size(), 2u);
    EXPECT_NEAR(significant.places[1].coordinate().latitude, north(1100).coordinate().latitude, 1e-9);

    a->stopUpdatingLocation();
    LocationManager::setCurrentLocation(north(5000));
    settle();
    EXPECT_EQ(every.places.size(), 5u);  // stopped: nothing more
    // Stopping a leaves b running: 5000 m is 3900 m on from b's last reported place at 1100 m, so
    // b hears a third one.
    EXPECT_EQ(significant.places.size(), 3u);
}

TEST_F(LocationManagerTest, StartingOrRunningWithoutServicesOrPermissionFailsWithErrorOne) {
    struct Case {
        const char* what;
        bool services;
        LocationAuthorizationStatus status;
    } refused[] = {
        {"services off", false, LocationAuthorizationStatus::Authorized},
        {"denied", true, LocationAuthorizationStatus::Denied},
        {"restricted", true, LocationAuthorizationStatus::Restricted},
    };
    for (const Case& c : refused) {
        // SetUp runs once for the whole test, so each case has to clear the static state left by
        // the one before.
        LocationManager::resetSimulation();
        LocationManager::setLocationServicesEnabled(c.services);
        LocationManager::setAuthorizationStatus(c.status);
        LocationManager::setCurrentLocation(north(0));
        LocationHeard heard;
        auto m = manager(heard);
        m->startUpdatingLocation();
        settle();
        EXPECT_EQ(heard.errors, std::vector<int>{dev::kLocationErrorDenied}) << c.what;
        EXPECT_TRUE(heard.places.empty()) << c.what;
    }

    // Taken away while running: the running manager fails; given back: it hears the place again.
    LocationManager::resetSimulation();
    LocationManager::setAuthorizationStatus(LocationAuthorizationStatus::Authorized);
    LocationManager::setCurrentLocation(north(0));
    LocationHeard heard;
    auto m = manager(heard);
    m->startMonitoringSignificantLocationChanges();
    settle();
    LocationManager::setLocationServicesEnabled(false);
    LocationManager::setCurrentLocation(north(2000));  // not heard while services are off
    settle();
    LocationManager::setLocationServicesEnabled(true);
    settle();
    LocationManager::setAuthorizationStatus(LocationAuthorizationStatus::Denied);
    settle();
    // Two places: the one at the start, and the one at 2000 m once services return. Two errors:
    // one when services go off, one when permission is denied. Settling between the steps lets
    // each change arrive by itself.
    EXPECT_EQ(heard.places.size(), 2u);
    EXPECT_EQ(heard.errors, (std::vector<int>{1, 1}));
}

TEST_F(LocationManagerTest, AnUndecidedUserIsAskedOnceAndTheUpdatesWaitForTheAnswer) {
    int asked = 0;
    // The handler only counts and gives no answer, so the request stays pending until the test
    // answers it.
    LocationManager::setAuthorizationRequestHandler([&] { ++asked; });
    LocationManager::setCurrentLocation(north(0));
    LocationHeard first, second;
    auto a = manager(first), b = manager(second);
    a->startUpdatingLocation();
    b->startMonitoringSignificantLocationChanges();
    settle();
    EXPECT_EQ(asked, 1);
    EXPECT_TRUE(LocationManager::authorizationRequestPending());
    EXPECT_TRUE(first.places.empty());
    EXPECT_TRUE(first.errors.empty());

    // One answer releases both waiting managers; neither is started again.
    LocationManager::answerAuthorizationRequest(true);
    settle();
    EXPECT_EQ(LocationManager::authorizationStatus(), LocationAuthorizationStatus::Authorized);
    EXPECT_FALSE(LocationManager::authorizationRequestPending());
    EXPECT_EQ(first.places.size(), 1u);
    EXPECT_EQ(second.places.size(), 1u);

    // Once decided, nobody is asked again; a refusal reaches a manager started later as error 1.
    LocationManager::resetSimulation();
    LocationManager::setAuthorizationRequestHandler([&] { ++asked; });
    LocationHeard third;
    auto c = manager(third);
    c->startUpdatingLocation();
    settle();
    LocationManager::answerAuthorizationRequest(false);
    LocationManager::answerAuthorizationRequest(true);  // no question open: changes nothing
    settle();
    // The count runs on from the first half: one question there and one after the reset.
    EXPECT_EQ(asked, 2);
    EXPECT_EQ(LocationManager::authorizationStatus(), LocationAuthorizationStatus::Denied);
    EXPECT_EQ(third.errors, std::vector<int>{1});
}

TEST_F(LocationManagerTest, ANewSandboxIsANewDevice) {
    LocationManager::setLocationServicesEnabled(false);
    LocationManager::setAuthorizationStatus(LocationAuthorizationStatus::Authorized);
    LocationManager::setCurrentLocation(north(0));
    // Setting the root to the path it already has is enough to start a new device. The three
    // values above were first moved away from their defaults, so the checks below can tell a reset
    // from no change.
    fnd::Sandbox::setRoot(fnd::Sandbox::root());
    EXPECT_TRUE(LocationManager::locationServicesEnabled());
    EXPECT_EQ(LocationManager::authorizationStatus(), LocationAuthorizationStatus::NotDetermined);
    EXPECT_FALSE(LocationManager::currentLocation());
}
