#pragma once
// A map without tiles: a region in degrees drawn over a plain graticule, with annotation views
// (pins) placed by their coordinates, reused by identifier, dropping in when added and showing
// their title in a callout when tapped. The projection is the map's local one: a degree of
// latitude is 1 / cos(latitude) times as tall as a degree of longitude is wide at the centre.
#include <memory>
#include <string>
#include <vector>

#include "UI/Control.h"

namespace ui {

class Label;
class MapView;

struct LocationCoordinate2D {
    double latitude = 0, longitude = 0;
};
struct CoordinateSpan {
    double latitudeDelta = 0, longitudeDelta = 0;
};
struct CoordinateRegion {
    LocationCoordinate2D center;
    CoordinateSpan span;
};

// What a map shows a mark for.
class MapAnnotation {
public:
    virtual ~MapAnnotation() = default;
    virtual LocationCoordinate2D coordinate() const = 0;
    virtual std::string title() const { return {}; }
    virtual std::string subtitle() const { return {}; }
};

class AnnotationView : public Control {
public:
    AnnotationView(std::shared_ptr<MapAnnotation> annotation, std::string reuseIdentifier);
    std::string className() const override { return "AnnotationView"; }

    const std::shared_ptr<MapAnnotation>& annotation() const { return annotation_; }
    void setAnnotation(std::shared_ptr<MapAnnotation> a) { annotation_ = std::move(a); }
    const std::string& reuseIdentifier() const { return reuseIdentifier_; }
    // The mark's anchor (the coordinate's point) relative to the view's centre.
    Point centerOffset;
    bool canShowCallout = false;
    virtual void prepareForReuse() {}

    void drawRect(Painter& painter, const Rect& rect) override;

private:
    std::shared_ptr<MapAnnotation> annotation_;
    std::string reuseIdentifier_;
};

enum class PinAnnotationColor { Red, Green, Purple };

class PinAnnotationView : public AnnotationView {
public:
    PinAnnotationView(std::shared_ptr<MapAnnotation> annotation, std::string reuseIdentifier);
    std::string className() const override { return "PinAnnotationView"; }
    PinAnnotationColor pinColor = PinAnnotationColor::Red;
    bool animatesDrop = false;
    void drawRect(Painter& painter, const Rect& rect) override;
};

class MapViewDelegate {
public:
    virtual ~MapViewDelegate() = default;
    // The view for an annotation; null lets the map make its default pin.
    virtual std::shared_ptr<AnnotationView> viewForAnnotation(MapView&, const std::shared_ptr<MapAnnotation>&) {
        return nullptr;
    }
};

class MapView : public View {
public:
    MapView();
    explicit MapView(const Rect& frame);
    ~MapView() override;
    std::string className() const override { return "MapView"; }

    MapViewDelegate* delegate() const { return delegate_; }
    void setDelegate(MapViewDelegate* d) { delegate_ = d; }  // not owned

    CoordinateRegion region() const { return region_; }
    // Shown as given after fitting to the view's shape.
    void setRegion(const CoordinateRegion& region, bool animated);
    // The region grown along one axis so that it has the view's shape at its centre latitude;
    // spans stay within 180 and 360 degrees and are never smaller than a street's width.
    CoordinateRegion regionThatFits(const CoordinateRegion& region) const;

    const std::vector<std::shared_ptr<MapAnnotation>>& annotations() const { return annotations_; }
    void addAnnotation(const std::shared_ptr<MapAnnotation>& a);
    void addAnnotations(const std::vector<std::shared_ptr<MapAnnotation>>& as);
    void removeAnnotation(const std::shared_ptr<MapAnnotation>& a);
    void removeAnnotations(const std::vector<std::shared_ptr<MapAnnotation>>& as);
    // The view showing the annotation now, or null.
    std::shared_ptr<AnnotationView> viewForAnnotation(const MapAnnotation& a) const;
    std::shared_ptr<AnnotationView> dequeueReusableAnnotationViewWithIdentifier(const std::string& identifier);

    // The callout of a view that can show one: its title above the mark.
    void selectAnnotation(const std::shared_ptr<MapAnnotation>& a, bool animated);
    void deselectAnnotation(const std::shared_ptr<MapAnnotation>& a, bool animated);
    std::shared_ptr<MapAnnotation> selectedAnnotation() const { return selected_; }

    // Where a coordinate lies in this view's bounds for the current region.
    Point convertCoordinateToPoint(const LocationCoordinate2D& c) const;

    void layoutSubviews() override;
    void drawRect(Painter& painter, const Rect& rect) override;

private:
    void showView(const std::shared_ptr<MapAnnotation>& a);
    void placeView(AnnotationView& v) const;
    void placeCallout();

    MapViewDelegate* delegate_ = nullptr;
    CoordinateRegion region_{{0, 0}, {180, 360}};
    std::vector<std::shared_ptr<MapAnnotation>> annotations_;
    std::vector<std::shared_ptr<AnnotationView>> views_;
    std::vector<std::shared_ptr<AnnotationView>> reusable_;
    std::shared_ptr<MapAnnotation> selected_;
    std::shared_ptr<Label> callout_;
};

}  // namespace ui
