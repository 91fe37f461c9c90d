#pragma once
// A screen with a table of titled text-field rows: one section, one row a title by default, each
// row a new UCStepViewCell whose background picture follows its place in the section.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "AccountCentre/UCWebServiceController.h"
#include "UI/TableView.h"
#include "UI/TextField.h"

class UCStepViewCell;

class UCListViewController : public UCWebServiceController,
                             public ui::TableViewDataSource,
                             public ui::TextFieldDelegate {
public:
    std::string className() const override { return "UCListViewController"; }
    void viewDidLoad() override;

    // The row titles (localised texts), as the screen gives them; the base gives none. Loading the
    // view stores them; a screen whose rows change stores them again.
    virtual std::vector<std::string> arrayTxtfIndicators() const { return {}; }
    const std::vector<std::string>& storedTxtfIndicators() const { return txtfIndicators_; }
    void setArrayTxtfIndicators(std::vector<std::string> titles) { txtfIndicators_ = std::move(titles); }

    // The weak passwords of the bundle's list (UserCenterResources.bundle/WeakPassword, UTF-8,
    // separated by ","); nothing when the list is missing, and then no password counts as weak.
    static std::optional<std::vector<std::string>> getWeakPasswords();
    static bool isWeakPassword(const std::string& password);

    int numberOfRowsInSection(ui::TableView& table, int section) override;
    std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView& table, ui::IndexPath indexPath) override;

    // The text typed in the row's field; empty when the row has no cell.
    static std::string fieldText(ui::TableView& table, ui::IndexPath indexPath);
    static UCStepViewCell* cellAt(ui::TableView& table, ui::IndexPath indexPath);

protected:
    // Makes the table a form's: this screen its source, clear, without separators or scrolling,
    // with rows of the cell's height.
    void dressFormTable(ui::TableView& table);
    // Which stored title a row shows: by default the row's number.
    virtual std::size_t indicatorIndex(ui::IndexPath indexPath) const { return std::size_t(indexPath.row); }

private:
    std::vector<std::string> txtfIndicators_;
};
