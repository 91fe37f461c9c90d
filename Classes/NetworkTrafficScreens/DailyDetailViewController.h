#pragma once
// One day's traffic of one kind hour by hour, with the day's total, the day's calibration as a row
// of its own, and a bar button that opens the day's usage map.
#include <cstdint>
#include <memory>
#include <vector>

#include "Foundation/Value.h"
#include "NetworkTraffic/TrafficAtLocation.h"
#include "UI/AlertView.h"
#include "UI/TableView.h"
#include "UI/ViewController.h"

namespace ui {
class Label;
}

class DailyDetailViewController : public ui::ViewController,
                                  public ui::TableViewDataSource,
                                  public ui::TableViewDelegate,
                                  public ui::AlertViewDelegate {
public:
    // An hour with traffic.
    struct HourlyHistoryRow {
        fnd::Date date;
        std::int64_t wwanUsage = 0, wifiUsage = 0;
    };

    ~DailyDetailViewController() override;
    std::string className() const override { return "DailyDetailViewController"; }

    // Inputs, set before the screen shows.
    fnd::Date showDate;
    int dataType = 0;  // 0 mobile data, 1 Wi-Fi
    std::vector<HourlyHistoryRow> dataArray;
    std::int64_t dayUsage = 0;
    std::int64_t justify = 0;
    std::int64_t justifyFromValue = 0;  // -1: the calibration set the day's use outright
    fnd::Date justifyDate;
    bool hasLocation = false;
    std::vector<TrafficAtLocation> locationList;

    void clickLocation();
    void clickBack();
    static std::string hourAndMinuteFromDate(fnd::Date date);
    // The label of the hour row dated `date`: the wall-clock span the row holds, "HH:mm --- HH:mm".
    static std::string hourSpanFromDate(fnd::Date date);

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;

    int numberOfRowsInSection(ui::TableView&, int) override;
    std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView& table, ui::IndexPath ip) override;
    std::optional<double> heightForRowAtIndexPath(ui::TableView&, ui::IndexPath) override { return 44; }

    ui::TableView& hourlyUsageTableView() const { return *hourlyUsageTableView_; }
    ui::Label& dayUsageLabel() const { return *dayUsageLabel_; }
    ui::Label& dayUsageUnitLabel() const { return *dayUsageUnitLabel_; }

private:
    std::shared_ptr<ui::TableView> hourlyUsageTableView_;
    std::shared_ptr<ui::Label> dayUsageLabel_, dayUsageUnitLabel_;
    std::weak_ptr<ui::AlertView> alert_;
};
