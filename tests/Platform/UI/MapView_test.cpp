// The tile-less map: regions fitted to the view's shape, pins placed by coordinate, reused by
// identifier, dropped in, and their callouts.
#include <gtest/gtest.h>

#include <cmath>

#include "UI/Driver.h"
#include "UI/Label.h"
#include "UI/MapView.h"
#include "UITest.h"

using namespace ui;

namespace {

struct Place : MapAnnotation {
    Place(double lat, double lon, std::string t) : at{lat, lon}, name(std::move(t)) {}
    LocationCoordinate2D coordinate() const override { return at; }
    std::string title() const override { return name; }
    LocationCoordinate2D at;
    std::string name;
};

struct GreenPins : MapViewDelegate {
    int made = 0;
    std::shared_ptr<AnnotationView> viewForAnnotation(MapView& map, const std::shared_ptr<MapAnnotation>& a) override {
        auto v = std::dynamic_pointer_cast<PinAnnotationView>(map.dequeueReusableAnnotationViewWithIdentifier("Pin"));
        if (!v) {
            v = std::make_shared<PinAnnotationView>(a, "Pin");
            ++made;
        }
        v->setAnnotation(a);
        v->pinColor = PinAnnotationColor::Green;
        v->animatesDrop = true;
        v->canShowCallout = true;
        return v;
    }
};

class MapViewTest : public UITest {
protected:
    void SetUp() override {
        UITest::SetUp();
        map = std::make_shared<MapView>(Rect(0, 0, 320, 400));
        map->setDelegate(&pins);
        window->addSubview(map);
    }
    GreenPins pins;
    std::shared_ptr<MapView> map;
};

TEST_F(MapViewTest, FittingGrowsOneSpanToTheViewsShapeAtTheCentreLatitude) {
    struct Case {
        CoordinateRegion in;
        double lat, lon;
    };
    const double c40 = std::cos(40 * M_PI / 180);
    const Case cases[] = {
        // A point with a longitude span only: the latitude span follows the shape.
        {{{40, 116}, {0, 0.005}}, 0.005 * c40 * 400 / 320, 0.005},
        // A tall region: the longitude span widens.
        {{{40, 116}, {1, 0.1}}, 1, 1 * 320 / (400 * c40)},
        // At the equator a degree is as tall as it is wide.
        {{{0, 0}, {0, 3.2}}, 4, 3.2},
    };
    for (const auto& c : cases) {
        const auto r = map->regionThatFits(c.in);
        EXPECT_NEAR(r.span.latitudeDelta, c.lat, 1e-9);
        EXPECT_NEAR(r.span.longitudeDelta, c.lon, 1e-9);
        EXPECT_EQ(r.center.latitude, c.in.center.latitude);
    }
    // Nothing at all still shows a street, and no span passes the whole globe.
    EXPECT_GT(map->regionThatFits({{10, 10}, {0, 0}}).span.longitudeDelta, 0);
    const auto world = map->regionThatFits({{0, 0}, {500, 500}});
    EXPECT_LE(world.span.latitudeDelta, 180);
    EXPECT_LE(world.span.longitudeDelta, 360);
}

TEST_F(MapViewTest, PinsStandOnTheirCoordinatesDropInAndShowTheirTitleWhenTapped) {
    map->setRegion({{39.9, 116.4}, {0.01, 0.01}}, false);
    auto centre = std::make_shared<Place>(39.9, 116.4, "WIFI: 512.0 KB");
    map->addAnnotation(centre);
    auto v = map->viewForAnnotation(*centre);
    ASSERT_TRUE(v);
    // Dropping: drawn above the map at first, the model already at its place.
    const Point p = map->convertCoordinateToPoint(centre->coordinate());
    EXPECT_NEAR(p.x, 160, 1e-9);
    EXPECT_NEAR(p.y, 200, 1e-9);
    EXPECT_NEAR(v->center().x - v->centerOffset.x, 160, 1e-9);
    fnd::Clock::advance(1);

    Driver driver;
    EXPECT_FALSE(driver.expect("WIFI: 512.0 KB"));
    ASSERT_TRUE(driver.tap(*v));
    EXPECT_TRUE(driver.expect("WIFI: 512.0 KB"));
    EXPECT_EQ(map->selectedAnnotation(), centre);
    // Removing the pin takes its callout away.
    map->removeAnnotation(centre);
    EXPECT_FALSE(driver.expect("WIFI: 512.0 KB"));
}

TEST_F(MapViewTest, RemovedPinsAreReusedUnderTheirIdentifier) {
    map->setRegion({{0, 0}, {1, 1}}, false);
    std::vector<std::shared_ptr<MapAnnotation>> first = {std::make_shared<Place>(0, 0, "a"),
                                                         std::make_shared<Place>(0.1, 0.1, "b")};
    map->addAnnotations(first);
    map->removeAnnotations(map->annotations());
    EXPECT_TRUE(map->annotations().empty());
    auto c = std::make_shared<Place>(-0.2, 0.3, "c");
    map->addAnnotation(c);
    EXPECT_EQ(pins.made, 2);
    ASSERT_TRUE(map->viewForAnnotation(*c));
    EXPECT_EQ(map->viewForAnnotation(*c)->annotation(), c);
    // The same annotation twice is one pin.
    map->addAnnotation(c);
    EXPECT_EQ(map->annotations().size(), 1u);
}

}  // namespace
