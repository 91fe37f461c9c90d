#pragma once
// The picture behind the home tiles; with motion on it drifts with the phone's tilt.
#include <memory>
#include <string>

#include "UI/ImageView.h"

namespace fnd {
class Timer;
}

class GyroscopeView : public ui::ImageView {
public:
    explicit GyroscopeView(const ui::Rect& frame);
    ~GyroscopeView() override;
    std::string className() const override { return "GyroscopeView"; }

    // A bundle picture by name; a missing one resets the choice to picture 2 and changes nothing.
    void SetViewBackGroundImage(const std::string& name);
    // The user's photo, always shown at 450 x 600 (450 x 700 on the 4-inch screen); none resets
    // the choice to picture 2.
    void setViewBackGroundImage(std::shared_ptr<const ui::Image> image);
    void startUpdate();
    void stopUpdate();
    void updateBackGround();
    bool isUpdating() const { return timer_ != nullptr; }

private:
    void place(ui::Size size, std::shared_ptr<const ui::Image> image);
    double fx_ = 0, fy_ = 0;
    std::shared_ptr<fnd::Timer> timer_;
};
