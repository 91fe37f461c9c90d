#include "UI/TextField.h"

#include "Foundation/NotificationCenter.h"
#include "Foundation/Text.h"
#include "UI/Button.h"
#include "UI/MenuController.h"
#include "UI/Painter.h"

namespace ui {

const char* const TextFieldTextDidBeginEditingNotification = "UITextFieldTextDidBeginEditingNotification";
const char* const TextFieldTextDidChangeNotification = "UITextFieldTextDidChangeNotification";
const char* const TextFieldTextDidEndEditingNotification = "UITextFieldTextDidEndEditingNotification";

namespace {
const std::string kBullet = "\u25CF";

std::string bullets(const std::string& s) {
    std::string out;
    for (std::size_t i = 0, n = fnd::text::codePoints(s).size(); i < n; ++i) out += kBullet;
    return out;
}
}  // namespace

TextField::TextField() : TextField(Rect()) {}

TextField::TextField(const Rect& frame) : Control(frame) {
    setOpaque(false);
    setBackgroundColor(Color::clear());
    // Text and placeholder vertically centred, the control's default, as the phone's fields draw them.
}

TextField::~TextField() {
    // Going away while typed into: the keyboard goes with it (no delegate is asked any more).
    if (isFirstResponder()) Keyboard::shared().inputResignedFirstResponder();
}

std::string TextField::displayText() const {
    if (text_.empty()) return placeholder_;
    return secure_ ? bullets(text_) : text_;
}

void TextField::setText(const std::string& t) {
    text_ = t;
    selectionSet_ = false;
    setNeedsLayout();
    setNeedsDisplay();
}

void TextField::setBorderStyle(TextBorderStyle s) {
    borderStyle_ = s;
    setNeedsDisplay();
}

void TextField::setLeftView(std::shared_ptr<View> v) {
    if (leftView_) leftView_->removeFromSuperview();
    leftView_ = std::move(v);
    setNeedsLayout();
}
void TextField::setRightView(std::shared_ptr<View> v) {
    if (rightView_) rightView_->removeFromSuperview();
    rightView_ = std::move(v);
    setNeedsLayout();
}

std::shared_ptr<Button> TextField::clearButton() const {
    return clearButton_ && clearButton_->superview() == this ? clearButton_ : nullptr;
}

void TextField::setSelectedRange(TextRange r) {
    std::size_t len = fnd::text::utf16Length(text_);
    r.location = std::min(r.location, len);
    r.length = std::min(r.length, len - r.location);
    selection_ = r;
    selectionSet_ = true;
}

bool TextField::shows(TextFieldViewMode m) const {
    switch (m) {
    case TextFieldViewMode::Always: return true;
    case TextFieldViewMode::WhileEditing: return editing_;
    case TextFieldViewMode::UnlessEditing: return !editing_;
    default: return false;
    }
}

bool TextField::becomeFirstResponder() {
    if (isFirstResponder()) return true;
    if (!canBecomeFirstResponder()) return false;
    if (delegate_ && delegate_->textFieldShouldBeginEditing(*this) == std::optional<bool>(false)) return false;
    Keyboard::shared().beginHandOver();
    bool ok = Responder::becomeFirstResponder();
    Keyboard::shared().endHandOver();
    return ok;
}

bool TextField::canResignFirstResponder() const {
    if (!delegate_) return true;
    return delegate_->textFieldShouldEndEditing(const_cast<TextField&>(*this)) != std::optional<bool>(false);
}

void TextField::didBecomeFirstResponder() {
    auto keep = shared_from_this();
    editing_ = true;
    if (clearsOnBeginEditing) text_.clear();
    selectionSet_ = false;
    Keyboard::shared().inputBecameFirstResponder(*this, keyboardType_, inputView_);
    if (delegate_) delegate_->textFieldDidBeginEditing(*this);
    sendActionsForControlEvents(ControlEventEditingDidBegin);
    fnd::NotificationCenter::defaultCenter().post(TextFieldTextDidBeginEditingNotification, this);
    setNeedsLayout();
    setNeedsDisplay();
}

void TextField::didResignFirstResponder() {
    auto keep = shared_from_this();
    editing_ = false;
    Keyboard::shared().inputResignedFirstResponder();
    if (delegate_) delegate_->textFieldDidEndEditing(*this);
    sendActionsForControlEvents(ControlEventEditingDidEnd);
    fnd::NotificationCenter::defaultCenter().post(TextFieldTextDidEndEditingNotification, this);
    setNeedsLayout();
    setNeedsDisplay();
}

bool TextField::replace(TextRange range, const std::string& replacement) {
    std::size_t len = fnd::text::utf16Length(text_);
    if (range.location > len || range.length > len - range.location) return false;
    if (delegate_ &&
        delegate_->textFieldShouldChangeCharactersInRange(*this, range, replacement) == std::optional<bool>(false))
        return false;
    replaceUtf16(text_, range, replacement);
    std::size_t caret = range.location + fnd::text::utf16Length(replacement);
    selection_ = {caret, 0};
    selectionSet_ = caret != fnd::text::utf16Length(text_);
    changed();
    return true;
}

void TextField::changed() {
    auto keep = shared_from_this();
    setNeedsLayout();
    setNeedsDisplay();
    sendActionsForControlEvents(ControlEventEditingChanged);
    fnd::NotificationCenter::defaultCenter().post(TextFieldTextDidChangeNotification, this);
}

void TextField::insertText(const std::string& s) {
    if (!editing_) return;
    if (s == "\n") {
        auto keep = shared_from_this();
        bool go = !delegate_ || delegate_->textFieldShouldReturn(*this) != std::optional<bool>(false);
        // Targets of "did end on exit" make the return key end editing.
        if (go && (allControlEvents() & ControlEventEditingDidEndOnExit)) {
            sendActionsForControlEvents(ControlEventEditingDidEndOnExit);
            resignFirstResponder();
        }
        return;
    }
    std::size_t len = fnd::text::utf16Length(text_);
    TextRange r = selectionSet_ ? selection_ : TextRange{len, 0};
    replace(r, s);
}

void TextField::deleteBackward() {
    if (!editing_ || text_.empty()) return;
    std::size_t len = fnd::text::utf16Length(text_);
    TextRange r = selectionSet_ ? selection_ : TextRange{len, 0};
    r = deletionRange(text_, r);
    if (r.length == 0) return;
    replace(r, "");
}

bool TextField::canPerformAction(const std::string& action) const {
    if (action == "paste:") return editing_;
    if (action == "copy:" || action == "cut:") return !secure_ && hasText() && editing_;
    if (action == "select:" || action == "selectAll:") return hasText() && editing_;
    return Control::canPerformAction(action);
}

bool TextField::paste(const std::string& text) {
    if (!canPerformAction("paste:")) return false;
    return replace(typingRange(), text);
}

TextRange TextField::typingRange() const {
    return selectionSet_ ? selection_ : TextRange{fnd::text::utf16Length(text_), 0};
}

bool TextField::performEditAction(const std::string& action) {
    return canPerformAction(action) &&
           performEditMenuAction(
               action, text_, typingRange(), [this](TextRange r, const std::string& with) { return replace(r, with); },
               [this](TextRange r) { setSelectedRange(r); });
}

void TextField::clear() {
    if (delegate_ && delegate_->textFieldShouldClear(*this) == std::optional<bool>(false)) return;
    if (text_.empty()) return;
    text_.clear();
    selectionSet_ = false;
    changed();
}

Rect TextField::leftViewRectForBounds(const Rect& b) const {
    if (!leftView_) return Rect();
    Size s = leftView_->frame().size;
    return Rect(b.x(), b.y() + (b.height() - s.height) / 2, s.width, s.height);
}

Rect TextField::rightViewRectForBounds(const Rect& b) const {
    if (!rightView_) return Rect();
    Size s = rightView_->frame().size;
    return Rect(b.maxX() - s.width, b.y() + (b.height() - s.height) / 2, s.width, s.height);
}

Rect TextField::clearButtonRectForBounds(const Rect& b) const {
    double right = rightView_ && shows(rightViewMode) ? rightViewRectForBounds(b).x() : b.maxX();
    return Rect(right - 24, b.y() + (b.height() - 19) / 2, 19, 19);
}

Rect TextField::textRectForBounds(const Rect& b) const {
    Rect r = b;
    if (borderStyle_ == TextBorderStyle::RoundedRect || borderStyle_ == TextBorderStyle::Bezel) r = r.insetBy(7, 0);
    else if (borderStyle_ == TextBorderStyle::Line) r = r.insetBy(2, 0);
    if (leftView_ && shows(leftViewMode)) {
        double x = leftViewRectForBounds(b).maxX();
        r = Rect(std::max(r.x(), x), r.y(), r.maxX() - std::max(r.x(), x), r.height());
    }
    double right = r.maxX();
    if (rightView_ && shows(rightViewMode)) right = std::min(right, rightViewRectForBounds(b).x());
    if (shows(clearButtonMode) && hasText()) right = std::min(right, clearButtonRectForBounds(b).x());
    return Rect(r.x(), r.y(), std::max(0.0, right - r.x()), r.height());
}

void TextField::layoutSubviews() {
    Rect b = bounds();
    auto place = [&](const std::shared_ptr<View>& v, bool show, const Rect& r) {
        if (!v) return;
        if (show) {
            if (v->superview() != this) addSubview(v);
            v->setFrame(r);
        } else if (v->superview() == this) {
            v->removeFromSuperview();
        }
    };
    place(leftView_, shows(leftViewMode), leftViewRectForBounds(b));
    place(rightView_, shows(rightViewMode), rightViewRectForBounds(b));
    bool clearShows = shows(clearButtonMode) && hasText();
    if (clearShows && !clearButton_) {
        clearButton_ = std::make_shared<Button>();
        clearButton_->setTitle("\u2715");
        clearButton_->setTitleColor(Color::white(0.42));  // 4.5:1 on a white field
        clearButton_->setAccessibilityLabel("Clear text");
        std::weak_ptr<View> weak = weak_from_this();
        clearButton_->addTarget(this, [weak] {
            if (auto self = std::static_pointer_cast<TextField>(weak.lock())) self->clear();
        }, ControlEventTouchUpInside);
    }
    place(clearButton_, clearShows, clearButtonRectForBounds(b));
}

void TextField::drawRect(Painter& p, const Rect& rect) {
    auto bg = isEnabled() || !disabledBackground ? background : disabledBackground;
    if (bg) {
        p.drawImage(*bg, rect);
    } else if (borderStyle_ == TextBorderStyle::RoundedRect) {
        p.setFillColor(Color::whiteColor());
        p.beginPath();
        p.addRoundedRect(rect.insetBy(0.5, 0.5), 7);
        p.fillPath();
        p.setStrokeColor(Color::white(0.6));
        p.setLineWidth(1);
        p.beginPath();
        p.addRoundedRect(rect.insetBy(0.5, 0.5), 7);
        p.strokePath();
    } else if (borderStyle_ == TextBorderStyle::Line || borderStyle_ == TextBorderStyle::Bezel) {
        p.setStrokeColor(Color::white(0.3));
        p.setLineWidth(1);
        p.strokeRect(rect.insetBy(0.5, 0.5));
    }
    Rect tr = textRectForBounds(rect);
    bool empty = text_.empty();
    std::string shown = empty ? placeholder_ : (secure_ ? bullets(text_) : text_);
    Font f = font_;
    if (adjustsFontSizeToFitWidth && !empty)
        f = f.fontWithSize(fittingFontSize(shown, f, tr.width(), minimumFontSize > 0 ? minimumFontSize : f.pointSize()));
    double h = sizeWithFont("X", f).height;
    double y = contentVerticalAlignment == ContentVerticalAlignment::Top      ? tr.y()
               : contentVerticalAlignment == ContentVerticalAlignment::Bottom ? tr.maxY() - h
                                                                       : tr.y() + (tr.height() - h) / 2;
    p.save();
    p.clipToRect(tr);
    if (empty) {
        drawPlaceholderInRect(p, Rect(tr.x(), y, tr.width(), h));
    } else {
        p.setTextRole(TextRole::UserData);  // what was typed; the placeholder is the app's
        p.setFillColor(textColor);
        p.drawText(shown, Rect(tr.x(), y, tr.width(), 0), f, LineBreakMode::Clip, textAlignment, 1);
    }
    p.restore();
}

void TextField::drawPlaceholderInRect(Painter& p, const Rect& rect) {
    if (placeholder_.empty()) return;
    p.setFillColor(placeholderColor());
    p.drawText(placeholder_, Rect(rect.x(), rect.y(), rect.width(), 0), font_, LineBreakMode::Clip, textAlignment, 1);
}

void TextField::touchesBegan(const TouchSet& touches, const Event& event) {
    if (!touches.empty()) pressBegan_ = touches.front()->timestamp;
    Control::touchesBegan(touches, event);
}

void TextField::touchesEnded(const TouchSet& touches, const Event& event) {
    auto keep = shared_from_this();
    Control::touchesEnded(touches, event);
    if (!isEnabled() || touches.empty() || !bounds().contains(touches.front()->locationInView(this))) return;
    if (!becomeFirstResponder()) return;
    if (touches.front()->timestamp - pressBegan_ >= kEditMenuPressDuration) {
        auto& menu = MenuController::sharedMenuController();
        menu.setTargetRect(bounds(), this);
        menu.setMenuVisible(true);
    }
}

}  // namespace ui
