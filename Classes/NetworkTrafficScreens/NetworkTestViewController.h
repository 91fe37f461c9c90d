#pragma once
// The speed meter's screen: owns a meter with itself as delegate while its view lives, and shows
// nothing of the measurements.
#include <memory>

#include "NetworkTraffic/URLSpeedCalcWrap.h"
#include "UI/ViewController.h"

class NetworkTestViewController : public ui::ViewController, public SpeedCalcDelegate {
public:
    ~NetworkTestViewController() override;
    std::string className() const override { return "NetworkTestViewController"; }
    void viewDidLoad() override;
    const std::unique_ptr<URLSpeedCalcWrap>& speedCalc() const { return speedCalc_; }

    void speedCalcConnectionError() override {}
    void speedCalcDidFailWithError(const std::optional<net::Error>&) override {}
    void networkSpeed(const std::vector<double>&, bool) override {}

private:
    std::unique_ptr<URLSpeedCalcWrap> speedCalc_;
};
