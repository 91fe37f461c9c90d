#pragma once
// The keeper's screens as a person meets them: a home screen on a navigation stack with the
// keeper's start screen pushed over it, driven by touch and by the keys of the app's own keyboard.
#include <chrono>
#include <functional>
#include <thread>

#include "Classes/ZadiviDav/VaultUITest.h"
#include "Foundation/DispatchQueue.h"
#include "Foundation/RunLoop.h"
#include "KeeperFixture.h"
#include "PasswordKeeper/Controllers/PCStartViewController.h"
#include "PasswordKeeper/Controllers/PasswordDetailViewController.h"
#include "UI/AlertView.h"
#include "UI/Driver.h"
#include "UI/NavigationController.h"
#include "UI/PopupView.h"
#include "support/Popups.h"
#include "support/Texts.h"

class KeeperScreens : public VaultUITest {
protected:
    void SetUp() override {
        VaultUITest::SetUp();
        home = std::make_shared<ui::ViewController>();
        nav = std::make_shared<ui::NavigationController>(home);
        nav->setNavigationBarHidden(true);
        ui::setRootViewController(*window, nav);
        driver.wait(0);
        PasswordDetailViewController::setCanShowAlertAfterAdding(true);
    }
    void TearDown() override {
        driver.reset();
        ui::PopupView::dismissAllSilently();
        nav.reset();
        home.reset();
        keepertest::keeper().clearInputPwd();
        keepertest::keeper().setUpdateStepObserver(nullptr);
        VaultUITest::TearDown();
        // The store tests in this program order accounts by the time they were saved.
        fnd::Clock::useReal();
    }

    // Pushes a new start screen, as the vault's "Password Notes" row does.
    PCStartViewController& openKeeper(bool animated = true) {
        start = std::make_shared<PCStartViewController>();
        nav->pushViewController(start, animated);
        driver.wait(1);
        return *start;
    }
    // A master password set beforehand, as an earlier visit left it.
    static void setMaster(const std::string& password) {
        ASSERT_TRUE(DataManager::addAppPassword(password));
        keepertest::keeper().clearInputPwd();
    }
    // Logs in at the door and waits until the list is in.
    void login(const std::string& password) {
        ASSERT_TRUE(driver.type(password)) << driver.lastError() << "\n" << driver.tree();
        ASSERT_TRUE(driver.tap(tr("Login"))) << driver.lastError() << "\n" << driver.tree();
        driver.wait(1.5);
    }
    // Runs the main loop until `done` holds (background work reports through it), at most 10 s.
    void until(const std::function<bool()>& done) {
        for (int i = 0; i < 1000 && !done(); ++i) {
            fnd::DispatchQueue::drain(0.01);
            driver.wait(0.05);
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }
    // The message of the newest alert titled `title`, or "" when none is shown.
    static std::string alertMessage(const std::string& title) {
        auto alert = popups::newest<ui::AlertView>([&](const ui::AlertView& a) { return a.title() == title; });
        return alert ? alert->message() : "";
    }
    static void dismissAlerts() { ui::PopupView::dismissAllSilently(); }

    ui::Driver driver;
    std::shared_ptr<ui::ViewController> home;
    std::shared_ptr<ui::NavigationController> nav;
    std::shared_ptr<PCStartViewController> start;
};
