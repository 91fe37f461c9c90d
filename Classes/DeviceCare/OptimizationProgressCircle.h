#pragma once
// The memory accelerator's dial: a plate with a ring, the percentage disc, the used share as a
// number with its caption, and, once memory has been freed, a picture of how fast the phone now
// runs (bicycle, car, plane or rocket) in place of the number.
#include <memory>

#include "UI/View.h"

namespace ui {
class ImageView;
class Label;
}  // namespace ui
class DiskCenterView;

class OptimizationProgressCircle : public ui::View {
public:
    // At `origin`, the size of the plate picture.
    explicit OptimizationProgressCircle(ui::Point origin);
    std::string className() const override { return "OptimizationProgressCircle"; }

    double percent() const { return percent_; }
    // A share from 0 to 1 (beyond that, as far as the disc goes): the number and its caption
    // show, the picture goes.
    // The used share from 0 to 1; NaN (the total is unknown) shows no figure.
    void setPercent(double percent);
    // Free memory in MiB: the speed picture in place of the number.
    void setIntAvailableMem(int mebibytes);
    void indicatorBounce();

    // The speed picture's name for free memory in MiB.
    static const char* speedImageName(int mebibytes);

    ui::Label& percentLabel() const { return *lblPercent_; }
    ui::Label& captionLabel() const { return *lblCaption_; }
    ui::ImageView& iconView() const { return *icon_; }
    DiskCenterView& disc() const { return *disc_; }

private:
    double percent_ = 0;
    std::shared_ptr<DiskCenterView> disc_;
    std::shared_ptr<ui::Label> lblPercent_, lblCaption_;
    std::shared_ptr<ui::ImageView> icon_;
};
