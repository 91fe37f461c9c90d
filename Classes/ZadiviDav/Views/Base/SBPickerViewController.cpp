/*
 * Runs a picker laid over a container view, from sliding in to reporting that it has gone. Showing
 * it stores the columns, finds the row that matches the attached view's text and animates the
 * wheel up; the data source methods then serve rows from that stored state. A spin of the wheel
 * and a tap on the selection band both end in choose, which moves the mark and writes the text
 * back. The full-size button behind the wheel dismisses it. Only the first column is drawn, marked
 * and written.
 */
#include "ZadiviDav/Views/Base/SBPickerViewController.h"

#include <algorithm>

#include "UI/Button.h"
#include "UI/GestureRecognizer.h"
#include "UI/Label.h"
#include "UI/TextField.h"
#include "UI/TextView.h"
#include "ZadiviDav/Views/Base/SBPickViewCell.h"

namespace {
const ui::Color kMarked = ui::Color::rgb255(50, 79, 133);
// The picker's selection band, in its own coordinates.
const ui::Rect kSelectionBand(10, 86, 300, 44);

// The text of a view that has one (a text field, text view or label).
std::optional<std::string> textOf(ui::View& v) {
    // The casts decide by runtime type; a view of another kind gives nullopt, which leaves the
    // picker without a marked row.
    if (auto* f = dynamic_cast<ui::TextField*>(&v)) return f->text();
    if (auto* t = dynamic_cast<ui::TextView*>(&v)) return t->text();
    if (auto* l = dynamic_cast<ui::Label*>(&v)) return l->text();
    return std::nullopt;
}

// The counterpart of textOf for the same three types; another kind of view is left unchanged.
void setTextOf(ui::View& v, const std::string& text) {
    if (auto* f = dynamic_cast<ui::TextField*>(&v)) f->setText(text);
    else if (auto* t = dynamic_cast<ui::TextView*>(&v)) t->setText(text);
    else if (auto* l = dynamic_cast<ui::Label*>(&v)) l->setText(text);
}
}  // namespace

SBPickerViewController::SBPickerViewController() = default;

SBPickerViewController::~SBPickerViewController() {
    // The wheel and the button are shared objects that may outlive the controller, so their links
    // back to it are cut here. Both are null if the view never loaded.
    if (picker_) {
        picker_->setDelegate(nullptr);
        picker_->setDataSource(nullptr);
    }
    if (btnDismiss_) btnDismiss_->removeTarget(this, ui::ControlEventAllEvents);
}

ui::PickerView& SBPickerViewController::picker() {
    // Called for its side effect: loading the view runs viewDidLoad, which creates picker_.
    // Without it the dereference below could hit null.
    view();
    return *picker_;
}

void SBPickerViewController::viewDidLoad() {
    auto v = view();
    // A see-through overlay: the screen and the field the picker writes into stay in sight.
    v->setBackgroundColor(ui::Color::clear());
    v->setOpaque(false);
    btnDismiss_ = std::make_shared<ui::Button>(v->bounds());
    btnDismiss_->setAutoresizingMask(ui::FlexibleWidth | ui::FlexibleHeight);
    btnDismiss_->addTarget(this, [this] { dismissPicker(); }, ui::ControlEventTouchUpInside);
    v->addSubview(btnDismiss_);
    // Starts just below the visible area; clipping the view to its bounds keeps it out of sight
    // there.
    picker_ = std::make_shared<ui::PickerView>(ui::Rect(0, v->bounds().height(), 320, kPickerHeight));
    picker_->setDataSource(this);
    picker_->setDelegate(this);
    picker_->showsSelectionIndicator = true;
    v->addSubview(picker_);
    v->setClipsToBounds(true);
    auto tap = std::make_shared<ui::TapGestureRecognizer>([this](ui::GestureRecognizer& g) { tapSelectedRow(g); });
    // Touches still reach the wheel, so it can be spun while the tap is being watched for.
    tap->cancelsTouchesInView = false;
    picker_->addGestureRecognizer(tap);
}

void SBPickerViewController::showPickerWithView(ui::View& attached, ui::View& container,
                                                std::vector<std::vector<std::string>> items) {
    auto v = view();
    arrayItems_ = std::move(items);
    vAttached_ = attached.sharedFromThis();
    selected_ = -1;
    // The match is exact and the first of any duplicates wins: with "A", "B", "B" and the text
    // "B", row 1 is marked. Empty text or no match leaves -1.
    if (auto text = textOf(attached); text && !text->empty() && !arrayItems_.empty()) {
        const auto& first = arrayItems_.front();
        auto at = std::find(first.begin(), first.end(), *text);
        if (at != first.end()) selected_ = int(at - first.begin());
    }
    // The view takes the container's size first, because the button and the slide positions are
    // worked out from its bounds.
    v->setFrame(container.frame());
    btnDismiss_->setFrame(v->bounds());
    const double h = v->bounds().height();
    picker_->setFrame(ui::Rect(0, h, 320, kPickerHeight));
    picker_->reloadAllComponents();
    container.addSubview(v);
    // In a view 460 points high the wheel travels from y 460 to 460 - 216 = 244.
    ui::View::animate(kSlideDuration, [&] { picker_->setFrame(ui::Rect(0, h - kPickerHeight, 320, kPickerHeight)); });
}

void SBPickerViewController::dismissPicker() {
    auto v = view();
    const double h = v->bounds().height();
    // The completion runs after the slide, when the controller may already be destroyed. A weak
    // pointer neither prolongs its life nor dangles.
    std::weak_ptr<ui::ViewController> weak = weak_from_this();
    ui::View::animate(
        kSlideDuration, [&] { picker_->setFrame(ui::Rect(0, h, 320, kPickerHeight)); },
        [weak](bool) {
            auto self = std::static_pointer_cast<SBPickerViewController>(weak.lock());
            if (!self) return;
            // The attachment and the view are dropped before the delegate hears of it, so the
            // delegate can show the picker again at once. The local self keeps the controller
            // alive during that call.
            self->vAttached_.reset();
            self->view()->removeFromSuperview();
            if (self->delegate_) self->delegate_->dismissPickerView(*self);
        });
}

void SBPickerViewController::tapSelectedRow(ui::GestureRecognizer& tap) {
    // The band is the middle of the wheel, (216 - 44) / 2 = 86 down to 130. A tap at y 100 chooses
    // the centred row; one at y 50 does nothing here.
    if (kSelectionBand.contains(tap.locationInView(picker_.get()))) choose(picker_->selectedRowInComponent(0));
}

int SBPickerViewController::numberOfComponentsInPickerView(ui::PickerView&) { return int(arrayItems_.size()); }

int SBPickerViewController::numberOfRowsInComponent(ui::PickerView&, int component) {
    return component >= 0 && component < int(arrayItems_.size()) ? int(arrayItems_[std::size_t(component)].size()) : 0;
}

std::shared_ptr<ui::View> SBPickerViewController::viewForRow(ui::PickerView&, int row, int component,
                                                             std::shared_ptr<ui::View>) {
    if (component != 0) return nullptr;
    auto cell = std::make_shared<SBPickViewCell>(ui::Rect(0, 0, 280, kRowHeight));
    // Lets touches pass through the row to the wheel beneath.
    cell->setUserInteractionEnabled(false);
    const auto& rows = arrayItems_.front();
    if (row >= 0 && row < int(rows.size())) cell->lblContent().setText(rows[std::size_t(row)]);
    if (row == selected_) {
        cell->lblFlag().setText("√");
        cell->lblFlag().setTextColor(kMarked);
        cell->lblContent().setTextColor(kMarked);
    } else {
        cell->lblContent().setTextColor(ui::Color::black());
    }
    return cell;
}

std::optional<double> SBPickerViewController::rowHeightForComponent(ui::PickerView&, int) { return kRowHeight; }

void SBPickerViewController::didSelectRow(ui::PickerView&, int row, int component) {
    if (component == 0) choose(row);
}

// Shared end of both ways to choose. A row outside the first column still becomes selected_, but
// no text is written.
void SBPickerViewController::choose(int row) {
    selected_ = row;
    // Must follow the assignment above, since viewForRow compares against selected_ when it
    // rebuilds the rows.
    picker_->reloadComponent(0);
    // The conditional yields a temporary copy whose life the reference extends, so rows stays
    // valid even if writing the text leads to arrayItems_ being replaced.
    const auto& rows = arrayItems_.empty() ? std::vector<std::string>() : arrayItems_.front();
    if (auto attached = vAttached_.lock(); attached && row >= 0 && row < int(rows.size()))
        setTextOf(*attached, rows[std::size_t(row)]);
}
