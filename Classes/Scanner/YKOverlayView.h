#pragma once
// The scan frame: the square the camera picture is decoded in, with its sweeping and pin
// indicators and the "checking" text while it is highlighted (scanning), grey otherwise, and a tip
// for codes that do not read.
#include <memory>

#include "UI/View.h"

namespace ui {
class ImageView;
class Label;
}  // namespace ui
class YKEqualizerView;
class YKRotatingView;
class YKScaleView;

class YKOverlayView : public ui::View {
public:
    explicit YKOverlayView(const ui::Rect& frame);
    ~YKOverlayView() override;
    std::string className() const override { return "YKOverlayView"; }

    void setHighlight(bool highlight);
    bool isHighlight() const { return highlight_; }
    // `hidden` hides or shows the delay tip; the tip shows only while the frame is highlighted.
    void showOrHiddenTipImage(bool hidden);
    void showDelayTip(bool show);
    // Where the camera picture is decoded: the frame's own frame in its superview.
    ui::Rect cropRect() const { return frame(); }

    ui::ImageView& frameImageView() const { return *frameImageView_; }
    YKRotatingView& rotatingView() const { return *rotatingView_; }
    YKScaleView& scaleView() const { return *scaleView_; }
    ui::ImageView& delayTipImageView() const { return *delayTipImageView_; }
    ui::Label& detectingTips() const { return *detectingTips_; }
    // Nothing fills the equalizer's place.
    YKEqualizerView* equalizerView() const { return equalizerView_.get(); }

private:
    std::shared_ptr<ui::ImageView> frameImageView_;
    std::shared_ptr<YKRotatingView> rotatingView_;
    std::shared_ptr<YKScaleView> scaleView_;
    std::shared_ptr<ui::ImageView> delayTipImageView_;
    std::shared_ptr<YKEqualizerView> equalizerView_;
    bool highlight_ = true;
    std::shared_ptr<ui::Label> detectingTips_;
};
