/*
 * Turns a list of places with byte counts into titled green pins on a map. setLocationList() does
 * the main work: it makes one pin per place, replaces the map view, zooms it with zoomOut() and
 * hands the pins to setAnnotationArray(); the map then asks viewForAnnotation() for their views.
 * The data type must be set before the list, because the pin titles are built from it at that
 * moment. The list may arrive before or after the view loads, so both setLocationList() and
 * viewDidLoad() can put the map on screen.
 */
#include "NetworkTrafficScreens/ZDMapViewController.h"

#include <algorithm>
#include <cmath>

#include "Foundation/Bundle.h"
#include "Foundation/Format.h"
#include "NetworkTrafficScreens/Annotation.h"
#include "TrelvaneWorks/NavigationController.h"
#include "UI/Screen.h"

namespace {
// Floor for both spans: a single pin has no spread, and without the floor its region would be 0
// degrees wide and high.
constexpr double kNarrowestSpan = 0.005;  // degrees
}

ZDMapViewController::~ZDMapViewController() {
    // The map is shared with the view hierarchy and may outlive this object, so it must not keep a
    // pointer to it.
    if (mapView_) mapView_->setDelegate(nullptr);
}

std::string ZDMapViewController::titleForBytes(std::int64_t bytes, int dataType) {
    const char* kind = dataType == 0 ? "2G/3G" : "WIFI";
    const double k = double(bytes) / 1024;
    // The largest unit is tried first: 3145728 bytes give k = 3072 and "3.00 MB", 524288 give
    // "512.0 KB", and 5120 give k = 5, which falls through to "< 10KB".
    if (k >= 1024) return fnd::format("%@: %.2f MB", {kind, k / 1024});
    if (k >= 10) return fnd::format("%@: %.1f KB", {kind, k});
    return fnd::format("%@: < %dKB", {kind, 10});
}

void ZDMapViewController::setLocationList(const std::vector<TrafficAtLocation>& list) {
    locationList_ = list;
    if (list.empty()) return;
    std::vector<std::shared_ptr<ui::MapAnnotation>> pins;
    for (const auto& place : list) {
        auto a = std::make_shared<Annotation>(ui::LocationCoordinate2D{place.latitude, place.longitude});
        a->annoTitle = titleForBytes(place.bytes, dataType_);
        a->dataUsage = float(double(place.bytes) / 1024);
        pins.push_back(a);
    }
    const ui::Rect screen = ui::Screen::mainScreen().bounds();
    if (mapView_) mapView_->removeFromSuperview();
    mapView_ = std::make_shared<ui::MapView>(ui::Rect(0, 0, screen.width(), screen.height() - 64));
    mapView_->setDelegate(this);
    mapView_->setRegion(mapView_->regionThatFits(zoomOut(pins)), false);
    setAnnotationArray(pins);
    if (isViewLoaded()) view()->addSubview(mapView_);
}

ui::CoordinateRegion ZDMapViewController::zoomOut(const std::vector<std::shared_ptr<ui::MapAnnotation>>& annotations) {
    // The bounds start inverted at the ends of the coordinate ranges, so the first annotation
    // replaces all four. Latitudes 10 and 12 then give the centre 12 - 2 / 2 = 11 and a span of 2
    // * 1.1 = 2.2, a margin of 5 percent of the spread on each side.
    double minLat = 90, maxLat = -90, minLon = 180, maxLon = -180;
    for (const auto& a : annotations) {
        const ui::LocationCoordinate2D c = a ? a->coordinate() : ui::LocationCoordinate2D{};
        minLat = std::min(minLat, c.latitude), maxLat = std::max(maxLat, c.latitude);
        minLon = std::min(minLon, c.longitude), maxLon = std::max(maxLon, c.longitude);
    }
    ui::CoordinateRegion r;
    r.center.latitude = maxLat - (maxLat - minLat) / 2;
    r.center.longitude = minLon + (maxLon - minLon) / 2;
    // Each span on its own: places east and west of each other at one latitude keep their spread.
    r.span.latitudeDelta = std::max(std::fabs(maxLat - minLat) * 1.1, kNarrowestSpan);
    r.span.longitudeDelta = std::max(std::fabs(maxLon - minLon) * 1.1, kNarrowestSpan);
    return r;
}

void ZDMapViewController::setAnnotationArray(const std::vector<std::shared_ptr<ui::MapAnnotation>>& annotations) {
    if (!mapView_) {
        annotationArray_ = annotations;
        return;
    }
    // Whatever the map shows comes off first, so that repeated calls replace the pins and do not
    // pile them up.
    mapView_->removeAnnotations(mapView_->annotations());
    annotationArray_ = annotations;
    mapView_->addAnnotations(annotationArray_);
}

std::shared_ptr<ui::AnnotationView> ZDMapViewController::viewForAnnotation(
    ui::MapView& map, const std::shared_ptr<ui::MapAnnotation>& a) {
    if (!std::dynamic_pointer_cast<Annotation>(a)) return nullptr;
    auto pin = std::dynamic_pointer_cast<ui::PinAnnotationView>(map.dequeueReusableAnnotationViewWithIdentifier("Annotation"));
    if (!pin) pin = std::make_shared<ui::PinAnnotationView>(a, "Annotation");
    // A dequeued view may still carry the annotation it last served, so it is bound to the current
    // one each time.
    pin->setAnnotation(a);
    pin->pinColor = ui::PinAnnotationColor::Green;
    pin->animatesDrop = true;
    pin->canShowCallout = true;
    return pin;
}

void ZDMapViewController::viewDidLoad() {
    ui::ViewController::viewDidLoad();
    if (mapView_) view()->addSubview(mapView_);
}

void ZDMapViewController::viewWillAppear(bool animated) {
    ui::ViewController::viewWillAppear(animated);
    if (auto* nav = dynamic_cast<NavigationController*>(navigationController()))
        nav->setTitle(fnd::localizedString("Map title"));
}

void ZDMapViewController::viewDidUnload() {
    ui::ViewController::viewDidUnload();
    if (mapView_) mapView_->setDelegate(nullptr);
    mapView_.reset();
}

void ZDMapViewController::clickBack() {
    if (auto* nav = navigationController()) nav->popViewControllerAnimated(true);
}
