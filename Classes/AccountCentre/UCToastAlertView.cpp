/*
 * Shows a message strip that is reused from one message to the next. showAlert, showInView and
 * show all pass through the main thread to present, which puts the strip into a view, animates it
 * in and starts the timer; the timer or a tap then calls hidden. The frame's y, showPostion_ and
 * timer_ carry the state between these calls.
 */
#include "AccountCentre/UCToastAlertView.h"

#include <algorithm>
#include <cmath>

#include "Foundation/Timer.h"
#include "TrelvaneWorks/KitSupport.h"
#include "UI/Image.h"
#include "UI/ImageView.h"
#include "UI/Label.h"

namespace {
constexpr double kToastWidth = 320, kToastHeight = 36;
constexpr double kLabelWidth = 260;
const ui::Color kToastText(0.427, 0.278, 0.055, 1);

// The resting place before a show. Top waits at -44, so a strip 36 high is wholly out of view;
// Bottom waits at 480, from where present lifts it by 48 to 432.
double startY(int position) {
    switch (position) {
    case UCToastAlertView::Top: return -44;
    case UCToastAlertView::Middle: return 230;
    default: return 480;
    }
}
}  // namespace

UCToastAlertView::UCToastAlertView(const std::string& title, int showPosition) : showPostion_(showPosition) {
    setFrame(ui::Rect(0, startY(showPosition), kToastWidth, kToastHeight));
    background_ = std::make_shared<ui::ImageView>(bounds());
    background_->setImage(kit::stretchable(ui::Image::imageNamed("alertBackground.png"), 10, 10));
    background_->setAutoresizingMask(ui::FlexibleWidth | ui::FlexibleHeight);
    addSubview(background_);

    closeMark_ = std::make_shared<ui::ImageView>(ui::Rect(285, 3, 30, 30));
    closeMark_->setImage(ui::Image::imageNamed("close_button.png"));
    closeMark_->setContentMode(ui::ContentMode::Center);
    closeMark_->setAutoresizingMask(ui::FlexibleTopMargin | ui::FlexibleBottomMargin);
    addSubview(closeMark_);

    titleLabel_ = std::make_shared<ui::Label>(ui::Rect(20, 3, kLabelWidth, 30));
    titleLabel_->setFont(ui::Font::systemFontOfSize(12));
    titleLabel_->setTextColor(kToastText);
    titleLabel_->setNumberOfLines(0);
    titleLabel_->setLineBreakMode(ui::LineBreakMode::WordWrap);
    titleLabel_->setBackgroundColor(ui::Color::clear());
    titleLabel_->setText(title);
    addSubview(titleLabel_);

    addTarget(this, [this] { hidden(); }, ui::ControlEventTouchUpInside);
}

UCToastAlertView::~UCToastAlertView() {
    if (timer_) timer_->invalidate();
}

// Text up to 30 high fits the normal strip with 3 points above and below. Text 45 high makes the
// label end at 48 and the strip 51 high.
void UCToastAlertView::fitText() {
    const ui::Size fitted = titleLabel_->sizeThatFits({kLabelWidth, 1e7});
    if (fitted.height + 6 <= kToastHeight) return;
    ui::Rect label = titleLabel_->frame();
    label.size = fitted;
    titleLabel_->setFrame(label);
    ui::Rect f = frame();
    f.size.height = label.maxY() + 3;
    setFrame(f);
}

void UCToastAlertView::showAlert(const std::string& message, ui::View& view, int position) {
    // shared_from_this needs a toast already owned by a shared_ptr. The block holds both toast and
    // view, so neither can die before it runs.
    auto me = std::static_pointer_cast<UCToastAlertView>(shared_from_this());
    auto target = view.sharedFromThis();
    kit::runOnMainThread([me, target, message, position] {
        me->titleLabel_->setText(message);
        me->fitText();
        me->showPostion_ = position;
        me->present(*target);
    });
}

void UCToastAlertView::showInView(ui::View& view) {
    auto me = std::static_pointer_cast<UCToastAlertView>(shared_from_this());
    auto target = view.sharedFromThis();
    kit::runOnMainThread([me, target] { me->present(*target); });
}

void UCToastAlertView::show() {
    auto me = std::static_pointer_cast<UCToastAlertView>(shared_from_this());
    kit::runOnMainThread([me] {
        if (ui::View* parent = me->superview()) me->present(*parent);
    });
}

void UCToastAlertView::present(ui::View& view) {
    // Index 1 lies just above the first subview; an empty view has only index 0 to offer.
    if (superview() != &view) view.insertSubview(shared_from_this(), std::min<std::size_t>(1, view.subviews().size()));
    ui::Rect f = frame();
    switch (showPostion_) {
    case Top: f.origin.y = 0; break;
    case Middle: setAlpha(0); break;
    case Bottom: f.origin.y -= 48; break;
    default: break;
    }
    ui::View::animate(kSlide, 0, ui::AnimationOptionCurveEaseInOut, [&] {
        setFrame(f);
        setAlpha(1);
    });
    // Without this, a toast shown at 0 s and again at 3 s would hide at 3.75 s instead of 6.75 s.
    if (timer_) timer_->invalidate();
    std::weak_ptr<ui::View> weak = weak_from_this();
    timer_ = fnd::Timer::scheduledTimer(kAutoHide, false, [weak](fnd::Timer&) {
        if (auto self = weak.lock()) static_cast<UCToastAlertView&>(*self).hidden();
    });
}

void UCToastAlertView::hidden() {
    // A tap must also stop the timer, or its later call would move the frame by another 44 or 48
    // points.
    if (timer_) timer_->invalidate();
    timer_.reset();
    ui::Rect f = frame();
    if (showPostion_ == Top) f.origin.y -= 44;
    if (showPostion_ == Bottom) f.origin.y += 48;
    ui::View::animate(kSlide, 0, ui::AnimationOptionCurveEaseInOut, [&] {
        setFrame(f);
        setAlpha(0);
    });
}
