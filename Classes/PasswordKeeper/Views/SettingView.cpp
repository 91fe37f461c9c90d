/*
 * Shows the settings as a grouped table with one row per section, and ties the lockout switch to
 * the limit held by DataManager. The view is the table's data source and delegate; it builds cells
 * on request and passes taps on to its own delegate by index path. The switch is a single object
 * made in the constructor and placed into whichever cell is built for section 1, so its state
 * outlives the cells. Storing a limit happens only in setUserDefaultValue; a switch action has to
 * be attached by the owner.
 */
#include "PasswordKeeper/Views/SettingView.h"

#include <algorithm>
#include <cmath>

#include "PasswordKeeper/DataManager.h"
#include "PasswordKeeper/Views/KeeperLook.h"
#include "UI/Button.h"
#include "UI/Device.h"
#include "UI/ImageView.h"
#include "UI/Label.h"
#include "UI/Switch.h"
#include "UI/TableViewCell.h"

namespace {
// The lockout limit the anti-hack switch stands for.
constexpr int kLockoutLimit = 10;

// The white highlighted colour keeps the text readable while a selected row is dark.
std::shared_ptr<ui::Label> rowLabel(const ui::Rect& frame, const std::string& text, const ui::Font& font,
                                    const ui::Color& colour, int lines) {
    auto l = std::make_shared<ui::Label>(frame);
    l->setBackgroundColor(ui::Color::clear());
    l->setFont(font);
    l->setTextColor(colour);
    l->setHighlightedTextColor(ui::Color::whiteColor());
    l->setNumberOfLines(lines);
    l->setText(text);
    return l;
}
}  // namespace

SettingView::SettingView(const ui::Rect& frame) : TopbarBaseView(frame) {
    setBackgroundColor(ui::Color::whiteColor());
    useGreenBar();
    buttonBack_ = keeper::barBackButton();
    imgvTopbar().addSubview(buttonBack_);

    // The order matters: cellForRowAtIndexPath picks from this list by fixed positions.
    for (const char* key : {"Change password", "Auto lock", "Data self destruct", "Erase all account", "Help"})
        arraySettings_.push_back(keeper::text(key));

    tableViewSettings_ = std::make_shared<ui::TableView>(ui::Rect(0, 44, 320, 440), ui::TableViewStyle::Grouped);
    tableViewSettings_->setBackgroundView(nullptr);
    tableViewSettings_->setBackgroundColor(ui::Color::clear());
    tableViewSettings_->setDelegate(this);
    tableViewSettings_->setDataSource(this);
    addSubview(tableViewSettings_);

    switchSelfDestruct_ = std::make_shared<ui::Switch>();
    switchSelfDestruct_->sizeToFit();
    const ui::Size s = switchSelfDestruct_->frame().size;
    // Placed 25 points from the table's right edge and centred in the tall row; rounding down
    // keeps y whole, so a height of 27 would give floor(51 / 2) = 25.
    switchSelfDestruct_->setFrame(
        ui::Rect(tableViewSettings_->frame().width() - s.width - 25, std::floor((kSwitchRowHeight - s.height) / 2), s.width, s.height));
    switchSelfDestruct_->setBackgroundColor(ui::Color::clear());
    switchSelfDestruct_->onTintColor = ui::Color::rgb255(120, 197, 79);
    // Any stored limit other than zero shows as on, not just 10.
    switchSelfDestruct_->setOn(DataManager::sharedDataManager().getMaxWrongLoginPasswordStatus() != 0, true);
}

void SettingView::addBackBtnTarget(const void* owner, std::function<void()> action, unsigned events) {
    buttonBack_->addTarget(owner, std::move(action), events);
}

void SettingView::addSwitchTarget(const void* owner, std::function<void()> action, unsigned events) {
    switchSelfDestruct_->addTarget(owner, std::move(action), events);
}

// Reads the control itself, not the stored limit.
bool SettingView::getSwitchValue() const { return switchSelfDestruct_->isOn(); }

void SettingView::setUserDefaultValue(bool on) {
    switchSelfDestruct_->setOn(on, true);
    DataManager::sharedDataManager().updateMaxWrongLoginPasswordStatus(on ? kLockoutLimit : 0);
}

std::optional<double> SettingView::heightForRowAtIndexPath(ui::TableView&, ui::IndexPath indexPath) {
    // The two middle sections carry a description under the title and need the taller row.
    return indexPath.section == 1 || indexPath.section == 2 ? kSwitchRowHeight : kPlainRowHeight;
}

std::shared_ptr<ui::TableViewCell> SettingView::cellForRowAtIndexPath(ui::TableView&, ui::IndexPath indexPath) {
    // "Auto lock" (item 1) is never offered.
    static constexpr int kItemOfSection[] = {0, 2, 3, 4};
    const int section = indexPath.section;
    // Translates section to item, so section 2 shows item 3, "Erase all account". The clamp keeps
    // the index inside the table for any section number.
    const std::string& item = arraySettings_[std::size_t(kItemOfSection[std::clamp(section, 0, 3)])];
    // A new cell is made on each request; none are taken from a reuse queue.
    auto cell = std::make_shared<ui::TableViewCell>();
    if (section == 0 || section == 3) {
        cell->textLabel()->setFont(ui::Font::boldSystemFontOfSize(17));
        cell->textLabel()->setText(item);
        return cell;
    }
    // rfind with position 0 can match only the first character, so "4.3" counts as version 4 and
    // "14.0" doesn't.
    const bool version4 = ui::Device::currentDevice().systemVersion().rfind('4', 0) == 0;
    // In section 1 the description is kept narrow to leave room for the switch at the right.
    const double w = section == 1 ? (version4 ? 200 : 215) : (version4 ? 310 : 290);
    cell->contentView().addSubview(
        rowLabel(ui::Rect(10, 10, 150, 20), item, ui::Font::boldSystemFontOfSize(17), ui::Color::black(), 1));
    const char* description = section == 1
                                  ? "If you enter the wrong password 10 times, you can not access the protected data in 24 hours."
                                  : "This action will erase all accounts in the password-protecter.";
    cell->contentView().addSubview(rowLabel(ui::Rect(10, 30, w, 50), keeper::text(description), keeper::heiti(10),
                                            ui::Color::white(0.42), 2));  // a grey, darkened to 4.5:1
    if (section == 1) {
        cell->setAccessoryType(ui::TableViewCellAccessoryType::None);
        // A view has one parent, so adding the shared switch here takes it out of the cell built
        // before.
        cell->contentView().addSubview(switchSelfDestruct_);
        // This row is worked through its switch, so a tap on it shows no highlight.
        cell->selectionStyle = ui::TableViewCellSelectionStyle::None;
    }
    return cell;
}

void SettingView::didSelectRowAtIndexPath(ui::TableView& table, ui::IndexPath indexPath) {
    // Deselected before the delegate is told, so the row doesn't stay highlighted whatever the
    // delegate does next. The index path goes on unfiltered, and the delegate must tell the
    // sections apart.
    table.deselectRowAtIndexPath(indexPath, false);
    if (delegate_) delegate_->settingViewDidSelectRowAtIndexPath(*this, indexPath);
}
