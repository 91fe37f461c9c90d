#include "TrelvaneWorks/CustomAlertView.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <mutex>

#include "Foundation/Timer.h"
#include "TrelvaneWorks/AttributedLabel.h"
#include "TrelvaneWorks/KitSupport.h"
#include "UI/Button.h"
#include "UI/Device.h"
#include "UI/Image.h"
#include "UI/ImageView.h"
#include "UI/Text.h"

namespace {
constexpr double kSlide = 0.75;

struct HiddenHook {
    std::mutex mu;
    std::function<void()> hook;
};
HiddenHook& hiddenHook() {
    static HiddenHook h;
    return h;
}

// Byte offset of `needle` in `hay` at or after `from`, ignoring ASCII case.
std::size_t findIgnoringCase(const std::string& hay, const std::string& needle, std::size_t from) {
    if (needle.empty() || from > hay.size()) return std::string::npos;
    auto it = std::search(hay.begin() + std::ptrdiff_t(from), hay.end(), needle.begin(), needle.end(),
                          [](char a, char b) { return std::tolower((unsigned char)a) == std::tolower((unsigned char)b); });
    return it == hay.end() ? std::string::npos : std::size_t(it - hay.begin());
}

bool endsWith(const std::string& s, const std::string& suffix) {
    return s.size() >= suffix.size() && s.compare(s.size() - suffix.size(), suffix.size(), suffix) == 0;
}
}  // namespace

CustomAlertView::CustomAlertView(const std::string& title, int showPosition)
    : CustomAlertView(title, showPosition, 2) {}

CustomAlertView::CustomAlertView(const std::string& title, int showPosition, int severity)
    : CustomAlertView(title, showPosition, severity, {}, kDefaultAutoHidden, std::nullopt, {}) {}

CustomAlertView::CustomAlertView(const std::string& title, int showPosition, int severity,
                                 std::weak_ptr<CustomAlertViewDelegate> delegate, double autoHidden,
                                 const std::optional<std::string>& cancelButtonTitle,
                                 const std::vector<std::string>& otherButtonTitles)
    : showPostion_(showPosition), titleLabel_(std::make_shared<AttributedLabel>()) {
    setDrawsOverContent(true);  // a toast lies over the screen for a moment, on purpose
    if (cancelButtonTitle) {
        buttonTitles_.push_back(*cancelButtonTitle);
        buttonTitles_.insert(buttonTitles_.end(), otherButtonTitles.begin(), otherButtonTitles.end());
    }
    std::string text = title;
    for (const auto& b : buttonTitles_) text += "    " + b;

    AttributedLabel& label = *titleLabel_;
    label.setFont(ui::Font::systemFontOfSize(12));
    label.setBackgroundColor(ui::Color::clear());
    label.setLineBreakMode(ui::LineBreakMode::WordWrap);
    label.setNumberOfLines(0);
    label.setText(text);
    // Button titles are looked for after the title, so a title that happens to contain a button's
    // word does not turn into that button.
    std::size_t from = title.size();
    for (const auto& b : buttonTitles_) {
        std::size_t at = findIgnoringCase(text, b, from);
        if (at == std::string::npos) continue;
        label.addLinkToPhoneNumber(b, at, b.size());
        from = at + b.size();
    }
    label.setLinkHandler([this](AttributedLabel* l, const std::optional<std::string>& n) { attributedLabelDidSelectLink(l, n); });

    const bool styled = severity >= 0 && severity <= 3;
    background_ = std::make_shared<ui::ImageView>(styled ? ui::Image::imageNamed("alertBackground.png") : nullptr);
    closeMark_ = std::make_shared<ui::ImageView>(ui::Image::imageNamed("close_button.png"));
    double v = std::max(background_->frame().height(), closeMark_->frame().height());

    const ui::Size measured = ui::sizeWithFont(text, label.font(), {270, 480}, ui::LineBreakMode::WordWrap);
    double w = measured.width, h = measured.height;
    if (kit::systemVersionBelow(5)) w += 5;
    if (endsWith(ui::Device::currentDevice().model(), "Simulator")) {
        label.setFrame(ui::Rect(20, 3, w, h));
        label.sizeToFit();
        const double lineHeight = label.frame().height();
        const double lines = lineHeight > 0 ? std::floor(h / lineHeight) : 0;
        if (lines > 0) h += h / lines;
    }
    label.setFrame(ui::Rect(20, 3, w, h));
    v = std::max(v, label.frame().height());

    switch (showPosition) {
    case Top: setFrame(ui::Rect(0, -44, 320, v + 6)); break;
    case Middle: setFrame(ui::Rect(0, 230, 320, v + 6)); break;
    case Bottom: setFrame(ui::Rect(0, 480, 320, v + 6)); break;
    default: setFrame(ui::Rect()); break;
    }
    if (styled) label.setTextColor(ui::Color(0.427, 0.278, 0.055, 1));
    background_->setFrame(ui::Rect(0, 0, 320, v + 6));

    const double midY = (v + 3) / 2;
    ui::Rect mark = closeMark_->frame();
    closeMark_->setFrame(ui::Rect(285, midY - mark.height() / 2, mark.width(), mark.height()));
    label.setCenter({label.center().x, midY});
    closeButton_ = std::make_shared<ui::Button>(closeMark_->frame());
    closeButton_->setBackgroundColor(ui::Color::clear());
    closeButton_->addTarget(this, [this] { hidden(); }, ui::ControlEventTouchUpInside);

    addSubview(background_);
    addSubview(titleLabel_);
    addSubview(closeMark_);
    addSubview(closeButton_);
    autoHidden_ = autoHidden;
    delegate_ = std::move(delegate);
}

CustomAlertView::~CustomAlertView() {
    if (timer_) timer_->invalidate();
}

void CustomAlertView::setHiddenHook(std::function<void()> hook) {
    std::lock_guard g(hiddenHook().mu);
    hiddenHook().hook = std::move(hook);
}

void CustomAlertView::showInView(ui::View& view) {
    auto me = std::static_pointer_cast<CustomAlertView>(shared_from_this());
    auto target = view.sharedFromThis();
    kit::runOnMainThread([me, target] {
        target->addSubview(me);
        me->present(false);
    });
}

void CustomAlertView::show() {
    auto me = std::static_pointer_cast<CustomAlertView>(shared_from_this());
    kit::runOnMainThread([me] {
        ui::View* parent = me->superview();
        if (!parent) return;
        parent->addSubview(me);  // to the front
        me->present(true);
    });
}

void CustomAlertView::present(bool again) {
    ui::Rect f = frame();
    switch (showPostion_) {
    case Top: f.origin.y = again ? 0 : f.origin.y + 44; break;
    case Bottom: f.origin.y -= 48; break;
    case Middle: setAlpha(0); break;
    default: break;
    }
    ui::View::animate(kSlide, 0, ui::AnimationOptionCurveEaseInOut, [&] {
        setFrame(f);
        setAlpha(1);
    });
    scheduleAutoHide();
}

void CustomAlertView::scheduleAutoHide() {
    // A timer of an earlier showing would otherwise hide this showing before its time.
    if (timer_) timer_->invalidate();
    timer_.reset();
    if (autoHidden_ <= 0.001) return;
    std::weak_ptr<ui::View> weak = weak_from_this();
    timer_ = fnd::Timer::scheduledTimer(autoHidden_, false, [weak](fnd::Timer&) {
        if (auto self = weak.lock()) static_cast<CustomAlertView&>(*self).hidden();
    });
}

void CustomAlertView::hidden() {
    if (timer_) timer_->invalidate();
    ui::Rect f = frame();
    if (showPostion_ == Top) f.origin.y -= 44;
    if (showPostion_ == Bottom) f.origin.y += 48;
    auto me = weak_from_this();
    ui::View::animate(kSlide, 0, ui::AnimationOptionCurveEaseInOut, [&] {
        setFrame(f);
        setAlpha(0);
    }, [me](bool) {
        if (auto self = me.lock()) static_cast<CustomAlertView&>(*self).hiddenDidStop();
    });
    std::function<void()> hook;
    {
        std::lock_guard g(hiddenHook().mu);
        hook = hiddenHook().hook;
    }
    if (hook) hook();
}

void CustomAlertView::attributedLabelDidSelectLink(AttributedLabel* label, const std::optional<std::string>& phoneNumber) {
    if (!label || !phoneNumber) {
        // A programming error in the caller; reported, and the tap goes nowhere.
        std::fprintf(stderr, "Classes/TrelvaneWorks/CustomAlertView: assertion failed: label && phoneNumber\n");
        return;
    }
    auto it = std::find(buttonTitles_.begin(), buttonTitles_.end(), *phoneNumber);
    if (it == buttonTitles_.end()) return;
    if (auto d = delegate_.lock()) d->customAlertViewClickButtonAtIndex(*this, unsigned(it - buttonTitles_.begin()));
}
