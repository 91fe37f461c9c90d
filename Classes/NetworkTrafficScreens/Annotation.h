#pragma once
// A pin of the usage map: a place with its title; the use in kilobytes is kept but not shown.
#include <string>

#include "UI/MapView.h"

class Annotation : public ui::MapAnnotation {
public:
    explicit Annotation(ui::LocationCoordinate2D coordinate) : coordinate_(coordinate) {}
    ui::LocationCoordinate2D coordinate() const override { return coordinate_; }
    std::string title() const override { return annoTitle; }
    std::string subtitle() const override { return annoSubtitle; }

    std::string annoTitle;
    std::string annoSubtitle;
    float dataUsage = 0;  // kilobytes

private:
    ui::LocationCoordinate2D coordinate_;
};
