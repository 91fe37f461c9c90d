#pragma once
// Rotation animations of a view, used by the vault's password dial.
#include <functional>
#include <memory>
#include <string>

namespace ui {
class AnimationDelegate;
class View;
}  // namespace ui

// A layer animation under the key "rotationAnimation" turning the view about its centre to `angle`
// degrees (ease-in, held at its end, not removed); the identifier is stored on it under "animId".
void didRotationWithAngle(ui::View& view, float angle, double duration, std::weak_ptr<ui::AnimationDelegate> delegate,
                          const std::string& animationId);
// A view animation named by the identifier that turns the view's transform on by `angle` degrees
// from where it stands now (ease-in, from the current state); `didStop` runs when it ends, when given.
void didRotationWithAppendedAngle(ui::View& view, float angle, double duration,
                                  std::function<void(const std::string& animationId, bool finished)> didStop,
                                  const std::string& animationId);
