#pragma once
// Touches and events as the application, windows, gesture recognisers and views receive them.
#include <memory>
#include <vector>

#include "UI/Geometry.h"

namespace ui {

class View;
class Window;

enum class TouchPhase { Began, Moved, Stationary, Ended, Cancelled };

class Touch {
public:
    TouchPhase phase = TouchPhase::Began;
    int tapCount = 1;
    double timestamp = 0;  // seconds on the process clock
    Point windowLocation;  // in the window's coordinates
    Point previousWindowLocation;
    Window* window = nullptr;
    // The view hit when the touch began; it gets every later phase of the touch.
    std::weak_ptr<View> view;

    Point locationInView(const View* v) const;  // null: the window's coordinates
    Point previousLocationInView(const View* v) const;
};

using TouchPtr = std::shared_ptr<Touch>;
using TouchSet = std::vector<TouchPtr>;

enum class EventType { Touches, Motion, RemoteControl };
enum class EventSubtype { None, MotionShake };

class Event {
public:
    EventType type = EventType::Touches;
    EventSubtype subtype = EventSubtype::None;
    double timestamp = 0;
    // Motion events: Began, Ended or Cancelled.
    TouchPhase motionPhase = TouchPhase::Ended;
    TouchSet touches;  // every touch of the event, each with its phase

    TouchSet touchesForView(const View* v) const;
    TouchSet touchesWithPhase(TouchPhase p) const;
};

}  // namespace ui
