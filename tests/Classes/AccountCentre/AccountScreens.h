#pragma once
// The account screens on the virtual clock against the loopback account service (and the backup
// service beside it), in the app's navigation controller over a plain first screen, on a 320-point
// screen of the height asked for; each driver step waits for the requests it started. Helpers fill
// a form's rows by typing, as a user does, and read what the screens leave.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "AccountCentre/UCChangePasswordController.h"
#include "AccountCentre/UCListViewController.h"
#include "AccountCentre/UCStepView.h"
#include "AccountCentre/UCStepViewCell.h"
#include "AccountCentre/UCStepViewController.h"
#include "AccountCentre/UCTextField.h"
#include "AccountCentre/UCToastAlertView.h"
#include "AccountCentre/UCLook.h"
#include "AppShell/AccountLoginState.h"
#include "AppShell/Configuration.h"
#include "Foundation/Clock.h"
#include "Foundation/DispatchQueue.h"
#include "Foundation/UserDefaults.h"
#include "TrelvaneWorks/NavigationController.h"
#include "UI/Application.h"
#include "UI/Button.h"
#include "UI/Driver.h"
#include "UI/Image.h"
#include "UI/Label.h"
#include "UI/PopupView.h"
#include "UI/Screen.h"
#include "UI/TableView.h"
#include "UI/Window.h"
#include "support/CloudServices.h"
#include "support/Popups.h"

namespace accounttest {

using State = AccountLoginState;

// The app's delegate as far as the progress overlay asks: its window is the test's.
class WindowDelegate : public ui::ApplicationDelegate {
public:
    explicit WindowDelegate(std::shared_ptr<ui::Window> w) : window_(std::move(w)) {}
    std::shared_ptr<ui::Window> window() const override { return window_; }

private:
    std::shared_ptr<ui::Window> window_;
};

// A screen of the backup module, which account flows without a return screen go back to.
class ContactsStub : public ui::ViewController {
public:
    std::string className() const override { return "ContactsViewController"; }
};

class AccountScreens : public cloudtest::CloudServices {
protected:
    void SetUp() override { open(480); }
    void open(double height) {
        CloudServices::SetUp();
        fnd::Clock::useVirtual(fnd::Date{420000000});
        fnd::Clock::setWaitsForBackgroundWork(true);
        ui::PopupView::dismissAllSilently();
        ui::Screen::mainScreen().configure({320, height}, 1);
        ui::Image::clearCache();
        ui::Image::resetPlaceholderCount();
        window = std::make_shared<ui::Window>(ui::Screen::mainScreen().bounds());
        window->makeKeyAndVisible();
        ui::Application::sharedApplication().setDelegate(std::make_shared<WindowDelegate>(window));
        root = std::make_shared<ui::ViewController>();
        nav = std::make_shared<NavigationController>(root);
        ui::setRootViewController(*window, nav);
        driver.wait(0);
    }
    void TearDown() override {
        EXPECT_EQ(ui::Image::placeholderNamesDrawn(), std::vector<std::string>{});
        driver.reset();
        ui::PopupView::dismissAllSilently();
        fnd::DispatchQueue::drain(20);
        ui::Application::sharedApplication().setDelegate(nullptr);
        nav.reset();
        root.reset();
        window.reset();
        UCChangePasswordController::legacyPasswordChange() = nullptr;
        fnd::Clock::setWaitsForBackgroundWork(false);
        fnd::Clock::useReal();
        ui::Screen::mainScreen().configure({320, 480}, 2);
        CloudServices::TearDown();
    }
    template <class Screen>
    std::shared_ptr<Screen> push(std::shared_ptr<Screen> screen) {
        nav->pushViewController(screen, false);
        driver.wait(1);
        return screen;
    }
    // The screen on top of the stack.
    template <class Screen = ui::ViewController>
    Screen* top() const {
        return dynamic_cast<Screen*>(nav->topViewController());
    }

    // The field of a row of a form's table, found on screen.
    static UCTextField& field(ui::TableView& table, ui::IndexPath row) {
        auto* cell = UCListViewController::cellAt(table, row);
        if (!cell) throw std::runtime_error("no cell at " + row.description());
        return cell->textField();
    }
    static UCTextField& field(UCStepViewController& form, ui::IndexPath row) { return field(form.stepView().tv(), row); }
    // Taps the row's field and types the text, as a user does.
    void fill(ui::TableView& table, ui::IndexPath row, const std::string& text) {
        UCTextField& f = field(table, row);
        ASSERT_TRUE(driver.tap(f)) << driver.lastError();
        ASSERT_TRUE(driver.type(text)) << driver.lastError();
    }
    void fill(UCStepViewController& form, ui::IndexPath row, const std::string& text) { fill(form.stepView().tv(), row, text); }
    // Closes the keyboard (as a swipe would show the button) and taps the form's action button.
    void submit(UCStepViewController& form) {
        form.view()->endEditing(true);
        driver.wait(0);
        ASSERT_TRUE(driver.tap(form.stepView().btn())) << driver.lastError();
        driver.wait(1);
    }
    // The message of the screen's toast while it shows, else empty.
    static std::string toast(UCWebServiceController& screen) {
        UCToastAlertView* t = screen.toastAlertView();
        return t && t->alpha() > 0.5 && t->frame().minY() >= 0 ? t->titleLabel().text() : std::string();
    }

    static std::string setting(const char* key) {
        const fnd::Value v = Configuration::objectForKey(key);
        return v.isNull() ? "<none>" : v.isString() ? v.asString() : std::to_string(State::integerValue(v));
    }
    static std::string tries(const std::string& account) {
        const fnd::Value v = fnd::UserDefaults::standard().objectForKey(State::triesLeftKey(account));
        return v.isNull() ? "<none>" : v.asString("");
    }

    std::shared_ptr<ui::Window> window;
    std::shared_ptr<ui::ViewController> root;
    std::shared_ptr<NavigationController> nav;
    ui::Driver driver;
};

}  // namespace accounttest
