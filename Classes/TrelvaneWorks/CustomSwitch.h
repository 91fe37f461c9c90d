#pragma once
// A two-state slide switch: a track that scrolls between its on and off ends, flipped by a tap or
// dragged. It sends value-changed only when the user changed the state.
#include <memory>
#include <mutex>

#include "UI/Control.h"
#include "UI/ScrollView.h"

class CustomSwitch : public ui::Control, public ui::ScrollViewDelegate {
public:
    // A new switch as its interface description lays it out (built in code).
    static std::shared_ptr<CustomSwitch> customSwitch();

    CustomSwitch();
    ~CustomSwitch() override;
    std::string className() const override { return "CustomSwitch"; }
    // What its track shows at the end in view, drawn into the track's artwork (the switch recipe).
    std::string displayText() const override { return on() ? "开" : "关"; }

    void awakeFromNib();
    bool on() const;
    // Sets the state without sending an event.
    void setOn(bool on);
    void setOnAnimated(bool on, bool animated);
    // Sends value-changed when the state differs from the last one reported.
    void postNotification();
    void tapGestureAction();

    void scrollViewDidScroll(ui::ScrollView& scrollView) override;
    void scrollViewDidEndScrollingAnimation(ui::ScrollView& scrollView) override;
    void scrollViewDidEndDecelerating(ui::ScrollView& scrollView) override;
    void scrollViewDidEndDragging(ui::ScrollView& scrollView, bool willDecelerate) override;
    void scrollViewDidScrollToTop(ui::ScrollView& scrollView) override;

    const std::shared_ptr<ui::ScrollView>& scrollView() const { return scrollView_; }

private:
    // The track comes to rest at the nearer end when a drag leaves it in between.
    void settle();
    // The content offset that shows the "off" side: the track's width past the window onto it.
    double offOffset() const;

    bool previousOn_ = false;
    std::shared_ptr<ui::ScrollView> scrollView_;
    // The kit's animated scroll takes its end offset at once; reports wait for the slide's end.
    bool sliding_ = false;
    std::recursive_mutex lock_;
};
