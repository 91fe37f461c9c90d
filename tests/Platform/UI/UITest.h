#pragma once
// Shared set-up for the view kit's tests: a virtual clock, a 320 x 480 screen at scale 1, and
// touches sent through the application as the system would.
#include <gtest/gtest.h>

#include <memory>

#include "Foundation/Clock.h"
#include "Foundation/RunLoop.h"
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
    }

    // One finger: down at `from`, optionally moved through `to`, then up (or cancelled).
    std::shared_ptr<ui::Touch> down(ui::Point p, ui::Application& app = ui::Application::sharedApplication()) {
        auto t = std::make_shared<ui::Touch>();
        t->phase = ui::TouchPhase::Began;
        t->windowLocation = t->previousWindowLocation = p;
        send(t, app);
        return t;
    }
    void move(const std::shared_ptr<ui::Touch>& t, ui::Point p, ui::Application& app = ui::Application::sharedApplication()) {
        t->phase = ui::TouchPhase::Moved;
        t->previousWindowLocation = t->windowLocation;
        t->windowLocation = p;
        send(t, app);
    }
    void up(const std::shared_ptr<ui::Touch>& t, ui::Application& app = ui::Application::sharedApplication()) {
        t->phase = ui::TouchPhase::Ended;
        t->previousWindowLocation = t->windowLocation;
        send(t, app);
    }
    void tap(ui::Point p, ui::Application& app = ui::Application::sharedApplication()) { up(down(p, app), app); }

    void send(const std::shared_ptr<ui::Touch>& t, ui::Application& app) {
        ui::Event e;
        e.timestamp = fnd::Clock::monotonic();
        t->timestamp = e.timestamp;
        e.touches = {t};
        app.sendEvent(e);
    }

    std::shared_ptr<ui::Window> window;
};
