/*
 * Builds and runs a modal box in which the user types one number. The constructor makes the
 * controls; alert() presents an alert view, and willPresentAlertView() moves the controls into it
 * and focuses the field. Keystrokes pass through textFieldShouldChangeCharactersInRange(), which
 * has separate rules for whole and decimal numbers. Confirm hands the text to the delegate, then
 * closes by the same path as Cancel and as the app losing its active state. isInteger and the
 * bounds must be set before alert().
 */
#include "NetworkTrafficScreens/AlertTextViewController.h"

#include <algorithm>
#include <cstdlib>
#include <tuple>

#include "Foundation/Bundle.h"
#include "Foundation/Text.h"
#include "NetworkTraffic/DataMgr.h"
#include "UI/Application.h"
#include "UI/Button.h"
#include "UI/Image.h"
#include "UI/Keyboard.h"
#include "UI/Label.h"
#include "UI/Window.h"

namespace {

const ui::Rect kBoxFrame(20, 87, 280, 140);

// The system alert that carries the box: it keeps the frame the box gives it when it is presented.
class NumberBoxAlert : public ui::AlertView {
public:
    NumberBoxAlert(ui::AlertViewDelegate* d) : ui::AlertView("", "", d, "") {}
    std::string className() const override { return "AlertView"; }

protected:
    void placeInWindow(ui::Window& window) override {
        // Read before the base call and put back after it, but only if willPresentAlertView() has
        // already set the box's frame.
        const ui::Rect given = frame();
        ui::AlertView::placeInWindow(window);
        if (given == kBoxFrame) setFrame(kBoxFrame);
    }
};

// An empty string passes, and so does one with several points; the caller deals with both
// separately.
bool onlyDigitsAndPoints(const std::string& s) {
    return std::all_of(s.begin(), s.end(), [](char c) { return (c >= '0' && c <= '9') || c == '.'; });
}

}  // namespace

AlertTextViewController::AlertTextViewController() {
    setView(std::make_shared<ui::View>());
    view()->setBackgroundColor(ui::Color::clear());

    lblTitle_ = std::make_shared<ui::Label>(ui::Rect(0, 10, 290, 30));
    lblTitle_->setTextAlignment(ui::TextAlignment::Center);
    lblTitle_->setTextColor(ui::Color::whiteColor());
    lblTitle_->setFont(ui::Font::boldSystemFontOfSize(20));
    lblTitle_->setBackgroundColor(ui::Color::clear());

    // 18.5 on each side of 243 fills the box's width of 280.
    myTextField_ = std::make_shared<ui::TextField>(ui::Rect(18.5, 45, 243, 25));
    myTextField_->setBackgroundColor(ui::Color::whiteColor());
    myTextField_->contentVerticalAlignment = ui::ContentVerticalAlignment::Center;
    myTextField_->setKeyboardType(ui::KeyboardType::NumberPad);
    myTextField_->setDelegate(this);

    cancleBtn_ = ui::Button::buttonWithType(ui::ButtonType::Custom);
    cancleBtn_->setFrame(ui::Rect(10, 80, 127, 43));
    confirmBtn_ = ui::Button::buttonWithType(ui::ButtonType::Custom);
    confirmBtn_->setFrame(ui::Rect(140, 80, 127, 43));
    auto cancelImage = ui::Image::imageNamedIfExists("alertViewPromptCanclebtn.png");
    auto confirmImage = ui::Image::imageNamedIfExists("alertViewPromptConfirmbtn.png");
    // The pictures are used only as a pair; if either is missing, both buttons go without.
    if (cancelImage && confirmImage) {
        cancleBtn_->setBackgroundImage(cancelImage);
        confirmBtn_->setBackgroundImage(confirmImage);
    }
    // The words are the string table's, drawn over the pictures, so that they read in the phone's
    // language and the screen check sees them.
    for (auto& [button, key, colour] : {std::tuple{cancleBtn_.get(), "Cancel", ui::Color::rgb255(0x4D, 0x54, 0x63)},
                                        std::tuple{confirmBtn_.get(), "Confirm", ui::Color::whiteColor()}}) {
        button->setTitle(fnd::localizedString(key));
        button->setTitleColor(colour);
        button->titleLabel().setFont(ui::Font::systemFontOfSize(16));
    }
    cancleBtn_->addTarget(this, [this] { cancleBtnDidTapped(); }, ui::ControlEventTouchUpInside);
    confirmBtn_->addTarget(this, [this] { confirmBtnDidTapped(); }, ui::ControlEventTouchUpInside);

    resignObserver_ = fnd::NotificationCenter::defaultCenter().addObserver(
        ui::ApplicationWillResignActiveNotification, [this](const fnd::Notification&) { _resignActive(); });
}

AlertTextViewController::~AlertTextViewController() {
    auto& center = fnd::NotificationCenter::defaultCenter();
    // The observers' closures hold a bare this, so none may outlast the object. A token of 0 means
    // not registered.
    for (auto t : {resignObserver_, showObserver_, hideObserver_})
        if (t) center.removeObserver(t);
    if (myTextField_) myTextField_->setDelegate(nullptr);
    if (alertView_) alertView_->setDelegate(nullptr);
}

void AlertTextViewController::alert(AlertTexttDelegate* delegate) {
    myTextField_->setPlaceholder(fnd::localizedString(isInteger ? "Input percent alert" : "Input number alert"));
    alertView_ = std::make_shared<NumberBoxAlert>(this);
    delegate_ = delegate;
    // self_ points back at its own object, so the box lives on even if the caller drops it;
    // cancleBtnDidTapped() breaks the cycle. The object must already be owned by a shared_ptr for
    // shared_from_this() to work.
    self_ = std::static_pointer_cast<AlertTextViewController>(shared_from_this());
    alertView_->show();
}

void AlertTextViewController::willPresentAlertView(ui::AlertView& alert) {
    alert.setFrame(kBoxFrame);
    for (auto v : std::initializer_list<std::shared_ptr<ui::View>>{lblTitle_, myTextField_, cancleBtn_, confirmBtn_})
        alert.addSubview(v);
    myTextField_->becomeFirstResponder();
}

void AlertTextViewController::confirmBtnDidTapped() {
    enteredText_ = myTextField_->text();
    // This copy keeps the object alive even if the delegate closes the box itself. The delegate is
    // called before closing, because closing clears delegate_.
    auto keep = self_;
    if (delegate_) delegate_->setTextFieldValue(enteredText_);
    cancleBtnDidTapped();
}

void AlertTextViewController::cancleBtnDidTapped() {
    // Resetting self_ at the end may drop the last owner; this copy puts off the destructor until
    // the method returns.
    auto keep = self_;
    auto& center = fnd::NotificationCenter::defaultCenter();
    // Zeroed tokens keep textFieldDidEndEditing() and the destructor from removing the same
    // observer twice.
    for (auto* t : {&resignObserver_, &showObserver_, &hideObserver_}) {
        if (*t) center.removeObserver(*t);
        *t = 0;
    }
    myTextField_->resignFirstResponder();
    if (alertView_) {
        alertView_->dismissWithClickedButtonIndex(alertView_->cancelButtonIndex(), true);
        alertView_->setDelegate(nullptr);
    }
    alertView_.reset();
    delegate_ = nullptr;
    self_.reset();
}

void AlertTextViewController::_resignActive() {
    if (alertView_) cancleBtnDidTapped();
}

std::optional<bool> AlertTextViewController::textFieldShouldChangeCharactersInRange(ui::TextField& field,
                                                                                    ui::TextRange range,
                                                                                    const std::string& replacement) {
    // Deletions pass unchecked, so the confirmed text can be empty or below minValue.
    if (replacement.empty()) return true;
    // Only digits and a single point make a number; anything else would read as 0 later.
    if (!onlyDigitsAndPoints(replacement)) return false;
    auto points = [](const std::string& s) { return std::count(s.begin(), s.end(), '.'); };
    if (isInteger) {
        std::string next = field.text();
        if (!ui::replaceUtf16(next, range, replacement) || points(next) > 1) return false;
        // The bounds apply to the text after each keystroke. With 1 to 100, a 0 typed after "10"
        // gives 100 and passes, a further 0 gives 1000 and is refused, and so is a lone 0.
        // strtol() stops at a point, so "9.5" is tested as 9.
        const long v = std::strtol(next.c_str(), nullptr, 10);
        return v >= minValue && v <= maxValue;
    }
    // A lone zero gives way to the typed digit, and a lone point becomes "0."; the keystroke then
    // goes at the end of what is left.
    std::string current = field.text();
    // Records that the text was rewritten here. "0" then 5 gives "5"; "0" then a point gives ".",
    // which a following 5 turns into "0.5".
    bool adjusted = false;
    if (current == "0") current.clear(), adjusted = true;
    else if (current == ".") current = "0.", adjusted = true;
    std::string next = current;
    if (current.empty()) next = replacement;
    else if (adjusted) next += replacement;
    else if (!ui::replaceUtf16(next, range, replacement)) return false;
    if (points(next) > 1) return false;
    if (!current.empty()) {
        // Whole numbers may have 5 characters and other texts 8: "1234.567" fits, "1234.5678" does
        // not.
        const bool whole = next.find('.') == std::string::npos && next.find('-') == std::string::npos &&
                           DataMgr::isIntegerWithfloatValue(std::strtof(next.c_str(), nullptr));
        if (fnd::text::utf16Length(next) > (whole ? 5u : 8u)) return false;
    }
    if (!adjusted) return true;
    // The field now holds the result, so the answer is false; true would let the keystroke be
    // inserted a second time.
    field.setText(next);
    return false;
}

void AlertTextViewController::textFieldDidBeginEditing(ui::TextField& field) {
    editing_ = &field;
    auto& center = fnd::NotificationCenter::defaultCenter();
    // The token test keeps a repeated begin-editing call from registering a second observer.
    if (!showObserver_)
        showObserver_ = center.addObserver(ui::KeyboardDidShowNotification, [this](const fnd::Notification&) { keyboardWillShow(); });
    if (!hideObserver_)
        hideObserver_ = center.addObserver(ui::KeyboardDidHideNotification, [this](const fnd::Notification&) { keyboardWillHide(); });
}

void AlertTextViewController::textFieldDidEndEditing(ui::TextField&) {
    auto& center = fnd::NotificationCenter::defaultCenter();
    for (auto* t : {&showObserver_, &hideObserver_}) {
        if (*t) center.removeObserver(*t);
        *t = 0;
    }
}

// Despite its name this runs on the did-show notification. The point key is made once, on the
// first showing in decimal mode, and reused after that.
void AlertTextViewController::keyboardWillShow() {
    if (!isInteger && !pointKey_) {
        pointKey_ = ui::Button::buttonWithType(ui::ButtonType::Custom);
        pointKey_->setTitle("●");
        pointKey_->setTitleColor(ui::Color::rgb255(77, 84, 99));
        pointKey_->setTitleColor(ui::Color::whiteColor(), ui::ControlStateHighlighted);
        pointKey_->setBackgroundImage(ui::Image::imageFromBundleFile("dian_normal.png"));
        pointKey_->setBackgroundImage(ui::Image::imageFromBundleFile("dian_click.png"), ui::ControlStateHighlighted);
        pointKey_->addTarget(this, [this] { setfloatChar(); }, ui::ControlEventTouchUpInside);
    }
    keyboardShown_ = true;
    keyboardHidden_ = false;
    if (!isInteger) showKeyboardNumberPadWithAnimation(true);
}

void AlertTextViewController::keyboardWillHide() {
    keyboardHidden_ = true;
    keyboardShown_ = false;
}

void AlertTextViewController::showKeyboardNumberPadWithAnimation(bool) {
    // The key lies over the number pad's blank lower-left key, in the keyboard's own window.
    auto window = ui::Keyboard::shared().window();
    // Nothing is placed without a keyboard window that has a subview to hold the key.
    if (!window || window->subviews().empty() || !pointKey_) return;
    auto& pad = window->subviews().front();
    pointKey_->setFrame(ui::Rect(0, 163, 106, 53));
    pad->addSubview(pointKey_);
}

bool AlertTextViewController::hasFloatChar() const {
    return editing_ && editing_->text().find('.') != std::string::npos;
}

// Sets the text directly instead of going through the keystroke rules, so it has to look for an
// existing point itself. An empty field becomes ".", which the next typed digit extends to "0."
// and that digit.
void AlertTextViewController::setfloatChar() {
    if (editing_ && !hasFloatChar()) editing_->setText(editing_->text() + ".");
}
