#pragma once
// The scan frame's pins: green while started, grey when stopped. A pulse steps between full size
// and nine tenths, once a second, when something begins it.
#include <memory>

#include "UI/View.h"

namespace ui {
class ImageView;
}

class YKScaleView : public ui::View {
public:
    explicit YKScaleView(const ui::Rect& frame);
    std::string className() const override { return "YKScaleView"; }

    void start();
    void stop();
    bool isStopped() const { return stopped_; }
    int counter() const { return counter_; }
    // One step of the pulse; the end of a step begins the next.
    void doScaling();
    ui::ImageView& imageView() const { return *imageView_; }

private:
    std::shared_ptr<ui::ImageView> imageView_;
    bool stopped_ = true;
    int counter_ = 0;
};
