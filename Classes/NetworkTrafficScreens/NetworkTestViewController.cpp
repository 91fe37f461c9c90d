/*
 * Creates the speed meter when the view loads and detaches from it before the screen is destroyed.
 */
#include "NetworkTrafficScreens/NetworkTestViewController.h"

NetworkTestViewController::~NetworkTestViewController() {
    if (speedCalc_) speedCalc_->setDelegate(nullptr);
}

void NetworkTestViewController::viewDidLoad() {
    ui::ViewController::viewDidLoad();
    speedCalc_ = std::make_unique<URLSpeedCalcWrap>();
    speedCalc_->setDelegate(this);
}
