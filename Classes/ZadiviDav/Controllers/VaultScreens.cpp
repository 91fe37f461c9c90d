#include "ZadiviDav/Controllers/VaultScreens.h"

#include "UI/Image.h"
#include "ZadiviDav/Data/Image+SafeBox.h"

namespace vaultscreens {

std::shared_ptr<ui::Image> buttonFace(const char* icon, const char* titleKey, ui::Size size) {
    return getButtionImageWithIcon(ui::Image::imageNamed(icon), text(titleKey), 15, ui::Color::whiteColor(), size);
}

}  // namespace vaultscreens
