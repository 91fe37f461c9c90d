#include "UI/AnimationRunner.h"

#include <cmath>
#include <vector>

#include "Foundation/RunLoop.h"
#include "UI/Animation.h"
#include "UI/View.h"

namespace ui {
namespace {

// One view-animation block (begin/commit or a block call) and the animations it made.
struct ViewAnimationGroup {
    std::string id;
    void* context = nullptr;
    double duration = 0.2;
    double delay = 0;
    AnimationCurve curve = AnimationCurve::EaseInOut;
    double repeatCount = 0;
    bool autoreverses = false;
    bool fromCurrentState = false;
    bool animateProperties = true;
    AnimationTransition transition = AnimationTransition::None;
    std::string transitionType, transitionSubtype;
    View* transitionView = nullptr;
    std::function<void(const std::string&, void*)> willStart;
    std::function<void(const std::string&, bool, void*)> didStop;
    std::function<void(bool)> completion;
    int made = 0;
    bool allFinished = true;
    bool fired = false;
    std::uint64_t endTask = 0;

    void fire(bool finished) {
        if (fired) return;
        fired = true;
        if (endTask) fnd::RunLoop::main().cancel(endTask);
        if (didStop) didStop(id, finished, context);
        if (completion) completion(finished);
    }
};

std::vector<std::shared_ptr<ViewAnimationGroup>>& openGroups() {
    static std::vector<std::shared_ptr<ViewAnimationGroup>> groups;  // main thread only
    return groups;
}
bool animationsEnabled = true;

TimingFunction timingOf(AnimationCurve c) {
    switch (c) {
    case AnimationCurve::EaseIn: return TimingFunction::easeIn();
    case AnimationCurve::EaseOut: return TimingFunction::easeOut();
    case AnimationCurve::Linear: return TimingFunction::linear();
    default: return TimingFunction::easeInEaseOut();
    }
}

}  // namespace

std::shared_ptr<Layer::Attached> AnimationRunner::attach(Layer& layer, std::shared_ptr<Animation> animation) {
    auto a = std::make_shared<Layer::Attached>();
    double now = currentMediaTime();
    a->animation = std::move(animation);
    a->layer = layer.weak_from_this();
    a->begin = a->animation->beginTime > 0 ? a->animation->beginTime : now;
    a->end = a->begin + a->animation->activeDuration();
    std::weak_ptr<Layer::Attached> weak = a;
    auto& loop = fnd::RunLoop::main();
    a->startTask = loop.postAfter(std::max(0.0, a->begin - now), [weak] {
        auto self = weak.lock();
        if (!self || self->stopped || self->started) return;
        self->started = true;
        if (auto d = self->animation->delegate.lock()) d->animationDidStart(*self->animation);
    });
    if (std::isfinite(a->end)) {
        a->endTask = loop.postAfter(std::max(0.0, a->end - now), [weak] {
            auto self = weak.lock();
            if (!self || self->stopped) return;
            self->endTask = 0;
            if (auto layer = self->layer.lock()) layer->finished(self, true);
        });
    }
    return a;
}

void AnimationRunner::applyAttached(const Layer::Attached& a, LayerState& state, const LayerState& model, double now) {
    const Animation& anim = *a.animation;
    double elapsed = now - a.begin;
    if (elapsed < 0) {
        if (anim.fillMode == FillMode::Backwards || anim.fillMode == FillMode::Both) anim.apply(state, model, 0);
        return;
    }
    double active = anim.activeDuration();
    if (elapsed >= active) {
        // Past its end the animation shows only while it holds its final frame.
        if (anim.fillMode == FillMode::Forwards || anim.fillMode == FillMode::Both || !anim.removedOnCompletion)
            anim.apply(state, model, active);
        return;
    }
    anim.apply(state, model, elapsed);
}

void AnimationRunner::cancel(Layer::Attached& a) {
    auto& loop = fnd::RunLoop::main();
    if (a.startTask) loop.cancel(a.startTask);
    if (a.endTask) loop.cancel(a.endTask);
    a.startTask = a.endTask = 0;
}

void AnimationRunner::stopped(Layer&, const std::shared_ptr<Layer::Attached>& a, bool finished) {
    if (a->stopped) return;
    if (!finished) {
        cancel(*a);
    }
    // A finished animation kept on the layer (removedOnCompletion off) still reports its stop once.
    a->stopped = true;
    auto anim = a->animation;
    if (auto d = anim->delegate.lock()) d->animationDidStop(*anim, finished);
    if (anim->completion) anim->completion(finished);
}

void AnimationRunner::propertyChanged(Layer& layer, const std::string& keyPath, const AnimValue& from) {
    auto& groups = openGroups();
    if (groups.empty() || !animationsEnabled) return;
    auto g = groups.back();
    if (!g->animateProperties || g->duration <= 0) return;
    auto to = layer.model().value(keyPath);
    if (!to) return;
    AnimValue start = from;
    if (g->fromCurrentState) {
        // From what shows now, when an earlier animation of the property is still running.
        LayerState before = layer.presentation();
        if (auto v = before.value(keyPath)) start = *v;
    }
    auto anim = BasicAnimation::animationWithKeyPath(keyPath);
    anim->fromValue = start;
    anim->toValue = *to;
    anim->duration = g->duration;
    anim->beginTime = g->delay > 0 ? currentMediaTime() + g->delay : 0;
    anim->fillMode = FillMode::Backwards;
    anim->repeatCount = g->repeatCount;
    anim->autoreverses = g->autoreverses;
    anim->timingFunction = timingOf(g->curve);
    std::weak_ptr<ViewAnimationGroup> weak = g;
    anim->completion = [weak](bool finished) {
        auto group = weak.lock();
        if (!group) return;
        if (!finished) group->allFinished = false;
        // An animation taken off early ends its block early, unfinished, as on the phone.
        if (!finished) group->fire(false);
    };
    // The block's own end fires the completion; the animation may be replaced meanwhile.
    g->made++;
    layer.addAnimation(anim, keyPath);
}

// ---- View's animation API -------------------------------------------------------------------

namespace {

void commitGroup(const std::shared_ptr<ViewAnimationGroup>& g) {
    if (!g->transitionType.empty() && g->transitionView) {
        auto t = std::make_shared<Transition>();
        t->type = g->transitionType;
        t->subtype = g->transitionSubtype;
        t->duration = g->duration;
        t->beginTime = g->delay > 0 ? currentMediaTime() + g->delay : 0;
        t->timingFunction = timingOf(g->curve);
        g->transitionView->layer().addAnimation(t, "transition");
        g->made++;
    }
    if (g->willStart) {
        auto cb = g->willStart;
        auto id = g->id;
        auto ctx = g->context;
        fnd::RunLoop::main().postAfter(g->delay, [cb, id, ctx] { cb(id, ctx); });
    }
    double total = g->made == 0 || !animationsEnabled
                       ? 0
                       : g->delay + g->duration * (g->autoreverses ? 2 : 1) * std::max(1.0, g->repeatCount);
    if (std::isinf(total)) return;  // repeats for ever: never completes
    g->endTask = fnd::RunLoop::main().postAfter(total, [g] {
        g->endTask = 0;
        g->fire(g->allFinished);
    });
}

std::pair<std::string, std::string> transitionFor(AnimationTransition t) {
    switch (t) {
    case AnimationTransition::FlipFromLeft: return {"oglFlip", "fromLeft"};
    case AnimationTransition::FlipFromRight: return {"oglFlip", "fromRight"};
    case AnimationTransition::CurlUp: return {"pageCurl", "fromBottom"};
    case AnimationTransition::CurlDown: return {"pageUnCurl", "fromTop"};
    default: return {"", ""};
    }
}

std::pair<std::string, std::string> transitionForOptions(unsigned options) {
    switch ((options >> 20) & 7) {
    case 1: return {"oglFlip", "fromLeft"};
    case 2: return {"oglFlip", "fromRight"};
    case 3: return {"pageCurl", "fromBottom"};
    case 4: return {"pageUnCurl", "fromTop"};
    case 5: return {"fade", ""};
    case 6: return {"oglFlip", "fromTop"};
    case 7: return {"oglFlip", "fromBottom"};
    default: return {"", ""};
    }
}

std::shared_ptr<ViewAnimationGroup> groupFromOptions(double duration, double delay, unsigned options) {
    auto g = std::make_shared<ViewAnimationGroup>();
    g->duration = duration;
    g->delay = delay;
    g->curve = AnimationCurve((options >> 16) & 3);
    g->fromCurrentState = options & AnimationOptionBeginFromCurrentState;
    g->autoreverses = options & AnimationOptionAutoreverse;
    if (options & AnimationOptionRepeat) g->repeatCount = HUGE_VAL;
    return g;
}

ViewAnimationGroup* top() { return openGroups().empty() ? nullptr : openGroups().back().get(); }

}  // namespace

void View::beginAnimations(const std::string& animationID, void* context) {
    auto g = std::make_shared<ViewAnimationGroup>();
    g->id = animationID;
    g->context = context;
    openGroups().push_back(g);
}

void View::commitAnimations() {
    auto& groups = openGroups();
    if (groups.empty()) return;
    auto g = groups.back();
    groups.pop_back();
    commitGroup(g);
}

void View::setAnimationDuration(double s) {
    if (auto* g = top()) g->duration = s;
}
void View::setAnimationDelay(double s) {
    if (auto* g = top()) g->delay = s;
}
void View::setAnimationCurve(AnimationCurve c) {
    if (auto* g = top()) g->curve = c;
}
void View::setAnimationRepeatCount(double c) {
    if (auto* g = top()) g->repeatCount = c;
}
void View::setAnimationRepeatAutoreverses(bool r) {
    if (auto* g = top()) g->autoreverses = r;
}
void View::setAnimationBeginsFromCurrentState(bool b) {
    if (auto* g = top()) g->fromCurrentState = b;
}
void View::setAnimationTransition(AnimationTransition t, View* view, bool) {
    if (auto* g = top()) {
        g->transition = t;
        auto [type, subtype] = transitionFor(t);
        g->transitionType = type;
        g->transitionSubtype = subtype;
        g->transitionView = view;
    }
}
void View::setAnimationWillStartCallback(std::function<void(const std::string&, void*)> cb) {
    if (auto* g = top()) g->willStart = std::move(cb);
}
void View::setAnimationDidStopCallback(std::function<void(const std::string&, bool, void*)> cb) {
    if (auto* g = top()) g->didStop = std::move(cb);
}
void View::setAnimationsEnabled(bool e) { animationsEnabled = e; }
bool View::areAnimationsEnabled() { return animationsEnabled; }

void View::animate(double duration, const std::function<void()>& animations, std::function<void(bool)> completion) {
    animate(duration, 0, AnimationOptionNone, animations, std::move(completion));
}

void View::animate(double duration, double delay, unsigned options, const std::function<void()>& animations,
                   std::function<void(bool)> completion) {
    auto g = groupFromOptions(duration, delay, options);
    g->completion = std::move(completion);
    openGroups().push_back(g);
    if (animations) animations();
    openGroups().pop_back();
    commitGroup(g);
}

void View::transitionWithView(View* view, double duration, unsigned options, const std::function<void()>& animations,
                              std::function<void(bool)> completion) {
    auto g = groupFromOptions(duration, 0, options);
    g->completion = std::move(completion);
    g->animateProperties = false;  // the transition shows the change as a whole
    auto [type, subtype] = transitionForOptions(options);
    g->transitionType = type.empty() ? std::string() : type;
    g->transitionSubtype = subtype;
    g->transitionView = view;
    openGroups().push_back(g);
    if (animations) animations();
    openGroups().pop_back();
    commitGroup(g);
}

void View::transitionFromView(View* from, const std::shared_ptr<View>& to, double duration, unsigned options,
                              std::function<void(bool)> completion) {
    if (!from || !to) return;
    View* parent = from->superview();
    transitionWithView(parent ? parent : to.get(), duration, options, [&] {
        if (parent) {
            parent->insertSubviewAbove(to, from);
            from->removeFromSuperview();
        }
    }, std::move(completion));
}

}  // namespace ui
