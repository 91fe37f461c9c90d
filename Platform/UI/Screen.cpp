#include "UI/Screen.h"

#include <algorithm>
#include <mutex>

#include "Foundation/Sandbox.h"
#include "UI/Application.h"

namespace ui {
namespace {
std::mutex lock;
Size pointSize{320, 480};
double screenScale = 2;
double screenBrightness = 0.5;
}  // namespace

Screen& Screen::mainScreen() {
    static Screen* s = [] {
        fnd::Sandbox::addResetHook([] {
            std::lock_guard<std::mutex> g(lock);
            pointSize = {320, 480};
            screenScale = 2;
            screenBrightness = 0.5;
        });
        return new Screen;
    }();
    return *s;
}

Rect Screen::bounds() const {
    std::lock_guard<std::mutex> g(lock);
    return Rect({0, 0}, pointSize);
}

Rect Screen::applicationFrame() const {
    Rect b = bounds();
    if (!Application::sharedApplication().isStatusBarHidden()) return Rect(0, 20, b.width(), b.height() - 20);
    return b;
}

double Screen::scale() const {
    std::lock_guard<std::mutex> g(lock);
    return screenScale;
}

double Screen::brightness() const {
    std::lock_guard<std::mutex> g(lock);
    return screenBrightness;
}

void Screen::setBrightness(double b) {
    std::lock_guard<std::mutex> g(lock);
    screenBrightness = std::clamp(b, 0.0, 1.0);
}

void Screen::configure(Size size, double s) {
    std::lock_guard<std::mutex> g(lock);
    pointSize = size;
    screenScale = s > 0 ? s : 1;
}

}  // namespace ui
