#include "App/HalvernEventCatcher.h"

#include "App/HalvernAppDelegate.h"
#include "UI/NavigationController.h"

void HalvernEventCatcher::sendEvent(ui::Event& event) {
    if (auto* d = HalvernAppDelegate::shared()) {
        // Any one touch of the event decides; every touch begins before it ends, so each touch
        // cancels the pending timer and its end starts a new one.
        const ui::TouchPhase* phase = event.touches.empty() ? nullptr : &event.touches.front()->phase;
        if (d->hasEnterPictureSafe() && phase && d->vault.canAutoLock && d->vault.autoLockTime &&
            d->vault.canAutoLock()) {
            double t = d->vault.autoLockTime();
            if (t > 0) {
                if (*phase == ui::TouchPhase::Ended)
                    d->performAutoLockApp(t);
                else if (*phase == ui::TouchPhase::Began)
                    d->cancelAutoLockApp();
            }
        }
        auto nav = d->rootNavigationController();
        auto& k = d->keeper;
        if (nav && nav->viewControllers().size() > 1 && k.isStartScreen && k.isStartScreen(*nav->viewControllers()[1]) &&
            k.canReturn && k.canReturn() && k.idleTime) {
            double t2 = k.idleTime();
            // An event without touches (a shake) counts as a beginning touch.
            ui::TouchPhase p = phase ? *phase : ui::TouchPhase::Began;
            if (t2 > 0) {
                if (p == ui::TouchPhase::Ended)
                    d->performPopToRootViewController(t2);
                else if (p == ui::TouchPhase::Began)
                    d->cancelPerformPopToRootViewController();
            }
        }
    }
    ui::Application::sendEvent(event);
}
