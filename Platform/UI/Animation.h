#pragma once
// Layer animations: basic (from/to/by), key-frame (values or a path), groups and transitions. They
// run on the process clock; a delegate hears when one starts and stops.
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Foundation/Value.h"
#include "UI/Layer.h"

namespace ui {

class Animation;

// Seconds on the process clock, the time base of every animation.
double currentMediaTime();

class AnimationDelegate {
public:
    virtual ~AnimationDelegate() = default;
    virtual void animationDidStart(Animation&) {}
    virtual void animationDidStop(Animation&, bool finished) { (void)finished; }
};

enum class FillMode { Removed, Forwards, Backwards, Both };

// A cubic Bézier timing curve from (0,0) to (1,1).
struct TimingFunction {
    double c1x = 0, c1y = 0, c2x = 1, c2y = 1;
    static TimingFunction linear() { return {0, 0, 1, 1}; }
    static TimingFunction easeIn() { return {0.42, 0, 1, 1}; }
    static TimingFunction easeOut() { return {0, 0, 0.58, 1}; }
    static TimingFunction easeInEaseOut() { return {0.42, 0, 0.58, 1}; }
    static TimingFunction defaultTiming() { return {0.25, 0.1, 0.25, 1}; }
    static TimingFunction named(const std::string& name);  // "linear", "easeIn", "easeOut", "easeInEaseOut", "default"
    double apply(double t) const;
};

class Animation : public std::enable_shared_from_this<Animation> {
public:
    virtual ~Animation() = default;
    virtual std::shared_ptr<Animation> clone() const = 0;

    double duration = 0;   // 0 means the default 0.25 s
    double beginTime = 0;  // 0: when added; otherwise an absolute media time
    double timeOffset = 0;
    double speed = 1;
    double repeatCount = 0;
    bool autoreverses = false;
    FillMode fillMode = FillMode::Removed;
    bool removedOnCompletion = true;
    std::optional<TimingFunction> timingFunction;
    // Not owned, as on the phone's side that matters here: a delegate that went away hears nothing.
    std::weak_ptr<AnimationDelegate> delegate;
    // Runs after the delegate when the animation stops (finished or not).
    std::function<void(bool finished)> completion;

    // Values an app stores on the animation to recognise it later.
    void setValue(const fnd::Value& v, const std::string& key) { values_[key] = v; }
    fnd::Value valueForKey(const std::string& key) const;

    double effectiveDuration() const { return duration > 0 ? duration : 0.25; }
    // One pass, times repeats, times two when it reverses.
    double activeDuration() const;
    // Local progress 0..1 of one pass at `elapsed` seconds after its start (timing applied).
    double progressAt(double elapsed) const;

    // Writes this animation's effect at `elapsed` seconds into `state` (from the model `model`).
    virtual void apply(LayerState& state, const LayerState& model, double elapsed) const = 0;

private:
    std::map<std::string, fnd::Value> values_;
};

class PropertyAnimation : public Animation {
public:
    std::string keyPath;
    bool additive = false;
    bool cumulative = false;
};

class BasicAnimation : public PropertyAnimation {
public:
    static std::shared_ptr<BasicAnimation> animationWithKeyPath(const std::string& keyPath);
    std::optional<AnimValue> fromValue, toValue, byValue;
    std::shared_ptr<Animation> clone() const override { return std::make_shared<BasicAnimation>(*this); }
    void apply(LayerState& state, const LayerState& model, double elapsed) const override;
};

enum class CalculationMode { Linear, Discrete, Paced };

class KeyframeAnimation : public PropertyAnimation {
public:
    static std::shared_ptr<KeyframeAnimation> animationWithKeyPath(const std::string& keyPath);
    std::vector<AnimValue> values;
    std::vector<double> keyTimes;  // empty: evenly spaced
    std::vector<TimingFunction> timingFunctions;  // one a segment
    CalculationMode calculationMode = CalculationMode::Linear;

    // A path for point-valued key paths ("position"): moves, lines and quadratic and cubic curves.
    void pathMoveTo(Point p);
    void pathLineTo(Point p);
    void pathQuadCurveTo(Point control, Point end);
    void pathCurveTo(Point c1, Point c2, Point end);
    bool hasPath() const { return !pathPoints_.empty(); }

    std::shared_ptr<Animation> clone() const override { return std::make_shared<KeyframeAnimation>(*this); }
    void apply(LayerState& state, const LayerState& model, double elapsed) const override;

private:
    std::vector<Point> pathPoints_;  // the path flattened to a polyline
};

class AnimationGroup : public Animation {
public:
    std::vector<std::shared_ptr<Animation>> animations;
    std::shared_ptr<Animation> clone() const override;
    void apply(LayerState& state, const LayerState& model, double elapsed) const override;
};

// A change of the whole layer's content: "fade", "push", "moveIn", "reveal", "flip", "oglFlip",
// "cube", with subtype "fromLeft", "fromRight", "fromTop", "fromBottom".
class Transition : public Animation {
public:
    std::string type = "fade";
    std::string subtype;
    std::shared_ptr<Animation> clone() const override { return std::make_shared<Transition>(*this); }
    void apply(LayerState& state, const LayerState& model, double elapsed) const override;
};

}  // namespace ui
