#pragma once
// What the older account and history screens of the backup share: their string table, the look of
// their action buttons and form rows, the toast that replaces the screen's previous one, and the
// backup home they return to.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "UI/Color.h"
#include "UI/Geometry.h"

namespace ui {
class Button;
class NavigationController;
class TableView;
class TableViewCell;
class TableViewDataSource;
class View;
class ViewController;
}  // namespace ui
class CustomAlertView;
struct ContactsArchiveRestore;

// The localised text of a key of the older backup screens' table; the key when it has none.
std::string olderText(std::string_view key);

namespace backupolder {

// The backup home's class name: an older flow without a return screen goes back to the first one
// on the stack.
inline constexpr const char* kBackupHomeClass = "ContactsViewController";

// The form screens' background.
inline const ui::Color kFormBackground = ui::Color::rgb255(244, 247, 248);
// The action buttons' title: the kit's green, dark enough to read at 4.5:1 on the button's face.
inline const ui::Color kActionTitle = ui::Color::rgb255(33, 118, 10);

// A wide button on "backup_button_click.png" (highlighted: "backup_button_normal.png"), both
// stretched from a left cap of 10, with the title in the system font of 17 points.
std::shared_ptr<ui::Button> makeActionButton(const ui::Rect& frame, const std::string& title);

// A form table: plain, clear, without separators, selection or scrolling, rows 45 high.
std::shared_ptr<ui::TableView> makeFormTable(const ui::Rect& frame, ui::TableViewDataSource* dataSource);
// A form row: a fresh table cell whose background is "input_top.png" (row 0) or
// "input_mid.png" (other rows), 280 x 45, holding the row's content.
std::shared_ptr<ui::TableViewCell> makeFormCell(int row, std::shared_ptr<ui::View> content);

// The first backup home on the navigation stack, or null.
ui::ViewController* firstBackupHome(ui::NavigationController& nav);
// Pops, animated, to `preferred` when it is on the stack, else to the first backup home; with
// neither the user stays where he is.
void returnTo(ui::ViewController* screen, ui::ViewController* preferred);

// The lower-case MD5 of a password, the only form of it that is sent or kept.
std::string passwordDigest(std::string_view password);

// Stops and hides the toast held in `toast` and shows a new one with the text at the top of the
// view in its place.
void replaceToast(std::shared_ptr<CustomAlertView>& toast, ui::View& view, const std::string& text);
void stopToast(const std::shared_ptr<CustomAlertView>& toast);

// A transfer's size in whole kilobytes, a small one (under 1024 bytes) counting 1.
std::int32_t kilobytes(std::int64_t bytes);

// The alert that ends an older restore: success with the contacts added and the kilobytes
// downloaded, or the failure, when nothing could be read or cards could not be saved.
struct RestoreAlertText {
    std::string title, message;
};
RestoreAlertText restoreAlertText(const ContactsArchiveRestore& outcome, std::int32_t kilobytesDownloaded);

}  // namespace backupolder
