#include "HomePanel/GyroscopeView.h"

#include "AppShell/Configuration.h"
#include "AppShell/RZMotionManager.h"
#include "Foundation/Timer.h"
#include "HomePanel/HomeNavigation.h"
#include "HomePanel/MainPanelRules.h"
#include "UI/Screen.h"

namespace {

void resetToPictureTwo() {
    Configuration::setObject(fnd::Value("2"), "KeyMainPanelBackImageTag");
    Configuration::setObject(fnd::Value("冬日晨曦"), "KeyMainPanelBackImageName");
}

}  // namespace

GyroscopeView::GyroscopeView(const ui::Rect& frame) : ui::ImageView(frame) {
    RZMotionManager::sharedMotionManager().setDeviceMotionUpdateInterval(0.05);
}

GyroscopeView::~GyroscopeView() { stopUpdate(); }

void GyroscopeView::place(ui::Size size, std::shared_ptr<const ui::Image> image) {
    setFrame(ui::Rect(0, 0, size.width, size.height));
    setCenter({160, ui::Screen::mainScreen().bounds().height() / 2});
    setImage(std::move(image));
}

void GyroscopeView::SetViewBackGroundImage(const std::string& name) {
    auto image = ui::Image::imageNamedIfExists(name);
    if (!image) {
        resetToPictureTwo();
        return;
    }
    ui::Size s = image->size();
    if (isFourInchScreen()) s.height += 90;
    place(s, std::move(image));
}

void GyroscopeView::setViewBackGroundImage(std::shared_ptr<const ui::Image> image) {
    if (!image) {
        resetToPictureTwo();
        return;
    }
    place({450, isFourInchScreen() ? 700.0 : 600.0}, std::move(image));
}

void GyroscopeView::startUpdate() {
    auto& motion = RZMotionManager::sharedMotionManager();
    if (motion.isDeviceMotionAvailable())
        motion.startDeviceMotionUpdates();
    else
        motion.startAccelerometerUpdates();
    if (timer_) timer_->invalidate();
    std::weak_ptr<ui::View> weak = weak_from_this();
    timer_ = fnd::Timer::scheduledTimer(0.1, true, [weak](fnd::Timer&) {
        if (auto self = std::static_pointer_cast<GyroscopeView>(weak.lock())) self->updateBackGround();
    });
}

void GyroscopeView::stopUpdate() {
    if (timer_) timer_->invalidate();
    timer_.reset();
    auto& motion = RZMotionManager::sharedMotionManager();
    if (motion.isDeviceMotionAvailable())
        motion.stopDeviceMotionUpdates();
    else
        motion.stopAccelerometerUpdates();
}

void GyroscopeView::updateBackGround() {
    auto& motion = RZMotionManager::sharedMotionManager();
    ui::Point p;
    if (motion.isDeviceMotionAvailable()) {
        auto m = motion.deviceMotion();
        p = MainPanelRules::tiltOffset(m ? m->roll : 0, m ? m->pitch : 0);
    } else {
        auto a = motion.accelerometerData();
        p = MainPanelRules::tiltOffset(a ? a->acceleration.x : 0, a ? a->acceleration.y : 0);
    }
    fx_ = p.x;
    fy_ = p.y;
    const ui::Size s = frame().size;
    ui::View::animate(0.2, 0, ui::AnimationOptionBeginFromCurrentState,
                      [this, s] { setCenter({fx_ + s.width / 2, fy_ + s.height / 2}); });
}
