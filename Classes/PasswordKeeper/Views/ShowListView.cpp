/*
 * Builds a half-transparent black cover holding a button that fills it and, over the button, a
 * table that starts with no height. The table needs its data source before showListMenu runs,
 * since that method takes the row count from it. collapse sets the height back to zero and leaves
 * the cover itself in place.
 */
#include "PasswordKeeper/Views/ShowListView.h"

#include "UI/Button.h"
#include "UI/Image.h"
#include "UI/ImageView.h"
#include "UI/TableView.h"

ShowListView::ShowListView(const ui::Rect& frame, int type) : ui::View(frame) {
    setBackgroundColor(ui::Color::black().withAlpha(0.5));
    setOpaque(false);
    if (type == 0) {
        auto under = std::make_shared<ui::ImageView>(ui::Rect(9, 12, 301, 46));
        under->setImage(ui::Image::imageNamed("categoryBG.png"));
        addSubview(under);
    }
    // Added before the table and so lying beneath it: a tap beside the table lands on this button.
    btnRemoveList_ = std::make_shared<ui::Button>(bounds());
    btnRemoveList_->setBackgroundColor(ui::Color::clear());
    addSubview(btnRemoveList_);
    // For type 0 the table starts at y 58, just where the 46-point picture placed at 12 ends.
    tableViewList_ = std::make_shared<ui::TableView>(type == 0 ? ui::Rect(10, 58, 300, 0) : ui::Rect(9, 98, 301, 0));
    tableViewList_->layer().setCornerRadius(5);
    tableViewList_->setClipsToBounds(true);
    tableViewList_->rowHeight = 44;
    tableViewList_->setScrollEnabled(false);
    tableViewList_->setBackgroundColor(ui::Color::rgb255(220, 224, 229));
    tableViewList_->separatorStyle = ui::TableViewCellSeparatorStyle::SingleLine;
    tableViewList_->separatorColor = ui::Color::rgb255(184, 184, 184);
    addSubview(tableViewList_);
}

void ShowListView::showListMenu(int, bool animation) {
    // Five rows of 44 points give a height of 220; with no data source the count is 0 and the
    // table stays shut.
    auto unroll = [this] {
        const ui::Rect t = tableViewList_->frame();
        auto* source = tableViewList_->dataSource();
        const int rows = source ? source->numberOfRowsInSection(*tableViewList_, 0) : 0;
        tableViewList_->setFrame(ui::Rect(t.x(), t.y(), t.width(), tableViewList_->rowHeight * rows));
    };
    if (!animation) return unroll();
    ui::View::beginAnimations("showListMenu");
    ui::View::setAnimationDuration(0.2);
    unroll();
    ui::View::commitAnimations();
}

void ShowListView::collapse() {
    const ui::Rect t = tableViewList_->frame();
    tableViewList_->setFrame(ui::Rect(t.x(), t.y(), t.width(), 0));
}
