#include "AppShell/Image+FitScreen.h"

#include "AppShell/SysUtils.h"
#include "UI/Image.h"

int screenSize() { return SysUtils::screenSize(); }

std::shared_ptr<ui::Image> imageFitScreenWithFileName(const std::string& name) {
    if (screenSize() == 1) {
        auto dot = name.rfind('.');
        std::string tall = dot == std::string::npos ? name + "-568h" : name.substr(0, dot) + "-568h" + name.substr(dot);
        if (auto image = ui::Image::imageNamedIfExists(tall)) return image;
    }
    return ui::Image::imageNamed(name);
}
