#include "UI/Animation.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "Foundation/Clock.h"

namespace ui {
namespace {

template <class T>
T lerp(const T& a, const T& b, double t);

template <>
double lerp(const double& a, const double& b, double t) { return a + (b - a) * t; }
template <>
Point lerp(const Point& a, const Point& b, double t) { return {lerp(a.x, b.x, t), lerp(a.y, b.y, t)}; }
template <>
Size lerp(const Size& a, const Size& b, double t) {
    return {lerp(a.width, b.width, t), lerp(a.height, b.height, t)};
}
template <>
Rect lerp(const Rect& a, const Rect& b, double t) { return Rect(lerp(a.origin, b.origin, t), lerp(a.size, b.size, t)); }
template <>
Transform lerp(const Transform& a, const Transform& b, double t) {
    return {lerp(a.a, b.a, t), lerp(a.b, b.b, t), lerp(a.c, b.c, t), lerp(a.d, b.d, t), lerp(a.tx, b.tx, t),
            lerp(a.ty, b.ty, t)};
}

AnimValue interpolate(const AnimValue& a, const AnimValue& b, double t) {
    if (a.index() != b.index()) return t < 0.5 ? a : b;
    switch (a.index()) {
    case 0: return lerp(std::get<double>(a), std::get<double>(b), t);
    case 1: return lerp(std::get<Point>(a), std::get<Point>(b), t);
    case 2: return lerp(std::get<Size>(a), std::get<Size>(b), t);
    case 3: return lerp(std::get<Rect>(a), std::get<Rect>(b), t);
    case 4: return lerp(std::get<Transform>(a), std::get<Transform>(b), t);
    case 5: return std::get<Color>(a).interpolate(std::get<Color>(b), t);
    default: return t < 0.5 ? a : b;
    }
}

// a + b for the kinds that add; otherwise b.
AnimValue add(const AnimValue& a, const AnimValue& b) {
    if (a.index() != b.index()) return b;
    switch (a.index()) {
    case 0: return std::get<double>(a) + std::get<double>(b);
    case 1: return std::get<Point>(a) + std::get<Point>(b);
    case 2: {
        auto& x = std::get<Size>(a);
        auto& y = std::get<Size>(b);
        return Size{x.width + y.width, x.height + y.height};
    }
    case 4: return std::get<Transform>(b).concat(std::get<Transform>(a));
    default: return b;
    }
}

AnimValue subtract(const AnimValue& a, const AnimValue& b) {
    if (a.index() != b.index()) return a;
    switch (a.index()) {
    case 0: return std::get<double>(a) - std::get<double>(b);
    case 1: return std::get<Point>(a) - std::get<Point>(b);
    case 2: {
        auto& x = std::get<Size>(a);
        auto& y = std::get<Size>(b);
        return Size{x.width - y.width, x.height - y.height};
    }
    case 4: return std::get<Transform>(b).inverted().concat(std::get<Transform>(a));
    default: return a;
    }
}

// Bézier coordinate for parameter s.
double bezier(double p1, double p2, double s) {
    double u = 1 - s;
    return 3 * u * u * s * p1 + 3 * u * s * s * p2 + s * s * s;
}

}  // namespace

double currentMediaTime() { return fnd::Clock::monotonic(); }

TimingFunction TimingFunction::named(const std::string& name) {
    if (name == "linear") return linear();
    if (name == "easeIn") return easeIn();
    if (name == "easeOut") return easeOut();
    if (name == "easeInEaseOut") return easeInEaseOut();
    return defaultTiming();
}

double TimingFunction::apply(double t) const {
    if (t <= 0) return 0;
    if (t >= 1) return 1;
    double lo = 0, hi = 1, s = t;
    for (int i = 0; i < 40; ++i) {  // solve x(s) = t by bisection: exact enough and always stable
        s = (lo + hi) / 2;
        if (bezier(c1x, c2x, s) < t) lo = s;
        else hi = s;
    }
    return bezier(c1y, c2y, s);
}

fnd::Value Animation::valueForKey(const std::string& key) const {
    auto it = values_.find(key);
    return it == values_.end() ? fnd::Value() : it->second;
}

double Animation::activeDuration() const {
    double cycle = effectiveDuration() * (autoreverses ? 2 : 1);
    if (std::isinf(repeatCount)) return std::numeric_limits<double>::infinity();
    return cycle * std::max(1.0, repeatCount) / (speed > 0 ? speed : 1);
}

double Animation::progressAt(double elapsed) const {
    double d = effectiveDuration();
    double e = elapsed * (speed > 0 ? speed : 1) + timeOffset;
    double cycle = autoreverses ? 2 * d : d;
    double t;
    if (e >= activeDuration() * (speed > 0 ? speed : 1)) {
        t = autoreverses ? 0 : d;
        if (!autoreverses && repeatCount > 0 && std::floor(repeatCount) != repeatCount)
            t = std::fmod(repeatCount * d, d);
    } else {
        t = std::fmod(std::max(0.0, e), cycle);
        if (autoreverses && t > d) t = 2 * d - t;
    }
    double p = d > 0 ? std::clamp(t / d, 0.0, 1.0) : 1.0;
    return timingFunction ? timingFunction->apply(p) : p;
}

std::shared_ptr<BasicAnimation> BasicAnimation::animationWithKeyPath(const std::string& keyPath) {
    auto a = std::make_shared<BasicAnimation>();
    a->keyPath = keyPath;
    return a;
}

void BasicAnimation::apply(LayerState& state, const LayerState& model, double elapsed) const {
    auto current = model.value(keyPath);
    if (!current) return;
    AnimValue from = *current, to = *current;
    if (fromValue && toValue) from = *fromValue, to = *toValue;
    else if (fromValue && byValue) from = *fromValue, to = add(*fromValue, *byValue);
    else if (byValue && toValue) from = subtract(*toValue, *byValue), to = *toValue;
    else if (fromValue) from = *fromValue;
    else if (toValue) to = *toValue;
    else if (byValue) to = add(*current, *byValue);
    AnimValue v = interpolate(from, to, progressAt(elapsed));
    if (additive) v = add(*current, v);
    state.setValue(keyPath, v);
}

std::shared_ptr<KeyframeAnimation> KeyframeAnimation::animationWithKeyPath(const std::string& keyPath) {
    auto a = std::make_shared<KeyframeAnimation>();
    a->keyPath = keyPath;
    return a;
}

void KeyframeAnimation::pathMoveTo(Point p) { pathPoints_.push_back(p); }
void KeyframeAnimation::pathLineTo(Point p) {
    if (pathPoints_.empty()) pathPoints_.push_back({0, 0});
    pathPoints_.push_back(p);
}
void KeyframeAnimation::pathQuadCurveTo(Point c, Point e) {
    if (pathPoints_.empty()) pathPoints_.push_back({0, 0});
    Point s = pathPoints_.back();
    for (int i = 1; i <= 16; ++i) {
        double t = i / 16.0, u = 1 - t;
        pathPoints_.push_back({u * u * s.x + 2 * u * t * c.x + t * t * e.x, u * u * s.y + 2 * u * t * c.y + t * t * e.y});
    }
}
void KeyframeAnimation::pathCurveTo(Point c1, Point c2, Point e) {
    if (pathPoints_.empty()) pathPoints_.push_back({0, 0});
    Point s = pathPoints_.back();
    for (int i = 1; i <= 16; ++i) {
        double t = i / 16.0, u = 1 - t;
        double a = u * u * u, b = 3 * u * u * t, c = 3 * u * t * t, d = t * t * t;
        pathPoints_.push_back({a * s.x + b * c1.x + c * c2.x + d * e.x, a * s.y + b * c1.y + c * c2.y + d * e.y});
    }
}

void KeyframeAnimation::apply(LayerState& state, const LayerState& model, double elapsed) const {
    double p = progressAt(elapsed);
    if (!pathPoints_.empty()) {
        // Along the path at constant speed.
        std::vector<double> lengths{0};
        for (size_t i = 1; i < pathPoints_.size(); ++i) {
            Point d = pathPoints_[i] - pathPoints_[i - 1];
            lengths.push_back(lengths.back() + std::hypot(d.x, d.y));
        }
        double target = p * lengths.back();
        size_t i = 1;
        while (i < lengths.size() - 1 && lengths[i] < target) ++i;
        Point pt = pathPoints_.back();
        if (lengths.size() > 1 && lengths[i] > lengths[i - 1]) {
            double t = (target - lengths[i - 1]) / (lengths[i] - lengths[i - 1]);
            pt = lerp(pathPoints_[i - 1], pathPoints_[i], std::clamp(t, 0.0, 1.0));
        } else if (lengths.size() == 1) {
            pt = pathPoints_[0];
        }
        AnimValue v = pt;
        if (additive) {
            if (auto cur = model.value(keyPath)) v = add(*cur, v);
        }
        state.setValue(keyPath, v);
        return;
    }
    if (values.empty()) return;
    size_t n = values.size();
    if (n == 1) {
        state.setValue(keyPath, values[0]);
        return;
    }
    auto timeOf = [&](size_t i) { return keyTimes.size() == n ? keyTimes[i] : double(i) / double(n - 1); };
    size_t seg = 0;
    while (seg < n - 2 && p >= timeOf(seg + 1)) ++seg;
    double t0 = timeOf(seg), t1 = timeOf(seg + 1);
    double local = t1 > t0 ? std::clamp((p - t0) / (t1 - t0), 0.0, 1.0) : 1.0;
    if (seg < timingFunctions.size()) local = timingFunctions[seg].apply(local);
    AnimValue v = calculationMode == CalculationMode::Discrete ? (p >= t1 ? values[seg + 1] : values[seg])
                                                               : interpolate(values[seg], values[seg + 1], local);
    if (additive) {
        if (auto cur = model.value(keyPath)) v = add(*cur, v);
    }
    state.setValue(keyPath, v);
}

std::shared_ptr<Animation> AnimationGroup::clone() const {
    auto g = std::make_shared<AnimationGroup>(*this);
    for (auto& a : g->animations) a = a ? a->clone() : a;
    return g;
}

void AnimationGroup::apply(LayerState& state, const LayerState& model, double elapsed) const {
    // The group's own timing drives its children's local time.
    double e = elapsed * (speed > 0 ? speed : 1) + timeOffset;
    double d = effectiveDuration();
    double local = autoreverses ? std::fmod(e, 2 * d) : (std::isinf(repeatCount) || repeatCount > 1 ? std::fmod(e, d) : std::min(e, d));
    if (autoreverses && local > d) local = 2 * d - local;
    if (e >= activeDuration() * (speed > 0 ? speed : 1)) local = autoreverses ? 0 : d;
    for (auto& a : animations) {
        if (!a) continue;
        double start = a->beginTime;
        double childElapsed = local - start;
        if (childElapsed < 0) {
            if (a->fillMode == FillMode::Backwards || a->fillMode == FillMode::Both) a->apply(state, model, 0);
            continue;
        }
        if (childElapsed >= a->activeDuration() && !(a->fillMode == FillMode::Forwards || a->fillMode == FillMode::Both))
            continue;
        a->apply(state, model, std::min(childElapsed, a->activeDuration()));
    }
}

void Transition::apply(LayerState& state, const LayerState&, double elapsed) const {
    double p = progressAt(elapsed);
    double w = state.bounds.width(), h = state.bounds.height();
    double dx = 0, dy = 0;
    if (subtype == "fromRight") dx = w;
    else if (subtype == "fromLeft") dx = -w;
    else if (subtype == "fromTop") dy = -h;
    else if (subtype == "fromBottom") dy = h;
    else dx = w;
    if (type == "fade") {
        state.opacity *= p;
    } else if (type == "push" || type == "moveIn" || type == "cube") {
        state.transform = state.transform.concat(Transform::translation(dx * (1 - p), dy * (1 - p)));
    } else if (type == "flip" || type == "oglFlip") {
        // Seen edge-on at the half: the new face opens from a line to its full width.
        double s = p < 0.5 ? 1 - 2 * p : 2 * p - 1;
        bool vertical = subtype == "fromTop" || subtype == "fromBottom";
        state.transform = vertical ? state.transform.concat(Transform::scale(1, std::max(s, 0.001)))
                                   : state.transform.concat(Transform::scale(std::max(s, 0.001), 1));
    } else {
        state.opacity *= p;
    }
}

}  // namespace ui
