// A screen only the tests reach (--test-screen traffic-history): the month history of mobile data
// in the app's navigation controller, opened anew by a button so that it reads what was recorded
// up to the tap.
#include <memory>

#include "NetworkTraffic/Screens/DataUsageHistoryViewController.h"
#include "Simulator.h"
#include "TrelvaneWorks/NavigationController.h"
#include "UI/Button.h"
#include "UI/Font.h"
#include "UI/Image.h"

namespace {

class TrafficHistoryLauncher : public ui::ViewController {
public:
    std::string className() const override { return "TrafficHistoryLauncher"; }
    void viewDidLoad() override {
        view()->setBackgroundColor(ui::Color::whiteColor());
        auto open = std::make_shared<ui::Button>(ui::Rect(60, 120, 200, 45));
        open->setBackgroundImage(ui::Image::imageNamed("light_green_button.png")->stretchableImage(10, 0));
        open->setTitle("Month history");
        open->setTitleColor(ui::Color::whiteColor());
        open->titleLabel().setFont(ui::Font::boldSystemFontOfSize(17));
        open->addTarget(this, [this] {
            auto history = std::make_shared<DataUsageHistoryViewController>();
            history->setDataType(0);
            if (auto* nav = navigationController()) nav->pushViewController(history, true);
        }, ui::ControlEventTouchUpInside);
        view()->addSubview(open);
    }
    void viewWillAppear(bool animated) override {
        ui::ViewController::viewWillAppear(animated);
        if (auto* nav = dynamic_cast<NavigationController*>(navigationController())) nav->setTitle("Traffic");
    }
};

const bool registered = [] {
    Simulator::addTestScreen("traffic-history", [] {
        return std::make_shared<NavigationController>(std::make_shared<TrafficHistoryLauncher>());
    });
    return true;
}();

}  // namespace
