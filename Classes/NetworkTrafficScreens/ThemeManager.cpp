/*
 * Supplies the shared look of the screens: colours, cell backgrounds, accessories and bar buttons,
 * built from named images. The theming methods change the table or cell they are given, while the
 * view and button methods build a new object for each call, which the caller then installs. The
 * end of the code holds two separate helpers: one slides a picker sheet into place, and the other
 * tells a caller when a set number of seconds has passed.
 */
#include "NetworkTrafficScreens/ThemeManager.h"

#include <mutex>

#include "Foundation/Bundle.h"
#include "NetworkTraffic/IFUtil.h"
#include "UI/ActionSheet.h"
#include "UI/BarButtonItem.h"
#include "UI/Button.h"
#include "UI/Image.h"
#include "UI/ImageView.h"
#include "UI/Label.h"
#include "UI/TableView.h"
#include "UI/TableViewCell.h"

namespace {

std::shared_ptr<ui::ImageView> imageViewOf(const char* name) {
    return std::make_shared<ui::ImageView>(ui::Image::imageNamed(name));
}

// The caps of 10 keep the image's corners and edges undistorted while its middle stretches to the
// cell. The image is used without a check, so the name has to be one that loads.
std::shared_ptr<ui::ImageView> stretched(const char* name) {
    auto v = std::make_shared<ui::ImageView>();
    v->setImage(ui::Image::imageNamed(name)->stretchableImage(10, 10));
    return v;
}

// Positions 0 to 3 index the name tables in the order up, middle, down, single. Any other number
// gives an image view without an image instead of reading outside the table.
std::shared_ptr<ui::ImageView> byPosition(const char* const names[4], int position) {
    if (position < 0 || position > 3) return std::make_shared<ui::ImageView>();
    return stretched(names[position]);
}

std::shared_ptr<ui::BarButtonItem> backButtonItem(const void* target, std::function<void()> action) {
    auto b = ui::Button::buttonWithType(ui::ButtonType::Custom);
    b->setFrame(ui::Rect(0, 0, 37, 44));
    b->setBackgroundImage(ui::Image::imageNamed("title_back.png"));
    b->addTarget(target, std::move(action), ui::ControlEventTouchUpInside);
    return ui::BarButtonItem::withCustomView(b);
}

}  // namespace

ThemeManager& ThemeManager::sharedThemeManager() {
    static ThemeManager* instance = nullptr;
    static std::mutex lock;
    std::lock_guard<std::mutex> hold(lock);
    // The lock makes sure that two threads calling for the first time create one object. It is
    // never deleted, so references to it stay valid until the process ends.
    if (!instance) instance = new ThemeManager();
    return *instance;
}

ui::Color ThemeManager::backgroundColor() { return ui::Color::clear(); }
// (255, 150, 1) and (62, 156, 0), darkened so that the small figures read at 4.5:1.
ui::Color ThemeManager::warningColor() { return ui::Color::rgb255(155, 91, 1); }
ui::Color ThemeManager::normalColor() { return ui::Color::rgb255(48, 121, 0); }
ui::Color ThemeManager::detailTextNormalColor() { return ui::Color::black(); }

void ThemeManager::themeTableView(ui::TableView& table) {
    table.setBackgroundColor(backgroundColor());
    // The background view is removed as well as the colour cleared, so that whatever lies behind
    // the table shows through.
    table.setBackgroundView(nullptr);
    table.separatorStyle = ui::TableViewCellSeparatorStyle::None;
}

namespace {
// Labels, image and accessory are optional, hence the checks. Only parts present at the time are
// cleared, so an accessory view has to be attached before the cell is themed.
void clearParts(ui::TableViewCell& cell) {
    cell.contentView().setBackgroundColor(ui::Color::clear());
    if (cell.imageView()) cell.imageView()->setBackgroundColor(ui::Color::clear());
    if (cell.textLabel()) cell.textLabel()->setBackgroundColor(ui::Color::clear());
    if (cell.detailTextLabel()) cell.detailTextLabel()->setBackgroundColor(ui::Color::clear());
    if (cell.accessoryView()) cell.accessoryView()->setBackgroundColor(ui::Color::clear());
}
}  // namespace

void ThemeManager::themePlainTableViewCell(ui::TableViewCell& cell) {
    clearParts(cell);
    // A new view is made for every call, so cells never share one.
    cell.setSelectedBackgroundView(tableViewPlainCellSelectedBackgroundView());
    if (cell.textLabel()) cell.textLabel()->setTextColor(ui::Color::black());
    if (cell.detailTextLabel()) cell.detailTextLabel()->setTextColor(ui::Color::black());
}

// The position is ignored here: the caller picks the background images by position through the two
// grouped background methods. The highlighted colours equal the normal ones, so text keeps its
// colour while the row is selected.
void ThemeManager::themeGroupedTableViewCell(ui::TableViewCell& cell, int) {
    clearParts(cell);
    cell.selectionStyle = ui::TableViewCellSelectionStyle::Gray;
    if (auto* t = cell.textLabel()) {
        t->setTextColor(ui::Color::black());
        t->setHighlightedTextColor(ui::Color::black());
    }
    if (auto* d = cell.detailTextLabel()) {
        d->setTextColor(ui::Color::lightGray());
        d->setHighlightedTextColor(ui::Color::lightGray());
    }
}

std::shared_ptr<ui::ImageView> ThemeManager::tableViewCellAccessoryDisclosureIndicator() {
    return imageViewOf("tableview_right.png");
}

std::shared_ptr<ui::ImageView> ThemeManager::tableViewPlainCellSelectedBackgroundView() {
    auto v = stretched("tabview_middle_click.png");
    // Leaves 10 points at each side of a 320-point row.
    v->setFrame(ui::Rect(10, 0, 300, 44));
    return v;
}

std::shared_ptr<ui::ImageView> ThemeManager::tableViewPlainCellBackgroundView() {
    return stretched("tabview_middle_normal.png");
}

std::shared_ptr<ui::ImageView> ThemeManager::tableViewGroupedCellBackgroundView(int position) {
    static const char* const names[4] = {"tabview_up_normal.png", "tabview_middle_normal.png", "tabview_down_normal.png",
                                         "tabview_single_normal.png"};
    return byPosition(names, position);
}

std::shared_ptr<ui::ImageView> ThemeManager::tableViewGroupedCellSelectedBackgroundView(int position) {
    static const char* const names[4] = {"tabview_up_click.png", "tabview_middle_click.png", "tabview_down_click.png",
                                         "tabview_single_click.png"};
    return byPosition(names, position);
}

std::shared_ptr<ui::View> ThemeManager::tableViewCellSelectedBackgroundView() {
    auto v = std::make_shared<ui::View>();
    v->setBackgroundColor(ui::Color::black());
    return v;
}

std::shared_ptr<ui::ImageView> ThemeManager::tableViewCellAccessoryCheckmarkOn() { return imageViewOf("radiobox_click.png"); }
std::shared_ptr<ui::ImageView> ThemeManager::tableViewCellAccessoryCheckmarkOff() { return imageViewOf("radiobox_normal.png"); }

// Names come in pairs, normal then selected, so tab i, counted from 0, uses entries 2i and 2i + 1:
// the third tab has entries 4 and 5. Callers depend on this order.
std::vector<std::string> ThemeManager::tabBarImages() const {
    return {"Theme/Theme1/tab1.png", "Theme/Theme1/tab1Sel.png", "Theme/Theme1/tab2.png", "Theme/Theme1/tab2Sel.png",
            "Theme/Theme1/tab3.png", "Theme/Theme1/tab3Sel.png", "Theme/Theme1/tab4.png", "Theme/Theme1/tab4Sel.png"};
}

std::shared_ptr<ui::BarButtonItem> ThemeManager::createBarButtonItem(const std::string& title, const void* target,
                                                                     std::function<void()> action) const {
    auto b = ui::Button::buttonWithType(ui::ButtonType::Custom);
    // The size is fixed and does not follow the title, so a title has to fit in 60 points. The
    // background's caps of 11 and 16 keep its ends in shape at that width.
    b->setFrame(ui::Rect(0, 0, 60, 32));
    b->contentEdgeInsets = ui::EdgeInsets{1, 0, 0, 0};
    b->titleLabel().setFont(ui::Font::boldSystemFontOfSize(12));
    b->setTitle(title);
    b->setTitleColor(ui::Color::whiteColor());
    b->setTitleColor(ui::Color::gray(), ui::ControlStateDisabled);
    b->setBackgroundImage(ui::Image::imageNamed("title_button.png")->stretchableImage(11, 16));
    b->addTarget(target, std::move(action), ui::ControlEventTouchUpInside);
    return ui::BarButtonItem::withCustomView(b);
}

// Gives the same arrow button as createBackButtonItemForTarget; the two differ only in name.
std::shared_ptr<ui::BarButtonItem> ThemeManager::createDoneButtonItemForTarget(const void* target,
                                                                               std::function<void()> action) const {
    return backButtonItem(target, std::move(action));
}

std::shared_ptr<ui::BarButtonItem> ThemeManager::createBackButtonItemForTarget(const void* target,
                                                                               std::function<void()> action) const {
    return backButtonItem(target, std::move(action));
}

// Unlike the methods above, this returns a bare button with its own position, to be added straight
// to a view rather than to a navigation item.
std::shared_ptr<ui::Button> trafficBackButton(const void* target, std::function<void()> action) {
    auto back = ui::Button::buttonWithType(ui::ButtonType::Custom);
    back->setFrame(ui::Rect(5, 7, 50, 29));
    back->setBackgroundImage(ui::Image::imageNamed("nav_button_back_normal.png"));
    back->setBackgroundImage(ui::Image::imageNamed("nav_button_back_click.png"), ui::ControlStateHighlighted);
    // The leading spaces are part of the lookup key, so they have to match the string tables
    // exactly.
    back->setTitle(fnd::localizedString("  Back"));
    back->titleLabel().setFont(ui::Font::fontWithName("STHeitiSC-Medium", 13));
    back->setTitleColor(ui::Color::whiteColor());
    back->addTarget(target, std::move(action), ui::ControlEventTouchUpInside);
    return back;
}

// The sheet has to be owned by a shared_ptr already, because shared_from_this is called on it
// below.
void slidePickerSheetIn(ui::ActionSheet& sheet, ui::View& screen, std::shared_ptr<ui::View> content, std::optional<double> top) {
    sheet.addSubview(std::move(content));
    const double H = screen.convertPointToView({0, screen.bounds().height()}, nullptr).y;
    // Placed just below the screen's bottom edge before it is unhidden, so it does not flash up at
    // an old position. With H = 460 it starts at 480 and, without a given top, stops at 200, where
    // its 260 points end level with the bottom edge.
    sheet.setFrame(ui::Rect(0, H + 20, 320, 260));
    sheet.setHidden(false);
    const double endY = top.value_or(H - 260);
    auto s = std::static_pointer_cast<ui::View>(sheet.shared_from_this());
    // The closure holds a shared_ptr, which keeps the sheet alive for as long as the animation
    // keeps the closure.
    ui::View::animate(0.2, [s, endY] { s->setFrame(ui::Rect(0, endY, 320, 260)); });
}

// Setting an interval also makes the next isTimeout call return true at once, whatever time has
// passed. Call restartChecker afterwards if the first interval should be waited out.
void TimeoutChecker::setSecondsTimeout(std::uint32_t seconds) {
    secondsTimeout_ = seconds;
    isFirstCheck_ = true;
}

// An interval of 0 turns the checker off. Otherwise each true starts a new interval, so asking
// changes the state and two callers sharing a checker would take each other's results. With 60
// seconds, calls at 100, 130, 160 and 170 give true, false, true, false.
bool TimeoutChecker::isTimeout() {
    if (secondsTimeout_ == 0) return false;
    // Time is counted from boot rather than taken from the wall clock, so changing the date or
    // time does not shorten or lengthen an interval.
    const std::int64_t now = IFUtil::sharedObject().secondsSinceBoot();
    if (isFirstCheck_) {
        lastSecondsSinceBoot_ = now;
        isFirstCheck_ = false;
        return true;
    }
    if (now - lastSecondsSinceBoot_ < std::int64_t(secondsTimeout_)) return false;
    lastSecondsSinceBoot_ = now;
    return true;
}

// Counts from now and drops the immediate first true, so isTimeout stays false until a full
// interval has passed.
void TimeoutChecker::restartChecker() {
    isFirstCheck_ = false;
    lastSecondsSinceBoot_ = IFUtil::sharedObject().secondsSinceBoot();
}
