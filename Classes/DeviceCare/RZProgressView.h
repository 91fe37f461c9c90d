#pragma once
// The memory accelerator's progress bar: a track picture (whose size the view takes) and a
// rounded fill at (12, 11), 13 high and up to 229 wide. Progress beyond 1 (the cleaning phases
// end a step past it) fills the track and no further.
#include <memory>

#include "UI/View.h"

namespace ui {
class Image;
class ImageView;
}  // namespace ui

class RZProgressView : public ui::View {
public:
    static constexpr double kFillWidth = 229;

    explicit RZProgressView(const ui::Rect& frame);
    std::string className() const override { return "RZProgressView"; }

    double progress() const { return progress_; }
    void setProgress(double progress);
    void setProgressImage(std::shared_ptr<const ui::Image> image);
    ui::ImageView& fillView() const { return *fill_; }

private:
    double progress_ = 0;
    std::shared_ptr<ui::ImageView> fill_;
};
