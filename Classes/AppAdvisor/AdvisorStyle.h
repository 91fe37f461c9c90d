#pragma once
// What the advisor's screens share: their colours (greys, orange and green darkened from the
// design's shades until text in them reads at 4.5:1 on the page), texts by key, the star rating
// of a half-star score, toasts, the network-error panel and a few lookups.
#include <array>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "UI/Color.h"
#include "UI/Geometry.h"

namespace ui {
class Button;
class Control;
class Label;
class NavigationController;
class TableView;
class TableViewCell;
class View;
class ViewController;
}  // namespace ui

namespace advisor {

ui::Color pageBackground();  // 0.93, 0.97, 0.98
ui::Color darkGrey();        // 0.2
ui::Color grey();            // for texts: 0.42 (0.53 does not read on the page)
ui::Color lightGrey();       // 0.97
ui::Color orange();          // 176, 86, 0 (237, 128, 1 does not read on white)
ui::Color green();           // 30, 120, 10 (61, 189, 14 does not read on white)

std::string text(std::string_view key);
// The rating drawn by five stars from a score in half stars: 1 full, 2 half, 3 empty, in order.
std::array<int, 5> starLevels(int score);
// The 4-inch screen (568 points high).
bool fourInch();
// Whether the user takes part in the usage-experience programme ("KeyJoinUserExperience").
bool joinsUserExperience();
// A toast with the text, gone after 2.5 seconds.
void showToast(ui::View& in, const std::string& text);
// The error panel of the lists: the "network_error" picture, "Net work error" and "Tap to refresh";
// a touch runs `tapped`.
std::shared_ptr<ui::Control> makeNetworkErrorPanel(const ui::Rect& frame, std::function<void()> tapped);
// A clear label of the system font at that size, in that colour.
std::shared_ptr<ui::Label> makeLabel(double size, const ui::Color& colour, const ui::Rect& frame = {});
// Places a one-line label at (x, y), as wide as its text; returns its right edge.
double placeLabel(ui::Label& label, double x, double y);
// The one row of an empty list: "NoData" in grey, centred, not selectable.
std::shared_ptr<ui::TableViewCell> noDataCell(ui::TableView& table);
// The green download button: its word is the string table's "DownloadData", drawn white beside the
// arrow picture over the plain body, so that it reads in the phone's language and the screen check
// sees it.
void styleDownloadButton(ui::Button& button);
// The navigation controller of a screen, or of the screen it belongs to.
ui::NavigationController* navigationOf(ui::ViewController* screen);
// Opens the details screen of an application on that navigation controller, animated.
void pushDetails(ui::NavigationController* nav, int appId);
// Opens the search on that navigation controller, animated.
void pushSearch(ui::NavigationController* nav);

}  // namespace advisor
