#include "UI/Control.h"

#include <algorithm>

namespace ui {

namespace {
constexpr double kTouchMargin = 70;
}

void Control::addTarget(const void* owner, Action action, unsigned events) {
    if (!action || events == 0) return;
    targets_.push_back({owner, std::move(action), events});
}

void Control::addTarget(const void* owner, std::function<void()> action, unsigned events) {
    if (!action) return;
    addTarget(owner, [action = std::move(action)](Control&, const Event*) { action(); }, events);
}

void Control::removeTarget(const void* owner, unsigned events) {
    for (auto& t : targets_)
        if (!owner || t.owner == owner) t.events &= ~events;
    targets_.erase(std::remove_if(targets_.begin(), targets_.end(), [](auto& t) { return t.events == 0; }),
                   targets_.end());
}

unsigned Control::allControlEvents() const {
    unsigned all = 0;
    for (auto& t : targets_) all |= t.events;
    return all;
}

void Control::sendActionsForControlEvents(unsigned events, const Event* event) {
    auto keep = shared_from_this();
    auto targets = targets_;  // an action may change the list
    for (auto& t : targets)
        if (t.events & events) t.action(*this, event);
}

void Control::setEnabled(bool e) {
    if (enabled_ == e) return;
    enabled_ = e;
    if (!e) highlighted_ = false;
    stateChanged();
}
void Control::setSelected(bool s) {
    if (selected_ == s) return;
    selected_ = s;
    stateChanged();
}
void Control::setHighlighted(bool h) {
    if (highlighted_ == h) return;
    highlighted_ = h;
    stateChanged();
}

unsigned Control::state() const {
    unsigned s = ControlStateNormal;
    if (highlighted_) s |= ControlStateHighlighted;
    if (!enabled_) s |= ControlStateDisabled;
    if (selected_) s |= ControlStateSelected;
    return s;
}

bool Control::touchCountsInside(Point p) const { return bounds().insetBy(-kTouchMargin, -kTouchMargin).contains(p); }

bool Control::beginTracking(const Touch&, const Event*) { return true; }
bool Control::continueTracking(const Touch&, const Event*) { return true; }
void Control::endTracking(const Touch*, const Event*) {}
void Control::cancelTracking(const Event*) {}

void Control::touchesBegan(const TouchSet& touches, const Event& event) {
    if (!enabled_ || touches.empty()) return View::touchesBegan(touches, event);
    auto keep = shared_from_this();
    const Touch& t = *touches.front();
    touchInside_ = true;
    tracking_ = beginTracking(t, &event);
    setHighlighted(true);
    sendActionsForControlEvents(t.tapCount > 1 ? (ControlEventTouchDown | ControlEventTouchDownRepeat)
                                               : ControlEventTouchDown,
                                &event);
}

void Control::touchesMoved(const TouchSet& touches, const Event& event) {
    if (!enabled_ || touches.empty()) return View::touchesMoved(touches, event);
    auto keep = shared_from_this();
    const Touch& t = *touches.front();
    bool wasInside = touchInside_;
    touchInside_ = touchCountsInside(t.locationInView(this));
    setHighlighted(touchInside_);
    if (tracking_) tracking_ = continueTracking(t, &event);
    unsigned events = touchInside_ ? ControlEventTouchDragInside : ControlEventTouchDragOutside;
    if (wasInside != touchInside_) events |= touchInside_ ? ControlEventTouchDragEnter : ControlEventTouchDragExit;
    sendActionsForControlEvents(events, &event);
}

void Control::touchesEnded(const TouchSet& touches, const Event& event) {
    if (!enabled_ || touches.empty()) return View::touchesEnded(touches, event);
    auto keep = shared_from_this();
    const Touch& t = *touches.front();
    touchInside_ = touchCountsInside(t.locationInView(this));
    if (tracking_) endTracking(&t, &event);
    tracking_ = false;
    setHighlighted(false);
    sendActionsForControlEvents(touchInside_ ? ControlEventTouchUpInside : ControlEventTouchUpOutside, &event);
    touchInside_ = false;
}

void Control::touchesCancelled(const TouchSet& touches, const Event& event) {
    if (!enabled_) return View::touchesCancelled(touches, event);
    auto keep = shared_from_this();
    if (tracking_) cancelTracking(&event);
    tracking_ = false;
    touchInside_ = false;
    setHighlighted(false);
    sendActionsForControlEvents(ControlEventTouchCancel, &event);
}

}  // namespace ui
