#pragma once
// A charge stage's progress: a row of five arrows, the first ones highlighted, with a glow that
// runs along them every half second while the stage charges.
#include <array>
#include <memory>

#include "UI/View.h"

namespace fnd {
class Timer;
}
namespace ui {
class Image;
class ImageView;
}  // namespace ui

class ChargingIndicatorView : public ui::View {
public:
    static constexpr int kArrows = 5;
    static constexpr int kArrowTagBase = 10000;
    static constexpr double kGlowStep = 0.5;

    explicit ChargingIndicatorView(const ui::Rect& frame);
    ~ChargingIndicatorView() override;
    std::string className() const override { return "ChargingIndicatorView"; }

    // The first `count` arrows highlighted (0 to 5); -1 hides the row. With `animate` the glow
    // runs along the arrows, from the first when it was not running; without, it stops.
    void highLightOfArrowWithIndex(long count, bool animate);
    // The stage is done: the arrows in the finished look, the glow stopped, the row hidden.
    void finishThisStage();
    void handleAnimate();
    void setFrameOfAnimateLuminous(const ui::Rect& frame);

    bool isGlowRunning() const { return timer_ != nullptr; }
    int currentIndex() const { return currentIndex_; }
    ui::ImageView& glow() const { return *vImgAnimateLuminous_; }
    ui::ImageView& arrow(int i) const { return *arrows_[std::size_t(i)]; }

private:
    void stopGlow();

    std::shared_ptr<const ui::Image> imgNormal_, imgLuminous_, imgHighLight_, imgFinishStage_;
    std::shared_ptr<ui::ImageView> vImgAnimateLuminous_;
    std::array<std::shared_ptr<ui::ImageView>, kArrows> arrows_;
    int currentIndex_ = 0;
    std::shared_ptr<fnd::Timer> timer_;
};
