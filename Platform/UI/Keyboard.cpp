#include "UI/Keyboard.h"

#include <cstdio>
#include <vector>

#include "Foundation/NotificationCenter.h"
#include "Foundation/RunLoop.h"
#include "Foundation/Sandbox.h"
#include "Foundation/Text.h"
#include "UI/Font.h"
#include "UI/Painter.h"
#include "UI/Pasteboard.h"
#include "UI/Responder.h"
#include "UI/Screen.h"
#include "UI/SystemText.h"
#include "UI/Text.h"
#include "UI/Window.h"

namespace ui {

const char* const KeyboardWillShowNotification = "UIKeyboardWillShowNotification";
const char* const KeyboardDidShowNotification = "UIKeyboardDidShowNotification";
const char* const KeyboardWillHideNotification = "UIKeyboardWillHideNotification";
const char* const KeyboardDidHideNotification = "UIKeyboardDidHideNotification";
const char* const KeyboardWillChangeFrameNotification = "UIKeyboardWillChangeFrameNotification";
const char* const KeyboardDidChangeFrameNotification = "UIKeyboardDidChangeFrameNotification";
const char* const KeyboardFrameBeginUserInfoKey = "UIKeyboardFrameBeginUserInfoKey";
const char* const KeyboardFrameEndUserInfoKey = "UIKeyboardFrameEndUserInfoKey";
const char* const KeyboardBoundsUserInfoKey = "UIKeyboardBoundsUserInfoKey";
const char* const KeyboardCenterBeginUserInfoKey = "UIKeyboardCenterBeginUserInfoKey";
const char* const KeyboardCenterEndUserInfoKey = "UIKeyboardCenterEndUserInfoKey";
const char* const KeyboardAnimationDurationUserInfoKey = "UIKeyboardAnimationDurationUserInfoKey";
const char* const KeyboardAnimationCurveUserInfoKey = "UIKeyboardAnimationCurveUserInfoKey";

namespace {

std::string keyNumber(double v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%g", v);
    return buf;
}

// The system keyboard as it looks: a grey panel of captioned keys, the number pad's three columns
// for digit entry, the letter rows otherwise. Keys are only drawn: scripts type through the driver.
class KeyboardView : public View {
public:
    KeyboardView(const Rect& frame, KeyboardType type) : View(frame), type_(type) {}
    std::string className() const override { return "KeyboardView"; }

    void drawRect(Painter& p, const Rect& r) override {
        p.setFillColor(Color(0.82, 0.83, 0.86));
        p.fillRect(r);
        const bool pad = type_ == KeyboardType::NumberPad || type_ == KeyboardType::PhonePad ||
                         type_ == KeyboardType::DecimalPad;
        if (pad) {
            const char* keys[4][3] = {{"1", "2", "3"}, {"4", "5", "6"}, {"7", "8", "9"},
                                      {type_ == KeyboardType::DecimalPad ? "." : "", "0", "\u2190"}};
            const double w = r.width() / 3, h = r.height() / 4;
            for (int row = 0; row < 4; ++row)
                for (int k = 0; k < 3; ++k)
                    key(p, Rect(r.x() + k * w, r.y() + row * h, w - 1, h - 1), keys[row][k], 24, *keys[row][k] != 0);
            return;
        }
        const bool numbers = type_ == KeyboardType::NumbersAndPunctuation;
        const std::vector<std::vector<const char*>> rows =
            numbers ? std::vector<std::vector<const char*>>{{"1", "2", "3", "4", "5", "6", "7", "8", "9", "0"},
                                                            {"-", "/", ":", ";", "(", ")", "$", "&", "@", "\""},
                                                            {"#+=", ".", ",", "?", "!", "'", "\u2190"}}
                    : std::vector<std::vector<const char*>>{{"Q", "W", "E", "R", "T", "Y", "U", "I", "O", "P"},
                                                            {"A", "S", "D", "F", "G", "H", "J", "K", "L"},
                                                            {"\u21E7", "Z", "X", "C", "V", "B", "N", "M", "\u2190"}};
        const double rowH = (r.height() - 10) / 4, unit = r.width() / 10;
        for (std::size_t row = 0; row < rows.size(); ++row) {
            const double y = r.y() + 6 + double(row) * rowH;
            const double x0 = r.x() + (r.width() - unit * double(rows[row].size())) / 2;
            for (std::size_t k = 0; k < rows[row].size(); ++k)
                key(p, Rect(x0 + double(k) * unit + 3, y, unit - 6, rowH - 10), rows[row][k], 18, true);
        }
        const double y = r.y() + 6 + 3 * rowH;
        key(p, Rect(r.x() + 3, y, unit * 2.5 - 6, rowH - 10), numbers ? "ABC" : "123", 15, true);
        key(p, Rect(r.x() + unit * 2.5 + 3, y, unit * 5 - 6, rowH - 10), systemText("space"), 15, true);
        key(p, Rect(r.x() + unit * 7.5 + 3, y, unit * 2.5 - 6, rowH - 10), systemText("return"), 15, true);
    }

private:
    static void key(Painter& p, const Rect& k, const std::string& caption, double size, bool face) {
        p.setFillColor(face ? Color::whiteColor() : Color(0.82, 0.83, 0.86));
        p.fillRect(k);
        if (caption.empty()) return;
        const Font font = Font::systemFontOfSize(size);
        p.setFillColor(Color(0.1, 0.1, 0.12));
        p.drawText(caption, Rect(k.x(), k.y() + (k.height() - size * 1.25) / 2, k.width(), size * 1.5), font,
                   LineBreakMode::Clip, TextAlignment::Center, 1);
    }
    KeyboardType type_;
};

}  // namespace

bool replaceUtf16(std::string& text, TextRange range, const std::string& replacement) {
    std::u16string units = fnd::text::toUtf16(text);
    if (range.location > units.size() || range.length > units.size() - range.location) return false;
    units.replace(range.location, range.length, fnd::text::toUtf16(replacement));
    text = fnd::text::fromUtf16(units);
    return true;
}

TextRange deletionRange(const std::string& text, TextRange selection) {
    if (selection.length > 0 || selection.location == 0) return selection;
    char16_t unit = fnd::text::unitAt(text, selection.location - 1);
    std::size_t n = (unit >= 0xDC00 && unit <= 0xDFFF && selection.location >= 2) ? 2 : 1;
    return {selection.location - n, n};
}

namespace {
struct EditOutcome {
    bool known = false;                // an action this helper knows
    std::optional<TextRange> replace;  // replace this range ...
    std::string with;                  // ... by this text
    std::optional<TextRange> select;   // then select this range
};

EditOutcome editMenuAction(const std::string& action, const std::string& text, TextRange selection) {
    EditOutcome out;
    const std::u16string units = fnd::text::toUtf16(text);
    const TextRange all{0, units.size()};
    const TextRange taken = selection.length > 0 ? selection : all;
    auto pieceOf = [&](TextRange r) {
        if (r.location > units.size()) return std::string();
        return fnd::text::fromUtf16(units.substr(r.location, std::min(r.length, units.size() - r.location)));
    };
    if (action == "copy:" || action == "cut:") {
        out.known = true;
        Pasteboard::generalPasteboard().setString(pieceOf(taken));
        if (action == "cut:") out.replace = taken;
    } else if (action == "paste:") {
        out.known = true;
        out.replace = selection;
        out.with = Pasteboard::generalPasteboard().string();
    } else if (action == "select:") {
        out.known = true;
        auto isSpace = [](char16_t u) { return u == u' ' || u == u'\t' || u == u'\n'; };
        std::size_t begin = std::min(selection.location, units.size()), end = begin;
        while (begin > 0 && !isSpace(units[begin - 1])) --begin;
        while (end < units.size() && !isSpace(units[end])) ++end;
        out.select = TextRange{begin, end - begin};
    } else if (action == "selectAll:") {
        out.known = true;
        out.select = all;
    }
    return out;
}
}  // namespace

bool performEditMenuAction(const std::string& action, const std::string& text, TextRange selection,
                           const std::function<bool(TextRange, const std::string&)>& replace,
                           const std::function<void(TextRange)>& select) {
    EditOutcome edit = editMenuAction(action, text, selection);
    if (!edit.known) return false;
    if (edit.replace && !replace(*edit.replace, edit.with)) return false;
    if (edit.select) select(*edit.select);
    return true;
}

std::string stringFromRect(const Rect& r) {
    return "{{" + keyNumber(r.x()) + ", " + keyNumber(r.y()) + "}, {" + keyNumber(r.width()) + ", " + keyNumber(r.height()) + "}}";
}

std::string stringFromPoint(Point p) { return "{" + keyNumber(p.x) + ", " + keyNumber(p.y) + "}"; }

Rect rectFromString(const std::string& s) {
    double x, y, w, h;
    if (std::sscanf(s.c_str(), " {{%lf , %lf }, {%lf , %lf }}", &x, &y, &w, &h) == 4) return Rect(x, y, w, h);
    return Rect();
}

Keyboard& Keyboard::shared() {
    static Keyboard* k = [] {
        auto* kb = new Keyboard;
        fnd::Sandbox::addResetHook([kb] { kb->reset(); });
        return kb;
    }();
    return *k;
}

Rect Keyboard::frame() const {
    if (!visible_) return Rect();
    Rect s = Screen::mainScreen().bounds();
    return Rect(0, s.height() - height_, s.width(), height_);
}

double Keyboard::heightFor(KeyboardType type) const {
    bool text = type == KeyboardType::Default || type == KeyboardType::NamePhonePad;
    return text && inputMode_ == "zh-Hans" ? 252 : 216;
}

void Keyboard::inputBecameFirstResponder(View& input, KeyboardType type, std::shared_ptr<View> inputView) {
    double h = inputView ? inputView->frame().height() : heightFor(type);
    type_ = type;
    show(h, std::move(inputView));
    // Over the app and the status bar, under alerts, as on the phone: an alert shown while typing
    // is not hidden by the keys; but a field of an alert types with keys over that alert. A field
    // an alert takes up as it is presented is in its window once the run loop turns.
    auto level = [](const Window* home) {
        return home && home->windowLevel() >= WindowLevelAlert ? home->windowLevel() + 1 : WindowLevelAlert - 1;
    };
    window_->setWindowLevel(level(input.window()));
    if (input.window()) return;
    fnd::RunLoop::main().post([weak = input.weak_from_this(), keys = std::weak_ptr<Window>(window_), level] {
        auto field = weak.lock();
        auto w = keys.lock();
        if (field && w && field->window()) w->setWindowLevel(level(field->window()));
    });
}

void Keyboard::inputResignedFirstResponder() {
    if (handOver_ > 0) return;
    hide();
}

void Keyboard::endHandOver() {
    if (handOver_ > 0) --handOver_;
    if (handOver_ == 0 && visible_ && !dynamic_cast<TextInput*>(Responder::firstResponder())) hide();
}

void Keyboard::show(double h, std::shared_ptr<View> content) {
    Rect screen = Screen::mainScreen().bounds();
    Rect begin = visible_ ? frame() : Rect(0, screen.height(), screen.width(), h);
    Rect end(0, screen.height() - h, screen.width(), h);
    bool changed = !visible_ || height_ != h;
    visible_ = true;
    height_ = h;

    if (!window_) {
        window_ = std::make_shared<Window>(end);
        window_->setWindowLevel(WindowLevelAlert - 1);
    }
    window_->setFrame(end);
    for (auto sub : window_->subviews()) sub->removeFromSuperview();
    if (!content) content = std::make_shared<KeyboardView>(Rect(0, 0, end.width(), h), type_);
    content->setFrame(Rect(0, 0, end.width(), h));
    window_->addSubview(content);
    window_->setHidden(false);
    if (!changed) return;

    announce(begin, end, h, KeyboardWillShowNotification, KeyboardDidShowNotification);
}

void Keyboard::hide() {
    if (!visible_) return;
    Rect screen = Screen::mainScreen().bounds();
    Rect begin = frame();
    Rect end(0, screen.height(), screen.width(), height_);
    visible_ = false;
    if (window_) {
        window_->setHidden(true);
        for (auto sub : window_->subviews()) sub->removeFromSuperview();
    }
    double h = height_;
    height_ = 0;
    announce(begin, end, h, KeyboardWillHideNotification, KeyboardDidHideNotification);
}

// Will-change-frame and will-show (or hide) now; did-change-frame and did-show (or hide) when the
// keyboard's slide is over, on the process clock.
void Keyboard::announce(const Rect& begin, const Rect& end, double h, const char* will, const char* did) {
    fnd::Dictionary info;
    info[KeyboardFrameBeginUserInfoKey] = stringFromRect(begin);
    info[KeyboardFrameEndUserInfoKey] = stringFromRect(end);
    info[KeyboardBoundsUserInfoKey] = stringFromRect(Rect(0, 0, end.width(), h));
    info[KeyboardCenterBeginUserInfoKey] = stringFromPoint({begin.midX(), begin.midY()});
    info[KeyboardCenterEndUserInfoKey] = stringFromPoint({end.midX(), end.midY()});
    info[KeyboardAnimationDurationUserInfoKey] = kAnimationDuration;
    info[KeyboardAnimationCurveUserInfoKey] = 0;
    fnd::Value userInfo(info);
    auto& nc = fnd::NotificationCenter::defaultCenter();
    nc.post(KeyboardWillChangeFrameNotification, nullptr, userInfo);
    nc.post(will, nullptr, userInfo);
    auto& loop = fnd::RunLoop::main();
    if (pending_) loop.cancel(pending_);
    std::string didName = did;
    pending_ = loop.postAfter(kAnimationDuration, [this, userInfo, didName] {
        pending_ = 0;
        auto& center = fnd::NotificationCenter::defaultCenter();
        center.post(KeyboardDidChangeFrameNotification, nullptr, userInfo);
        center.post(didName, nullptr, userInfo);
    });
}

void Keyboard::reset() {
    if (pending_) fnd::RunLoop::main().cancel(pending_);
    pending_ = 0;
    visible_ = false;
    height_ = 0;
    handOver_ = 0;
    inputMode_ = "en";
    if (window_) window_->setHidden(true);
    window_.reset();
}

}  // namespace ui
