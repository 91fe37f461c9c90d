#include "TrelvaneWorks/AppButton.h"

#include "TrelvaneWorks/KitSupport.h"

void AppButton::layoutSubviews() {
    ui::Button::layoutSubviews();
    ui::ImageView& icon = imageView();
    if (!kit::isSystemVersion3()) {
        icon.setClipsToBounds(true);
        icon.layer().setCornerRadius(7.854);
    }
    const double iconY = icon.frame().y();
    icon.setFrame(ui::Rect(10, iconY, 44, 44));
    titleLabel().setFrame(ui::Rect(0, iconY + 44 - 12, 69, 44));
    titleLabel().setTextColor(ui::Color(0.2, 0.2, 0.2, 1));
}
