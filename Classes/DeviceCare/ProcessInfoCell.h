#pragma once
// A process row of the value style with the process id between its name and its detail: the name
// 150 wide and shrunk to fit, the id 100 wide centred from 10 points before the name's end, the
// detail 70 wide centred after it.
#include <memory>

#include "UI/TableViewCell.h"

namespace ui {
class Label;
}

class ProcessInfoCell : public ui::TableViewCell {
public:
    // Of the value style whatever style is asked for.
    ProcessInfoCell(ui::TableViewCellStyle style, const std::string& reuseIdentifier);
    std::string className() const override { return "ProcessInfoCell"; }

    ui::Label& pidLabel() const { return *pidLabel_; }
    void layoutSubviews() override;

private:
    std::shared_ptr<ui::Label> pidLabel_;
};
