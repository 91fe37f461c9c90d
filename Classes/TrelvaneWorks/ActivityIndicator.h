#pragma once
// The overlay's spinner: a still cross with a circle image turned in 5-degree steps 100 times a
// second while it animates.
#include <memory>

#include "UI/View.h"

namespace fnd {
class Timer;
}
namespace ui {
class Image;
}

class ActivityIndicator : public ui::View {
public:
    explicit ActivityIndicator(const ui::Rect& frame = {});
    ~ActivityIndicator() override;
    std::string className() const override { return "ActivityIndicator"; }

    void layoutSubviews() override;
    void drawRect(ui::Painter& painter, const ui::Rect& rect) override;
    void timerMethod();
    void startAnimating();
    void stopAnimating();
    bool isAnimating() const { return timer_ != nullptr; }
    int steps() const { return steps_; }

private:
    std::shared_ptr<const ui::Image> crossImage_, circleImage_;
    int steps_ = 0;
    std::shared_ptr<fnd::Timer> timer_;
};
