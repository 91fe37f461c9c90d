/*
 * Turns a view in one of two ways that leave different state behind. didRotationWithAngle animates
 * only the layer, so the view's transform keeps its old value and the turned look depends on the
 * animation staying attached; didRotationWithAppendedAngle changes the transform itself.
 */
#include "ZadiviDav/Views/Base/View+Rotation.h"

#include <numbers>

#include "UI/Animation.h"
#include "UI/View.h"

namespace {
double radians(float degrees) { return degrees / 180.0 * std::numbers::pi; }
}  // namespace

void didRotationWithAngle(ui::View& view, float angle, double duration, std::weak_ptr<ui::AnimationDelegate> delegate,
                          const std::string& animationId) {
    auto rotation = ui::BasicAnimation::animationWithKeyPath("transform.rotation.z");
    // An angle, not a matrix, so the sign and whole turns count: -450 runs through one and a
    // quarter turns and rests where -90 would.
    rotation->toValue = radians(angle);
    rotation->duration = duration;
    rotation->cumulative = true;
    rotation->repeatCount = 1;
    rotation->timingFunction = ui::TimingFunction::easeIn();
    rotation->setValue(animationId, "animId");
    rotation->autoreverses = false;
    rotation->removedOnCompletion = false;
    rotation->fillMode = ui::FillMode::Forwards;
    rotation->delegate = std::move(delegate);
    view.layer().addAnimation(rotation, "rotationAnimation");
}

void didRotationWithAppendedAngle(ui::View& view, float angle, double duration,
                                  std::function<void(const std::string& animationId, bool finished)> didStop,
                                  const std::string& animationId) {
    ui::View::beginAnimations(animationId);
    ui::View::setAnimationDuration(duration);
    ui::View::setAnimationCurve(ui::AnimationCurve::EaseIn);
    ui::View::setAnimationBeginsFromCurrentState(true);
    if (didStop)
        ui::View::setAnimationDidStopCallback(
            [didStop](const std::string& id, bool finished, void*) { didStop(id, finished); });
    // A view standing at 30 degrees and given 45 ends at 75.
    view.setTransform(view.transform().rotated(radians(angle)));
    ui::View::commitAnimations();
}
