#include "ZadiviDav/Views/Base/PwdTextField.h"

#include <algorithm>
#include <cmath>

#include "Foundation/Clock.h"
#include "Foundation/RunLoop.h"
#include "Foundation/Text.h"
#include "Foundation/Wipe.h"
#include "UI/ImageView.h"
#include "UI/Label.h"
#include "ZadiviDav/Views/Base/Label+Simple.h"
#include "ZadiviDav/Views/Base/TextViewNoMenu.h"

const char* const PwdTextField::kMask = "\u25CF";

namespace {
const ui::Color kWarningBorder = ui::Color::rgb255(227, 134, 43);
const ui::Color kNormalBorder = ui::Color::rgb255(194, 199, 200);
const ui::Color kClearedBorder = ui::Color::rgb255(148, 161, 174);
// The dot is a single UTF-16 unit, so masking never changes the length of the screen text; a
// surrogate pair ends up as two dots.
constexpr char16_t kMaskUnit = u'\u25CF';
// A little slack for due times computed in floating point.
constexpr double kDueSlack = 1e-6;

// The range taken within a text of `length` units.
ui::TextRange within(ui::TextRange r, std::size_t length) {
    // The location is clamped first, so the subtraction below cannot wrap. With length 5, {3, 4}
    // becomes {3, 2} and {9, 1} becomes {5, 0}.
    r.location = std::min(r.location, length);
    r.length = std::min(r.length, length - r.location);
    return r;
}
}  // namespace

PwdTextField::PwdTextField(const ui::Rect& frame) : PwdTextField(frame, false) {}

PwdTextField::PwdTextField(const ui::Rect& frame, bool fromInterface) : ui::View(frame) {
    imgvBg_ = std::make_shared<ui::ImageView>(bounds());
    imgvBg_->setAutoresizingMask(ui::FlexibleWidth | ui::FlexibleHeight);
    addSubview(imgvBg_);
    lblPlaceHolder_ = std::make_shared<ui::Label>();
    lblPlaceHolder_->setUserInteractionEnabled(false);
    addSubview(lblPlaceHolder_);
    txtInput_ = std::make_shared<TextViewNoMenu>();
    txtInput_->setBackgroundColor(ui::Color::clear());
    txtInput_->scrollEnabled = false;
    txtInput_->setSecureTextEntry(true);
    addSubview(txtInput_);
    if (!fromInterface) {
        lblPlaceHolder_->setBackgroundColor(ui::Color::red());
        // A font size of 0 makes setTextRect use the placeholder's own point size.
        setTextRect(bounds(), 0);
        return;
    }
    setOpaque(false);
    setBackgroundColor(ui::Color::clear());
    setLabelFont(*lblPlaceHolder_, ui::Font::systemFontOfSize(14), placeHolderColor_);
    txtInput_->setFont(ui::Font::boldSystemFontOfSize(15));
    layer().setBorderWidth(1);
    layer().setCornerRadius(6);
    layer().setBorderColor(kNormalBorder);
    // In a field 44 high the 38-point text area starts at y 3, so it is centred vertically.
    setTextRect(ui::Rect(0, std::floor((frame.height() - 38) / 2), frame.width(), 38), 15);
}

std::shared_ptr<PwdTextField> PwdTextField::pwdTextFieldFromInterface() {
    return std::shared_ptr<PwdTextField>(new PwdTextField(ui::Rect(0, 0, 280, 44), true));
}

PwdTextField::~PwdTextField() {
    // Tasks that have not run yet are taken off the run loop together with the field.
    for (auto id : pendingMasks_) fnd::RunLoop::main().cancel(id);
    fnd::wipe(strText_);
}

// ---- Properties ----

void PwdTextField::setTextColor(const ui::Color& c) {
    textColor_ = c;
    txtInput_->textColor = c;
    txtInput_->setNeedsDisplay();
}

bool PwdTextField::showMenu() const { return txtInput_->showMenu(); }
void PwdTextField::setShowMenu(bool show) { txtInput_->setShowMenu(show); }
void PwdTextField::setSecureTextEntry(bool secure) { txtInput_->setSecureTextEntry(secure); }
std::shared_ptr<ui::View> PwdTextField::inputView() const { return txtInput_->inputView(); }
void PwdTextField::setInputView(std::shared_ptr<ui::View> keyboard) { txtInput_->setInputView(std::move(keyboard)); }

// ---- Layout ----

void PwdTextField::setTextRect(const ui::Rect& rect, double fontSize) {
    txtInput_->setFrame(rect);
    if (fontSize <= 0) fontSize = lblPlaceHolder_->font().pointSize();
    // As wide as the text's own room, not the whole field: a right view (the belt, the button
    // inside) would otherwise lie over the end of a placeholder or a warning.
    lblPlaceHolder_->setFrame(ui::Rect(rect.x() + 11, rect.y() + 10, std::max(0.0, rect.width() - 11), fontSize + 2));
}

void PwdTextField::setTextFont(const ui::Font& font, double fontSize) {
    // The placeholder uses the same font one point smaller, while its label's height follows the
    // full size.
    lblPlaceHolder_->setFont(ui::Font::fontWithName(font.fontName(), fontSize - 1));
    txtInput_->setFont(font);
    setTextRect(txtInput_->frame(), fontSize);
}

void PwdTextField::setDeflautTextFontSize() {
    lblPlaceHolder_->setFont(ui::Font::boldSystemFontOfSize(15));
    txtInput_->setFont(ui::Font::boldSystemFontOfSize(15));
    ui::Rect b = bounds();
    setTextRect(ui::Rect(0, std::floor((b.height() - 38) / 2), b.width(), 38), 15);
}

void PwdTextField::setRightView(std::shared_ptr<ui::View> view) {
    // Setting the same view again must stop here, or the text area would be narrowed a second
    // time.
    if (view == rightView_) return;
    if (rightView_) rightView_->removeFromSuperview();
    rightView_ = std::move(view);
    if (!rightView_) return;
    ui::Size s = rightView_->frame().size;
    ui::Rect b = bounds();
    // In a 280 x 44 field a 60 x 30 view lands at (218, 7), and a text area of full width shrinks
    // from 280 to 218.
    rightView_->setFrame(ui::Rect(b.width() - s.width - 2, std::floor((b.height() - s.height) / 2), s.width, s.height));
    addSubview(rightView_);
    if (rightViewMode_ == 1) rightView_->setHidden(true);
    ui::Rect r = txtInput_->frame();
    setTextRect(ui::Rect(r.x(), r.y(), r.width() - s.width - 2, r.height()), 0);
}

void PwdTextField::setLeftView(std::shared_ptr<ui::View> view) {
    if (view == leftView_) return;
    if (leftView_) leftView_->removeFromSuperview();
    leftView_ = std::move(view);
    if (!leftView_) return;
    double w = leftView_->frame().width();
    leftView_->setFrame(ui::Rect(0, 0, w, bounds().height()));
    addSubview(leftView_);
    if (leftViewMode_ == 1) leftView_->setHidden(true);
    ui::Rect r = txtInput_->frame();
    setTextRect(ui::Rect(bounds().height(), r.y(), r.width() - w, r.height()), 0);
}

void PwdTextField::setLeftViewMode(int mode) {
    leftViewMode_ = mode;
    if (mode == 1 && leftView_) leftView_->setHidden(true);
}

void PwdTextField::setRightViewMode(int mode) {
    rightViewMode_ = mode;
    if (mode == 1 && rightView_) rightView_->setHidden(true);
}

// ---- Editing ----

void PwdTextField::setOnScreen(const std::u16string& units, ui::TextRange caret) {
    txtInput_->setText(fnd::text::fromUtf16(units));
    txtInput_->setSelectedRange(caret);
}

void PwdTextField::edit(ui::TextRange range, const std::string& text) {
    // The real text (which a setText may have left at another length) and the screen, each within
    // its own length. Every copy the real text passes through here is wiped once it is used.
    std::u16string real = fnd::text::toUtf16(strText_);
    ui::TextRange r = within(range, real.size());
    std::u16string inserted = fnd::text::toUtf16(text);
    real.replace(r.location, r.length, inserted);
    std::string next = fnd::text::fromUtf16(real);
    fnd::wipe(real);
    // The old text is wiped before the assignment, which may move the string to a new buffer and
    // release the old one as it is.
    fnd::wipe(strText_);
    strText_ = next;
    fnd::wipe(next);

    std::u16string screen = fnd::text::toUtf16(txtInput_->text());
    // Units without an entry get 0, which means no mask is due, so the list matches the screen
    // before both are edited.
    maskAt_.resize(screen.size(), 0);
    ui::TextRange s = within(range, screen.size());
    screen.replace(s.location, s.length, inserted);
    // A deletion has nothing to mask. With secure entry off the new units get 0 and stay readable.
    const bool secure = txtInput_->isSecureTextEntry() && !inserted.empty();
    const double due = fnd::Clock::monotonic() + kMaskDelay;
    // Erasing and inserting at the same offsets as on screen keeps each time with its unit: times
    // {0, 0, t} with one character inserted at 1 become {0, due, 0, t}.
    maskAt_.erase(maskAt_.begin() + std::ptrdiff_t(s.location), maskAt_.begin() + std::ptrdiff_t(s.location + s.length));
    maskAt_.insert(maskAt_.begin() + std::ptrdiff_t(s.location), inserted.size(), secure ? due : 0);
    txtInput_->setText(fnd::text::fromUtf16(screen));
    fnd::wipe(inserted);
    if (secure) scheduleMask();
}

void PwdTextField::scheduleMask() {
    // The task holds only a weak pointer, so a waiting mask does not keep the field alive.
    std::weak_ptr<View> weak = weak_from_this();
    // The id is known only once postAfter has returned, so the task reads it through this shared
    // holder when it runs and removes itself from pendingMasks_.
    auto id = std::make_shared<std::uint64_t>(0);
    *id = fnd::RunLoop::main().postAfter(kMaskDelay, [weak, id] {
        auto self = std::static_pointer_cast<PwdTextField>(weak.lock());
        if (!self) return;
        std::erase(self->pendingMasks_, *id);
        self->maskDue();
    });
    pendingMasks_.push_back(*id);
}

void PwdTextField::maskDue() {
    std::u16string screen = fnd::text::toUtf16(txtInput_->text());
    maskAt_.resize(screen.size(), 0);
    const double now = fnd::Clock::monotonic() + kDueSlack;
    bool changed = false;
    for (std::size_t i = 0; i < screen.size(); ++i) {
        // A task masks whatever is due, not just its own characters. With keys at 5.00 and 5.05,
        // the run at 5.10 covers the first and leaves the second for 5.15.
        if (maskAt_[i] <= 0 || maskAt_[i] > now) continue;
        screen[i] = kMaskUnit;
        maskAt_[i] = 0;
        changed = true;
    }
    if (!changed) return;
    // The selection is read before the text is replaced and put back after it, so masking does not
    // move the caret.
    ui::TextRange selection = txtInput_->selectedRange();
    setOnScreen(screen, selection);
}

void PwdTextField::insertInputText(const std::string& text) {
    // This also removes a warning's text, but the border and isWarning_ stay until clearWarning.
    lblPlaceHolder_->setText("");
    insertStringInRange(txtInput_->selectedRange(), text);
}

void PwdTextField::insertStringInRange(ui::TextRange range, const std::string& text) {
    // Without the kNotFound test the range would be clamped to the end and the text appended
    // there.
    if (text.empty() || range.location == kNotFound) return;
    edit(range, text);
    std::size_t length = fnd::text::utf16Length(txtInput_->text());
    // Inserting one unit at 2 in a text of 4 gives length 5 and caret 3. A location past the end
    // leaves the caret at the end.
    std::size_t caret = std::min(length, std::min(range.location, length) + fnd::text::utf16Length(text));
    txtInput_->setSelectedRange({caret, 0});
}

void PwdTextField::replaceStringInRange(ui::TextRange range, const std::string& text) {
    if (range.location != kNotFound) {
        const std::string& screen = txtInput_->text();
        std::size_t length = fnd::text::utf16Length(screen);
        // A selection is replaced as a whole. A bare caret takes the character before it, which
        // makes an empty text act as the delete key; at location 0 nothing is removed.
        if (range.length > 0) {
            edit(range, text);
            txtInput_->setSelectedRange({std::min(range.location, length), 0});
        } else if (range.location > 0) {
            // The character before the caret (both halves of a surrogate pair).
            ui::TextRange before = ui::deletionRange(screen, {std::min(range.location, length), 0});
            if (before.length > 0) {
                edit(before, text);
                txtInput_->setSelectedRange({before.location, 0});
            }
        }
    }
    // Deleting in a field that is already empty also comes here, so the placeholder then replaces
    // a warning's text.
    if (txtInput_->text().empty()) showPlaceHolder(strPlaceHolder_);
}

void PwdTextField::removeText() { replaceStringInRange(txtInput_->selectedRange(), ""); }

void PwdTextField::clearAllText() {
    txtInput_->setText("");
    fnd::wipe(strText_);
    // The times go with the text. Tasks still queued find nothing due, and characters typed later
    // carry later times.
    maskAt_.clear();
    showPlaceHolder(strPlaceHolder_);
}

// ---- Placeholder and warning ----

void PwdTextField::showPlaceHolder(const std::string& placeholder) {
    strPlaceHolder_ = placeholder;
    lblPlaceHolder_->setTextColor(placeHolderColor_);
    lblPlaceHolder_->setText(placeholder);
}

// A warning empties the field, since the label lies in the text's place. strPlaceHolder_ is kept,
// so the usual placeholder can return later.
void PwdTextField::setWarning(const std::string& warning, const ui::Color& color) {
    isWarning_ = true;
    txtInput_->setText("");
    fnd::wipe(strText_);
    maskAt_.clear();
    layer().setBorderColor(color);
    lblPlaceHolder_->setTextColor(color);
    lblPlaceHolder_->setText(warning);
}

void PwdTextField::clearWarning() {
    isWarning_ = false;
    layer().setBorderColor(kClearedBorder);
    lblPlaceHolder_->setTextColor(placeHolderColor_);
    // The label is left blank here; the placeholder comes back through showPlaceHolder.
    lblPlaceHolder_->setText("");
}

// The argument is ignored and isWarning_ decides, so during a warning the fixed warning colour
// replaces the one given to setWarning.
void PwdTextField::setBorderColor(bool) { layer().setBorderColor(isWarning_ ? kWarningBorder : kNormalBorder); }

// ---- Responder ----

bool PwdTextField::becomeInputFirstResponder() { return txtInput_->becomeFirstResponder(); }
bool PwdTextField::resignInputFirstResponder() { return txtInput_->resignFirstResponder(); }
// The text view holds the focus, so the question is passed on to it.
bool PwdTextField::isFirstResponder() const { return txtInput_->isFirstResponder(); }
