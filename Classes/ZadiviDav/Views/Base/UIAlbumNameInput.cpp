/*
 * Puts a one-line text entry over the first window and reports to a delegate what the user does
 * with it. showKeyBoard builds the views, registers for the keyboard notifications and focuses the
 * field; those notifications then place the bar and give it its button. Typed text passes through
 * checkKeystroke, and a refusal shows an alert. Both exits share beginClosing and finishClosing,
 * with shown_ letting only the first of several exit calls through. The object must be held by a
 * shared_ptr, because the exits and the button actions take strong or weak references to it.
 */
#include "ZadiviDav/Views/Base/UIAlbumNameInput.h"

#include <cmath>

#include "AppShell/Helper.h"
#include "Foundation/Bundle.h"
#include "Foundation/Text.h"
#include "UI/AlertView.h"
#include "UI/Application.h"
#include "UI/Button.h"
#include "UI/Image.h"
#include "UI/Toolbar.h"
#include "UI/Window.h"
#include "ZadiviDav/Controllers/VaultScreens.h"

namespace {
using namespace vaultscreens;

bool allowedInName(char32_t c) {
    return (c >= U'0' && c <= U'9') || (c >= U'A' && c <= U'Z') || (c >= U'a' && c <= U'z') || c == U'_' ||
           (c >= 0x4E00 && c <= 0x9FFF);
}

// Null when the application has no window; showKeyBoard then does nothing.
ui::Window* firstWindow() {
    auto windows = ui::Application::sharedApplication().windows();
    return windows.empty() ? nullptr : windows.front().get();
}
}  // namespace

UIAlbumNameInput::UIAlbumNameInput(const std::string&, UIAlbumNameInputDelegate* delegate, const std::string& placeholder)
    : delegate_(delegate), titletext_(placeholder) {}

// Matters when the input goes away while shown or during the closing animation. The observers hold
// a plain this and the field a plain delegate pointer, so both are cut here; the views belong to
// the window as well and would stay in it without the removal.
UIAlbumNameInput::~UIAlbumNameInput() {
    fnd::NotificationCenter::defaultCenter().removeObserversFor(&observers_);
    if (alertView_) alertView_->dismissUnheard();
    if (albumNameField_) albumNameField_->setDelegate(nullptr);
    for (const auto& v : {std::shared_ptr<ui::View>(touchBtn_), topView_, std::shared_ptr<ui::View>(toolbar_)})
        if (v) v->removeFromSuperview();
}

// An unanswered question counts as yes, and so does having no delegate.
bool UIAlbumNameInput::cancelable() const {
    return !delegate_ || delegate_->canBeCanceled(const_cast<UIAlbumNameInput&>(*this)).value_or(true);
}

void UIAlbumNameInput::showKeyBoard() {
    ui::Window* window = firstWindow();
    if (!window || shown_) return;
    shown_ = true;
    const ui::Rect w = window->bounds();
    // Starts as if the keyboard were 216 points high: in a 480-point window at y = 480 - 55 - 216
    // = 209. keyboardWillShow places it again from the height in the notification.
    toolbar_ = std::make_shared<ui::Toolbar>(ui::Rect(0, w.height() - kBarHeight - 216, 320, kBarHeight));
    toolbar_->barStyle = ui::BarStyle::BlackTranslucent;
    toolbar_->translucent = true;
    toolbar_->setAlpha(1.0);

    albumNameField_ = std::make_shared<ui::TextField>(ui::Rect(8, 8, 250, 39));
    albumNameField_->setEnabled(true);
    albumNameField_->setBorderStyle(ui::TextBorderStyle::RoundedRect);
    albumNameField_->textAlignment = ui::TextAlignment::Center;
    albumNameField_->setKeyboardType(delegate_ ? delegate_->keyBoardType(*this).value_or(ui::KeyboardType::Default)
                                               : ui::KeyboardType::Default);
    albumNameField_->keyboardAppearance =
        delegate_ ? delegate_->keyBoardAppearance(*this).value_or(ui::KeyboardAppearance::Alert) : ui::KeyboardAppearance::Alert;
    albumNameField_->setReturnKeyType(ui::ReturnKeyType::Done);
    albumNameField_->setPlaceholder(titletext_);
    albumNameField_->setDelegate(this);
    toolbar_->addSubview(albumNameField_);

    // The dimming layer covers the whole window, also on the taller screen.
    topView_ = std::make_shared<ui::View>(ui::Rect(0, 0, 320, w.height()));
    topView_->setBackgroundColor(ui::Color::black());
    topView_->setAlpha(0.5);
    touchBtn_ = std::make_shared<ui::Button>(topView_->bounds());
    touchBtn_->setBackgroundColor(ui::Color::clear());
    touchBtn_->setEnabled(false);  // until the keyboard is up
    // Weak, because the button is a member: a strong reference in its action would form a cycle
    // and keep the input alive.
    std::weak_ptr<UIAlbumNameInput> weak = weak_from_this();
    touchBtn_->addTarget(this, [weak] {
        auto self = weak.lock();
        if (self && self->cancelable()) self->passWordInputExit();
    }, ui::ControlEventTouchUpInside);
    topView_->addSubview(touchBtn_);

    // Registered before the field takes the focus, since that brings up the keyboard, whose
    // notifications place the bar and enable the touch layer.
    auto& center = fnd::NotificationCenter::defaultCenter();
    center.addObserverFor(&observers_, ui::KeyboardWillShowNotification, nullptr,
                          [this](const fnd::Notification& n) { keyboardWillShow(n); });
    center.addObserverFor(&observers_, ui::KeyboardDidShowNotification, nullptr,
                          [this](const fnd::Notification&) { keyboardDidShow(); });

    window->addSubview(topView_);
    window->addSubview(toolbar_);
    albumNameField_->becomeFirstResponder();
    if (delegate_) delegate_->uiWillAppear(*this);
}

void UIAlbumNameInput::keyboardWillShow(const fnd::Notification& n) {
    if (!toolbar_) return;
    toolbar_->setHidden(false);
    const double h = ui::rectFromString(n.userInfo[ui::KeyboardBoundsUserInfoKey].asString("")).height();
    const double H = toolbar_->superview() ? toolbar_->superview()->bounds().height() : 480;
    // Two keyboard heights are placed: in a 480-point superview the bar goes to y = 209 for 216
    // and to y = 173 for 252.
    const bool fits = albumNameField_->isFirstResponder() && (h == 216 || h == 252);
    const ui::Rect to = fits ? ui::Rect(0, H - kBarHeight - h, 320, kBarHeight) : ui::Rect(0, 0, 0, 0);
    ui::View::animate(0.3, [bar = toolbar_, to] { bar->setFrame(to); });
}

void UIAlbumNameInput::keyboardDidShow() {
    if (!toolbar_ || !ui::Keyboard::shared().isVisible()) return;
    // The notification can come again while the bar is up, so the old button is taken off before a
    // new one is made.
    if (keyboardButton_) keyboardButton_->removeFromSuperview();
    const double fieldY = albumNameField_->frame().y();
    keyboardButton_ = std::make_shared<ui::Button>(ui::Rect(270, fieldY - 20, 28, 56));
    keyboardButton_->setBackgroundImage(ui::Image::imageNamed("keyboard_down.png"));
    keyboardButton_->setTitleColor(ui::Color::whiteColor(), ui::ControlStateHighlighted);
    std::weak_ptr<UIAlbumNameInput> weak = weak_from_this();
    const std::optional<bool> canCancel = delegate_ ? delegate_->canBeCanceled(*this) : std::nullopt;
    // A yes confirms when there is a placeholder, a no confirms only with kConfirmTag. No answer,
    // or a yes with an empty placeholder, gives the hide button.
    const bool confirms = (canCancel.value_or(false) && !titletext_.empty()) || (canCancel == false && tag == kConfirmTag);
    if (confirms) {
        keyboardButton_->setBackgroundImage(ui::Image::imageNamed("button_enter.png"));
        keyboardButton_->setFrame(ui::Rect(252, fieldY, 60, 30));
        keyboardButton_->setTitle(text("进入"));
        keyboardButton_->setTitleColor(ui::Color::whiteColor());
        keyboardButton_->addTarget(this, [weak] {
            if (auto self = weak.lock()) self->textFieldShouldReturnManual();
        }, ui::ControlEventTouchUpInside);
    } else if (canCancel.value_or(true)) {
        keyboardButton_->setAccessibilityLabel(text("Hide Keyboard"));
        keyboardButton_->addTarget(this, [weak] {
            if (auto self = weak.lock()) self->passWordInputExit();
        }, ui::ControlEventTouchUpInside);
    }
    toolbar_->addSubview(keyboardButton_);
    touchBtn_->setEnabled(true);
    if (delegate_) delegate_->uiDidAppear(*this);
}

UIAlbumNameInput::Refusal UIAlbumNameInput::checkKeystroke(const std::string& current, const std::string& replacement) {
    // Pasted text is checked character by character, and one character outside the rule refuses
    // all of it.
    for (char32_t c : fnd::text::codePoints(replacement))
        if (!allowedInName(c)) return Refusal::Character;
    // A deletion brings an empty replacement and is accepted however long the text already is.
    if (replacement.empty()) return Refusal::None;
    // Halves are rounded up: 11 ideographs and one letter make 11.5, which becomes 12 and passes;
    // 12 ideographs and one letter make 12.5, which becomes 13 and is refused.
    const double units = double(Helper::textLength(current)) + double(Helper::textLength(replacement));
    return std::ceil(units) <= kMaxLengthUnits ? Refusal::None : Refusal::Length;
}

std::optional<bool> UIAlbumNameInput::textFieldShouldChangeCharactersInRange(ui::TextField& field, ui::TextRange,
                                                                            const std::string& replacement) {
    switch (checkKeystroke(field.text(), replacement)) {
    case Refusal::None: return true;
    case Refusal::Character:
        showRefusal(text("相册名称仅支持下划线、数字、英文大小写字母与中文"), text("确定"));
        return false;
    case Refusal::Length: {
        auto own = delegate_ ? delegate_->getExceedLengthLimitationWarning(*this) : std::nullopt;
        showRefusal(own ? *own : text("Name of album too long,Pls re-edit"), text("OK"));
        return false;
    }
    }
    return false;
}

void UIAlbumNameInput::showRefusal(const std::string& message, const std::string& button) {
    // Kept in a member so that the destructor can dismiss an alert that is still up.
    alertView_ = std::make_shared<ui::AlertView>("", message, nullptr, button);
    alertView_->show();
}

std::optional<bool> UIAlbumNameInput::textFieldShouldReturn(ui::TextField& field) {
    if (!delegate_) return true;
    // The owner may close and let go of the input while it answers.
    auto keep = shared_from_this();
    return delegate_->keyBoardShouldReturn(*this, field).value_or(true);
}

void UIAlbumNameInput::textFieldShouldReturnManual() {
    // Takes the same path as the Done key; the answer is dropped, as no return key is waiting for
    // it.
    if (albumNameField_) textFieldShouldReturn(*albumNameField_);
}

bool UIAlbumNameInput::beginClosing() {
    if (!shown_) return false;
    shown_ = false;
    // The delegate is told while the field still has the focus and the views are still in the
    // window.
    if (delegate_) delegate_->uiWillDisappear(*this);
    albumNameField_->resignFirstResponder();
    // With the touch layer gone, no further tap outside can arrive during the closing animation.
    touchBtn_->removeFromSuperview();
    return true;
}

void UIAlbumNameInput::passWordInputExit() {
    // The delegate may let go of its last reference while it is being told; this one keeps the
    // object until the method returns.
    auto keep = shared_from_this();
    if (!beginClosing()) return;
    const double H = toolbar_->superview() ? toolbar_->superview()->bounds().height() : 480;
    std::weak_ptr<UIAlbumNameInput> weak = keep;
    // The animation holds the bar but not the input. If the input is destroyed before the end,
    // finishClosing is skipped and the destructor takes the views away.
    ui::View::animate(0.4, [bar = toolbar_, H] { bar->setFrame(ui::Rect(0, H, 320, kBarHeight)); },
                      [weak](bool) {
                          if (auto self = weak.lock()) self->finishClosing();
                      });
}

void UIAlbumNameInput::finishClosing() {
    toolbar_->removeFromSuperview();
    topView_->removeFromSuperview();
    fnd::NotificationCenter::defaultCenter().removeObserversFor(&observers_);
    if (delegate_) delegate_->uiDidDisappear(*this);
}

void UIAlbumNameInput::passWordInputExitWithoutAnimation() {
    auto keep = shared_from_this();
    if (!beginClosing()) return;
    toolbar_->setFrame(ui::Rect(0, 480, 320, 115));
    finishClosing();
}
