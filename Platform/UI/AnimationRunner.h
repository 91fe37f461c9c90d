#pragma once
// Internal to the kit: attaches animations to layers, schedules their start and stop on the main
// run loop, evaluates them for drawing, and turns property changes inside view-animation blocks
// into layer animations.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "UI/Layer.h"

namespace ui {

class Animation;

struct Layer::Attached {
    std::shared_ptr<Animation> animation;
    std::weak_ptr<Layer> layer;
    double begin = 0;
    double end = 0;
    std::uint64_t startTask = 0, endTask = 0;
    bool started = false;
    bool stopped = false;
};

class AnimationRunner {
public:
    static std::shared_ptr<Layer::Attached> attach(Layer& layer, std::shared_ptr<Animation> animation);
    static void applyAttached(const Layer::Attached& a, LayerState& state, const LayerState& model, double now);
    static void stopped(Layer& layer, const std::shared_ptr<Layer::Attached>& a, bool finished);
    static void cancel(Layer::Attached& a);
    static std::shared_ptr<Animation> animationOf(const Layer::Attached& a) { return a.animation; }
    // A model property of `layer` changed from `from`: inside a view-animation block, animate it.
    static void propertyChanged(Layer& layer, const std::string& keyPath, const AnimValue& from);
};

}  // namespace ui
