/*
 * Lets the user fill a text field or label from a list of suggested questions. Showing the menu
 * moves the attached view into the menu's own view, just above the table, and lays that view over
 * the host's. Choosing a row writes its text and then dismisses the menu; a tap on the dimmed
 * background dismisses without writing. Dismissal restores the old frame and tells a host that is
 * a DropMenuHost whether a row was selected.
 */
#include "ZadiviDav/Controllers/DropMenuController.h"

#include "Foundation/Bundle.h"
#include "Foundation/PropertyList.h"
#include "UI/Button.h"
#include "UI/Label.h"
#include "UI/TableViewCell.h"
#include "UI/TextField.h"

namespace {
const char* const kMenuCellIdentifier = "ListMenuIdentifier";

}  // namespace

std::vector<std::string> DropMenuController::suggestedQuestions() {
    std::vector<std::string> out;
    auto list = fnd::plist::readFile(fnd::Bundle::main().pathForResource("SafeQuestion", "plist"));
    // A missing or differently shaped list gives an empty menu; below, entries that are not
    // strings are skipped and the order is kept.
    if (!list || !list->isDictionary() || !(*list)["SafeQuestion"].isArray()) return out;
    for (const fnd::Value& q : (*list)["SafeQuestion"].asArray())
        if (q.isString()) out.push_back(q.asString());
    return out;
}

namespace {

std::string textOf(ui::View& v) {
    if (auto* f = dynamic_cast<ui::TextField*>(&v)) return f->text();
    if (auto* l = dynamic_cast<ui::Label*>(&v)) return l->text();
    return {};
}
}  // namespace

DropMenuController::DropMenuController() = default;

// The table and the background button may outlive the controller through the view, so their
// pointers to it are cleared. The loaded check keeps view() from building a view during
// destruction.
DropMenuController::~DropMenuController() {
    vAttached_.reset();
    vc_ = nullptr;
    if (tableMenu_) {
        tableMenu_->setDataSource(nullptr);
        tableMenu_->setDelegate(nullptr);
    }
    if (background_) background_->removeTarget(this, ui::ControlEventAllEvents);
    if (isViewLoaded()) view()->removeFromSuperview();
}

ui::TableView& DropMenuController::tableMenu() {
    // Loading the view is what creates the table and fills the items, so both getters force it
    // first.
    view();
    return *tableMenu_;
}

const std::vector<std::string>& DropMenuController::arrayItems() {
    view();
    return arrayItems_;
}

void DropMenuController::loadView() { setView(std::make_shared<ui::View>(ui::Rect(0, 0, 320, 480))); }

void DropMenuController::viewDidLoad() {
    auto v = view();
    v->setBackgroundColor(ui::Color(0, 0, 0, 0.5));
    // Added before the table and so lying beneath it: it receives the taps that fall outside the
    // list.
    background_ = std::make_shared<ui::Button>(v->bounds());
    background_->setAutoresizingMask(ui::FlexibleHeight);
    background_->addTarget(this, [this] { dismissMenu(); }, ui::ControlEventTouchUpInside);
    v->addSubview(background_);
    tableMenu_ = std::make_shared<ui::TableView>(v->bounds(), ui::TableViewStyle::Plain);
    tableMenu_->setDelegate(this);
    tableMenu_->setDataSource(this);
    tableMenu_->rowHeight = kRowHeight;
    v->addSubview(tableMenu_);
    arrayItems_ = suggestedQuestions();
}

void DropMenuController::showMenuWithView(ui::View& attached, ui::ViewController& host, const ui::Rect& frame,
                                          bool animation) {
    auto v = view();
    vAttached_ = attached.sharedFromThis();
    vc_ = &host;
    // vAttached_ is only a weak reference, so this strong one keeps the view alive while it
    // changes parents.
    auto keep = attached.sharedFromThis();
    rectAttachedView_ = attached.frame();
    v->addSubview(keep);
    // The bottom edge meets the top of the list: with frame.y() at 100 and a height of 30, the
    // view is placed at y = 70.
    attached.setFrame(ui::Rect(rectAttachedView_.x(), frame.y() - rectAttachedView_.height(), rectAttachedView_.width(),
                               rectAttachedView_.height()));
    tableMenu_->reloadData();
    const std::string text = textOf(attached);
    // Preselects the question that the view already shows.
    for (std::size_t i = 0; i < arrayItems_.size(); ++i)
        if (arrayItems_[i] == text) tableMenu_->selectRowAtIndexPath(ui::IndexPath{0, int(i)}, false, ui::TableViewScrollPosition::None);
    v->setFrame(ui::Rect(0, 0, 320, 480));
    host.view()->addSubview(v);
    if (animation) {
        tableMenu_->setFrame(ui::Rect(frame.x(), frame.y(), frame.width(), 0));
        ui::View::animate(kUnfoldDuration, [&] { tableMenu_->setFrame(frame); });
    } else {
        tableMenu_->setFrame(frame);
    }
}

void DropMenuController::dismissMenu() {
    auto attached = vAttached_.lock();
    // Also stops a second dismissal, since vAttached_ is reset below. The attached view gets its
    // old frame back but stays a subview of the menu's view; it is not returned to its former
    // parent here.
    if (!attached) return;
    attached->setFrame(rectAttachedView_);
    vAttached_.reset();
    // Read before the row is deselected, as the host is told of it at the end. A row preselected
    // on opening counts too, so a background tap can also report true.
    std::optional<ui::IndexPath> selected = tableMenu_->indexPathForSelectedRow();
    if (selected) tableMenu_->deselectRowAtIndexPath(*selected, false);
    ui::Rect t = tableMenu_->frame();
    tableMenu_->setFrame(ui::Rect(t.x(), t.y(), t.width(), 0));
    auto keep = view();
    keep->removeFromSuperview();
    if (auto* host = dynamic_cast<DropMenuHost*>(vc_)) host->dismissMenuWithSelected(selected.has_value());
}

void DropMenuController::setCell(ui::TableViewCell& cell, const std::string& text) {
    if (auto* label = dynamic_cast<ui::Label*>(cell.contentView().viewWithTag(kLabelTag))) label->setText(text);
}

int DropMenuController::numberOfRowsInSection(ui::TableView&, int) { return int(arrayItems_.size()); }

std::shared_ptr<ui::TableViewCell> DropMenuController::cellForRowAtIndexPath(ui::TableView& table, ui::IndexPath indexPath) {
    auto cell = table.dequeueReusableCellWithIdentifier(kMenuCellIdentifier);
    if (!cell) {
        cell = std::make_shared<ui::TableViewCell>(ui::TableViewCellStyle::Default, kMenuCellIdentifier);
        cell->setAccessoryType(ui::TableViewCellAccessoryType::None);
        auto label = std::make_shared<ui::Label>(ui::Rect(15, 0, 275, kRowHeight));
        label->setBackgroundColor(ui::Color::clear());
        label->setTextColor(ui::Color::black());
        label->setFont(ui::Font::boldSystemFontOfSize(15));
        label->setTag(kLabelTag);
        cell->contentView().addSubview(label);
    }
    // Set for new and reused cells alike, since a reused one still carries the text of its former
    // row.
    if (indexPath.row >= 0 && indexPath.row < int(arrayItems_.size())) setCell(*cell, arrayItems_[std::size_t(indexPath.row)]);
    return cell;
}

void DropMenuController::didSelectRowAtIndexPath(ui::TableView&, ui::IndexPath indexPath) {
    auto attached = vAttached_.lock();
    if (attached && indexPath.row >= 0 && indexPath.row < int(arrayItems_.size())) {
        const std::string& q = arrayItems_[std::size_t(indexPath.row)];
        if (auto* f = dynamic_cast<ui::TextField*>(attached.get())) f->setText(q);
        else if (auto* l = dynamic_cast<ui::Label*>(attached.get())) l->setText(q);
    }
    // Comes after the text is written, because it resets vAttached_ and the host should find the
    // new text when told.
    dismissMenu();
}
