/*
 * Gives the traffic screens their colours and clears the backgrounds of tables and cells, so that
 * what lies behind them shows. Both cell functions start from one shared clearing step and then
 * set the detail text and the selection, each in its own way.
 */
#include "NetworkTraffic/Screens/TrafficLook.h"

#include "UI/Image.h"
#include "UI/ImageView.h"
#include "UI/Label.h"
#include "UI/TableView.h"
#include "UI/TableViewCell.h"

namespace trafficlook {

ui::Color warningColor() { return ui::Color(1.0, 150 / 255.0, 1 / 255.0); }
ui::Color normalColor() { return ui::Color(62 / 255.0, 156 / 255.0, 0); }
ui::Color detailTextNormalColor() { return ui::Color::black(); }
ui::Color screenBackground() { return ui::Color::rgb255(243, 246, 247); }

void themeTableView(ui::TableView& table) {
    table.setBackgroundColor(ui::Color::clear());
    table.separatorStyle = ui::TableViewCellSeparatorStyle::None;
}

namespace {
// A cell may lack a label or an accessory view, so each is checked before use.
void clearContent(ui::TableViewCell& cell) {
    cell.setBackgroundColor(ui::Color::clear());
    cell.contentView().setBackgroundColor(ui::Color::clear());
    if (auto* l = cell.textLabel()) l->setBackgroundColor(ui::Color::clear()), l->setTextColor(ui::Color::black());
    if (auto a = cell.accessoryView()) a->setBackgroundColor(ui::Color::clear());
}
}  // namespace

void themePlainTableViewCell(ui::TableViewCell& cell) {
    clearContent(cell);
    if (auto* l = cell.detailTextLabel()) l->setBackgroundColor(ui::Color::clear()), l->setTextColor(ui::Color::black());
    auto selected = std::make_shared<ui::ImageView>(ui::Rect(10, 0, 300, 44));
    // Caps of 10 keep the image's left and top edges unstretched while it fills the 300 by 44
    // view.
    selected->setImage(ui::Image::imageNamed("tabview_middle_click.png")->stretchableImage(10, 10));
    cell.setSelectedBackgroundView(selected);
}

void themeGroupedTableViewCell(ui::TableViewCell& cell) {
    clearContent(cell);
    // Relies on the built-in grey selection and sets no selected background view.
    cell.selectionStyle = ui::TableViewCellSelectionStyle::Gray;
    if (auto* l = cell.detailTextLabel()) l->setBackgroundColor(ui::Color::clear()), l->setTextColor(ui::Color::lightGray());
}

}  // namespace trafficlook
