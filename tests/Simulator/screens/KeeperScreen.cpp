// A screen only the tests reach (--test-screen keeper): a stand-in for the vault's home list with
// its "Password Notes" row, which opens the password keeper's start screen. Like the vault, it goes
// back to its list whenever the vault must close (the app entering the background).
#include <memory>

#include "Foundation/NotificationCenter.h"
#include "PasswordKeeper/Controllers/PCStartViewController.h"
#include "Simulator.h"
#include "UI/Button.h"
#include "UI/NavigationController.h"
#include "ZadiviDav/Controllers/BasicViewController.h"
#include "ZadiviDav/Views/Base/ZadiviDavTopBarBaseView.h"

namespace {

class KeeperHomeScreen : public BasicViewController {
public:
    ~KeeperHomeScreen() override { fnd::NotificationCenter::defaultCenter().removeObserversFor(this); }
    std::string className() const override { return "KeeperHomeScreen"; }

    void loadView() override {
        auto v = std::make_shared<ZadiviDavTopBarBaseView>(ui::Rect(0, 0, 320, 480));
        v->setBackgroundColor(ui::Color::rgb255(238, 242, 244));
        v->setUpTitle("Vault", ui::Font::boldSystemFontOfSize(19), ui::Color::whiteColor());
        setView(v);
    }

    void viewDidLoad() override {
        auto row = std::make_shared<ui::Button>(ui::Rect(0, 64, 320, 50));
        row->setBackgroundColor(ui::Color::whiteColor());
        row->setTitle("Password Notes");
        row->setTitleColor(ui::Color::black());
        row->addTarget(this, [this] {
            if (auto* nav = navigationController()) nav->pushViewController(std::make_shared<PCStartViewController>(), true);
        }, ui::ControlEventTouchUpInside);
        view()->addSubview(row);
        fnd::NotificationCenter::defaultCenter().addObserverFor(this, "NoitficationExitPhotoSafe", nullptr, [this](const fnd::Notification&) {
            if (auto* nav = navigationController()) nav->popToRootViewControllerAnimated(false);
        });
    }
};

const bool registered = [] {
    Simulator::addTestScreen("keeper", [] {
        auto nav = std::make_shared<ui::NavigationController>(std::make_shared<KeeperHomeScreen>());
        nav->setNavigationBarHidden(true);
        return nav;
    });
    return true;
}();

}  // namespace
