#pragma once
// The home background: a still picture (optionally drifting with the tilt) or the live camera,
// chosen in the settings store and picked up again at every start.
#include <memory>

#include "UI/ViewController.h"

class GyroscopeView;
class CameraView;

class MetroBackgroundController : public ui::ViewController {
public:
    std::string className() const override { return "MetroBackgroundController"; }
    void viewDidLoad() override;

    void startUpdateBackground();
    void stopUpdateBackground();

    GyroscopeView* gyroscopeView() const { return gyroscopeView_.get(); }
    CameraView* cameraView() const { return cameraView_.get(); }

    // <Library>/MainPanelBackground/UserImage.jpg
    static std::string userImagePath();

private:
    void setBackgroundImage();
    std::shared_ptr<GyroscopeView> gyroscopeView_;
    std::shared_ptr<CameraView> cameraView_;
};
