#include "HomePanel/MetroBackgroundController.h"

#include "AppShell/Configuration.h"
#include "Foundation/FileManager.h"
#include "Foundation/Sandbox.h"
#include "HomePanel/CameraView.h"
#include "HomePanel/GyroscopeView.h"
#include "HomePanel/MainPanelRules.h"
#include "UI/Image.h"

std::string MetroBackgroundController::userImagePath() {
    return fnd::path::join(fnd::path::join(fnd::Sandbox::library(), "MainPanelBackground"), "UserImage.jpg");
}

void MetroBackgroundController::viewDidLoad() {
    const ui::Rect b = view()->bounds();
    gyroscopeView_ = std::make_shared<GyroscopeView>(b);
    view()->addSubview(gyroscopeView_);
    setBackgroundImage();
    cameraView_ = std::make_shared<CameraView>(b);
    view()->addSubview(cameraView_);
}

void MetroBackgroundController::setBackgroundImage() {
    const fnd::Value tag = Configuration::objectForKey("KeyMainPanelBackImageTag");
    const std::string text = tag.isString() ? tag.asString() : tag.isNumber() ? std::to_string(tag.asInt()) : "";
    long number = 0;
    try {
        number = text.empty() ? 0 : std::stol(text);
    } catch (...) {
        number = 0;
    }
    if (number >= 3) {
        const std::string folder = fnd::path::deletingLastComponent(userImagePath());
        if (!fnd::FileManager::fileExists(folder)) fnd::FileManager::createDirectory(folder, false);
        gyroscopeView_->setViewBackGroundImage(ui::Image::imageWithContentsOfFile(userImagePath()));
    } else {
        gyroscopeView_->SetViewBackGroundImage("MainPanelBackground_" + text + ".jpg");
    }
}

void MetroBackgroundController::startUpdateBackground() {
    view();
    switch (MainPanelRules::backgroundType()) {
    case 1:
        cameraView_->setHidden(false);
        gyroscopeView_->setHidden(true);
        cameraView_->openCamera();
        break;
    case 0:
        cameraView_->setHidden(true);
        gyroscopeView_->setHidden(false);
        setBackgroundImage();
        if (MainPanelRules::isBackgroundMotionOn())
            gyroscopeView_->startUpdate();
        else
            gyroscopeView_->stopUpdate();
        break;
    default: break;
    }
}

void MetroBackgroundController::stopUpdateBackground() {
    if (!isViewLoaded()) return;
    gyroscopeView_->stopUpdate();
    cameraView_->closeCamera();
}
