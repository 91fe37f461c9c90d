/*
 * Lays a list of categories over the owner's view and passes the choice back through the owner's
 * callbacks. Opening moves the owner's category field into the list's view, and closing a type 0
 * list hands it back. The last chosen row ties the steps together: it decides the selection on
 * opening, the label colour in a cell and the rows to redraw after a choice. Categories are
 * fetched once, in the constructor, so one added later does not show in an existing list.
 */
#include "PasswordKeeper/Controllers/ShowListViewController.h"

#include "PasswordKeeper/DataManager.h"
#include "PasswordKeeper/Views/KeeperLook.h"
#include "PasswordKeeper/Views/ShowListView.h"
#include "UI/Button.h"
#include "UI/Image.h"
#include "UI/ImageView.h"
#include "UI/Label.h"
#include "ZadiviDav/Views/Base/LabelBtnTextField.h"

ShowListViewController::ShowListViewController(int menuType, ShowListOwner* owner, const ui::Rect& frame)
    : menuType_(menuType), owner_(owner), frame_(frame) {
    // Without a result the vector stays empty and the table simply has no rows.
    if (auto categories = DataManager::sharedDataManager().getAllCategoryInfos()) arrCategoryInfo_ = *categories;
}

void ShowListViewController::loadView() {
    listMenu_ = std::make_shared<ShowListView>(frame_, menuType_);
    listMenu_->tableViewList().setDelegate(this);
    listMenu_->tableViewList().setDataSource(this);
    listMenu_->btnRemoveList().addTarget(this, [this] { dismissListVc(); }, ui::ControlEventTouchUpInside);
    setView(listMenu_);
}

ShowListView& ShowListViewController::listMenu() {
    // Called for its side effect: it makes sure loadView has run, so that listMenu_ is set before
    // it is dereferenced.
    view();
    return *listMenu_;
}

// Closing takes the view out of its parent but keeps listMenu_, so the parent is what tells open
// from closed.
bool ShowListViewController::isOpen() const { return listMenu_ && listMenu_->superview(); }

void ShowListViewController::showListMenu(int type, bool animation) {
    lblbtnText_ = owner_->getlblBtnTextTitleContent();
    // Has to come before any use of listMenu_ below, since on the first opening this is what
    // creates it.
    auto v = view();
    // Both the form's content and the drop-down start 44 points below the top: the field keeps its
    // place on screen.
    if (type == 0 && lblbtnText_) v->addSubview(lblbtnText_);
    if (auto host = owner_->listMenuHostView()) host->addSubview(v);
    listMenu_->tableViewList().reloadData();
    listMenu_->showListMenu(type, animation);
    std::optional<ui::IndexPath> row;
    // The initial -1 stands for no choice yet and must not become an index path, so the optional
    // stays empty then.
    if (lastSelectRow_ >= 0) row = ui::IndexPath{0, lastSelectRow_};
    listMenu_->tableViewList().selectRowAtIndexPath(row, false, ui::TableViewScrollPosition::None);
}

void ShowListViewController::dismissListVc() {
    if (!listMenu_) return;
    listMenu_->removeFromSuperview();
    listMenu_->collapse();
    // Only a list built as type 0 has a field to return and an arrow to reset; others are finished
    // once off screen.
    if (menuType_ != 0) return;
    if (lblbtnText_) owner_->addlblBtnTextTitle(lblbtnText_);
    owner_->setCategoryTitleContent(false);
}

std::shared_ptr<ui::TableViewCell> ShowListViewController::cellForRowAtIndexPath(ui::TableView& table, ui::IndexPath indexPath) {
    auto cell = table.dequeueReusableCellWithIdentifier(kReuseIdentifier);
    // The icon and label are added only when a cell is new. A reused cell already has them, so the
    // code further down finds them by tag and refills them.
    if (!cell) {
        cell = std::make_shared<ui::TableViewCell>(ui::TableViewCellStyle::Default, kReuseIdentifier);
        cell->setAccessoryType(ui::TableViewCellAccessoryType::None);
        // The chosen row's label is white: on the kit's lighter selection blue it would read at
        // under 3.5:1, on this one at over 5:1.
        auto chosen = std::make_shared<ui::View>();
        chosen->setBackgroundColor(kChosenRowColor);
        cell->setSelectedBackgroundView(chosen);
        auto icon = std::make_shared<ui::ImageView>(ui::Rect(5, 4, 36, 36));
        icon->setTag(kIconTag);
        cell->contentView().addSubview(icon);
        auto name = std::make_shared<ui::Label>(ui::Rect(50, 12, 100, 20));
        name->setTag(kNameTag);
        name->setBackgroundColor(ui::Color::clear());
        name->setTextAlignment(ui::TextAlignment::Left);
        name->setFont(keeper::heiti(16));
        cell->contentView().addSubview(name);
    }
    const store::ObjectPtr& category = arrCategoryInfo_[std::size_t(indexPath.row)];
    if (auto* icon = dynamic_cast<ui::ImageView*>(cell->contentView().viewWithTag(kIconTag)))
        icon->setImage(ui::Image::imageNamed(keeper::textOf(category, "imgName")));
    if (auto* name = dynamic_cast<ui::Label*>(cell->contentView().viewWithTag(kNameTag))) {
        name->setText(keeper::textOf(category, "categoryName"));
        // Set in both cases, because a reused cell may still carry the colour of the row it showed
        // before.
        name->setTextColor(indexPath.row == lastSelectRow_ ? ui::Color::whiteColor() : ui::Color::black());
    }
    return cell;
}

void ShowListViewController::didSelectRowAtIndexPath(ui::TableView& table, ui::IndexPath indexPath) {
    const int r = indexPath.row, p = lastSelectRow_;
    const store::ObjectPtr& category = arrCategoryInfo_[std::size_t(r)];
    owner_->setlblBtnTextTitle(keeper::textOf(category, "imgName"), keeper::textOf(category, "categoryName"), lblbtnText_);
    // Stored before the reload below, because cellForRowAtIndexPath compares against it to pick
    // the label colour; the old row survives in p.
    lastSelectRow_ = r;
    owner_->setChooseListMenuRow(r, p);
    if (r != p) {
        // Redraws the row that loses the white label and the one that gains it. Going from 2 to 5
        // reloads 2 and 5; a first choice of 3 (p is -1) reloads 0 and 3; a first choice of 0
        // reloads row 0 once, as the check below avoids a duplicate.
        std::vector<ui::IndexPath> rows{ui::IndexPath{0, p < 0 ? 0 : p}};
        if (rows.front().row != r) rows.push_back(ui::IndexPath{0, r});
        table.reloadRowsAtIndexPaths(rows, ui::TableViewRowAnimation::None);
    }
    dismissListVc();
}
