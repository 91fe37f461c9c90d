#pragma once
// The common look of the traffic screens: the two status colours of the figures, table and cell
// styling, the disclosure arrow and a few ready-made images and bar buttons.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "UI/Color.h"

namespace ui {
class ActionSheet;
class BarButtonItem;
class Button;
class ImageView;
class TableView;
class TableViewCell;
class View;
}  // namespace ui

class ThemeManager {
public:
    static ThemeManager& sharedThemeManager();

    static ui::Color backgroundColor();
    static ui::Color warningColor();  // orange: a limit reached
    static ui::Color normalColor();   // green: within limits
    static ui::Color detailTextNormalColor();

    static void themeTableView(ui::TableView& table);
    static void themePlainTableViewCell(ui::TableViewCell& cell);
    // Every position (0 top, 1 middle, 2 bottom, 3 single) is styled alike.
    static void themeGroupedTableViewCell(ui::TableViewCell& cell, int position);

    static std::shared_ptr<ui::ImageView> tableViewCellAccessoryDisclosureIndicator();
    static std::shared_ptr<ui::ImageView> tableViewPlainCellSelectedBackgroundView();
    static std::shared_ptr<ui::ImageView> tableViewPlainCellBackgroundView();
    // Positions 0 to 3; any other gives an image view without an image.
    static std::shared_ptr<ui::ImageView> tableViewGroupedCellBackgroundView(int position);
    static std::shared_ptr<ui::ImageView> tableViewGroupedCellSelectedBackgroundView(int position);
    static std::shared_ptr<ui::View> tableViewCellSelectedBackgroundView();
    static std::shared_ptr<ui::ImageView> tableViewCellAccessoryCheckmarkOn();
    static std::shared_ptr<ui::ImageView> tableViewCellAccessoryCheckmarkOff();

    std::vector<std::string> tabBarImages() const;
    std::shared_ptr<ui::BarButtonItem> createBarButtonItem(const std::string& title, const void* target,
                                                           std::function<void()> action) const;
    std::shared_ptr<ui::BarButtonItem> createDoneButtonItemForTarget(const void* target, std::function<void()> action) const;
    std::shared_ptr<ui::BarButtonItem> createBackButtonItemForTarget(const void* target, std::function<void()> action) const;

private:
    ThemeManager() = default;
};

// The back button the traffic screens put in the app bar's left slot: 50 x 29 at (5, 7), the
// looked-up title "  Back" in white.
std::shared_ptr<ui::Button> trafficBackButton(const void* target, std::function<void()> action);

// Lays `content` (a 320 x 260 picker panel) into a sheet just presented over `screen` and slides it
// up from below the screen's bottom edge to `top`, by default so that its bottom meets that edge.
// The sheet lies in a window of its own, so the edge is taken in window coordinates.
void slidePickerSheetIn(ui::ActionSheet& sheet, ui::View& screen, std::shared_ptr<ui::View> content,
                        std::optional<double> top = std::nullopt);

// An interval gate on the seconds since the device started: it opens at once after
// setSecondsTimeout, then at most once per interval. A count that goes backwards keeps it shut
// until it passes the last opening by the interval again.
class TimeoutChecker {
public:
    std::uint32_t secondsTimeout() const { return secondsTimeout_; }
    // 0 disables the gate.
    void setSecondsTimeout(std::uint32_t seconds);
    bool isTimeout();
    // A fresh interval starts now.
    void restartChecker();

private:
    std::uint32_t secondsTimeout_ = 0;
    bool isFirstCheck_ = false;
    std::int64_t lastSecondsSinceBoot_ = 0;
};
