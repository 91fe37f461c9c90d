#pragma once
// The look the traffic screens share: the figures' two status colours, the styling of their
// tables and cells, and their bar's back button.
#include <functional>
#include <memory>

namespace ui {
class Button;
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

// The green "  Back" button of the bar's left slot (50 x 29 at 5, 7).
std::shared_ptr<ui::Button> backButton(std::function<void()> action);

}  // namespace trafficlook
