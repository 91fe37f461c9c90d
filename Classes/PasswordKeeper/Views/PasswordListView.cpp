/*
 * Lays out the account list screen from top to bottom: bar button, add button, dividing line,
 * table. It sets no data source, delegate or button action; the owner attaches those through the
 * accessors.
 */
#include "PasswordKeeper/Views/PasswordListView.h"

#include "PasswordKeeper/Views/KeeperLook.h"
#include "UI/Button.h"
#include "UI/ImageView.h"
#include "UI/TableView.h"

PasswordListView::PasswordListView(const ui::Rect& frame) : TopbarBaseView(frame) {
    setBackgroundColor(ui::Color::rgb255(245, 251, 251));
    useGreenBar();
    btnSetting_ = keeper::barRightButton(ui::Rect(271, 7, 45, 29), keeper::text("Setting"), keeper::heiti(13));
    imgvTopbar().addSubview(btnSetting_);
    btnAdd_ = keeper::paleButton(ui::Rect(11, 56, 298, 42), keeper::text("Add account"), ui::Font::systemFontOfSize(16));
    addSubview(btnAdd_);
    auto line = std::make_shared<ui::View>(ui::Rect(0, 105, 320, 1));
    line->setBackgroundColor(keeper::kLineColor);
    addSubview(line);
    // The table starts right under the line at 105 and ends at 106 + 354 = 460; the flexible
    // height lets it follow a view of another size.
    tableViewPwdList_ = std::make_shared<ui::TableView>(ui::Rect(0, 106, 320, 354));
    tableViewPwdList_->setAutoresizingMask(ui::FlexibleHeight);
    // Matches the 59-point layout of PasswordInfoCell and SectionHeaderCell, which draw their own
    // bottom lines, so the table's separators are off.
    tableViewPwdList_->rowHeight = 59;
    tableViewPwdList_->setBackgroundColor(ui::Color::whiteColor());
    tableViewPwdList_->separatorStyle = ui::TableViewCellSeparatorStyle::None;
    addSubview(tableViewPwdList_);
}

void PasswordListView::endEditing() { btnSetting_->setFrame(ui::Rect(271, 7, 43, 31)); }
