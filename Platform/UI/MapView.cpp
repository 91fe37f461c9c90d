#include "UI/MapView.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "UI/Font.h"
#include "UI/Label.h"
#include "UI/Painter.h"

namespace ui {

namespace {
constexpr double kPinWidth = 32, kPinHeight = 39;
constexpr double kDropSeconds = 0.4;
// The narrowest span a map shows: a few metres across.
constexpr double kMinimumSpan = 0.0001;

double cosLatitude(double latitude) {
    const double c = std::cos(std::clamp(latitude, -85.0, 85.0) * std::numbers::pi / 180);
    return std::max(c, 0.01);
}

// Graticule steps: the largest of these that still gives a few lines across the span.
double gridStep(double span) {
    static const double steps[] = {90, 30, 10, 5, 1, 0.5, 0.1, 0.05, 0.01, 0.005, 0.001, 0.0005, 0.0001, 0.00005};
    for (double s : steps)
        if (span / s >= 3) return s;
    return steps[std::size(steps) - 1];
}
}  // namespace

AnnotationView::AnnotationView(std::shared_ptr<MapAnnotation> annotation, std::string reuseIdentifier)
    : Control(Rect(0, 0, kPinWidth, kPinHeight)),
      annotation_(std::move(annotation)),
      reuseIdentifier_(std::move(reuseIdentifier)) {
    setOpaque(false);
    setBackgroundColor(Color::clear());
}

void AnnotationView::drawRect(Painter& p, const Rect& r) {
    // The map's plain mark: a dot with a white ring.
    const double d = std::min(r.width(), r.height()) / 2;
    const Rect dot(r.midX() - d / 2, r.midY() - d / 2, d, d);
    p.setFillColor(Color::whiteColor());
    p.fillEllipse(dot);
    p.setFillColor(Color::rgb255(30, 110, 220));
    p.fillEllipse(Rect(dot.x() + 2, dot.y() + 2, d - 4, d - 4));
}

PinAnnotationView::PinAnnotationView(std::shared_ptr<MapAnnotation> annotation, std::string reuseIdentifier)
    : AnnotationView(std::move(annotation), std::move(reuseIdentifier)) {
    // The pin's needle point stands on the coordinate.
    centerOffset = {kPinWidth / 2 - 8, kPinHeight / 2 - (kPinHeight - 1)};
}

void PinAnnotationView::drawRect(Painter& p, const Rect&) {
    Color head = Color::rgb255(215, 40, 35);
    if (pinColor == PinAnnotationColor::Green) head = Color::rgb255(40, 170, 50);
    if (pinColor == PinAnnotationColor::Purple) head = Color::rgb255(150, 60, 190);
    const Point tip(8, kPinHeight - 1);
    const Point centre(8, 8);
    p.setStrokeColor(Color::rgb255(90, 90, 90));
    p.setLineWidth(2);
    p.beginPath();
    p.moveTo(Point(centre.x, centre.y + 6));
    p.lineTo(tip);
    p.strokePath();
    p.setFillColor(Color(0, 0, 0, 0.25));
    p.fillEllipse(Rect(tip.x - 1, tip.y - 2, 10, 3));
    p.setFillColor(head);
    p.fillEllipse(Rect(centre.x - 7, centre.y - 7, 14, 14));
    p.setFillColor(Color(1, 1, 1, 0.6));
    p.fillEllipse(Rect(centre.x - 4, centre.y - 5, 5, 4));
}

MapView::MapView() : MapView(Rect()) {}
MapView::MapView(const Rect& frame) : View(frame) {
    setClipsToBounds(true);
    setBackgroundColor(Color::rgb255(236, 232, 222));
}
MapView::~MapView() = default;

CoordinateRegion MapView::regionThatFits(const CoordinateRegion& region) const {
    CoordinateRegion r = region;
    r.span.latitudeDelta = std::clamp(std::fabs(r.span.latitudeDelta), 0.0, 180.0);
    r.span.longitudeDelta = std::clamp(std::fabs(r.span.longitudeDelta), 0.0, 360.0);
    const Size size = bounds().size;
    if (size.width <= 0 || size.height <= 0) return r;
    // The latitude span that has the view's shape for the longitude span, and the reverse.
    const double c = cosLatitude(r.center.latitude);
    const double latForLon = r.span.longitudeDelta * c * size.height / size.width;
    if (r.span.latitudeDelta < latForLon)
        r.span.latitudeDelta = latForLon;
    else
        r.span.longitudeDelta = r.span.latitudeDelta * size.width / (size.height * c);
    if (r.span.longitudeDelta < kMinimumSpan) {
        r.span.longitudeDelta = kMinimumSpan;
        r.span.latitudeDelta = kMinimumSpan * c * size.height / size.width;
    }
    if (r.span.longitudeDelta > 360) r.span.longitudeDelta = 360;
    if (r.span.latitudeDelta > 180) r.span.latitudeDelta = 180;
    return r;
}

void MapView::setRegion(const CoordinateRegion& region, bool) {
    region_ = regionThatFits(region);
    setNeedsLayout();
    setNeedsDisplay();
    layoutIfNeeded();
}

Point MapView::convertCoordinateToPoint(const LocationCoordinate2D& c) const {
    const Rect b = bounds();
    const double lonSpan = region_.span.longitudeDelta > 0 ? region_.span.longitudeDelta : kMinimumSpan;
    const double latSpan = region_.span.latitudeDelta > 0 ? region_.span.latitudeDelta : kMinimumSpan;
    return {b.x() + b.width() / 2 + (c.longitude - region_.center.longitude) * b.width() / lonSpan,
            b.y() + b.height() / 2 - (c.latitude - region_.center.latitude) * b.height() / latSpan};
}

void MapView::addAnnotation(const std::shared_ptr<MapAnnotation>& a) {
    if (!a || std::find(annotations_.begin(), annotations_.end(), a) != annotations_.end()) return;
    annotations_.push_back(a);
    showView(a);
}

void MapView::addAnnotations(const std::vector<std::shared_ptr<MapAnnotation>>& as) {
    for (auto& a : as) addAnnotation(a);
}

void MapView::removeAnnotation(const std::shared_ptr<MapAnnotation>& a) {
    auto it = std::find(annotations_.begin(), annotations_.end(), a);
    if (it == annotations_.end()) return;
    annotations_.erase(it);
    if (selected_ == a) deselectAnnotation(a, false);
    for (auto v = views_.begin(); v != views_.end(); ++v) {
        if ((*v)->annotation() != a) continue;
        (*v)->removeFromSuperview();
        (*v)->removeTarget(this, ControlEventTouchUpInside);
        (*v)->setAnnotation(nullptr);
        reusable_.push_back(*v);
        views_.erase(v);
        break;
    }
}

void MapView::removeAnnotations(const std::vector<std::shared_ptr<MapAnnotation>>& as) {
    const auto copy = as;  // the caller may pass annotations() itself
    for (auto& a : copy) removeAnnotation(a);
}

std::shared_ptr<AnnotationView> MapView::viewForAnnotation(const MapAnnotation& a) const {
    for (auto& v : views_)
        if (v->annotation().get() == &a) return v;
    return nullptr;
}

std::shared_ptr<AnnotationView> MapView::dequeueReusableAnnotationViewWithIdentifier(const std::string& identifier) {
    for (auto it = reusable_.begin(); it != reusable_.end(); ++it) {
        if ((*it)->reuseIdentifier() != identifier) continue;
        auto v = *it;
        reusable_.erase(it);
        v->prepareForReuse();
        return v;
    }
    return nullptr;
}

void MapView::showView(const std::shared_ptr<MapAnnotation>& a) {
    std::shared_ptr<AnnotationView> v = delegate_ ? delegate_->viewForAnnotation(*this, a) : nullptr;
    if (!v) v = std::make_shared<PinAnnotationView>(a, std::string());
    v->setAnnotation(a);
    v->removeTarget(this, ControlEventTouchUpInside);
    v->addTarget(this, [this, weak = std::weak_ptr<MapAnnotation>(a)] {
        if (auto ann = weak.lock()) selectAnnotation(ann, true);
    }, ControlEventTouchUpInside);
    views_.push_back(v);
    placeView(*v);
    addSubview(v);
    if (auto* pin = dynamic_cast<PinAnnotationView*>(v.get()); pin && pin->animatesDrop) {
        // Falls from above the map's top edge onto its place.
        const Rect end = v->frame();
        v->setFrame(Rect(end.x(), bounds().y() - end.height(), end.width(), end.height()));
        View::animate(kDropSeconds, 0, AnimationOptionCurveEaseIn, [v, end] { v->setFrame(end); });
    }
    if (callout_) bringSubviewToFront(callout_.get());
}

void MapView::placeView(AnnotationView& v) const {
    if (!v.annotation()) return;
    const Point p = convertCoordinateToPoint(v.annotation()->coordinate());
    v.setCenter(Point(p.x + v.centerOffset.x, p.y + v.centerOffset.y));
}

void MapView::selectAnnotation(const std::shared_ptr<MapAnnotation>& a, bool) {
    if (!a) return;
    auto v = viewForAnnotation(*a);
    if (!v) return;
    selected_ = a;
    if (!v->canShowCallout || a->title().empty()) {
        if (callout_) callout_->setHidden(true);
        return;
    }
    if (!callout_) {
        callout_ = std::make_shared<Label>();
        callout_->setFont(Font::boldSystemFontOfSize(15));
        callout_->setTextColor(Color::whiteColor());
        callout_->setBackgroundColor(Color(0.1, 0.1, 0.1, 0.85));
        callout_->setTextAlignment(TextAlignment::Center);
        callout_->layer().setCornerRadius(6);
        callout_->setClipsToBounds(true);
        addSubview(callout_);
    }
    callout_->setText(a->title());
    callout_->setHidden(false);
    placeCallout();
    bringSubviewToFront(callout_.get());
}

void MapView::deselectAnnotation(const std::shared_ptr<MapAnnotation>& a, bool) {
    if (!a || a != selected_) return;
    selected_.reset();
    if (callout_) callout_->setHidden(true);
}

void MapView::placeCallout() {
    if (!callout_ || !selected_) return;
    auto v = viewForAnnotation(*selected_);
    if (!v) return;
    const Size text = callout_->sizeThatFits(Size(bounds().width() - 20, 30));
    const double w = std::min(text.width + 24, bounds().width() - 10), h = 34;
    const Rect pin = v->frame();
    // Centred over the coordinate's point, kept inside the map.
    const double anchor = v->center().x - v->centerOffset.x;
    double x = std::clamp(anchor - w / 2, bounds().x() + 5, bounds().maxX() - w - 5);
    callout_->setFrame(Rect(x, pin.y() - h - 2, w, h));
}

void MapView::layoutSubviews() {
    for (auto& v : views_) placeView(*v);
    placeCallout();
}

void MapView::drawRect(Painter& p, const Rect&) {
    const Rect b = bounds();
    p.setFillColor(backgroundColor());
    p.fillRect(b);
    const double west = region_.center.longitude - region_.span.longitudeDelta / 2;
    const double east = region_.center.longitude + region_.span.longitudeDelta / 2;
    const double south = region_.center.latitude - region_.span.latitudeDelta / 2;
    const double north = region_.center.latitude + region_.span.latitudeDelta / 2;
    p.setLineWidth(1);
    p.setStrokeColor(Color::rgb255(205, 198, 182));
    const double lonStep = gridStep(region_.span.longitudeDelta);
    for (double lon = std::ceil(west / lonStep) * lonStep; lon <= east; lon += lonStep) {
        const double x = convertCoordinateToPoint({region_.center.latitude, lon}).x;
        p.beginPath();
        p.moveTo(Point(x, b.y()));
        p.lineTo(Point(x, b.maxY()));
        p.strokePath();
    }
    const double latStep = gridStep(region_.span.latitudeDelta);
    for (double lat = std::ceil(south / latStep) * latStep; lat <= north; lat += latStep) {
        const double y = convertCoordinateToPoint({lat, region_.center.longitude}).y;
        p.beginPath();
        p.moveTo(Point(b.x(), y));
        p.lineTo(Point(b.maxX(), y));
        p.strokePath();
    }
}

}  // namespace ui
