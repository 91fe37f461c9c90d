#pragma once
// The scan frame's sweeping indicator: while started it turns once every 4 seconds, green; stopped
// it finishes its turn and stays grey.
#include <memory>

#include "UI/View.h"

namespace ui {
class ImageView;
}

class YKRotatingView : public ui::View {
public:
    explicit YKRotatingView(const ui::Rect& frame);
    std::string className() const override { return "YKRotatingView"; }

    void start();
    void stop();
    bool isStopped() const { return stopped_; }
    ui::ImageView& imageView() const { return *imageView_; }

private:
    void turn();
    std::shared_ptr<ui::ImageView> imageView_;
    bool stopped_ = true;
};
