#pragma once
// The rows of the list and history screens: a cell with the selected background, a separator
// line and grey labels found again by tag; a swipe's delete button covers some of them.
#include <initializer_list>
#include <memory>
#include <string>

#include "UI/Color.h"
#include "UI/Geometry.h"
#include "UI/IndexPath.h"
#include "UI/TableViewCell.h"

namespace ui {
class Label;
class TableView;
}  // namespace ui

class CIRowCell {
public:
    struct LabelSpec {
        int tag;
        ui::Rect frame;
        double fontSize;
        bool rightAligned;
        ui::Color colour;
        bool userData = false;  // a number, name or place of the user's, which may be cut
    };
    static std::shared_ptr<ui::TableViewCell> make(ui::TableViewCellStyle style, const std::string& identifier,
                                                   const ui::Rect& separator, int separatorCaps,
                                                   std::initializer_list<LabelSpec> labels);
    static ui::Label* label(ui::TableViewCell& cell, int tag);
    // The row's labels of those tags hide while the row shows its delete button.
    static void setLabelsHidden(ui::TableView& table, ui::IndexPath row, std::initializer_list<int> tags, bool hidden);
};
