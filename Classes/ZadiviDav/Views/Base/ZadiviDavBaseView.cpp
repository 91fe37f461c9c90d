/*
 * Adds the background image view in the constructor, so the subviews a subclass adds later lie
 * above it.
 */
#include "ZadiviDav/Views/Base/ZadiviDavBaseView.h"

#include "UI/ImageView.h"

ZadiviDavBaseView::ZadiviDavBaseView(const ui::Rect& frame) : ui::View(frame) {
    imgvBg_ = std::make_shared<ui::ImageView>(frame);
    imgvBg_->setAutoresizingMask(ui::FlexibleHeight);
    addSubview(imgvBg_);
}

void ZadiviDavBaseView::setBgImage(std::shared_ptr<const ui::Image> image) { imgvBg_->setImage(std::move(image)); }
