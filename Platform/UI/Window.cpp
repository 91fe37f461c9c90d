#include "UI/Window.h"

#include <algorithm>

#include "UI/Application.h"
#include "UI/GestureRecognizer.h"
#include "UI/Screen.h"

namespace ui {

// What one touch reaches: its view, the recognisers along the view's ancestors, and whether the
// view's touches were cancelled by a recogniser.
struct Window::Tracking {
    std::weak_ptr<View> view;
    std::vector<std::shared_ptr<GestureRecognizer>> recognizers;
    bool viewCancelled = false;
};

Window::Window() : Window(Screen::mainScreen().bounds()) {}

Window::Window(const Rect& frame) : View(frame) {
    window_ = this;
    View::setHidden(true);
}

Window::~Window() { Application::sharedApplication().windowGone(this); }

void Window::makeKeyAndVisible() {
    setHidden(false);
    makeKeyWindow();
}

void Window::makeKeyWindow() { Application::sharedApplication().setKeyWindow(this); }

bool Window::isKeyWindow() const { return Application::sharedApplication().keyWindow() == this; }

void Window::setHidden(bool h) {
    View::setHidden(h);
    if (!h) Application::sharedApplication().windowShown(this);
}

View* Window::viewAtPoint(Point p) {
    layoutIfNeeded();
    return hitTest(p, nullptr);
}

void Window::sendEvent(Event& event) {
    if (event.type != EventType::Touches) return;
    deliver(event);
}

void Window::deliver(Event& event) {
    auto keepAlive = shared_from_this();
    // New touches find their view and recognisers.
    for (auto& t : event.touches) {
        if (t->phase != TouchPhase::Began) continue;
        t->window = this;
        auto tracking = std::make_shared<Tracking>();
        View* hit = viewAtPoint(t->windowLocation);
        // A view with exclusive touch takes no touch while others are down, and stops others
        // while it has one.
        bool othersDown = std::any_of(tracking_.begin(), tracking_.end(), [](auto& e) { return !e.second->view.expired(); });
        bool exclusiveDown = std::any_of(tracking_.begin(), tracking_.end(), [](auto& e) {
            auto v = e.second->view.lock();
            return v && v->isExclusiveTouch();
        });
        if (hit && (exclusiveDown || (othersDown && hit->isExclusiveTouch()))) hit = nullptr;
        if (hit) {
            tracking->view = hit->weak_from_this();
            t->view = tracking->view;
            for (View* v = hit; v; v = v->superview())
                for (auto& g : v->gestureRecognizers())
                    if (g->isEnabled()) {
                        if (g->delegate && g->delegate->shouldReceiveTouch(*g, *t) == std::optional<bool>(false))
                            continue;
                        tracking->recognizers.push_back(g);
                    }
        }
        tracking_[t.get()] = tracking;
    }

    auto phaseCall = [&](auto&& onRecognizer, auto&& onView, TouchPhase phase) {
        // Group the touches of this phase by view, recognisers first.
        std::vector<std::shared_ptr<GestureRecognizer>> seen;
        std::vector<std::pair<std::shared_ptr<View>, TouchSet>> byView;
        for (auto& t : event.touches) {
            if (t->phase != phase) continue;
            auto it = tracking_.find(t.get());
            if (it == tracking_.end()) continue;
            auto& tr = *it->second;
            for (auto& g : tr.recognizers) {
                if (g->isFinished() && g->state() != GestureState::Possible) continue;
                onRecognizer(*g, TouchSet{t});
                if (std::find(seen.begin(), seen.end(), g) == seen.end()) seen.push_back(g);
            }
            bool recognized = std::any_of(tr.recognizers.begin(), tr.recognizers.end(), [](auto& g) {
                return g->cancelsTouchesInView && (g->state() == GestureState::Began || g->state() == GestureState::Changed ||
                                                   g->state() == GestureState::Ended);
            });
            auto view = tr.view.lock();
            if (!view) continue;
            if (recognized && !tr.viewCancelled) {
                tr.viewCancelled = true;
                // Touches a recogniser claimed leave the view; Began itself still reached it.
                if (phase != TouchPhase::Began) {
                    view->touchesCancelled(TouchSet{t}, event);
                    continue;
                }
            }
            if (tr.viewCancelled && phase != TouchPhase::Began) continue;
            auto slot = std::find_if(byView.begin(), byView.end(), [&](auto& e) { return e.first == view; });
            if (slot == byView.end()) byView.emplace_back(view, TouchSet{t});
            else slot->second.push_back(t);
        }
        for (auto& [view, touches] : byView) onView(*view, touches);
    };

    phaseCall([&](GestureRecognizer& g, const TouchSet& ts) { g.touchesBegan(ts, event); },
              [&](View& v, const TouchSet& ts) { v.touchesBegan(ts, event); }, TouchPhase::Began);
    phaseCall([&](GestureRecognizer& g, const TouchSet& ts) { g.touchesMoved(ts, event); },
              [&](View& v, const TouchSet& ts) { v.touchesMoved(ts, event); }, TouchPhase::Moved);
    phaseCall([&](GestureRecognizer& g, const TouchSet& ts) { g.touchesEnded(ts, event); },
              [&](View& v, const TouchSet& ts) { v.touchesEnded(ts, event); }, TouchPhase::Ended);
    phaseCall([&](GestureRecognizer& g, const TouchSet& ts) { g.touchesCancelled(ts, event); },
              [&](View& v, const TouchSet& ts) { v.touchesCancelled(ts, event); }, TouchPhase::Cancelled);

    // Finished touches are forgotten; recognisers whose touches are all gone start over.
    for (auto& t : event.touches) {
        if (t->phase != TouchPhase::Ended && t->phase != TouchPhase::Cancelled) continue;
        auto it = tracking_.find(t.get());
        if (it == tracking_.end()) continue;
        auto recognizers = it->second->recognizers;
        tracking_.erase(it);
        for (auto& g : recognizers) {
            bool stillUsed = std::any_of(tracking_.begin(), tracking_.end(), [&](auto& e) {
                auto& rs = e.second->recognizers;
                return std::find(rs.begin(), rs.end(), g) != rs.end();
            });
            if (!stillUsed) g->reset();
        }
    }
}

}  // namespace ui
