#pragma once
// A list of the backup data types (TransferTypeConfigration.plist), one row a type. The backup
// and restore pickers and the history's type list build on it.
#include <memory>
#include <optional>
#include <string>

#include "Foundation/Value.h"
#include "UI/IndexPath.h"
#include "UI/TableView.h"
#include "UI/ViewController.h"

class DSTypeListViewController : public ui::ViewController, public ui::TableViewDataSource, public ui::TableViewDelegate {
public:
    // What happens to a tapped row's selection.
    enum ClearsSelection { kClearsAtOnce = 0, kClearsOnAppear = 1 };

    explicit DSTypeListViewController(ui::TableViewStyle style = ui::TableViewStyle::Grouped);
    ~DSTypeListViewController() override;
    std::string className() const override { return "DSTypeListViewController"; }

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

    int numberOfRowsInSection(ui::TableView&, int section) override;
    std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView&, ui::IndexPath indexPath) override;
    void didSelectRowAtIndexPath(ui::TableView&, ui::IndexPath indexPath) override;

    ui::TableView& table() const { return *table_; }
    int clearsSelectionTime = kClearsAtOnce;
    std::optional<ui::IndexPath> lastSeletedIndex() const { return lastSeletedIndex_; }

    // The type list's rows, and the one at a row (null past the end).
    static const fnd::Array& typeRows();
    static const fnd::Value& typeRow(int row);
    // A row's type number ("ID").
    static int typeIdAt(int row);
    // A localised text of a type's row ("Title", "Description", ...).
    static std::string typeText(const fnd::Value& row, const char* key);

protected:
    // Puts another table in the base's place (the pickers' own layout).
    void setTable(std::shared_ptr<ui::TableView> table) { table_ = std::move(table); }
    std::shared_ptr<ui::TableView> tablePtr() const { return table_; }

private:
    std::shared_ptr<ui::TableView> table_;
    std::optional<ui::IndexPath> lastSeletedIndex_;
};
