#pragma once
// Controls turn touches into control events and call the actions registered for them.
#include <functional>
#include <vector>

#include "UI/View.h"

namespace ui {

enum ControlEvents : unsigned {
    ControlEventTouchDown = 1 << 0,
    ControlEventTouchDownRepeat = 1 << 1,
    ControlEventTouchDragInside = 1 << 2,
    ControlEventTouchDragOutside = 1 << 3,
    ControlEventTouchDragEnter = 1 << 4,
    ControlEventTouchDragExit = 1 << 5,
    ControlEventTouchUpInside = 1 << 6,
    ControlEventTouchUpOutside = 1 << 7,
    ControlEventTouchCancel = 1 << 8,
    ControlEventValueChanged = 1 << 12,
    ControlEventEditingDidBegin = 1 << 16,
    ControlEventEditingChanged = 1 << 17,
    ControlEventEditingDidEnd = 1 << 18,
    ControlEventEditingDidEndOnExit = 1 << 19,
    ControlEventAllTouchEvents = 0x00000FFF,
    ControlEventAllEditingEvents = 0x000F0000,
    ControlEventAllEvents = 0xFFFFFFFF,
};

enum ControlState : unsigned {
    ControlStateNormal = 0,
    ControlStateHighlighted = 1 << 0,
    ControlStateDisabled = 1 << 1,
    ControlStateSelected = 1 << 2,
};

enum class ContentHorizontalAlignment { Center, Left, Right, Fill };
enum class ContentVerticalAlignment { Center, Top, Bottom, Fill };

class Control : public View {
public:
    using Action = std::function<void(Control& sender, const Event* event)>;

    using View::View;
    std::string className() const override { return "Control"; }

    // Registers an action for the events; `owner` (any pointer, may be null) lets removeTarget
    // take it off again. Actions run in the order they were added.
    void addTarget(const void* owner, Action action, unsigned events);
    // Convenience for an action that needs no arguments.
    void addTarget(const void* owner, std::function<void()> action, unsigned events);
    // Removes the owner's actions for those events (null owner: every action for them).
    void removeTarget(const void* owner, unsigned events);
    unsigned allControlEvents() const;
    // Calls every action registered for any of the events.
    void sendActionsForControlEvents(unsigned events, const Event* event = nullptr);

    bool isEnabled() const { return enabled_; }
    virtual void setEnabled(bool e);
    bool isSelected() const { return selected_; }
    virtual void setSelected(bool s);
    bool isHighlighted() const { return highlighted_; }
    virtual void setHighlighted(bool h);
    bool isTracking() const { return tracking_; }
    bool isTouchInside() const { return touchInside_; }
    unsigned state() const;
    ContentHorizontalAlignment contentHorizontalAlignment = ContentHorizontalAlignment::Center;
    ContentVerticalAlignment contentVerticalAlignment = ContentVerticalAlignment::Center;

    // Tracking, for subclasses: return false from begin/continue to stop tracking the touch.
    virtual bool beginTracking(const Touch& touch, const Event* event);
    virtual bool continueTracking(const Touch& touch, const Event* event);
    virtual void endTracking(const Touch* touch, const Event* event);
    virtual void cancelTracking(const Event* event);

    void touchesBegan(const TouchSet& touches, const Event& event) override;
    void touchesMoved(const TouchSet& touches, const Event& event) override;
    void touchesEnded(const TouchSet& touches, const Event& event) override;
    void touchesCancelled(const TouchSet& touches, const Event& event) override;

protected:
    // How far outside its bounds a touch still counts as inside (the phone's generous margin).
    virtual bool touchCountsInside(Point p) const;
    virtual void stateChanged() { setNeedsLayout(), setNeedsDisplay(); }

private:
    struct Target {
        const void* owner;
        Action action;
        unsigned events;
    };
    std::vector<Target> targets_;
    bool enabled_ = true, selected_ = false, highlighted_ = false;
    bool tracking_ = false, touchInside_ = false;
};

}  // namespace ui
