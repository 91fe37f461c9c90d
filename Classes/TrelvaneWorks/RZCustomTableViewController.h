#pragma once
// A controller that owns one table below the bar area and answers it with empty defaults;
// subclasses override the table operations.
#include <memory>

#include "UI/TableView.h"
#include "UI/ViewController.h"

class RZCustomTableViewController : public ui::ViewController, public ui::TableViewDataSource, public ui::TableViewDelegate {
public:
    explicit RZCustomTableViewController(ui::TableViewStyle style);
    ~RZCustomTableViewController() override;
    std::string className() const override { return "RZCustomTableViewController"; }

    void loadView() override;
    int numberOfRowsInSection(ui::TableView& table, int section) override;
    std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView& table, ui::IndexPath indexPath) override;
    void didSelectRowAtIndexPath(ui::TableView& table, ui::IndexPath indexPath) override;

    const std::shared_ptr<ui::TableView>& tableView() const { return tableView_; }
    void setTableView(std::shared_ptr<ui::TableView> table) { tableView_ = std::move(table); }

private:
    std::shared_ptr<ui::TableView> tableView_;
};
