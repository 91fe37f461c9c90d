#include "UI/TextView.h"

#include "Foundation/NotificationCenter.h"
#include "Foundation/Text.h"
#include "UI/MenuController.h"
#include "UI/Painter.h"

namespace ui {

const char* const TextViewTextDidBeginEditingNotification = "UITextViewTextDidBeginEditingNotification";
const char* const TextViewTextDidChangeNotification = "UITextViewTextDidChangeNotification";
const char* const TextViewTextDidEndEditingNotification = "UITextViewTextDidEndEditingNotification";

namespace {
constexpr double kPadding = 8;
}

TextView::TextView() : TextView(Rect()) {}
TextView::TextView(const Rect& frame) : View(frame) {
    setBackgroundColor(Color::whiteColor());
    setClipsToBounds(true);
}

TextView::~TextView() {
    if (isFirstResponder()) Keyboard::shared().inputResignedFirstResponder();
}

void TextView::setText(const std::string& t) {
    text_ = t;
    selectionSet_ = false;
    setNeedsDisplay();
}

void TextView::setEditable(bool e) {
    editable_ = e;
    if (!e && isFirstResponder()) resignFirstResponder();
}

TextRange TextView::selectedRange() const {
    return selectionSet_ ? selection_ : TextRange{fnd::text::utf16Length(text_), 0};
}

void TextView::setSelectedRange(TextRange r) {
    std::size_t len = fnd::text::utf16Length(text_);
    r.location = std::min(r.location, len);
    r.length = std::min(r.length, len - r.location);
    selection_ = r;
    selectionSet_ = true;
    if (delegate_) delegate_->textViewDidChangeSelection(*this);
}

bool TextView::becomeFirstResponder() {
    if (isFirstResponder()) return true;
    if (!canBecomeFirstResponder()) return false;
    if (delegate_ && delegate_->textViewShouldBeginEditing(*this) == std::optional<bool>(false)) return false;
    Keyboard::shared().beginHandOver();
    bool ok = Responder::becomeFirstResponder();
    Keyboard::shared().endHandOver();
    return ok;
}

bool TextView::canResignFirstResponder() const {
    return !delegate_ || delegate_->textViewShouldEndEditing(const_cast<TextView&>(*this)) != std::optional<bool>(false);
}

void TextView::didBecomeFirstResponder() {
    auto keep = shared_from_this();
    editing_ = true;
    Keyboard::shared().inputBecameFirstResponder(*this, keyboardType_, inputView_);
    if (delegate_) delegate_->textViewDidBeginEditing(*this);
    fnd::NotificationCenter::defaultCenter().post(TextViewTextDidBeginEditingNotification, this);
}

void TextView::didResignFirstResponder() {
    auto keep = shared_from_this();
    editing_ = false;
    Keyboard::shared().inputResignedFirstResponder();
    if (delegate_) delegate_->textViewDidEndEditing(*this);
    fnd::NotificationCenter::defaultCenter().post(TextViewTextDidEndEditingNotification, this);
}

bool TextView::replace(TextRange range, const std::string& text) {
    std::size_t len = fnd::text::utf16Length(text_);
    if (range.location > len || range.length > len - range.location) return false;
    if (delegate_ && delegate_->textViewShouldChangeTextInRange(*this, range, text) == std::optional<bool>(false))
        return false;
    replaceUtf16(text_, range, text);
    std::size_t caret = range.location + fnd::text::utf16Length(text);
    selection_ = {caret, 0};
    selectionSet_ = caret != fnd::text::utf16Length(text_);
    setNeedsDisplay();
    auto keep = shared_from_this();
    if (delegate_) delegate_->textViewDidChange(*this);
    fnd::NotificationCenter::defaultCenter().post(TextViewTextDidChangeNotification, this);
    return true;
}

void TextView::insertText(const std::string& s) {
    if (!editing_) return;
    replace(selectedRange(), s);
}

void TextView::deleteBackward() {
    if (!editing_ || text_.empty()) return;
    TextRange r = selectedRange();
    r = deletionRange(text_, r);
    if (r.length == 0) return;
    replace(r, "");
}

bool TextView::paste(const std::string& text) {
    if (!canPerformAction("paste:")) return false;
    return replace(selectedRange(), text);
}

bool TextView::canPerformAction(const std::string& action) const {
    if (action == "paste:") return editing_;
    if (action == "copy:" || action == "select:" || action == "selectAll:") return hasText();
    if (action == "cut:") return editing_ && hasText();
    return View::canPerformAction(action);
}

Size TextView::contentSize() const {
    Size s = sizeWithFont(text_, font_, Size{bounds().width() - 2 * kPadding, 0}, LineBreakMode::WordWrap);
    return {bounds().width(), s.height + 2 * kPadding};
}

void TextView::drawRect(Painter& p, const Rect& rect) {
    if (text_.empty()) return;
    p.setTextRole(TextRole::UserData);
    p.setFillColor(textColor);
    Rect r = contentInset.inset(rect).insetBy(kPadding, kPadding);
    p.drawText(text_, Rect(r.x(), r.y(), r.width(), 0), font_, LineBreakMode::WordWrap, textAlignment);
}

bool TextView::performEditAction(const std::string& action) {
    return canPerformAction(action) &&
           performEditMenuAction(
               action, text_, selectedRange(), [this](TextRange r, const std::string& with) { return replace(r, with); },
               [this](TextRange r) { setSelectedRange(r); });
}

void TextView::touchesBegan(const TouchSet& touches, const Event& event) {
    if (!touches.empty()) pressBegan_ = touches.front()->timestamp;
    View::touchesBegan(touches, event);
}

void TextView::touchesEnded(const TouchSet& touches, const Event& event) {
    auto keep = shared_from_this();
    if (editable_ && !touches.empty() && bounds().contains(touches.front()->locationInView(this))) {
        if (becomeFirstResponder() && touches.front()->timestamp - pressBegan_ >= kEditMenuPressDuration) {
            auto& menu = MenuController::sharedMenuController();
            menu.setTargetRect(bounds(), this);
            menu.setMenuVisible(true);
        }
        return;
    }
    View::touchesEnded(touches, event);
}

}  // namespace ui
