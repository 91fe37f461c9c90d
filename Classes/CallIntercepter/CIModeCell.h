#pragma once
// A row of the mode table, 55 points high: check box, icon, title and detail. It has no
// behaviour of its own; the mode screen fills its parts.
#include <memory>
#include <string>

#include "UI/TableViewCell.h"

namespace ui {
class ImageView;
class Label;
}  // namespace ui

class CIModeCell : public ui::TableViewCell {
public:
    explicit CIModeCell(const std::string& reuseIdentifier);
    std::string className() const override { return "CIModeCell"; }

    std::shared_ptr<ui::ImageView> imgVCheckBox, imgVIcon;
    std::shared_ptr<ui::Label> lblTitle, lblDetail;
};
