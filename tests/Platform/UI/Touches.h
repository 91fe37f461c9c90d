#pragma once
// One finger's touches sent through the application as the system would, for tests that drive
// views below ui::Driver (no settling, no hit-testing by text).
#include <memory>

#include "Foundation/Clock.h"
#include "UI/Application.h"
#include "UI/Event.h"
#include "UI/Geometry.h"

namespace touches {

inline void send(const std::shared_ptr<ui::Touch>& t, ui::Application& app = ui::Application::sharedApplication()) {
    ui::Event e;
    e.timestamp = fnd::Clock::monotonic();
    t->timestamp = e.timestamp;
    e.touches = {t};
    app.sendEvent(e);
}

inline std::shared_ptr<ui::Touch> down(ui::Point p, ui::Application& app = ui::Application::sharedApplication()) {
    auto t = std::make_shared<ui::Touch>();
    t->phase = ui::TouchPhase::Began;
    t->windowLocation = t->previousWindowLocation = p;
    send(t, app);
    return t;
}

inline void move(const std::shared_ptr<ui::Touch>& t, ui::Point p, ui::Application& app = ui::Application::sharedApplication()) {
    t->phase = ui::TouchPhase::Moved;
    t->previousWindowLocation = t->windowLocation;
    t->windowLocation = p;
    send(t, app);
}

inline void up(const std::shared_ptr<ui::Touch>& t, ui::Application& app = ui::Application::sharedApplication()) {
    t->phase = ui::TouchPhase::Ended;
    t->previousWindowLocation = t->windowLocation;
    send(t, app);
}

inline void tap(ui::Point p, ui::Application& app = ui::Application::sharedApplication()) { up(down(p, app), app); }

}  // namespace touches
