#include "ZadiviDav/Views/Base/BaseListView.h"

#include "Foundation/Bundle.h"
#include "UI/Button.h"
#include "UI/Image.h"
#include "UI/ImageView.h"
#include "UI/TableView.h"

BaseListView::BaseListView(const ui::Rect& frame) : ZadiviDavTopBarBaseView(frame) {
    const ui::Rect b = bounds();
    tableView_ = std::make_shared<ui::TableView>(
        ui::Rect(0, kTopBarHeight, 320, b.height() - kTopBarHeight - kBottomBarHeight));
    addSubview(tableView_);
    setAutoresizingMask(ui::FlexibleHeight);
}

void BaseListView::setUpEditBtnWithTarget(const void* owner, std::function<void()> action, unsigned events) {
    btnEdit_ = std::make_shared<ui::Button>(ui::Rect(255, 7, 57, 30));
    btnEdit_->setBackgroundImage(ui::Image::imageNamed("btn_right_green.png"), ui::ControlStateNormal);
    btnEdit_->setBackgroundImage(ui::Image::imageNamed("btn_right_green_click.png"), ui::ControlStateHighlighted);
    btnEdit_->setTitle(fnd::localizedString("Edit"));
    btnEdit_->setTitleColor(ui::Color::whiteColor());
    btnEdit_->titleLabel().setFont(ui::Font::boldSystemFontOfSize(13));
    btnEdit_->addTarget(owner, std::move(action), events);
    imgvTopbar().addSubview(btnEdit_);
}
