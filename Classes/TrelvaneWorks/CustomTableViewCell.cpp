#include "TrelvaneWorks/CustomTableViewCell.h"

#include "TrelvaneWorks/KitSupport.h"
#include "UI/Image.h"
#include "UI/ImageView.h"

CustomTableViewCell::CustomTableViewCell(ui::TableViewCellStyle style, const std::string& reuseIdentifier)
    : ui::TableViewCell(style, reuseIdentifier),
      shadowImageView_(std::make_shared<ui::ImageView>(ui::Image::imageNamed("iconShadow.png"))) {
    addSubview(shadowImageView_);
}

void CustomTableViewCell::layoutSubviews() {
    ui::TableViewCell::layoutSubviews();
    ui::ImageView* icon = imageView();
    if (!icon) return;
    if (!kit::isSystemVersion3()) {
        icon->layer().setCornerRadius(6.283);
        icon->setClipsToBounds(true);
    }
    icon->setFrame(ui::Rect(10, (frame().height() - 28) / 2, 28, 28));
    shadowImageView_->setFrame(icon->image() ? ui::Rect(10, icon->frame().y() + 28 - 1, 28, 9) : ui::Rect());
}
