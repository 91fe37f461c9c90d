/*
 * Shows the cards in a table turned a quarter, so that its vertical paging runs sideways. The
 * owner fills listData() and calls reloadData; the table then asks back here for its cells, and
 * scrolling past the middle between two cards tells the delegate about the new one. Row numbers,
 * list indexes and curpage_ are the same numbering, as there is one section with a row per record.
 */
#include "AppAdvisor/DelayAppTabView.h"

#include <cmath>
#include <numbers>

#include "AppAdvisor/AdvisorStyle.h"
#include "AppAdvisor/DelayAppContentCell.h"
#include "AppAdvisor/FavoritesViewController.h"

DelayAppTabView::DelayAppTabView(const ui::Rect& frame) : ui::View(frame) {
    setBackgroundColor(ui::Color::clear());
    // Width and height are swapped because the quarter turn swaps them back: a 320 x 400 pager
    // holds a 400 x 320 table, whose 320-high page is exactly one row.
    appTabView_ = std::make_shared<ui::TableView>(ui::Rect(0, 0, frame.height(), frame.width()));
    appTabView_->setTransform(ui::Transform::rotation(-std::numbers::pi / 2));
    appTabView_->setCenter(ui::Point(frame.width() / 2, frame.height() / 2));
    appTabView_->setBackgroundColor(ui::Color::clear());
    appTabView_->pagingEnabled = true;
    appTabView_->separatorStyle = ui::TableViewCellSeparatorStyle::None;
    appTabView_->showsVerticalScrollIndicator = false;
    appTabView_->setDataSource(this);
    appTabView_->setDelegate(this);
    addSubview(appTabView_);
}

DelayAppTabView::~DelayAppTabView() {
    // The table is held by a shared pointer and may outlive this object, so it must not keep
    // pointing here.
    appTabView_->setDataSource(nullptr);
    appTabView_->setDelegate(nullptr);
}

void DelayAppTabView::layoutSubviews() { appTabView_->setCenter(ui::Point(bounds().midX(), bounds().midY())); }

void DelayAppTabView::reloadData() { appTabView_->reloadData(); }

void DelayAppTabView::scrollToCard(std::size_t index, bool animated) {
    if (index >= listData_.size()) return;
    appTabView_->scrollToRowAtIndexPath(ui::IndexPath{0, int(index)}, ui::TableViewScrollPosition::Top, animated);
}

int DelayAppTabView::numberOfRowsInSection(ui::TableView&, int) { return int(listData_.size()); }

std::shared_ptr<ui::TableViewCell> DelayAppTabView::cellForRowAtIndexPath(ui::TableView& table, ui::IndexPath ip) {
    auto cell = std::dynamic_pointer_cast<DelayAppContentCell>(table.dequeueReusableCellWithIdentifier(DelayAppContentCell::kIdentifier));
    if (!cell) cell = std::make_shared<DelayAppContentCell>();
    auto& record = listData_[std::size_t(ip.row)];
    // Favourites can change while a card is off screen, so the flag is refreshed before the card
    // draws its button.
    if (record) record->isCollected = FavoritesViewController::sharedController()->isAppInFavorites(record->app_id);
    cell->setupdelaycell(record);
    return cell;
}

void DelayAppTabView::didSelectRowAtIndexPath(ui::TableView& table, ui::IndexPath ip) {
    table.deselectRowAtIndexPath(ip, false);
    if (listData_.empty() || !delegate_ || std::size_t(ip.row) >= listData_.size() || !listData_[std::size_t(ip.row)]) return;
    advisor::pushDetails(advisor::navigationOf(delegate_->detailsOpener()), listData_[std::size_t(ip.row)]->app_id);
}

void DelayAppTabView::scrollViewDidScroll(ui::ScrollView&) {
    const double y = appTabView_->contentOffset().y;
    // The page changes halfway between cards: an offset of 159 gives 0, 160 gives 1. As curpage_
    // starts at -1, the first scroll event near offset 0 counts as a change to card 0.
    const int index = int(std::floor((y - 160) / 320)) + 1;
    if (index == curpage_) return;
    auto cell = std::dynamic_pointer_cast<DelayAppContentCell>(appTabView_->cellForRowAtIndexPath(ui::IndexPath{0, index}));
    if (cell && delegate_) delegate_->delayViewDisplayContentCell(*this, *cell);
    curpage_ = index;
}
