/*
 * Lays out two table-based screens on the shared top-bar view: a borderless thumbnail grid with
 * bottom-bar buttons, and a plain list of albums. The constructors create the tables and fix their
 * look but attach no data source and no actions. The owner reaches the parts through the
 * accessors, and the Edit button exists only after setUpEditBtnWithTarget has run.
 */
#include "ZadiviDav/Views/Media/MediaListView.h"

#include "Foundation/Bundle.h"
#include "TrelvaneWorks/KitSupport.h"
#include "UI/Button.h"
#include "UI/Image.h"
#include "UI/ImageView.h"
#include "UI/TableView.h"

namespace {
std::shared_ptr<ui::Button> barButton(const ui::Rect& frame, const char* background, int leftCap, const ui::Font& font) {
    auto b = std::make_shared<ui::Button>(frame);
    b->setBackgroundImage(kit::stretchable(ui::Image::imageNamed(background), leftCap, 0));
    b->setTitleColor(ui::Color::whiteColor());
    b->titleLabel().setFont(font);
    return b;
}
}  // namespace

MediaListView::MediaListView(const ui::Rect& frame) : ZadiviDavTopBarBaseView(frame) {
    // Between the bars: the grid ends where the bottom bar begins.
    tableViewImage_ = std::make_shared<ui::TableView>(
        ui::Rect(frame.x(), frame.y() + kTopBarHeight, frame.width(), frame.height() - kTopBarHeight - kBottomBarHeight),
        ui::TableViewStyle::Plain);
    tableViewImage_->rowHeight = 80;
    tableViewImage_->separatorStyle = ui::TableViewCellSeparatorStyle::None;
    tableViewImage_->setBackgroundColor(ui::Color(242 / 255.0, 250 / 255.0, 1.0));
    tableViewImage_->setAutoresizingMask(ui::FlexibleHeight);
    addSubview(tableViewImage_);
    // The table was added after the base view's own bars, so the bottom bar is raised again to
    // stay above it.
    bringSubviewToFront(&imgvBtm());

    // The frame is in the bottom bar's coordinates: 128 + 64 = 192 leaves 128 on the right of a
    // 320-point bar, which centres the button.
    btnMiddle_ = barButton(ui::Rect(128, 7, 64, 34), "btn_take_photo.png", 15, ui::Font::boldSystemFontOfSize(14));
    imgvBtm().addSubview(btnMiddle_);
    btnLeft_ = barButton(ui::Rect(6, 7, 64, 34), "btn_edit_cancel.png", 5, ui::Font::boldSystemFontOfSize(15));
    btnLeft_->setTitle(fnd::localizedString("Import"));
    imgvBtm().addSubview(btnLeft_);
}

void MediaListView::setUpEditBtnWithTarget(const void* owner, std::function<void()> action, unsigned events) {
    // Only the first call builds the button, so a later call cannot stack a second one on the bar.
    // Until then btnEdit() returns null.
    if (!btnEdit_) {
        btnEdit_ = std::make_shared<ui::Button>(ui::Rect(255, 7, 57, 30));
        btnEdit_->setBackgroundImage(ui::Image::imageNamed("btn_right_green.png"));
        btnEdit_->setBackgroundImage(ui::Image::imageNamed("btn_right_green_click.png"), ui::ControlStateHighlighted);
        btnEdit_->setTitle(fnd::localizedString("Edit"));
        btnEdit_->setTitleColor(ui::Color::whiteColor());
        btnEdit_->titleLabel().setFont(ui::Font::boldSystemFontOfSize(13));
        imgvTopbar().addSubview(btnEdit_);
    }
    // This stands outside the check, so each call registers its action on the one button.
    btnEdit_->addTarget(owner, std::move(action), events);
}

// No bottom bar height is subtracted here, unlike in the grid view, so the table runs down to the
// view's lower edge.
ImagePickView::ImagePickView(const ui::Rect& frame) : ZadiviDavTopBarBaseView(frame) {
    tvAblum_ = std::make_shared<ui::TableView>(
        ui::Rect(0, kTopBarHeight, frame.width(), frame.height() - kTopBarHeight), ui::TableViewStyle::Plain);
    tvAblum_->separatorStyle = ui::TableViewCellSeparatorStyle::SingleLine;
    tvAblum_->rowHeight = 57;
    tvAblum_->setBackgroundColor(ui::Color::whiteColor());
    tvAblum_->setAutoresizingMask(ui::FlexibleHeight);
    addSubview(tvAblum_);
}
