#include "TrelvaneWorks/CustomSwitch.h"

#include "UI/GestureRecognizer.h"
#include "UI/Image.h"
#include "UI/ImageView.h"

namespace {
constexpr ui::Size kContent{139, 25};
const ui::Rect kFrame{0, 0, 80, 25};
}  // namespace

std::shared_ptr<CustomSwitch> CustomSwitch::customSwitch() {
    // The switch's interface: a rounded track whose content shows "on", the knob and "off" side by
    // side; the switch's window onto it is 80 points wide.
    auto sw = std::make_shared<CustomSwitch>();
    sw->setFrame(kFrame);
    sw->setBackgroundColor(ui::Color::clear());
    sw->scrollView_ = std::make_shared<ui::ScrollView>(kFrame);
    sw->scrollView_->showsHorizontalScrollIndicator = false;
    sw->scrollView_->showsVerticalScrollIndicator = false;
    sw->scrollView_->bounces = false;
    sw->scrollView_->addSubview(std::make_shared<ui::ImageView>(ui::Image::imageNamed("CustomSwitch_track_139x25.png")));
    sw->addSubview(sw->scrollView_);
    sw->awakeFromNib();
    return sw;
}

CustomSwitch::CustomSwitch() = default;

CustomSwitch::~CustomSwitch() {
    if (scrollView_) {
        scrollView_->setDelegate(nullptr);
        scrollView_->layer().removeAllAnimations();
    }
}

void CustomSwitch::awakeFromNib() {
    if (scrollView_) {
        scrollView_->setContentSize(kContent);
        scrollView_->layer().setCornerRadius(12.5);
        scrollView_->setClipsToBounds(true);
        scrollView_->setDelegate(this);
    }
    setOn(false);
    addGestureRecognizer(std::make_shared<ui::TapGestureRecognizer>([this](ui::GestureRecognizer& g) {
        if (g.state() == ui::GestureRecognized) tapGestureAction();
    }));
}

bool CustomSwitch::on() const {
    if (!scrollView_) return true;
    const double x = scrollView_->contentOffset().x;
    if (x == 0) return true;
    if (x == offOffset()) return false;
    return previousOn_;
}

void CustomSwitch::setOnAnimated(bool state, bool animated) {
    if (!scrollView_) return;
    const double target = state ? 0 : offOffset();
    if (scrollView_->contentOffset().x == target) return;
    sliding_ = animated;
    scrollView_->setContentOffset({target, 0}, animated);
}

void CustomSwitch::setOn(bool state) {
    previousOn_ = state;
    setOnAnimated(state, false);
}

void CustomSwitch::postNotification() {
    {
        std::lock_guard guard(lock_);
        const bool now = on();
        if (now == previousOn_) return;
        previousOn_ = now;
    }
    // The targets are called without the lock: a screen that changes this switch under a lock of
    // its own would otherwise take the two locks in the other order.
    sendActionsForControlEvents(ui::ControlEventValueChanged);
}

void CustomSwitch::tapGestureAction() {
    std::lock_guard guard(lock_);
    if (scrollView_ && (scrollView_->isDragging() || scrollView_->isDecelerating())) return;
    setOnAnimated(!on(), true);
}

double CustomSwitch::offOffset() const { return scrollView_->contentSize().width - scrollView_->frame().width(); }

void CustomSwitch::settle() {
    const double range = offOffset();
    const double x = scrollView_->contentOffset().x;
    if (x != 0 && x != range) setOnAnimated(x < range / 2, true);
}

void CustomSwitch::scrollViewDidScroll(ui::ScrollView& sv) {
    if (sv.isDragging() || sliding_) return;
    postNotification();
}

void CustomSwitch::scrollViewDidEndScrollingAnimation(ui::ScrollView&) {
    sliding_ = false;
    postNotification();
}

void CustomSwitch::scrollViewDidEndDecelerating(ui::ScrollView&) {
    settle();
    postNotification();
}

void CustomSwitch::scrollViewDidEndDragging(ui::ScrollView& sv, bool willDecelerate) {
    if (!willDecelerate && !sv.isDecelerating()) settle();
    postNotification();
}

void CustomSwitch::scrollViewDidScrollToTop(ui::ScrollView&) { postNotification(); }
