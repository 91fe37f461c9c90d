/*
 * Puts a BaseListView on screen, makes the controller its table's data source and delegate, and
 * answers the row count from the item list. Loading has two steps: loadView creates the list view,
 * then viewDidLoad wires the table and adds the bottom button, which does not exist before that.
 */
#include "ZadiviDav/Controllers/SafeBoxTableViewController.h"

#include "UI/Button.h"
#include "UI/ImageView.h"
#include "UI/Label.h"
#include "UI/Screen.h"
#include "UI/TableViewCell.h"
#include "ZadiviDav/Views/Base/BaseListView.h"

SafeBoxTableViewController::SafeBoxTableViewController() = default;

// Takes the controller out of the table, which could otherwise call it after its end if something
// else still holds the list view. The pointer is null when the view was never loaded.
SafeBoxTableViewController::~SafeBoxTableViewController() {
    if (baseListView_) {
        baseListView_->tableView().setDataSource(nullptr);
        baseListView_->tableView().setDelegate(nullptr);
    }
}

// Asking for the view first makes it load, so the pointer is set before it is dereferenced.
BaseListView& SafeBoxTableViewController::listView() {
    view();
    return *baseListView_;
}

void SafeBoxTableViewController::loadView() {
    baseListView_ = std::make_shared<BaseListView>(ui::Rect({0, 0}, ui::Screen::mainScreen().applicationFrame().size));
    setView(baseListView_);
}

void SafeBoxTableViewController::viewDidLoad() {
    BasicViewController::viewDidLoad();
    baseListView_->tableView().setDataSource(this);
    baseListView_->tableView().setDelegate(this);
    btnBtm_ = std::make_shared<ui::Button>(ui::Rect(78.5, 7, 163, 34));
    btnBtm_->setTitleColor(ui::Color::black());
    btnBtm_->titleLabel().setFont(ui::Font::boldSystemFontOfSize(15));
    // Image views ignore touches by default, and the button inside would get none.
    baseListView_->imgvBtm().setUserInteractionEnabled(true);
    baseListView_->imgvBtm().addSubview(btnBtm_);
    // Subclasses must add their rows after this base call, or they are lost here.
    items_.clear();
}

void SafeBoxTableViewController::showGuideImage() {
    baseListView_->imgvBg().setHidden(false);
    baseListView_->tableView().setHidden(true);
}

void SafeBoxTableViewController::hideGuideImage() {
    baseListView_->imgvBg().setHidden(true);
    baseListView_->tableView().setHidden(false);
}

void SafeBoxTableViewController::setCell(ui::TableViewCell&, const std::any&) {}

int SafeBoxTableViewController::numberOfRowsInSection(ui::TableView&, int) { return int(items_.size()); }

std::shared_ptr<ui::TableViewCell> SafeBoxTableViewController::cellForRowAtIndexPath(ui::TableView&, ui::IndexPath) {
    return nullptr;
}
