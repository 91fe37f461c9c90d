#include "HomeNavigation.h"

#include "CustomNavigationBar.h"
#include "HomePanelSettings.h"
#include "NavigationController.h"
#include "SysUtils.h"
#include "UI/BarButtonItem.h"
#include "UI/Button.h"
#include "UI/NavigationBar.h"
#include "UI/NavigationController.h"

std::shared_ptr<ui::NavigationController> makeHomeNavigationController(std::shared_ptr<ui::ViewController> root) {
    return std::make_shared<NavigationController>(std::move(root));
}

void setHomeBackButton(ui::ViewController& vc, std::function<void()> action) {
    if (auto* nav = vc.navigationController()) nav->setNavigationBarHidden(false, false);
    auto button = CustomNavigationBar::makeBackButton(homeText("  Back"));
    button->addTarget(nullptr, std::move(action), ui::ControlEventTouchUpInside);
    // The app's stacks show their buttons on the custom bar; a plain stack on its own bar.
    if (auto* custom = dynamic_cast<NavigationController*>(vc.navigationController())) {
        custom->setRightButton(nullptr, false);
        custom->setLeftButton(button, false);
        return;
    }
    auto& item = vc.navigationItem();
    item.setRightBarButtonItem(nullptr, false);
    item.setLeftBarButtonItem(ui::BarButtonItem::withCustomView(button), false);
}

void setHomeTitle(ui::ViewController& vc, const std::string& title) {
    vc.setTitle(title);
    if (auto* custom = dynamic_cast<NavigationController*>(vc.navigationController())) custom->setTitle(title);
}

bool isFourInchScreen() { return SysUtils::screenSize() == 1; }
