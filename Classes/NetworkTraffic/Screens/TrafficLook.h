#pragma once
// The look the traffic screens share: the figures' two status colours and the styling of their
// tables and cells.
namespace ui {
class Color;
class TableView;
class TableViewCell;
}  // namespace ui

namespace trafficlook {

ui::Color warningColor();          // orange: a limit reached
ui::Color normalColor();           // green
ui::Color detailTextNormalColor(); // black
ui::Color screenBackground();
// Clear background, no background view, no separator lines.
void themeTableView(ui::TableView& table);
// Clear content, black texts, the pale green selection.
void themePlainTableViewCell(ui::TableViewCell& cell);
// Clear content, grey selection, black text and light grey detail.
void themeGroupedTableViewCell(ui::TableViewCell& cell);

}  // namespace trafficlook
