#pragma once
// The winning records, oldest first, a 95-point row each with the activity's title and the time
// of the win; a row opens the record.
#include <memory>
#include <string>
#include <vector>

#include "DeviceCare/WinningInfo.h"
#include "UI/TableView.h"
#include "UI/ViewController.h"

class WinningHistoryViewController : public ui::ViewController, ui::TableViewDataSource, ui::TableViewDelegate {
public:
    enum CellTag { kTitleTag = 101, kDateTag = 102, kLogoTag = 103 };

    WinningHistoryViewController();
    ~WinningHistoryViewController() override;
    std::string className() const override { return "WinningHistoryViewController"; }

    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

    // A record's time as the list and the detail show it: medium date and time in the locale.
    static std::string dateText(fnd::Date date);

    const std::vector<WinningInfo>& records() const { return records_; }
    ui::TableView& tableView() const { return *tableView_; }

    int numberOfRowsInSection(ui::TableView&, int) override { return int(records_.size()); }
    std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView&, ui::IndexPath indexPath) override;
    std::optional<double> heightForRowAtIndexPath(ui::TableView&, ui::IndexPath) override { return 95; }
    void didSelectRowAtIndexPath(ui::TableView&, ui::IndexPath indexPath) override;

private:
    std::vector<WinningInfo> records_;
    std::shared_ptr<ui::TableView> tableView_;
};
