#include "UI/ScrollView.h"

#include <algorithm>
#include <cmath>

#include "Foundation/Clock.h"
#include "Foundation/RunLoop.h"
#include "UI/GestureRecognizer.h"

namespace ui {

namespace {
constexpr double kScrollAnimation = 0.3;  // setContentOffset:animated:, scroll to top, zoom
constexpr double kDeceleration = 0.5;     // a flick or a bounce back comes to rest in this time
constexpr double kDragThreshold = 10;     // a finger moves this far before the content follows
constexpr double kSwipeThreshold = 30;    // a sideways swipe across a view that cannot scroll sideways
}  // namespace

// The scroll view's own pan: it claims a touch once the finger has moved far enough in a direction
// the view can scroll, which cancels the touch in the content (a button under the finger lets go).
class ScrollPanRecognizer : public GestureRecognizer {
public:
    explicit ScrollPanRecognizer(ScrollView* owner) : owner_(owner) {}

    void touchesBegan(const TouchSet& t, const Event& e) override {
        GestureRecognizer::touchesBegan(t, e);
        if (t.empty() || touches_.size() > 1) return;
        startInWindow_ = t.front()->windowLocation;
        start_ = last_ = prev_ = alongScroll(startInWindow_);
        lastTime_ = prevTime_ = t.front()->timestamp;
        owner_->tracking_ = true;
        // A finger on a moving view stops it where it is.
        if (owner_->decelerating_ || owner_->animatingScroll_) owner_->stopScrolling();
    }

    void touchesMoved(const TouchSet& t, const Event&) override {
        if (t.empty() || isFinished()) return;
        const Touch& touch = *t.front();
        prev_ = last_, prevTime_ = lastTime_;
        last_ = alongScroll(touch.windowLocation), lastTime_ = touch.timestamp;
        Point d = last_ - start_;
        if (state() == GestureState::Possible) {
            if (std::hypot(d.x, d.y) < kDragThreshold) return;
            bool horizontal = std::fabs(d.x) > std::fabs(d.y);
            if (horizontal && !canScrollHorizontally()) {
                if (std::fabs(d.x) < kSwipeThreshold) return;
                Point startInView = owner_->convertPointFromView(startInWindow_, nullptr);
                if (owner_->takeHorizontalSwipe(startInView, d.x)) setState(GestureState::Ended);
                else setState(GestureState::Failed);
                return;
            }
            if (!owner_->isScrollEnabled() || !(canScrollHorizontally() || canScrollVertically())) {
                setState(GestureState::Failed);
                return;
            }
            owner_->beginDrag();
            setState(GestureState::Began);
        } else {
            setState(GestureState::Changed);
        }
        owner_->dragBy(d);
    }

    void touchesEnded(const TouchSet& t, const Event&) override {
        if (state() == GestureState::Began || state() == GestureState::Changed) {
            Point v;
            double dt = lastTime_ - prevTime_;
            if (dt > 0) v = {(last_.x - prev_.x) / dt, (last_.y - prev_.y) / dt};
            if (!t.empty() && t.front()->timestamp - lastTime_ > 0.1) v = {};  // the finger rested
            setState(GestureState::Ended);
            owner_->endDrag(v);
        } else if (state() == GestureState::Possible) {
            setState(GestureState::Failed);
        }
        owner_->tracking_ = false;
    }

    void touchesCancelled(const TouchSet& t, const Event& e) override {
        bool wasDragging = state() == GestureState::Began || state() == GestureState::Changed;
        GestureRecognizer::touchesCancelled(t, e);
        if (wasDragging) owner_->endDrag({});
        owner_->tracking_ = false;
    }

private:
    // A finger's point in the scroll view's own axes (its superview's coordinates through the
    // inverse of its transform), so that a view turned on its side scrolls along its own axis;
    // only differences of such points are used.
    Point alongScroll(Point inWindow) const {
        const View* sup = owner_->superview();
        const Point p = sup ? sup->convertPointFromView(inWindow, nullptr) : inWindow;
        return owner_->transform().inverted().apply(p);
    }

    bool canScrollHorizontally() const {
        double span = owner_->contentSize().width + owner_->contentInset().left + owner_->contentInset().right;
        return owner_->isScrollEnabled() && (span > owner_->bounds().width() || owner_->alwaysBounceHorizontal);
    }
    bool canScrollVertically() const {
        double span = owner_->contentSize().height + owner_->contentInset().top + owner_->contentInset().bottom;
        return owner_->isScrollEnabled() && (span > owner_->bounds().height() || owner_->alwaysBounceVertical);
    }

    ScrollView* owner_;
    Point startInWindow_, start_, last_, prev_;
    double lastTime_ = 0, prevTime_ = 0;
};

ScrollView::ScrollView() : ScrollView(Rect()) {}

ScrollView::ScrollView(const Rect& frame) : View(frame) {
    setClipsToBounds(true);
    pan_ = std::make_shared<ScrollPanRecognizer>(this);
    addGestureRecognizer(pan_);
}

ScrollView::~ScrollView() { cancelTimed(); }

void ScrollView::setContentSize(Size s) {
    contentSize_ = s;
    setNeedsLayout();
}

void ScrollView::setContentInset(EdgeInsets i) {
    contentInset_ = i;
    setNeedsLayout();
}

Point ScrollView::minimumContentOffset() const { return {-contentInset_.left, -contentInset_.top}; }

Point ScrollView::maximumContentOffset() const {
    Point lo = minimumContentOffset();
    Size b = bounds().size;
    return {std::max(lo.x, contentSize_.width + contentInset_.right - b.width),
            std::max(lo.y, contentSize_.height + contentInset_.bottom - b.height)};
}

Point ScrollView::clampedOffset(Point p) const {
    Point lo = minimumContentOffset(), hi = maximumContentOffset();
    return {std::clamp(p.x, lo.x, hi.x), std::clamp(p.y, lo.y, hi.y)};
}

void ScrollView::setContentOffset(Point p) { setContentOffset(p, false); }

void ScrollView::setContentOffset(Point p, bool animated) {
    if (!animated) {
        cancelTimed();
        applyOffset(p, true);
        return;
    }
    if (p == contentOffset()) return;
    cancelTimed();
    animatingScroll_ = true;
    View::animate(kScrollAnimation, 0, AnimationOptionBeginFromCurrentState, [&] { applyOffset(p, true); });
    std::weak_ptr<View> weak = weak_from_this();
    timedTask_ = fnd::RunLoop::main().postAfter(kScrollAnimation, [weak] {
        if (auto self = std::static_pointer_cast<ScrollView>(weak.lock())) self->finishTimed(true);
    });
}

void ScrollView::applyOffset(Point p, bool notify) {
    Rect b = bounds();
    if (b.origin == p) return;
    b.origin = p;
    setBounds(b);
    indicatorsUntil_ = fnd::Clock::monotonic() + 1;
    contentOffsetChanged();
    setNeedsLayout();
    if (notify && delegate_) delegate_->scrollViewDidScroll(*this);
}

void ScrollView::scrollRectToVisible(const Rect& rect, bool animated) {
    Rect r = rect.standardized();
    Point off = contentOffset();
    Size b = bounds().size;
    auto axis = [](double& o, double lo, double hi, double extent) {
        if (hi - lo > extent || lo < o) o = lo;
        else if (hi > o + extent) o = hi - extent;
    };
    axis(off.x, r.minX(), r.maxX(), b.width);
    axis(off.y, r.minY(), r.maxY(), b.height);
    setContentOffset(clampedOffset(off), animated);
}

bool ScrollView::scrollToTop() {
    if (!scrollsToTop) return false;
    if (delegate_ && delegate_->scrollViewShouldScrollToTop(*this) == std::optional<bool>(false)) return false;
    Point top{contentOffset().x, minimumContentOffset().y};
    if (top == contentOffset()) {
        if (delegate_) delegate_->scrollViewDidScrollToTop(*this);
        return true;
    }
    setContentOffset(top, true);
    scrollingToTop_ = true;
    return true;
}

void ScrollView::flashScrollIndicators() { indicatorsUntil_ = fnd::Clock::monotonic() + 1; }

bool ScrollView::indicatorsVisible() const { return fnd::Clock::monotonic() < indicatorsUntil_; }

void ScrollView::beginDrag() {
    cancelTimed();
    dragging_ = true;
    dragStartOffset_ = contentOffset();
    if (delegate_) delegate_->scrollViewWillBeginDragging(*this);
}

void ScrollView::dragBy(Point t) {
    Point want{dragStartOffset_.x - t.x, dragStartOffset_.y - t.y};
    Point lo = minimumContentOffset(), hi = maximumContentOffset();
    Size b = bounds().size;
    double spanX = contentSize_.width + contentInset_.left + contentInset_.right;
    double spanY = contentSize_.height + contentInset_.top + contentInset_.bottom;
    if (!(spanX > b.width || alwaysBounceHorizontal)) want.x = dragStartOffset_.x;
    if (!(spanY > b.height || alwaysBounceVertical)) want.y = dragStartOffset_.y;
    // Past an edge the content follows the finger at half speed, or not at all without bouncing.
    auto resist = [&](double v, double l, double h) {
        if (v < l) return bounces ? l - (l - v) / 2 : l;
        if (v > h) return bounces ? h + (v - h) / 2 : h;
        return v;
    };
    applyOffset({resist(want.x, lo.x, hi.x), resist(want.y, lo.y, hi.y)}, true);
}

void ScrollView::endDrag(Point v) {
    dragging_ = false;
    Point off = contentOffset();
    Point target = clampedOffset(off);
    if (pagingEnabled) {
        Size page = bounds().size;
        auto snap = [](double start, double now, double velocity, double size, double lo, double hi) {
            if (size <= 0) return now;
            double startPage = std::round(start / size);
            double p = std::round(now / size);
            if (velocity < -200) p = std::max(p, startPage + 1);
            else if (velocity > 200) p = std::min(p, startPage - 1);
            p = std::clamp(p, startPage - 1, startPage + 1);
            return std::clamp(p * size, lo, hi);
        };
        Point lo = minimumContentOffset(), hi = maximumContentOffset();
        target = {snap(dragStartOffset_.x, off.x, v.x, page.width, lo.x, hi.x),
                  snap(dragStartOffset_.y, off.y, v.y, page.height, lo.y, hi.y)};
    } else if (target == off && std::hypot(v.x, v.y) > 50) {
        // The phone's deceleration travels velocity x rate / (1 - rate) milliseconds' worth.
        double factor = decelerationRate / (1 - decelerationRate) / 1000;
        target = clampedOffset({off.x - v.x * factor, off.y - v.y * factor});
    }
    bool willDecelerate = !(target == off);
    if (delegate_) delegate_->scrollViewDidEndDragging(*this, willDecelerate);
    if (willDecelerate) startDeceleration(target);
}

void ScrollView::startDeceleration(Point target) {
    decelerating_ = true;
    if (delegate_) delegate_->scrollViewWillBeginDecelerating(*this);
    View::animate(kDeceleration, 0, AnimationOptionBeginFromCurrentState | AnimationOptionCurveEaseOut,
                  [&] { applyOffset(target, true); });
    std::weak_ptr<View> weak = weak_from_this();
    timedTask_ = fnd::RunLoop::main().postAfter(kDeceleration, [weak] {
        if (auto self = std::static_pointer_cast<ScrollView>(weak.lock())) self->finishTimed(false);
    });
}

void ScrollView::finishTimed(bool scrollingAnimation) {
    timedTask_ = 0;
    if (scrollingAnimation) {
        animatingScroll_ = false;
        bool toTop = scrollingToTop_;
        scrollingToTop_ = false;
        if (delegate_) {
            if (toTop) delegate_->scrollViewDidScrollToTop(*this);
            else delegate_->scrollViewDidEndScrollingAnimation(*this);
        }
    } else {
        decelerating_ = false;
        if (delegate_) delegate_->scrollViewDidEndDecelerating(*this);
    }
}

void ScrollView::cancelTimed() {
    if (timedTask_) fnd::RunLoop::main().cancel(timedTask_);
    timedTask_ = 0;
    animatingScroll_ = decelerating_ = scrollingToTop_ = false;
}

void ScrollView::stopScrolling() {
    bool wasDecelerating = decelerating_;
    cancelTimed();
    layer().removeAllAnimations();
    if (wasDecelerating && delegate_) delegate_->scrollViewDidEndDecelerating(*this);
}

View* ScrollView::zoomingView() const {
    if (!delegate_) return nullptr;
    auto v = delegate_->viewForZoomingInScrollView(const_cast<ScrollView&>(*this));
    return v && v->superview() == this ? v.get() : nullptr;
}

void ScrollView::setMinimumZoomScale(double s) { minimumZoomScale_ = s > 0 ? s : minimumZoomScale_; }
void ScrollView::setMaximumZoomScale(double s) { maximumZoomScale_ = s > 0 ? s : maximumZoomScale_; }

void ScrollView::setZoomScale(double scale) { setZoomScale(scale, false); }

void ScrollView::setZoomScale(double scale, bool animated) {
    if (animated) View::animate(kScrollAnimation, [&] { applyZoom(scale, true); });
    else applyZoom(scale, true);
}

void ScrollView::applyZoom(double scale, bool notify) {
    View* v = zoomingView();
    if (!v) return;
    double lo = std::min(minimumZoomScale_, maximumZoomScale_), hi = std::max(minimumZoomScale_, maximumZoomScale_);
    scale = std::clamp(scale, lo, hi);
    if (notify && delegate_) delegate_->scrollViewWillBeginZooming(*this, v);
    zooming_ = true;
    zoomScale_ = scale;
    Size s = v->bounds().size;
    v->setTransform(Transform::scale(scale, scale));
    v->setCenter({s.width * scale / 2, s.height * scale / 2});
    contentSize_ = {s.width * scale, s.height * scale};
    applyOffset(clampedOffset(contentOffset()), notify);
    setNeedsLayout();
    if (notify && delegate_) delegate_->scrollViewDidZoom(*this);
    zooming_ = false;
    if (notify && delegate_) delegate_->scrollViewDidEndZooming(*this, v, scale);
}

void ScrollView::zoomToRect(const Rect& rect, bool animated) {
    Rect r = rect.standardized();
    if (r.isEmpty() || !zoomingView()) return;
    Size b = bounds().size;
    auto apply = [&] {
        applyZoom(std::min(b.width / r.width(), b.height / r.height()), true);
        Point off{r.midX() * zoomScale_ - b.width / 2, r.midY() * zoomScale_ - b.height / 2};
        applyOffset(clampedOffset(off), true);
    };
    if (animated) View::animate(kScrollAnimation, apply);
    else apply();
}

}  // namespace ui
