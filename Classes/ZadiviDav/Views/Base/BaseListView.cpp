#include "ZadiviDav/Views/Base/BaseListView.h"

#include "Foundation/Bundle.h"
#include "UI/Button.h"
#include "UI/ImageView.h"
#include "UI/TableView.h"
#include "TrelvaneWorks/VaultButton.h"

BaseListView::BaseListView(const ui::Rect& frame) : ZadiviDavTopBarBaseView(frame) {
    const ui::Rect b = bounds();
    tableView_ = std::make_shared<ui::TableView>(
        ui::Rect(0, kTopBarHeight, 320, b.height() - kTopBarHeight - kBottomBarHeight));
    imgvBg_ = std::make_shared<ui::ImageView>(tableView_->frame());
    imgvBg_->setHidden(true);
    addSubview(imgvBg_);
    addSubview(tableView_);
    setAutoresizingMask(ui::FlexibleHeight);
}

void BaseListView::setUpEditBtnWithTarget(const void* owner, std::function<void()> action, unsigned events) {
    btnEdit_ = vaultButton(ui::Rect(255, 7, 57, 30), "btn_right_green.png", "btn_right_green_click.png",
                           fnd::localizedString("Edit"), ui::Font::boldSystemFontOfSize(13));
    btnEdit_->addTarget(owner, std::move(action), events);
    imgvTopbar().addSubview(btnEdit_);
}
