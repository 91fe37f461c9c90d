#pragma once
// A scroll view: its bounds' origin is the content offset. Dragging with a finger moves it (with
// the phone's resistance past the edges), a flick decelerates, paging snaps to whole pages, and a
// zoomed view named by the delegate scales between the zoom limits. Everything that takes time runs
// on the process clock.
#include <cstdint>
#include <memory>
#include <optional>

#include "UI/View.h"

namespace ui {

class ScrollView;
class ScrollPanRecognizer;

class ScrollViewDelegate {
public:
    virtual ~ScrollViewDelegate() = default;
    virtual void scrollViewDidScroll(ScrollView&) {}
    virtual void scrollViewWillBeginDragging(ScrollView&) {}
    virtual void scrollViewDidEndDragging(ScrollView&, bool willDecelerate) { (void)willDecelerate; }
    virtual void scrollViewWillBeginDecelerating(ScrollView&) {}
    virtual void scrollViewDidEndDecelerating(ScrollView&) {}
    virtual void scrollViewDidEndScrollingAnimation(ScrollView&) {}
    virtual std::optional<bool> scrollViewShouldScrollToTop(ScrollView&) { return std::nullopt; }
    virtual void scrollViewDidScrollToTop(ScrollView&) {}
    // The view that zooms; none (the default) means the scroll view does not zoom.
    virtual std::shared_ptr<View> viewForZoomingInScrollView(ScrollView&) { return nullptr; }
    virtual void scrollViewWillBeginZooming(ScrollView&, View* view) { (void)view; }
    virtual void scrollViewDidZoom(ScrollView&) {}
    virtual void scrollViewDidEndZooming(ScrollView&, View* view, double scale) { (void)view, (void)scale; }
};

enum class ScrollViewIndicatorStyle { Default, Black, White };

class ScrollView : public View {
public:
    ScrollView();
    explicit ScrollView(const Rect& frame);
    ~ScrollView() override;
    std::string className() const override { return "ScrollView"; }

    ScrollViewDelegate* delegate() const { return delegate_; }
    void setDelegate(ScrollViewDelegate* d) { delegate_ = d; }  // not owned

    Size contentSize() const { return contentSize_; }
    void setContentSize(Size s);
    Point contentOffset() const { return bounds().origin; }
    void setContentOffset(Point p);
    // Animated: the offset takes its new value at once, the drawing slides there over 0.3 s and
    // scrollViewDidEndScrollingAnimation follows when it has.
    void setContentOffset(Point p, bool animated);
    EdgeInsets contentInset() const { return contentInset_; }
    void setContentInset(EdgeInsets i);
    EdgeInsets scrollIndicatorInsets;

    // Smallest and largest offsets the content may rest at (insets included).
    Point minimumContentOffset() const;
    Point maximumContentOffset() const;
    // Scrolls just enough that `rect` (content coordinates) shows.
    void scrollRectToVisible(const Rect& rect, bool animated);
    // What the status-bar tap does: to the top, animated, when scrollsToTop and the delegate agree.
    bool scrollToTop();

    bool isScrollEnabled() const { return scrollEnabled_; }
    void setScrollEnabled(bool e) { scrollEnabled_ = e; }
    bool pagingEnabled = false;
    bool bounces = true;
    bool alwaysBounceVertical = false;
    bool alwaysBounceHorizontal = false;
    bool directionalLockEnabled = false;
    bool scrollsToTop = true;
    bool showsHorizontalScrollIndicator = true;
    bool showsVerticalScrollIndicator = true;
    ScrollViewIndicatorStyle indicatorStyle = ScrollViewIndicatorStyle::Default;
    bool delaysContentTouches = true;
    bool canCancelContentTouches = true;
    double decelerationRate = 0.998;  // per millisecond, as the phone's normal rate
    void flashScrollIndicators();
    // True for a second after scrolling or flashing: the indicators are drawn then.
    bool indicatorsVisible() const;

    bool isTracking() const { return tracking_; }
    bool isDragging() const { return dragging_; }
    bool isDecelerating() const { return decelerating_; }

    // Zoom.
    double zoomScale() const { return zoomScale_; }
    void setZoomScale(double scale);
    void setZoomScale(double scale, bool animated);
    double minimumZoomScale() const { return minimumZoomScale_; }
    void setMinimumZoomScale(double s);
    double maximumZoomScale() const { return maximumZoomScale_; }
    void setMaximumZoomScale(double s);
    bool bouncesZoom = true;
    bool isZooming() const { return zooming_; }
    // Zooms so that `rect` (in the zoomed view's coordinates) fills the bounds as far as the limits let it.
    void zoomToRect(const Rect& rect, bool animated);
    // The zoomed view the delegate names, or null.
    View* zoomingView() const;

    // Ends any deceleration or scrolling animation where it is.
    void stopScrolling();

protected:
    // Subclasses see offset changes (the table view lays out rows) and may take a horizontal swipe
    // across a view that cannot scroll sideways (the table's swipe to delete): return true to take it.
    virtual void contentOffsetChanged() {}
    virtual bool takeHorizontalSwipe(Point start, double dx) {
        (void)start, (void)dx;
        return false;
    }

private:
    friend class ScrollPanRecognizer;
    void applyOffset(Point p, bool notify);
    Point clampedOffset(Point p) const;
    void beginDrag();
    void dragBy(Point translation);
    void endDrag(Point velocity);
    void startDeceleration(Point target);
    void finishTimed(bool scrollingAnimation);
    void cancelTimed();
    void applyZoom(double scale, bool notify);

    ScrollViewDelegate* delegate_ = nullptr;
    Size contentSize_;
    EdgeInsets contentInset_;
    bool scrollEnabled_ = true;
    bool tracking_ = false, dragging_ = false, decelerating_ = false, zooming_ = false;
    bool animatingScroll_ = false, scrollingToTop_ = false;
    Point dragStartOffset_;
    double zoomScale_ = 1, minimumZoomScale_ = 1, maximumZoomScale_ = 1;
    std::uint64_t timedTask_ = 0;
    double indicatorsUntil_ = -1;
    std::shared_ptr<ScrollPanRecognizer> pan_;
};

}  // namespace ui
