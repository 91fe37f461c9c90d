#include "Image+FitScreen.h"

#include "UI/Device.h"
#include "UI/Image.h"
#include "UI/Screen.h"

int screenSize() {
    if (ui::Device::currentDevice().userInterfaceIdiom() != ui::UserInterfaceIdiom::Phone) return 0;
    return ui::Screen::mainScreen().bounds().size.height == 568 ? 1 : 0;
}

std::shared_ptr<ui::Image> imageFitScreenWithFileName(const std::string& name) {
    if (screenSize() == 1) {
        auto dot = name.rfind('.');
        std::string tall = dot == std::string::npos ? name + "-568h" : name.substr(0, dot) + "-568h" + name.substr(dot);
        if (auto image = ui::Image::imageNamedIfExists(tall)) return image;
    }
    return ui::Image::imageNamed(name);
}
