#pragma once
// The value row of the traffic screens: a name, a value and a unit filled from the traffic
// recorder (or the warning manager) by section and row kind.
#include <memory>
#include <string>

#include "UI/TableViewCell.h"

namespace ui {
class Label;
}

class NumSettingCell : public ui::TableViewCell {
public:
    // A new row as the value-row file lays it out: "NumSettingCell" or "NumSettingPercentCell";
    // null for another identifier.
    static std::shared_ptr<NumSettingCell> loadFromInterface(const std::string& reuseIdentifier);

    explicit NumSettingCell(const std::string& reuseIdentifier);
    std::string className() const override { return "NumSettingCell"; }

    int sectionType() const { return sectionType_; }
    void setSectionType(int t) { sectionType_ = t; }  // set before the row kind
    int cellType() const { return cellType_; }
    // Stores the kind, gives the row the disclosure arrow and fills the labels.
    void setCellType(int t);

    ui::Label& nameLabel() const { return *nameLabel_; }
    ui::Label& valueLabel() const { return *valueLabel_; }
    ui::Label& unitLabel() const { return *unitLabel_; }
    ui::Label& noSetLabel() const { return *noSetLabel_; }

private:
    int sectionType_ = 0, cellType_ = 0;
    std::shared_ptr<ui::Label> nameLabel_, valueLabel_, unitLabel_, noSetLabel_;
};

// The text a number entry starts with for a row showing `shown`: trailing zeros after the point
// and a point at either end go ("12.50" gives "12.5", "3.00" gives "3").
std::string numberEntryStartText(const std::string& shown);
// An entered text as a value row shows it: rounded to hundredths, "%.2f", and "0" for zero.
std::string numberEntryShownValue(const std::string& text);

class AlertTexttDelegate;
// Opens a number entry on a row (none: an empty one): its shown value as the start, its name as
// the title, bounds 0 to 100 for whole numbers.
void showNumberEntry(const NumSettingCell* cell, bool wholeNumbers, AlertTexttDelegate* delegate);
