// A screen only the tests reach (--test-screen traffic-history): in the app's navigation controller,
// buttons that open the month history of mobile data, today's day detail and the warning frequency,
// each made anew so that it reads what was recorded up to the tap.
#include <memory>

#include "NetworkTraffic/DateUtil.h"
#include "NetworkTraffic/IFDataBase.h"
#include "NetworkTraffic/IFDataMgr.h"
#include "NetworkTrafficScreens/AlarmFrequencyViewController.h"
#include "NetworkTrafficScreens/DailyDetailViewController.h"
#include "NetworkTrafficScreens/DataUsageHistoryViewController.h"
#include "Store/ManagedObject.h"
#include "Simulator.h"
#include "TrelvaneWorks/NavigationController.h"
#include "UI/Button.h"
#include "UI/Font.h"
#include "UI/Image.h"
#include "UI/NavigationBar.h"

namespace {

// Offers three traffic screens from one page, each button holding a function that builds its
// screen at the tap and pushes it. The history and warning screens are pushed with little or no
// setup, while the day detail is filled here from the recorder before it is shown. The page relies
// on the navigation controller it is registered inside, both for pushing and for its title.
class TrafficHistoryLauncher : public ui::ViewController {
    void addButton(const std::string& title, double y, std::function<std::shared_ptr<ui::ViewController>()> make) {
        auto open = std::make_shared<ui::Button>(ui::Rect(60, y, 200, 45));
        open->setBackgroundImage(ui::Image::imageNamed("light_green_button.png")->stretchableImage(10, 0));
        open->setTitle(title);
        open->setTitleColor(ui::Color::whiteColor());
        open->titleLabel().setFont(ui::Font::boldSystemFontOfSize(17));
        // The maker is captured by value because the button keeps the action long after this call
        // returns. With no navigation controller it isn't even called, so no screen is built.
        open->addTarget(this, [this, make] {
            if (auto* nav = navigationController()) nav->pushViewController(make(), true);
        }, ui::ControlEventTouchUpInside);
        view()->addSubview(open);
    }

public:
    std::string className() const override { return "TrafficHistoryLauncher"; }
    void viewDidLoad() override {
        view()->setBackgroundColor(ui::Color::whiteColor());
        addButton("Month history", 60, [] {
            auto history = std::make_shared<DataUsageHistoryViewController>();
            history->setDataType(0);
            return history;
        });
        addButton("Day detail", 130, [] { return todaysDetail(); });
        addButton("Warning frequency", 200, [] { return std::make_shared<AlarmFrequencyViewController>(); });
    }

    // Today's mobile data hour by hour, as the recorder has it.
    static std::shared_ptr<ui::ViewController> todaysDetail() {
        IFDataMgr& recorder = IFDataMgr::sharedObject();
        auto detail = std::make_shared<DailyDetailViewController>();
        // Set before the queries below, which take the day from it, so the hours and the locations
        // belong to the same date.
        detail->showDate = DateUtil::getDateForCurrentTimeZone();
        // One entry per summary, in the recorder's order: its date, then mobile, then Wi-Fi
        // traffic. A day without summaries leaves the array empty.
        for (auto& hour : recorder.summariesForDay(detail->showDate))
            detail->dataArray.push_back({hour->valueForKey("date").asDate(), IFDataBase::wwanTraffic(hour),
                                         IFDataBase::wifiTraffic(hour)});
        // The day's total is asked of the recorder separately, not summed from the hours above.
        detail->dayUsage = recorder.trafficUsageToday(0);
        detail->locationList = recorder.locationSummariesForDay(detail->showDate, 0);
        detail->hasLocation = !detail->locationList.empty();
        detail->navigationItem().setHidesBackButton(true);
        return detail;
    }

    void viewWillAppear(bool animated) override {
        ui::ViewController::viewWillAppear(animated);
        // Set at each appearance, so the title is right again after a pushed screen is popped. The
        // cast is needed because setTitle is called on the app's own controller type; under
        // another kind the title is left alone.
        if (auto* nav = dynamic_cast<NavigationController*>(navigationController())) nav->setTitle("Traffic");
    }
};

// Wrapping the launcher in the controller here is what gives its buttons something to push onto.
const bool trafficHistoryRegistered = [] {
    Simulator::addTestScreen("traffic-history", [] {
        return std::make_shared<NavigationController>(std::make_shared<TrafficHistoryLauncher>());
    });
    return true;
}();

}  // namespace
