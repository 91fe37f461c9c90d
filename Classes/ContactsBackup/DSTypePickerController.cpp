/*
 * Turns the type list into a picker with check marks, an action button and a warning label.
 * checkedRows_ is the state behind the marks: a tap changes it and reloads the row, and cells are
 * drawn from it. reloadChoices fills it from the stored choices, the screen's disappearance
 * empties it, and a tap on the button turns it into type numbers for the delegate. Subclasses can
 * decide through canBePicked what may be checked and save a choice with
 * setCheckValueWithBackupFlag.
 */
#include "ContactsBackup/DSTypePickerController.h"

#include "AppShell/Configuration.h"
#include "ContactsBackup/ViewController+DSAuthorizedStatus.h"
#include "Foundation/Bundle.h"
#include "TrelvaneWorks/CustomAlertView.h"
#include "TrelvaneWorks/KitSupport.h"
#include "UI/Button.h"
#include "UI/Image.h"
#include "UI/ImageView.h"
#include "UI/Label.h"

DSTypePickerController::DSTypePickerController(ui::TableViewStyle style) : DSTypeListViewController(style) {}

DSTypePickerController::~DSTypePickerController() = default;

void DSTypePickerController::viewDidLoad() {
    // The list's own viewDidLoad is not called, as it would add the constructor's table. setTable
    // makes the panel's table the one that table() returns and that the base's destructor
    // detaches.
    const dslook::Panel panel = dslook::addPanel(*view(), int(typeRows().size()), kRowHeight, this, this);
    setTable(panel.table);
    imgvTableBg_ = panel.background;

    // With an image of height h the button starts at h + 10 and the label at h + 55.
    actionButton_ = std::make_shared<ui::Button>(ui::Rect(10, imgvTableBg_->frame().maxY() + 10, 300, 35));
    actionButton_->setBackgroundImage(kit::stretchable(ui::Image::imageNamed("login_button.png"), 7, 0));
    // The kit's dark button green: the lighter leaf green does not read on the pale button.
    actionButton_->setTitleColor(ui::Color::rgb255(38, 111, 21));
    actionButton_->titleLabel().setFont(ui::Font::boldSystemFontOfSize(15));
    actionButton_->addTarget(this, [this] { buttonTapped(); }, ui::ControlEventTouchUpInside);
    view()->addSubview(actionButton_);

    lblIndicator_ = std::make_shared<ui::Label>(ui::Rect(10, actionButton_->frame().maxY() + 10, 300, 0));
    lblIndicator_->setBackgroundColor(ui::Color::clear());
    lblIndicator_->setTextColor(ui::Color::black());
    lblIndicator_->setNumberOfLines(0);
    lblIndicator_->setFont(ui::Font::boldSystemFontOfSize(13));
    view()->addSubview(lblIndicator_);
}

void DSTypePickerController::viewWillAppear(bool animated) {
    DSTypeListViewController::viewWillAppear(animated);
    table().reloadData();
}

void DSTypePickerController::viewDidDisappear(bool animated) {
    DSTypeListViewController::viewDidDisappear(animated);
    checkedRows_.clear();
}

int DSTypePickerController::numberOfRowsInSection(ui::TableView& table, int section) {
    return section == 0 ? DSTypeListViewController::numberOfRowsInSection(table, section) : 0;
}

std::shared_ptr<ui::TableViewCell> DSTypePickerController::cellForRowAtIndexPath(ui::TableView& table, ui::IndexPath indexPath) {
    auto cell = std::dynamic_pointer_cast<DSNormalCheckCell>(table.dequeueReusableCellWithIdentifier("PickerCell"));
    if (!cell) {
        cell = std::make_shared<DSNormalCheckCell>(ui::TableViewCellStyle::Subtitle, "PickerCell");
        cell->selectionStyle = ui::TableViewCellSelectionStyle::Gray;
    }
    cell->setDelegate(this);
    const fnd::Value& row = typeRow(indexPath.row);
    cell->titleLabel().setText(typeText(row, "Title"));
    cell->detailLabel().setText(typeText(row, "Description"));
    cell->imgvIcon().setImage(ui::Image::imageNamed(row["Icon"].asString("")));
    cell->setCheck(isChecked(indexPath.row), false);
    const bool last = indexPath.row + 1 == numberOfRowsInSection(table, 0);
    // Null removes the line from a reused cell that becomes the last row.
    cell->setBackgroundView(last ? nullptr : DSNormalCell::lineBackground());
    return cell;
}

void DSTypePickerController::didSelectRowAtIndexPath(ui::TableView& table, ui::IndexPath indexPath) {
    DSTypeListViewController::didSelectRowAtIndexPath(table, indexPath);
    if (indexPath.section != 0) return;
    // Unchecking needs no permission; checking does.
    if (isChecked(indexPath.row))
        checkedRows_.erase(indexPath.row);
    else if (canBePicked(typeIdAt(indexPath.row)))
        checkedRows_.insert(indexPath.row);
    table.reloadRowsAtIndexPaths({indexPath}, ui::TableViewRowAnimation::None);
}

void DSTypePickerController::checkmarkCellCheckButtonTapped(ui::TableViewCell& cell) {
    // Goes through the virtual method, so a tap on the mark also runs what a subclass adds, such
    // as saving the choice. A cell without an index path is ignored.
    if (auto path = table().indexPathForCell(cell)) didSelectRowAtIndexPath(table(), *path);
}

void DSTypePickerController::buttonTapped() {
    if (!delegate_) return;
    std::vector<int> types;
    for (int row : checkedRows_) types.push_back(typeIdAt(row));
    delegate_->typePickerControllerDidFinishWithArray(*this, types);
}

void DSTypePickerController::initCheckedIndexSetWithBackupFlag(bool backup) {
    const int rows = int(typeRows().size());
    for (int row = 0; row < rows; ++row) {
        const int type = typeIdAt(row);
        const fnd::Value stored = Configuration::objectForKey(std::to_string(type), backup);
        // A type with no stored choice starts checked. While the calendar count runs the calendar
        // is left unchecked, but its stored choice is not changed, so it applies again at a later
        // reload.
        bool checked = stored.isNull() || stored.truth();
        if (type == dsjob::kCalendar && dslook::calendarCountRunning()) checked = false;
        if (checked && canBePicked(type)) checkedRows_.insert(row);
    }
}

void DSTypePickerController::setCheckValueWithBackupFlag(bool backup, ui::IndexPath indexPath) {
    // Keyed by type number, not by row, so a choice stays with its type if the list is reordered.
    Configuration::setObject(fnd::Value(isChecked(indexPath.row)), std::to_string(typeIdAt(indexPath.row)), backup);
}

void DSTypePickerController::showCustomAlertViewWithMsg(const std::string& message, int position) {
    if (customAlertView_) customAlertView_->removeFromSuperview();
    customAlertView_ = std::make_shared<CustomAlertView>(message, position);
    // The block holds the toast and the view themselves, so it does not depend on the controller
    // still being there.
    auto toast = customAlertView_;
    auto root = view();
    kit::runOnMainThread([toast, root] {
        toast->showInView(*root);
        root->bringSubviewToFront(toast.get());
    });
}

void DSTypePickerController::setIndicatorText(const std::string& text) {
    ui::Rect f = lblIndicator_->frame();
    lblIndicator_->setText(text);
    if (text.empty()) {
        f.size.height = 0;
    } else {
        // The height limit is so large that in practice only the width restricts the text.
        const ui::Size fit = lblIndicator_->sizeThatFits({f.width(), 1e6});
        f.size = {f.width(), fit.height};
    }
    lblIndicator_->setFrame(f);
}

void DSTypePickerController::reloadChoices(bool backup) {
    // Loading only adds rows, so the old ones must go first.
    checkedRows_.clear();
    initCheckedIndexSetWithBackupFlag(backup);
    table().reloadData();
}

// Changes the look only; canBePicked in didSelectRowAtIndexPath is what keeps such a row from
// being checked.
void DSTypePickerController::dressRow(DSNormalCheckCell& cell, bool pickable) {
    cell.titleLabel().setEnabled(pickable);
    cell.selectionStyle = pickable ? ui::TableViewCellSelectionStyle::Gray : ui::TableViewCellSelectionStyle::None;
}

void DSTypePickerController::showAuthorisationWarning(const char* const (&keys)[3]) {
    // The mask keeps the index within the three texts: 1 gives keys[0], 2 gives keys[1], 3 gives
    // keys[2]. With 0 the text is empty and the label shrinks to no height.
    const int bits = getAuthorizedStatus(*this) & 3;
    setIndicatorText(bits ? fnd::localizedString(keys[bits - 1]) : std::string());
}
