#pragma once
// The usage map of one day and traffic kind: a pin for every place where traffic was used, titled
// with the kind and the amount, and the map zoomed to enclose them.
#include <memory>
#include <vector>

#include "NetworkTraffic/TrafficAtLocation.h"
#include "UI/MapView.h"
#include "UI/ViewController.h"

class Annotation;

class ZDMapViewController : public ui::ViewController, public ui::MapViewDelegate {
public:
    ~ZDMapViewController() override;
    std::string className() const override { return "ZDMapViewController"; }

    int dataType() const { return dataType_; }
    void setDataType(int t) { dataType_ = t; }  // 0 mobile data, 1 Wi-Fi; set before the list
    // Builds the pins and the map; an empty list keeps the list and makes no map.
    void setLocationList(const std::vector<TrafficAtLocation>& list);
    const std::vector<TrafficAtLocation>& locationList() const { return locationList_; }

    // The region that encloses the annotations: every span at least 0.005 degrees.
    static ui::CoordinateRegion zoomOut(const std::vector<std::shared_ptr<ui::MapAnnotation>>& annotations);
    void setAnnotationArray(const std::vector<std::shared_ptr<ui::MapAnnotation>>& annotations);
    const std::vector<std::shared_ptr<ui::MapAnnotation>>& annotationArray() const { return annotationArray_; }
    // A pin's title for its bytes and the kind.
    static std::string titleForBytes(std::int64_t bytes, int dataType);

    ui::MapView* mapView() const { return mapView_.get(); }
    void clickBack();

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidUnload() override;
    std::shared_ptr<ui::AnnotationView> viewForAnnotation(ui::MapView& map,
                                                          const std::shared_ptr<ui::MapAnnotation>& a) override;

private:
    int dataType_ = 0;
    std::vector<TrafficAtLocation> locationList_;
    std::vector<std::shared_ptr<ui::MapAnnotation>> annotationArray_;
    std::shared_ptr<ui::MapView> mapView_;
};
