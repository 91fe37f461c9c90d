#pragma once
// Shared set-up for the view kit's tests: a virtual clock, a 320 x 480 screen at scale 1, and
// touches sent through the application as the system would.
#include <gtest/gtest.h>

#include <memory>

#include "Foundation/Clock.h"
#include "Foundation/RunLoop.h"
#include "Platform/UI/Touches.h"
#include "UI/Application.h"
#include "UI/Screen.h"
#include "UI/Window.h"

class UITest : public testing::Test {
protected:
    void SetUp() override {
        fnd::Clock::useVirtual(fnd::Date{400000000.0});
        ui::Screen::mainScreen().configure({320, 480}, 1);
        window = std::make_shared<ui::Window>();
        window->makeKeyAndVisible();
    }
    void TearDown() override {
        window.reset();
        ui::Screen::mainScreen().configure({320, 480}, 2);
        // Tests of other fixtures in the same program may read the real clock.
        fnd::Clock::useReal();
    }

    // One finger: down at a point, optionally moved, then up.
    std::shared_ptr<ui::Touch> down(ui::Point p, ui::Application& app = ui::Application::sharedApplication()) {
        return touches::down(p, app);
    }
    void move(const std::shared_ptr<ui::Touch>& t, ui::Point p, ui::Application& app = ui::Application::sharedApplication()) {
        touches::move(t, p, app);
    }
    void up(const std::shared_ptr<ui::Touch>& t, ui::Application& app = ui::Application::sharedApplication()) {
        touches::up(t, app);
    }
    void tap(ui::Point p, ui::Application& app = ui::Application::sharedApplication()) { touches::tap(p, app); }

    std::shared_ptr<ui::Window> window;
};
