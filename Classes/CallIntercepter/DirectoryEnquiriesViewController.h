#pragma once
// Directory enquiries: the area enquiry and five yellow-page lists.
#include <memory>
#include <string>
#include <vector>

#include "UI/TableView.h"
#include "UI/ViewController.h"

class DirectoryEnquiriesViewController : public ui::ViewController,
                                         public ui::TableViewDataSource,
                                         public ui::TableViewDelegate {
public:
    ~DirectoryEnquiriesViewController() override;
    std::string className() const override { return "DirectoryEnquiriesViewController"; }
    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

    int numberOfRowsInSection(ui::TableView&, int) override { return int(listData.size()); }
    std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView&, ui::IndexPath indexPath) override;
    std::optional<double> heightForRowAtIndexPath(ui::TableView&, ui::IndexPath) override { return 60; }
    void didSelectRowAtIndexPath(ui::TableView&, ui::IndexPath indexPath) override;

    // The six localised row titles.
    std::vector<std::string> listData;
    ui::TableView& tableView() const { return *tableView_; }

private:
    std::shared_ptr<ui::TableView> tableView_;
};
