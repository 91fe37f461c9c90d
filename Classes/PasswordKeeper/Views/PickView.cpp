/*
 * Shows a list of entries on a wheel and reports the chosen row to a delegate. The view is data
 * source and delegate of its own wheel, which asks it for counts and row views out of arrayInfos_.
 * Turning the wheel stores the row in intRow and notifies; tapping the cover slides the picker
 * away, hides it and reports the stored row. Showing doesn't clear the hidden flag, so after such
 * a close the owner must do that itself.
 */
#include "PasswordKeeper/Views/PickView.h"

#include "PasswordKeeper/Views/KeeperLook.h"
#include "UI/Button.h"
#include "UI/ImageView.h"
#include "UI/Label.h"

PickViewCell::PickViewCell(const ui::Rect& frame) : ui::View(frame) {
    imgView_ = std::make_shared<ui::ImageView>(ui::Rect{20, 5, 38, 38});
    addSubview(imgView_);
    lblContent_ = std::make_shared<ui::Label>(ui::Rect{88, 0, 200, 48});
    lblContent_->setBackgroundColor(ui::Color::clear());
    lblContent_->setAdjustsFontSizeToFitWidth(true);
    addSubview(lblContent_);
}

PickView::PickView(const fnd::Array& arrayInfos, ui::View*) : ui::View(ui::Rect{0, 64, 320, 480}), arrayInfos_(arrayInfos) {
    cover_ = std::make_shared<ui::Button>(bounds());
    cover_->setBackgroundColor(ui::Color::clear());
    cover_->setAccessibilityLabel(keeper::text("Cancel"));
    cover_->addTarget(this, [this] { clickHideButton(); }, ui::ControlEventTouchUpInside);
    addSubview(cover_);
    // The wheel starts at y 480 in a view 480 high, just below the visible part, until
    // showPickView moves it up.
    pickerv_ = std::make_shared<ui::PickerView>(ui::Rect{0, 480, 320, 216});
    pickerv_->setTag(kWheelTag);
    pickerv_->showsSelectionIndicator = true;
    pickerv_->setDelegate(this);
    pickerv_->setDataSource(this);
    addSubview(pickerv_);
}

void PickView::setInfos(const fnd::Array& infos) {
    // The array is replaced before the reload because the wheel reads its rows back from it;
    // intRow keeps its old value.
    arrayInfos_ = infos;
    pickerv_->reloadAllComponents();
}

void PickView::setSelectedRow(int row, int component, bool animated) { pickerv_->selectRow(row, component, animated); }

void PickView::reloadPickViewWithComponent(int component) { pickerv_->reloadComponent(component); }

int PickView::numberOfRowsInComponent(ui::PickerView&, int) { return int(arrayInfos_.size()); }

std::shared_ptr<ui::View> PickView::viewForRow(ui::PickerView&, int row, int component, std::shared_ptr<ui::View>) {
    // A row outside the array gets no view, which also protects the index below.
    if (component != 0 || row < 0 || std::size_t(row) >= arrayInfos_.size()) return nullptr;
    if (pickType != Icons && pickType != Texts) return nullptr;
    auto cell = std::make_shared<PickViewCell>(ui::Rect{0, 0, 280, kRowHeight});
    const fnd::Value& info = arrayInfos_[std::size_t(row)];
    auto& label = cell->lblContent();
    if (pickType == Icons) {
        cell->imgView().setImage(keeper::fileImage(info["imgName"].asString("")));
        label.setText(info["imgID"].asString(""));
    } else {
        label.setText(info.asString(""));
        // Text rows leave the icon empty and use a label placed further right.
        label.setFrame({110, 0, 190, kRowHeight});
    }
    label.setTextColor(ui::Color::black());
    label.setFont(keeper::heiti(25));
    // Long names shrink from 25 points down to this size, as the cell's label adjusts its font to
    // the width.
    label.setMinimumFontSize(5);
    // The row takes no touches of its own, leaving them to the wheel.
    cell->setUserInteractionEnabled(false);
    return cell;
}

void PickView::didSelectRow(ui::PickerView&, int row, int) {
    // Stored before the call, so a delegate that reads intRow sees the new row.
    intRow = row;
    if (delegate) delegate->btnRightIsClickedWithSelectedValue(fnd::Value(), row);
}

void PickView::showPickView() {
    // The picker covers its parent below the top 44 points, with the wheel along the bottom: a
    // parent 460 high gives h = 416 and a wheel at y 200.
    const double h = superview() ? superview()->bounds().height() - 44 : 416;
    ui::View::animate(0.25, [this, h] {
        setFrame({0, 44, 320, h});
        if (auto* bar = viewWithTag(kBarTag)) bar->setFrame({0, 194, 320, 50});
        pickerv_->setFrame({0, h - 216, 320, 216});
    });
}

void PickView::HidePickView() {
    // The view moves to the parent's bottom edge: with 460 it lands at y 460, and the wheel at y
    // 416 inside it.
    const double height = superview() ? superview()->bounds().height() : 460;
    ui::View::animate(0.5, [this, height] {
        if (auto* bar = viewWithTag(kBarTag)) bar->setFrame({0, 430, 320, 50});
        setFrame({0, height, 320, height - 44});
        pickerv_->setFrame({0, height - 44, 320, 216});
    });
}

void PickView::clickHideButton() {
    HidePickView();
    setHidden(true);
    if (delegate) delegate->btnLeftIsClickedWithSelectedValue(fnd::Value(), intRow);
}
