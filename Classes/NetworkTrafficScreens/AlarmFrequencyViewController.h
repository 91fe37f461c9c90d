/*
 * Declares a table screen that acts as its own data source and delegate and offers a single choice
 * of warning period.
 */
#pragma once
// How often the traffic warning may repeat: every 1 to 7 days, or never.
#include <memory>

#include "UI/TableView.h"
#include "UI/ViewController.h"

class AlarmFrequencyViewController : public ui::ViewController,
                                     public ui::TableViewDataSource,
                                     public ui::TableViewDelegate {
public:
    ~AlarmFrequencyViewController() override;
    std::string className() const override { return "AlarmFrequencyViewController"; }

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void popMe();

    // Seven day rows plus the one for never. The number has to agree with the row tests in the
    // .cpp, which treat index 7 as the last.
    int numberOfRowsInSection(ui::TableView&, int) override { return 8; }
    std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView& table, ui::IndexPath ip) override;
    void didSelectRowAtIndexPath(ui::TableView& table, ui::IndexPath ip) override;

    // Valid only after viewDidLoad(), which creates the table.
    ui::TableView& myTableView() const { return *myTableView_; }

private:
    std::shared_ptr<ui::TableView> myTableView_;
};
