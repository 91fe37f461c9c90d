#include "TrelvaneWorks/RZCustomTableViewController.h"

#include "UI/TableViewCell.h"
#include "UI/View.h"

RZCustomTableViewController::RZCustomTableViewController(ui::TableViewStyle style)
    : tableView_(std::make_shared<ui::TableView>(ui::Rect(0, 10, 320, 396), style)) {
    tableView_->setDelegate(this);
    tableView_->setDataSource(this);
    tableView_->setBackgroundColor(ui::Color::clear());
    tableView_->setBackgroundView(nullptr);
}

RZCustomTableViewController::~RZCustomTableViewController() {
    if (tableView_) {
        tableView_->setDelegate(nullptr);
        tableView_->setDataSource(nullptr);
    }
    tableView_.reset();
}

void RZCustomTableViewController::loadView() {
    ui::ViewController::loadView();
    auto v = view();
    tableView_->setFrame(ui::Rect(0, 10, 320, v->frame().height() - 64));
    v->addSubview(tableView_);
}

int RZCustomTableViewController::numberOfRowsInSection(ui::TableView&, int) { return 0; }

std::shared_ptr<ui::TableViewCell> RZCustomTableViewController::cellForRowAtIndexPath(ui::TableView& table, ui::IndexPath) {
    static const std::string kIdentifier = "Identifier";
    if (auto cell = table.dequeueReusableCellWithIdentifier(kIdentifier)) return cell;
    return std::make_shared<ui::TableViewCell>(ui::TableViewCellStyle::Default, kIdentifier);
}

void RZCustomTableViewController::didSelectRowAtIndexPath(ui::TableView&, ui::IndexPath) {}
