#include "HomePanel/HomeNavigation.h"

#include "AppShell/SysUtils.h"
#include "HomePanel/HomePanelSettings.h"
#include "HomePanel/MainPanelModules.h"
#include "TrelvaneWorks/CustomNavigationBar.h"
#include "TrelvaneWorks/NavigationController.h"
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

bool presentHomePhotoPicker(ui::ViewController& host, std::weak_ptr<bool> alive,
                            std::function<void(std::shared_ptr<const ui::Image>)> picked) {
    const auto& picker = MainPanelModules::shared().photoPicker;
    if (!picker) return false;
    auto live = [alive = std::move(alive)] {
        auto a = alive.lock();
        return a && *a;
    };
    auto screen = picker(
        [live, picked = std::move(picked)](std::shared_ptr<const ui::Image> photo) {
            if (live()) picked(std::move(photo));
        },
        [live, h = &host] {
            if (live()) h->dismissViewControllerAnimated(true);
        });
    host.presentViewController(screen, true);
    return true;
}

bool isFourInchScreen() { return SysUtils::screenSize() == 1; }
