#include "UI/AlertView.h"

#include <algorithm>
#include <cmath>

#include "UI/Button.h"
#include "UI/Keyboard.h"
#include "UI/Label.h"
#include "UI/TextField.h"
#include "UI/Window.h"

namespace ui {

namespace {
constexpr double kWidth = 284;
constexpr double kAlertButtonHeight = 43;
constexpr double kAlertMargin = 12;
constexpr double kAlertTopInset = 20;  // the status bar

std::shared_ptr<Label> alertLabel(const Font& font) {
    auto l = std::make_shared<Label>();
    l->setFont(font);
    l->setTextColor(Color::whiteColor());
    l->setBackgroundColor(Color::clear());
    l->setTextAlignment(TextAlignment::Center);
    l->setNumberOfLines(0);
    l->setLineBreakMode(LineBreakMode::WordWrap);
    return l;
}
}  // namespace

AlertView::AlertView(const std::string& title, const std::string& message, AlertViewDelegate* delegate,
                     const std::string& cancelButtonTitle, const std::vector<std::string>& otherButtonTitles)
    : message_(message), delegate_(delegate) {
    title_ = title;
    if (!cancelButtonTitle.empty()) cancelButtonIndex_ = addButtonWithTitle(cancelButtonTitle);
    for (auto& t : otherButtonTitles) addButtonWithTitle(t);
    setBackgroundColor(Color(0.05, 0.12, 0.3, 0.92));
    layer().setCornerRadius(10);
    layer().setBorderWidth(2);
    layer().setBorderColor(Color::whiteColor());
    titleLabel_ = alertLabel(Font::boldSystemFontOfSize(17));
    messageLabel_ = alertLabel(Font::systemFontOfSize(16));
    // The labels hold their texts from the start, so an app can find them among the subviews.
    titleLabel_->setText(title_);
    messageLabel_->setText(message_);
    addSubview(titleLabel_);
    addSubview(messageLabel_);
}

AlertView::~AlertView() = default;

void AlertView::setMessage(const std::string& m) {
    message_ = m;
    messageLabel_->setText(m);
    setNeedsLayout();
}

void AlertView::setAlertViewStyle(AlertViewStyle style) {
    style_ = style;
    for (auto& f : fields_) f->removeFromSuperview();
    fields_.clear();
    auto field = [&](const std::string& placeholder, bool secure) {
        auto f = std::make_shared<TextField>();
        f->setPlaceholder(placeholder);
        f->setSecureTextEntry(secure);
        f->setBorderStyle(TextBorderStyle::Line);
        f->setBackgroundColor(Color::whiteColor());
        f->setFont(Font::systemFontOfSize(16));
        addSubview(f);
        fields_.push_back(f);
    };
    switch (style) {
    case AlertViewStyle::Default: break;
    case AlertViewStyle::SecureTextInput: field("", true); break;
    case AlertViewStyle::PlainTextInput: field("", false); break;
    case AlertViewStyle::LoginAndPasswordInput:
        field("Login", false);
        field("Password", true);
        break;
    }
    setNeedsLayout();
}

TextField* AlertView::textFieldAtIndex(int index) const {
    return index >= 0 && index < int(fields_.size()) ? fields_[std::size_t(index)].get() : nullptr;
}

int AlertView::firstOtherButtonIndex() const {
    for (int i = 0; i < numberOfButtons(); ++i)
        if (i != cancelButtonIndex_) return i;
    return -1;
}

void AlertView::show() { present(true); }

void AlertView::dismissUnheard() {
    if (!isVisible()) return;
    AlertViewDelegate* d = delegate_;
    delegate_ = nullptr;
    dismissWithClickedButtonIndex(0, false);
    delegate_ = d;
}

double AlertView::layoutContent(double width) {
    titleLabel_->setText(title_);
    messageLabel_->setText(message_);
    double inner = width - 2 * kAlertMargin;
    double y = kAlertMargin;
    Size ts = titleLabel_->sizeThatFits({inner, 1000});
    titleLabel_->setFrame(Rect(kAlertMargin, y, inner, title_.empty() ? 0 : ts.height));
    y += title_.empty() ? 0 : ts.height + 6;
    Size ms = messageLabel_->sizeThatFits({inner, 1000});
    messageLabel_->setFrame(Rect(kAlertMargin, y, inner, message_.empty() ? 0 : ms.height));
    y += message_.empty() ? 0 : ms.height + 6;
    for (auto& f : fields_) {
        f->setFrame(Rect(kAlertMargin, y, inner, 29));
        y += 29 + 6;
    }
    y += 6;
    auto& bs = buttons();
    int n = int(bs.size());
    if (n == 2) {
        // Two buttons sit side by side, cancel on the left.
        double w = (inner - 8) / 2;
        int left = cancelButtonIndex_ >= 0 ? cancelButtonIndex_ : 0;
        if (bs[std::size_t(left)]) bs[std::size_t(left)]->setFrame(Rect(kAlertMargin, y, w, kAlertButtonHeight));
        if (bs[std::size_t(1 - left)]) bs[std::size_t(1 - left)]->setFrame(Rect(kAlertMargin + w + 8, y, w, kAlertButtonHeight));
        y += kAlertButtonHeight + kAlertMargin;
    } else {
        // Otherwise stacked, the cancel button last.
        for (int i = 0; i < n; ++i) {
            if (i == cancelButtonIndex_ || !bs[std::size_t(i)]) continue;
            bs[std::size_t(i)]->setFrame(Rect(kAlertMargin, y, inner, kAlertButtonHeight));
            y += kAlertButtonHeight + 8;
        }
        if (cancelButtonIndex_ >= 0 && cancelButtonIndex_ < n && bs[std::size_t(cancelButtonIndex_)]) {
            bs[std::size_t(cancelButtonIndex_)]->setFrame(Rect(kAlertMargin, y, inner, kAlertButtonHeight));
            y += kAlertButtonHeight + 8;
        }
        y += kAlertMargin - 8;
    }
    return std::max(y, 2 * kAlertMargin);
}

void AlertView::layoutSubviews() {
    if (isVisible()) layoutContent(bounds().width());
}

void AlertView::placeInWindow(Window& window) {
    std::vector<int> order;
    for (int i = 0; i < numberOfButtons(); ++i) order.push_back(i);
    buildButtons(order);
    for (auto& b : buttons()) {
        if (!b) continue;
        b->setBackgroundColor(Color::white(1, 0.2));
        b->layer().setCornerRadius(6);
        b->layer().setBorderWidth(1);
        b->layer().setBorderColor(Color::white(1, 0.5));
        b->setTitleColor(Color::whiteColor());
        b->titleLabel().setFont(Font::boldSystemFontOfSize(17));
    }
    double h = layoutContent(kWidth);
    Rect wb = window.bounds();
    setFrame(Rect(std::floor((wb.width() - kWidth) / 2), std::floor((wb.height() - h) / 2), kWidth, h));
    window.addSubview(shared_from_this());
    // The first field takes the typing at once, as on the phone.
    if (!fields_.empty()) fields_.front()->becomeFirstResponder();
    // The keyboard (already up, or brought up by that field) lies over every window: the alert
    // stands in the room above it, below the status bar, so its buttons stay in reach.
    const Keyboard& keyboard = Keyboard::shared();
    if (keyboard.isVisible()) {
        const double room = keyboard.frame().y() - wb.y() - kAlertTopInset;
        setFrame(Rect(frame().x(), kAlertTopInset + std::max(0.0, std::floor((room - h) / 2)), kWidth, h));
    }
}

void AlertView::notifyWillPresent() {
    if (delegate_) delegate_->willPresentAlertView(*this);
}
void AlertView::notifyDidPresent() {
    if (delegate_) delegate_->didPresentAlertView(*this);
}
void AlertView::notifyClicked(int index) {
    if (delegate_) delegate_->alertViewClickedButtonAtIndex(*this, index);
}
void AlertView::notifyWillDismiss(int index) {
    if (delegate_) delegate_->alertViewWillDismissWithButtonIndex(*this, index);
}
void AlertView::notifyDidDismiss(int index) {
    if (delegate_) delegate_->alertViewDidDismissWithButtonIndex(*this, index);
}

}  // namespace ui
