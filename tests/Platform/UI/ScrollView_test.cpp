// Scroll view: offsets and their limits, animated scrolling and its end call, dragging and paging
// by touches, a drag that starts on a button, zoom limits.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "UITest.h"
#include "UI/Button.h"
#include "UI/Driver.h"
#include "UI/ScrollView.h"

using namespace ui;

namespace {

struct Log : ScrollViewDelegate {
    std::vector<std::string> calls;
    std::shared_ptr<View> zoomed;
    void note(const std::string& c) {
        if (calls.empty() || calls.back() != c) calls.push_back(c);  // runs of didScroll count once
    }
    void scrollViewDidScroll(ScrollView&) override { note("didScroll"); }
    void scrollViewWillBeginDragging(ScrollView&) override { note("willBeginDragging"); }
    void scrollViewDidEndDragging(ScrollView&, bool decelerate) override {
        note(decelerate ? "didEndDragging decelerate" : "didEndDragging");
    }
    void scrollViewDidEndDecelerating(ScrollView&) override { note("didEndDecelerating"); }
    void scrollViewDidEndScrollingAnimation(ScrollView&) override { note("didEndScrollingAnimation"); }
    void scrollViewDidScrollToTop(ScrollView&) override { note("didScrollToTop"); }
    std::shared_ptr<View> viewForZoomingInScrollView(ScrollView&) override { return zoomed; }
};

class ScrollViewTest : public UITest {
protected:
    void SetUp() override {
        UITest::SetUp();
        scroll = std::make_shared<ScrollView>(Rect(0, 0, 320, 200));
        scroll->setDelegate(&log);
        window->addSubview(scroll);
    }
    std::shared_ptr<ScrollView> scroll;
    Log log;
    Driver driver;
};

TEST_F(ScrollViewTest, AnimatedOffsetsEndOnTheClockAndRectsComeIntoView) {
    scroll->setContentSize({320, 1000});
    scroll->setContentInset({10, 0, 20, 0});
    EXPECT_EQ(scroll->minimumContentOffset(), (Point{0, -10}));
    EXPECT_EQ(scroll->maximumContentOffset(), (Point{0, 820}));
    scroll->setContentOffset({0, 300}, true);
    EXPECT_EQ(scroll->contentOffset(), (Point{0, 300}));  // the model value at once
    EXPECT_EQ(log.calls, (std::vector<std::string>{"didScroll"}));
    fnd::Clock::advance(0.31);
    EXPECT_EQ(log.calls.back(), "didEndScrollingAnimation");

    struct Case {
        Rect rect;
        double offset;
    } cases[] = {
        {Rect(0, 350, 10, 10), 300},   // already visible: stays
        {Rect(0, 600, 10, 50), 450},   // below: its bottom meets the bottom edge
        {Rect(0, 100, 10, 10), 100},   // above: its top meets the top edge
        {Rect(0, 990, 10, 100), 820},  // past the end: only as far as the content goes
    };
    for (auto& c : cases) {
        scroll->scrollRectToVisible(c.rect, false);
        EXPECT_EQ(scroll->contentOffset().y, c.offset) << toString(c.rect);
    }
    log.calls.clear();
    EXPECT_TRUE(scroll->scrollToTop());
    fnd::Clock::advance(0.31);
    EXPECT_EQ(scroll->contentOffset().y, -10);
    EXPECT_EQ(log.calls.back(), "didScrollToTop");
}

TEST_F(ScrollViewTest, PagingSnapsToTheNextPageAfterADrag) {
    scroll->setContentSize({960, 200});
    scroll->pagingEnabled = true;
    driver.settleTime = 0;
    ASSERT_TRUE(driver.swipe(Point{250, 100}, Point{150, 100}, 0.2));
    EXPECT_TRUE(scroll->isDecelerating());
    EXPECT_EQ(scroll->contentOffset().x, 320);
    driver.wait(0.6);
    EXPECT_FALSE(scroll->isDecelerating());
    EXPECT_EQ(log.calls, (std::vector<std::string>{"willBeginDragging", "didScroll", "didEndDragging decelerate",
                                                   "didScroll", "didEndDecelerating"}));
    // A short, slow drag back does not turn the page.
    driver.swipe(Point{150, 100}, Point{180, 100}, 1.0);
    driver.wait(0.6);
    EXPECT_EQ(scroll->contentOffset().x, 320);
}

TEST_F(ScrollViewTest, ADragThatStartsOnAButtonScrollsInsteadOfTapping) {
    scroll->setContentSize({320, 1000});
    int taps = 0;
    auto button = std::make_shared<Button>(Rect(0, 50, 320, 100));
    button->setTitle("Press");
    button->addTarget(nullptr, [&] { ++taps; }, ControlEventTouchUpInside);
    scroll->addSubview(button);
    driver.swipe(Point{160, 150}, Point{160, 60}, 0.3);
    EXPECT_EQ(taps, 0);
    EXPECT_GT(scroll->contentOffset().y, 0);
    scroll->setContentOffset({0, 0});
    driver.tap("Press");
    EXPECT_EQ(taps, 1);
    // Content that fits does not scroll: the drag stays the button's.
    scroll->setContentSize({320, 200});
    driver.swipe(Point{160, 100}, Point{160, 60}, 0.3);
    EXPECT_EQ(scroll->contentOffset().y, 0);
}

TEST_F(ScrollViewTest, ZoomStaysWithinItsLimits) {
    log.zoomed = std::make_shared<View>(Rect(0, 0, 320, 200));
    scroll->addSubview(log.zoomed);
    scroll->setContentSize({320, 200});
    scroll->setMinimumZoomScale(0.5);
    scroll->setMaximumZoomScale(3);
    for (auto [asked, got] : {std::pair{2.0, 2.0}, {10.0, 3.0}, {0.1, 0.5}}) {
        scroll->setZoomScale(asked);
        EXPECT_EQ(scroll->zoomScale(), got);
        EXPECT_EQ(scroll->contentSize(), (Size{320 * got, 200 * got}));
        EXPECT_EQ(log.zoomed->frame(), Rect(0, 0, 320 * got, 200 * got));
    }
    scroll->zoomToRect(Rect(80, 50, 160, 100), false);
    EXPECT_EQ(scroll->zoomScale(), 2);
    EXPECT_EQ(scroll->contentOffset(), (Point{160, 100}));
}

}  // namespace
