#include "UI/ActionSheet.h"

#include <algorithm>
#include <cmath>

#include "UI/Button.h"
#include "UI/Label.h"
#include "UI/Window.h"

namespace ui {

namespace {
constexpr double kSheetButtonHeight = 44;
constexpr double kSheetMargin = 20;
constexpr double kSheetGap = 8;
}  // namespace

ActionSheet::ActionSheet(const std::string& title, ActionSheetDelegate* delegate, const std::string& cancelButtonTitle,
                         const std::string& destructiveButtonTitle, const std::vector<std::string>& otherButtonTitles)
    : delegate_(delegate) {
    title_ = title;
    if (!destructiveButtonTitle.empty()) destructiveButtonIndex_ = addButtonWithTitle(destructiveButtonTitle);
    for (auto& t : otherButtonTitles) addButtonWithTitle(t);
    if (!cancelButtonTitle.empty()) cancelButtonIndex_ = addButtonWithTitle(cancelButtonTitle);
    titleLabel_ = std::make_shared<Label>();
    titleLabel_->setBackgroundColor(Color::clear());
    titleLabel_->setTextAlignment(TextAlignment::Center);
    titleLabel_->setNumberOfLines(0);
    titleLabel_->setLineBreakMode(LineBreakMode::WordWrap);
    titleLabel_->setFont(Font::systemFontOfSize(13));
    addSubview(titleLabel_);
}

ActionSheet::~ActionSheet() = default;

int ActionSheet::firstOtherButtonIndex() const {
    for (int i = 0; i < numberOfButtons(); ++i)
        if (i != cancelButtonIndex_ && i != destructiveButtonIndex_) return i;
    return -1;
}

void ActionSheet::showInView(View*) { present(true); }
void ActionSheet::showFromToolbar(Toolbar*) { present(true); }
void ActionSheet::showFromTabBar(TabBar*) { present(true); }
void ActionSheet::showFromRect(const Rect&, View*, bool animated) { present(animated); }
void ActionSheet::showFromBarButtonItem(BarButtonItem*, bool animated) { present(animated); }

void ActionSheet::placeInWindow(Window& window) {
    bool dark = actionSheetStyle == ActionSheetStyle::BlackTranslucent || actionSheetStyle == ActionSheetStyle::BlackOpaque;
    setBackgroundColor(dark ? Color::white(0.05, actionSheetStyle == ActionSheetStyle::BlackTranslucent ? 0.8 : 1)
                            : Color(0.35, 0.4, 0.5, 0.9));
    titleLabel_->setText(title_);
    titleLabel_->setTextColor(dark ? Color::white(0.8) : Color::whiteColor());
    // Destructive first, the others in order, cancel last and set apart.
    std::vector<int> order;
    if (destructiveButtonIndex_ >= 0) order.push_back(destructiveButtonIndex_);
    for (int i = 0; i < numberOfButtons(); ++i)
        if (i != destructiveButtonIndex_ && i != cancelButtonIndex_) order.push_back(i);
    if (cancelButtonIndex_ >= 0 && cancelButtonIndex_ != destructiveButtonIndex_) order.push_back(cancelButtonIndex_);
    buildButtons(order);

    Rect wb = window.bounds();
    double inner = wb.width() - 2 * kSheetMargin;
    double y = title_.empty() ? kSheetMargin : 12;
    if (!title_.empty()) {
        Size ts = titleLabel_->sizeThatFits({inner, 1000});
        titleLabel_->setFrame(Rect(kSheetMargin, y, inner, ts.height));
        y += ts.height + 12;
    } else {
        titleLabel_->setFrame(Rect());
    }
    for (int index : order) {
        Button* b = buttonAtIndex(index);
        if (!b) continue;
        if (index == cancelButtonIndex_ && order.size() > 1) y += kSheetGap;
        bool destructive = index == destructiveButtonIndex_;
        bool cancel = index == cancelButtonIndex_;
        b->setBackgroundColor(destructive ? Color(0.85, 0.15, 0.15) : cancel ? Color::white(0.25) : Color::white(0.95));
        b->setTitleColor(destructive || cancel ? Color::whiteColor() : Color::black());
        b->titleLabel().setFont(Font::boldSystemFontOfSize(19));
        b->layer().setCornerRadius(8);
        b->setFrame(Rect(kSheetMargin, y, inner, kSheetButtonHeight));
        y += kSheetButtonHeight + kSheetGap;
    }
    double h = order.empty() && title_.empty() ? 0 : y + kSheetMargin - kSheetGap;
    setFrame(Rect(0, wb.height() - h, wb.width(), h));
    window.addSubview(shared_from_this());
}

void ActionSheet::notifyWillPresent() {
    if (delegate_) delegate_->willPresentActionSheet(*this);
}
void ActionSheet::notifyDidPresent() {
    if (delegate_) delegate_->didPresentActionSheet(*this);
}
void ActionSheet::notifyClicked(int index) {
    if (delegate_) delegate_->actionSheetClickedButtonAtIndex(*this, index);
}
void ActionSheet::notifyWillDismiss(int index) {
    if (delegate_) delegate_->actionSheetWillDismissWithButtonIndex(*this, index);
}
void ActionSheet::notifyDidDismiss(int index) {
    if (delegate_) delegate_->actionSheetDidDismissWithButtonIndex(*this, index);
}

}  // namespace ui
