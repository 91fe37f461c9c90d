#pragma once
// Screens as the app shows them, for the screen tests of the modules: a 320 x 480 screen at scale 1
// whose key window holds the app's navigation controller over an empty first screen, with the
// bundle's pictures and texts read afresh.
#include <memory>

#include "Foundation/Bundle.h"
#include "TrelvaneWorks/NavigationController.h"
#include "UI/Driver.h"
#include "UI/Image.h"
#include "UI/PopupView.h"
#include "UI/Screen.h"
#include "UI/ViewController.h"
#include "UI/Window.h"

namespace appscreens {

inline void show(std::shared_ptr<ui::Window>& window, std::shared_ptr<NavigationController>& nav, ui::Driver& driver) {
    ui::Screen::mainScreen().configure({320, 480}, 1);
    ui::Image::clearCache();
    fnd::Bundle::main().reload();
    window = std::make_shared<ui::Window>();
    window->makeKeyAndVisible();
    nav = std::make_shared<NavigationController>(std::make_shared<ui::ViewController>());
    ui::setRootViewController(*window, nav);
    driver.wait(0);
}

// Takes down what show() put up, popups included, and gives the screen back its default size.
inline void close(std::shared_ptr<ui::Window>& window, std::shared_ptr<NavigationController>& nav, ui::Driver& driver) {
    driver.reset();
    ui::PopupView::dismissAllSilently();
    nav.reset();
    window.reset();
    ui::Screen::mainScreen().configure({320, 480}, 2);
}

}  // namespace appscreens
