#include "UI/GestureRecognizer.h"

#include <algorithm>
#include <cmath>

#include "Foundation/RunLoop.h"
#include "UI/View.h"

namespace ui {

GestureRecognizer::GestureRecognizer(Action action) {
    if (action) actions_.push_back(std::move(action));
}

GestureRecognizer::~GestureRecognizer() = default;

void GestureRecognizer::setEnabled(bool e) {
    enabled_ = e;
    if (!e && (state_ == GestureState::Began || state_ == GestureState::Changed)) setState(GestureState::Cancelled);
}

Point GestureRecognizer::locationInView(const View* v) const {
    if (touches_.empty()) return {};
    double x = 0, y = 0;
    for (auto& t : touches_) {
        Point p = t->locationInView(v);
        x += p.x, y += p.y;
    }
    return {x / double(touches_.size()), y / double(touches_.size())};
}

void GestureRecognizer::setState(GestureState s) {
    if ((s == GestureState::Began || s == GestureState::Ended) && state_ == GestureState::Possible && delegate) {
        if (delegate->gestureRecognizerShouldBegin(*this) == std::optional<bool>(false)) {
            state_ = GestureState::Failed;
            return;
        }
    }
    state_ = s;
    if (s == GestureState::Began || s == GestureState::Changed || s == GestureState::Ended ||
        s == GestureState::Cancelled) {
        auto self = shared_from_this();
        auto actions = actions_;
        for (auto& a : actions)
            if (a) a(*this);
    }
}

void GestureRecognizer::touchesBegan(const TouchSet& t, const Event&) {
    for (auto& x : t) touches_.push_back(x);
}
void GestureRecognizer::touchesMoved(const TouchSet&, const Event&) {}
void GestureRecognizer::touchesEnded(const TouchSet&, const Event&) {}
void GestureRecognizer::touchesCancelled(const TouchSet&, const Event&) {
    if (state_ == GestureState::Began || state_ == GestureState::Changed) setState(GestureState::Cancelled);
    else if (state_ == GestureState::Possible) state_ = GestureState::Failed;
}
void GestureRecognizer::reset() {
    state_ = GestureState::Possible;
    touches_.clear();
}

namespace {
constexpr double kTapSlop = 10;
double distance(Point a, Point b) { return std::hypot(a.x - b.x, a.y - b.y); }
}  // namespace

void TapGestureRecognizer::touchesBegan(const TouchSet& t, const Event& e) {
    GestureRecognizer::touchesBegan(t, e);
    if (!t.empty()) start_ = t.front()->windowLocation;
    if (int(touches_.size()) > numberOfTouchesRequired && state() == GestureState::Possible)
        setState(GestureState::Failed);
}

void TapGestureRecognizer::touchesMoved(const TouchSet& t, const Event&) {
    if (state() != GestureState::Possible || t.empty()) return;
    if (distance(t.front()->windowLocation, start_) > kTapSlop) setState(GestureState::Failed);
}

void TapGestureRecognizer::touchesEnded(const TouchSet& t, const Event&) {
    if (state() != GestureState::Possible || t.empty()) return;
    if (distance(t.front()->windowLocation, start_) > kTapSlop) return setState(GestureState::Failed);
    if (int(touches_.size()) < numberOfTouchesRequired) return setState(GestureState::Failed);
    if (t.front()->tapCount >= numberOfTapsRequired) setState(GestureState::Ended);
    else setState(GestureState::Failed);
}

LongPressGestureRecognizer::~LongPressGestureRecognizer() { cancelTimer(); }

void LongPressGestureRecognizer::cancelTimer() {
    if (timer_) fnd::RunLoop::main().cancel(timer_);
    timer_ = 0;
}

void LongPressGestureRecognizer::touchesBegan(const TouchSet& t, const Event& e) {
    GestureRecognizer::touchesBegan(t, e);
    if (t.empty()) return;
    start_ = t.front()->windowLocation;
    cancelTimer();
    std::weak_ptr<GestureRecognizer> weak = shared_from_this();
    timer_ = fnd::RunLoop::main().postAfter(minimumPressDuration, [weak] {
        auto self = std::static_pointer_cast<LongPressGestureRecognizer>(weak.lock());
        if (!self) return;
        self->timer_ = 0;
        if (self->state() == GestureState::Possible && self->view()) self->setState(GestureState::Began);
    });
}

void LongPressGestureRecognizer::touchesMoved(const TouchSet& t, const Event&) {
    if (t.empty()) return;
    if (state() == GestureState::Possible) {
        if (distance(t.front()->windowLocation, start_) > allowableMovement) {
            cancelTimer();
            setState(GestureState::Failed);
        }
    } else if (state() == GestureState::Began || state() == GestureState::Changed) {
        setState(GestureState::Changed);
    }
}

void LongPressGestureRecognizer::touchesEnded(const TouchSet&, const Event&) {
    cancelTimer();
    if (state() == GestureState::Began || state() == GestureState::Changed) setState(GestureState::Ended);
    else if (state() == GestureState::Possible) setState(GestureState::Failed);
}

void LongPressGestureRecognizer::touchesCancelled(const TouchSet& t, const Event& e) {
    cancelTimer();
    GestureRecognizer::touchesCancelled(t, e);
}

void LongPressGestureRecognizer::reset() {
    cancelTimer();
    GestureRecognizer::reset();
}

void SwipeGestureRecognizer::touchesBegan(const TouchSet& t, const Event& e) {
    GestureRecognizer::touchesBegan(t, e);
    if (!t.empty()) start_ = t.front()->windowLocation;
}

bool SwipeGestureRecognizer::check(const Touch& t) {
    double dx = t.windowLocation.x - start_.x, dy = t.windowLocation.y - start_.y;
    auto along = [&](unsigned dir) {
        switch (dir) {
        case SwipeRight: return dx >= minimumDistance && std::fabs(dy) <= std::fabs(dx) / 2;
        case SwipeLeft: return -dx >= minimumDistance && std::fabs(dy) <= std::fabs(dx) / 2;
        case SwipeUp: return -dy >= minimumDistance && std::fabs(dx) <= std::fabs(dy) / 2;
        case SwipeDown: return dy >= minimumDistance && std::fabs(dx) <= std::fabs(dy) / 2;
        }
        return false;
    };
    for (unsigned d : {SwipeRight, SwipeLeft, SwipeUp, SwipeDown})
        if ((direction & d) && along(d)) return true;
    return false;
}

void SwipeGestureRecognizer::touchesMoved(const TouchSet& t, const Event&) {
    if (state() != GestureState::Possible || t.empty()) return;
    if (int(touches_.size()) != numberOfTouchesRequired) return;
    if (check(*t.front())) setState(GestureState::Ended);
}

void SwipeGestureRecognizer::touchesEnded(const TouchSet& t, const Event&) {
    if (state() != GestureState::Possible || t.empty()) return;
    setState(int(touches_.size()) == numberOfTouchesRequired && check(*t.front()) ? GestureState::Ended
                                                                                  : GestureState::Failed);
}

}  // namespace ui
