#pragma once
// The base of the vault's list screens: a BaseListView with its table, the rows' model objects in
// display order (one section, one row each), the main bottom button, a guide picture in the
// table's place while the list is empty, and a flag other screens set when the list must reload.
#include <any>
#include <memory>
#include <vector>

#include "UI/TableView.h"
#include "ZadiviDav/Controllers/BasicViewController.h"

class BaseListView;

class SafeBoxTableViewController : public BasicViewController, public ui::TableViewDataSource, public ui::TableViewDelegate {
public:
    SafeBoxTableViewController();
    ~SafeBoxTableViewController() override;
    std::string className() const override { return "SafeBoxTableViewController"; }

    BaseListView& listView();
    ui::Button& btnBtm() const { return *btnBtm_; }
    std::vector<std::any>& items() { return items_; }
    bool dataChanged() const { return dataChanged_; }
    void setDataChange(bool changed) { dataChanged_ = changed; }

    void loadView() override;
    void viewDidLoad() override;

    void showGuideImage();
    void hideGuideImage();
    // Fills a cell from a model object; the subclasses' work.
    virtual void setCell(ui::TableViewCell& cell, const std::any& data);

    int numberOfRowsInSection(ui::TableView&, int section) override;
    std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView&, ui::IndexPath indexPath) override;

private:
    std::shared_ptr<BaseListView> baseListView_;
    std::shared_ptr<ui::Button> btnBtm_;
    std::vector<std::any> items_;
    bool dataChanged_ = false;
};
