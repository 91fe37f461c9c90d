#pragma once
// An alternative stage display that nothing shows: three stage circles on a track joined by two
// lines that fill as the charge goes on, with the stage names beneath.
#include <array>
#include <memory>

#include "UI/View.h"

namespace ui {
class ImageView;
class Label;
}  // namespace ui

class ChargingLineView : public ui::View {
public:
    static constexpr double kLineLength = 114;

    explicit ChargingLineView(const ui::Rect& frame);
    std::string className() const override { return "ChargingLineView"; }

    // How far the normal stage has come, in twentieths: the second line's length at level 1.0.
    int normalChargingTime = 0;
    // Below 1.0 the first stage lit and its line at the level; at exactly 1.0 the second stage lit
    // too, its line at normalChargingTime.
    void setBatteryLevel(float level);
    void trickleChargingStage();

    ui::ImageView& circle(int i) const { return *circles_[std::size_t(i)]; }
    ui::ImageView& line(int i) const { return *lines_[std::size_t(i)]; }
    ui::Label& stageLabel(int i) const { return *labels_[std::size_t(i)]; }

private:
    std::array<std::shared_ptr<ui::ImageView>, 3> circles_;
    std::array<std::shared_ptr<ui::ImageView>, 2> lines_;
    std::array<std::shared_ptr<ui::Label>, 3> labels_;
};
