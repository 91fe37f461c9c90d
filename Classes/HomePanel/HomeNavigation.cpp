#include "HomeNavigation.h"

#include "HomePanelSettings.h"
#include "SysUtils.h"
#include "UI/BarButtonItem.h"
#include "UI/Button.h"
#include "UI/NavigationBar.h"
#include "UI/NavigationController.h"

std::shared_ptr<ui::NavigationController> makeHomeNavigationController(std::shared_ptr<ui::ViewController> root) {
    return std::make_shared<ui::NavigationController>(std::move(root));
}

void setHomeBackButton(ui::ViewController& vc, std::function<void()> action) {
    if (auto* nav = vc.navigationController()) nav->setNavigationBarHidden(false, false);
    auto button = std::make_shared<ui::Button>(ui::Rect(5, 7, 50, 29));
    button->setBackgroundImage(ui::Image::imageNamed("nav_button_back_normal.png"), ui::ControlStateNormal);
    button->setBackgroundImage(ui::Image::imageNamed("nav_button_back_click.png"), ui::ControlStateHighlighted);
    button->setTitle(homeText("  Back"));
    button->setTitleColor(ui::Color::whiteColor());
    button->titleLabel().setFont(ui::Font::fontWithName("STHeitiSC-Medium", 13));
    button->addTarget(nullptr, std::move(action), ui::ControlEventTouchUpInside);
    auto& item = vc.navigationItem();
    item.setRightBarButtonItem(nullptr, false);
    item.setLeftBarButtonItem(ui::BarButtonItem::withCustomView(button), false);
}

bool isFourInchScreen() { return SysUtils::screenSize() == 1; }
