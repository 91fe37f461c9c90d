/*
 * Assembles the album screen with its parts in their starting state: the table, the Edit button
 * and the Rename and Delete buttons are hidden, while the guide picture and the add button are
 * not. Nothing here switches between states; the owner does that through the accessors. The order
 * in which subviews are added decides what covers what.
 */
#include "ZadiviDav/Views/Media/PicSafeView.h"

#include "Foundation/Bundle.h"
#include "TrelvaneWorks/KitSupport.h"
#include "UI/Button.h"
#include "UI/Image.h"
#include "UI/ImageView.h"
#include "UI/Label.h"
#include "UI/TableView.h"
#include "ZadiviDav/Views/Base/SelectionStrip.h"

namespace {
std::shared_ptr<ui::Button> picSafeBarButton(const ui::Rect& frame, bool hidden) {
    auto b = std::make_shared<ui::Button>(frame);
    b->setExclusiveTouch(true);
    b->titleLabel().setFont(ui::Font::boldSystemFontOfSize(15));
    b->setHidden(hidden);
    return b;
}
}  // namespace

PicSafeView::PicSafeView(const ui::Rect& frame) : ZadiviDavTopBarBaseView(frame) {
    const double h = bounds().height();
    albumTableView_ = std::make_shared<ui::TableView>(ui::Rect(0, kTopBarHeight, 320, h - kTopBarHeight - kBottomBarHeight),
                                                      ui::TableViewStyle::Plain);
    albumTableView_->separatorStyle = ui::TableViewCellSeparatorStyle::None;
    albumTableView_->setBackgroundColor(ui::Color::clear());
    albumTableView_->setHidden(true);
    addSubview(albumTableView_);

    imgvBgGuide_ = std::make_shared<ui::ImageView>(ui::Rect(118, 311, 177, 95));
    addSubview(imgvBgGuide_);
    imgvBg().setFrame(ui::Rect(42, 109, 235, 165));

    // The strip and its label come as a pair from one helper. Both are kept, so the owner can
    // change the text without searching the strip's subviews.
    const SelectionStrip strip = makeSelectionStrip(h);
    imgvSelectedNumBg_ = strip.strip;
    lblSelectedNum_ = strip.label;
    addSubview(imgvSelectedNumBg_);
    // Must follow the adding of the table and the strip, or they would lie above the bottom bar.
    bringSubviewToFront(&imgvBtm());

    // Add spans x 78.5 to 241.5 and overlaps both Rename (11 to 155) and Delete (166 to 310). The
    // three share one bar, so Add has to be hidden whenever the other two are shown.
    btnAddPics_ = picSafeBarButton(ui::Rect(78.5, 7, 163, 34), false);
    btnRenameAlbum_ = picSafeBarButton(ui::Rect(11, 7, 144, 34), true);
    btnDeleteAlbum_ = picSafeBarButton(ui::Rect(166, 7, 144, 34), true);
    for (auto* b : {&btnAddPics_, &btnRenameAlbum_, &btnDeleteAlbum_}) imgvBtm().addSubview(*b);

    btnEditOrCancel_ = std::make_shared<ui::Button>(ui::Rect(255, 7, 57, 30));
    btnEditOrCancel_->setBackgroundImage(kit::stretchable(ui::Image::imageNamed("btn_right_green.png"), 15, 15));
    btnEditOrCancel_->setBackgroundImage(kit::stretchable(ui::Image::imageNamed("btn_right_green_click.png"), 15, 15),
                                         ui::ControlStateHighlighted);
    btnEditOrCancel_->setTitle(fnd::localizedString("Edit"));
    btnEditOrCancel_->setTitleColor(ui::Color::whiteColor());
    btnEditOrCancel_->titleLabel().setFont(ui::Font::boldSystemFontOfSize(13));
    btnEditOrCancel_->setExclusiveTouch(true);
    btnEditOrCancel_->setHidden(true);
    imgvTopbar().addSubview(btnEditOrCancel_);
}
