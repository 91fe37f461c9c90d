#pragma once
// What the backup screens share: their look (view colour, header panel, panel tables) and the
// pieces of their background jobs (the type numbers, managers made from the type list, the
// traffic line, usage counts, hops to the main queue).
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "Foundation/Value.h"
#include "UI/Color.h"
#include "UI/Geometry.h"

namespace ui {
class ImageView;
class TableView;
class TableViewDataSource;
class TableViewDelegate;
class View;
class ViewController;
}  // namespace ui
class DSDataManager;
class DSDataManagerDelegate;

namespace dslook {
ui::Color viewBackground();
// "anquanbeifen_bg.png" behind a panel of rows, `height` high.
std::shared_ptr<ui::ImageView> panelBackground(double height);
// The table of a panel: plain, clear, no separators, no scrolling.
std::shared_ptr<ui::TableView> panelTable(const ui::Rect& frame, double rowHeight);
// Whether the calendar count is running now.
bool calendarCountRunning();
// The backup screens' panel: a table of `rows` rows over the header image, both added to `view`.
struct Panel {
    std::shared_ptr<ui::TableView> table;
    std::shared_ptr<ui::ImageView> background;
};
Panel addPanel(ui::View& view, int rows, double rowHeight, ui::TableViewDataSource* source, ui::TableViewDelegate* delegate);
}  // namespace dslook

namespace dsjob {
inline constexpr int kContacts = 1, kCalendar = 8;

// A manager of the type's "DataManagerClass", set up for one read or restore; null when the type
// has no row or its class is no data manager.
std::shared_ptr<DSDataManager> managerForType(int type, DSDataManagerDelegate* delegate, const char* desKey);
// Restores one downloaded item ("Type", "Data") through its type's manager and adds its line to
// the text: the manager's own on success, else `failureFormat` filled with the type's title.
// True when the item was restored.
bool restoreItem(const fnd::Value& item, DSDataManagerDelegate* delegate, std::string& text, const char* failureFormat);
// Kilobytes as the result lines show traffic: truncated, but 1 for any traffic under 1 KB.
std::uint64_t trafficKilobytes(std::int64_t bytes);
// Appends "消耗流量：%lluK".
void appendTrafficLine(std::string& text, std::int64_t bytes);
// Whether the app may write the type's data on the device now (the address book for contacts,
// the calendars for the calendar); other types always.
bool typeAuthorized(const ui::ViewController& vc, int type);
// Counts a usage event when the user takes part in the usage programme.
void countIfJoined(int event);
// Runs the block on the main queue, later.
void onMain(std::function<void()> block);
}  // namespace dsjob
