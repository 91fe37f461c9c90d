#pragma once
// A window: the root of a view tree on the screen, at a level; it routes the touches of an event
// to gesture recognisers and to the view each touch began on.
#include <map>
#include <memory>
#include <set>

#include "UI/View.h"

namespace ui {

using WindowLevel = double;
constexpr WindowLevel WindowLevelNormal = 0;
constexpr WindowLevel WindowLevelStatusBar = 1000;
constexpr WindowLevel WindowLevelAlert = 2000;

class Window : public View {
public:
    Window();
    explicit Window(const Rect& frame);
    ~Window() override;
    std::string className() const override { return "Window"; }

    WindowLevel windowLevel() const { return level_; }
    void setWindowLevel(WindowLevel l) { level_ = l; }

    // Shows the window and makes it the key window of the application.
    void makeKeyAndVisible();
    void makeKeyWindow();
    bool isKeyWindow() const;
    void setHidden(bool h) override;

    // Delivers the event's touches: gesture recognisers first, then the views.
    virtual void sendEvent(Event& event);

    // The view a touch at `p` (window coordinates) would go to.
    View* viewAtPoint(Point p);

private:
    struct Tracking;
    void deliver(Event& event);
    std::map<Touch*, std::shared_ptr<Tracking>> tracking_;
    WindowLevel level_ = WindowLevelNormal;
};

}  // namespace ui
