#include "UI/Event.h"

#include "UI/View.h"
#include "UI/Window.h"

namespace ui {

Point Touch::locationInView(const View* v) const {
    if (!v) return windowLocation;
    return v->convertPointFromView(windowLocation, nullptr);
}

Point Touch::previousLocationInView(const View* v) const {
    if (!v) return previousWindowLocation;
    return v->convertPointFromView(previousWindowLocation, nullptr);
}

TouchSet Event::touchesForView(const View* v) const {
    TouchSet out;
    for (auto& t : touches)
        if (t->view.lock().get() == v) out.push_back(t);
    return out;
}

TouchSet Event::touchesWithPhase(TouchPhase p) const {
    TouchSet out;
    for (auto& t : touches)
        if (t->phase == p) out.push_back(t);
    return out;
}

}  // namespace ui
