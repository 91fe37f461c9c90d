#include "UI/Driver.h"

#include <cerrno>
#include <cstring>

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>

#include "Foundation/Bundle.h"
#include "Foundation/Clock.h"
#include "Foundation/RunLoop.h"
#include "UI/Application.h"
#include "UI/Button.h"
#include "UI/Image.h"
#include "UI/Keyboard.h"
#include "UI/KeyInput.h"
#include "UI/NavigationBar.h"
#include "UI/NavigationController.h"
#include "UI/PopupView.h"
#include "UI/Renderer.h"
#include "UI/Screen.h"
#include "UI/ScreenCheck.h"
#include "UI/SegmentedControl.h"
#include "UI/ViewController.h"
#include "UI/Window.h"

namespace ui {

namespace {

std::string trimmed(const std::string& s) {
    auto b = s.find_first_not_of(" \t\n");
    if (b == std::string::npos) return {};
    auto e = s.find_last_not_of(" \t\n");
    return s.substr(b, e - b + 1);
}

// Shown windows, frontmost first.
std::vector<std::shared_ptr<Window>> frontToBack() {
    auto list = Application::sharedApplication().windows();
    std::reverse(list.begin(), list.end());
    return list;
}

// The part of `v` (of `part`, in its bounds, when given) not clipped away by its ancestors, in its
// window's coordinates; empty when the view or an ancestor is hidden or transparent.
Rect visibleRect(const View& v, const std::optional<Rect>& part = std::nullopt) {
    for (const View* a = &v; a; a = a->superview())
        if (a->isHidden() || a->alpha() < 0.01) return Rect();
    Rect r = v.convertRectToView(part ? part->intersection(v.bounds()) : v.bounds(), nullptr);
    if (r.isEmpty()) return Rect();
    for (const View* a = v.superview(); a; a = a->superview())
        if (a->clipsToBounds() || !a->superview()) {
            r = r.intersection(a->convertRectToView(a->bounds(), nullptr));
            if (r.isEmpty()) return Rect();
        }
    return r;
}

// Whether the view and all its ancestors take touches.
bool takesTouches(const View& v) {
    for (const View* a = &v; a; a = a->superview())
        if (!a->isUserInteractionEnabled()) return false;
    return true;
}

// Whether `a` is drawn behind `b` (neither contains the other): at the first ancestor they
// share, a's branch comes earlier among its subviews.
bool isBehind(const View& a, const View& b) {
    auto chain = [](const View& v) {
        std::vector<const View*> c;
        for (const View* x = &v; x; x = x->superview()) c.push_back(x);
        std::reverse(c.begin(), c.end());
        return c;
    };
    const auto ca = chain(a), cb = chain(b);
    std::size_t i = 0;
    while (i < ca.size() && i < cb.size() && ca[i] == cb[i]) ++i;
    if (i == 0 || i >= ca.size() || i >= cb.size()) return false;
    const auto& subs = ca[i - 1]->subviews();
    auto index = [&](const View* x) {
        return std::find_if(subs.begin(), subs.end(), [x](const auto& s) { return s.get() == x; }) - subs.begin();
    };
    return index(ca[i]) < index(cb[i]);
}

// Visits the views of a window from the front: later subviews and their insides before earlier
// ones, a view's subviews before the view itself. Stops when `visit` returns true.
bool visitFrontToBack(View& v, const std::function<bool(View&)>& visit) {
    if (v.isHidden() || v.alpha() < 0.01) return false;
    auto subs = v.subviews();
    for (auto it = subs.rbegin(); it != subs.rend(); ++it)
        if (visitFrontToBack(**it, visit)) return true;
    return visit(v);
}

// A text drawn in a part of a view and read on its own (a segment's title): where it lies in the
// view's bounds, and whether the view shows that part selected.
struct ReadablePart {
    std::string text;
    Rect rect;
    bool selected = false;
};
std::vector<ReadablePart> readableParts(const View& v) {
    std::vector<ReadablePart> out;
    if (auto* segments = dynamic_cast<const SegmentedControl*>(&v))
        for (std::size_t i = 0; i < segments->numberOfSegments(); ++i)
            if (std::string title = segments->titleForSegment(i); !title.empty())
                out.push_back({title, segments->segmentRect(i), int(i) == segments->selectedSegmentIndex()});
    return out;
}

std::string shownText(const View& v) {
    std::string t = v.readableText();
    return t.empty() ? v.accessibilityLabel() : t;
}

std::vector<std::string> utf8Characters(const std::string& s) {
    std::vector<std::string> out;
    for (std::size_t i = 0; i < s.size();) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        std::size_t n = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 1;
        n = std::min(n, s.size() - i);
        out.push_back(s.substr(i, n));
        i += n;
    }
    return out;
}

// One finger on the screen, sent through the application as the system would.
class Finger {
public:
    bool down(Point screen) {
        touch_ = std::make_shared<Touch>();
        touch_->phase = TouchPhase::Began;
        touch_->windowLocation = touch_->previousWindowLocation = screen;
        send();
        return touch_->window != nullptr;
    }
    void moveTo(Point screen) {
        touch_->phase = TouchPhase::Moved;
        touch_->previousWindowLocation = touch_->windowLocation;
        touch_->windowLocation = toWindow(screen);
        send();
    }
    void up() {
        touch_->phase = TouchPhase::Ended;
        touch_->previousWindowLocation = touch_->windowLocation;
        send();
    }

private:
    Point toWindow(Point screen) const {
        Rect f = touch_->window ? touch_->window->frame() : Rect();
        return {screen.x - f.x(), screen.y - f.y()};
    }
    void send() {
        Event e;
        e.timestamp = touch_->timestamp = fnd::Clock::monotonic();
        e.touches = {touch_};
        Application::sharedApplication().sendEvent(e);
    }
    std::shared_ptr<Touch> touch_;
};

}  // namespace

Driver::Driver() = default;

bool Driver::fail(const std::string& why) {
    error_ = why;
    return false;
}

void Driver::settle() {
    fnd::RunLoop::main().runUntilIdle();
    if (settleTime > 0) fnd::Clock::advance(settleTime);
}

void Driver::wait(double seconds) {
    // As the phone's run loop lays out the screen before each frame: what a layout starts (a
    // table's new cells asking for their pictures) runs in the wait.
    for (auto& w : frontToBack()) w->layoutIfNeeded();
    fnd::RunLoop::main().runUntilIdle();
    if (seconds > 0) fnd::Clock::advance(seconds);
}

bool Driver::tap(Point p) {
    error_.clear();
    Application& app = Application::sharedApplication();
    if (app.isIgnoringInteractionEvents()) return fail("the application ignores touches now");
    Finger f;
    if (!f.down(p)) return fail("no window takes a touch at " + toString(p));
    f.up();
    settle();
    return true;
}

bool Driver::press(Point p, double seconds) {
    Finger f;
    if (!f.down(p)) return fail("no window takes a touch at " + toString(p));
    if (seconds > 0) fnd::Clock::advance(seconds);
    f.up();
    return true;
}

bool Driver::longPress(Point p, double seconds) {
    error_.clear();
    if (!press(p, seconds)) return false;
    settle();
    return true;
}

bool Driver::longPress(const std::string& text, double seconds) {
    error_.clear();
    const Found found = findText(text);
    if (!found.view) return fail("no visible view shows \"" + text + "\"");
    Point p;
    if (!hittable(*found.view, p, found.part)) return fail("\"" + text + "\" is covered or takes no touches");
    return longPress(p, seconds);
}

View* Driver::findView(const std::string& text) const { return findText(text).view; }

std::optional<Rect> Driver::frameOfText(const std::string& text) const {
    const Found found = findText(text);
    if (!found.view) return std::nullopt;
    return found.view->convertRectToView(found.part.value_or(found.view->bounds()), nullptr);
}

Driver::Found Driver::findText(const std::string& text) const {
    std::string want = trimmed(text);
    if (want.empty()) return {};
    auto matches = [&](const std::string& name, bool exact) {
        return !name.empty() && (exact ? name == want : name.find(want) != std::string::npos);
    };
    for (bool exact : {true, false}) {
        Found found;
        for (auto& w : frontToBack()) {
            w->layoutIfNeeded();
            visitFrontToBack(*w, [&](View& v) {
                // A part read on its own (a segment) is found where it is drawn.
                for (const ReadablePart& part : readableParts(v))
                    if (matches(trimmed(part.text), exact) && !visibleRect(v, part.rect).isEmpty()) {
                        found = {&v, part.rect};
                        return true;
                    }
                // Its own text, else its label; a system control in the phone's language also
                // answers to the English word its label keeps.
                bool match = false;
                for (const std::string& name : {trimmed(shownText(v)), trimmed(v.accessibilityLabel())})
                    match = match || matches(name, exact);
                if (!match || visibleRect(v).isEmpty()) return false;
                found = {&v, std::nullopt};
                return true;
            });
            if (found.view) return found;
        }
    }
    return {};
}

bool Driver::hittable(View& v, Point& screenPoint, const std::optional<Rect>& part) const {
    Window* w = v.window();
    if (!w) return false;
    Rect r = visibleRect(v, part);
    if (r.isEmpty()) return false;
    Point inWindow{r.midX(), r.midY()};
    Rect wf = w->frame();
    screenPoint = {inWindow.x + wf.x(), inWindow.y + wf.y()};
    if (Application::sharedApplication().windowAtPoint(screenPoint) != w) return false;
    View* hit = w->hitTest(inWindow, nullptr);
    if (!hit) return false;
    if (hit == &v || hit->isDescendantOfView(&v) || v.isDescendantOfView(hit)) return true;
    // A view that lets touches through (it or an ancestor takes none) is tapped where the touch
    // lands, as long as what takes the touch lies behind it rather than over it.
    return !takesTouches(v) && isBehind(*hit, v);
}

bool Driver::tap(const std::string& text) {
    error_.clear();
    const Found found = findText(text);
    if (!found.view) return fail("no visible view shows \"" + text + "\"");
    Point p;
    if (!hittable(*found.view, p, found.part)) return fail("\"" + text + "\" is covered or takes no touches");
    return tap(p);
}

bool Driver::tap(View& v) {
    error_.clear();
    if (Window* w = v.window()) w->layoutIfNeeded();
    Point p;
    if (!hittable(v, p)) return fail(v.className() + " is hidden, covered or takes no touches");
    return tap(p);
}

bool Driver::swipe(Point from, Point to, double seconds) {
    error_.clear();
    constexpr int steps = 8;
    Finger f;
    if (!f.down(from)) return fail("no window takes a touch at " + toString(from));
    for (int i = 1; i <= steps; ++i) {
        fnd::Clock::advance(seconds / steps);
        double t = double(i) / steps;
        f.moveTo({from.x + (to.x - from.x) * t, from.y + (to.y - from.y) * t});
    }
    f.up();
    settle();
    return true;
}

bool Driver::swipe(const std::string& direction, const std::string& onText) {
    error_.clear();
    Point c;
    Rect screen = Screen::mainScreen().bounds();
    if (onText.empty()) {
        c = {screen.midX(), screen.midY()};
    } else {
        const Found found = findText(onText);
        if (!found.view) return fail("no visible view shows \"" + onText + "\"");
        if (!hittable(*found.view, c, found.part)) return fail("\"" + onText + "\" is covered or takes no touches");
    }
    Point d;
    if (direction == "left") d = {-100, 0};
    else if (direction == "right") d = {100, 0};
    else if (direction == "up") d = {0, -100};
    else if (direction == "down") d = {0, 100};
    else return fail("unknown swipe direction \"" + direction + "\" (left, right, up or down)");
    auto clampX = [&](double x) { return std::clamp(x, 1.0, screen.width() - 1); };
    auto clampY = [&](double y) { return std::clamp(y, 1.0, screen.height() - 1); };
    return swipe(Point{clampX(c.x - d.x), clampY(c.y - d.y)}, Point{clampX(c.x + d.x), clampY(c.y + d.y)}, 0.3);
}

bool Driver::type(const std::string& text) {
    error_.clear();
    auto shown = [](const std::string& ch) { return ch == "\b" ? std::string("the delete key") : "\"" + ch + "\""; };
    for (const std::string& ch : utf8Characters(text)) {
        Responder* responder = Responder::firstResponder();
        auto* input = dynamic_cast<TextInput*>(responder);
        if (!input) return fail("nothing takes typing: no text input is first responder");
        auto inputView = responder->inputView();
        auto* keys = dynamic_cast<KeyInput*>(inputView.get());
        if (!keys) {
            if (ch == "\b") input->deleteBackward();
            else input->insertText(ch);
            continue;
        }
        // The app's own keyboard: press its keys until one types the character (a layout or shift
        // key on the way never takes more than a few presses).
        for (int presses = 0;; ++presses) {
            if (presses == 4) return fail("the keyboard does not reach a key for " + shown(ch));
            KeyInput::Press next = keys->nextKeyFor(ch);
            if (!next.key) return fail("the keyboard has no key for " + shown(ch));
            Point p;
            if (Window* w = next.key->window()) w->layoutIfNeeded();
            if (!hittable(*next.key, p)) return fail("the key for " + shown(ch) + " is hidden or covered");
            if (!press(p, 0)) return false;
            fnd::RunLoop::main().runUntilIdle();
            if (next.types) break;
            // A key press may end the typing (the keyboard went away with its input).
            if (Responder::firstResponder() != responder || responder->inputView() != inputView)
                return fail("the keyboard went away while typing " + shown(ch));
        }
    }
    settle();
    return true;
}

bool Driver::pressAlertButton(const std::string& title) {
    error_.clear();
    if (PopupView::shownPopups().empty()) return fail("no alert or action sheet is shown");
    if (!PopupView::pressButtonTitled(title)) return fail("no shown alert or action sheet has a button \"" + title + "\"");
    settle();
    return true;
}

std::vector<std::string> Driver::alertButtons() const {
    std::vector<std::string> out;
    auto list = PopupView::shownPopups();
    for (auto it = list.rbegin(); it != list.rend(); ++it)
        for (int i = 0; i < (*it)->numberOfButtons(); ++i) out.push_back((*it)->buttonTitleAtIndex(i));
    return out;
}

bool Driver::back() {
    error_.clear();
    // The frontmost bar's own back button.
    for (auto& w : frontToBack()) {
        Button* found = nullptr;
        visitFrontToBack(*w, [&](View& v) {
            auto* bar = dynamic_cast<NavigationBar*>(&v);
            if (!bar || !bar->backButton() || bar->backButton()->superview() != bar) return false;
            if (visibleRect(*bar->backButton()).isEmpty()) return false;
            found = bar->backButton();
            return true;
        });
        Point p;
        if (found && hittable(*found, p)) return tap(p);
    }
    // An app's own bar with a button reading "Back", as the string table words it.
    for (const std::string& title : {std::string("Back"), fnd::localizedString("Back")}) {
        if (View* v = findView(title); v && trimmed(shownText(*v)) == title) {
            Point p;
            if (hittable(*v, p)) return tap(p);
        }
    }
    // Otherwise the frontmost navigation stack pops, unless a screen presented over it is in
    // front: that one closes with its own button, never by popping what lies under it.
    for (auto& w : frontToBack()) {
        ViewController* vc = rootViewController(*w).get();
        NavigationController* nav = nullptr;
        bool presentedOver = false;
        while (vc) {
            if (auto* n = dynamic_cast<NavigationController*>(vc); n && n->viewControllers().size() > 1) {
                nav = n;
                presentedOver = false;
            }
            if (vc->presentedViewController()) {
                vc = vc->presentedViewController();
                presentedOver = true;
            } else if (auto* n = dynamic_cast<NavigationController*>(vc)) {
                vc = n->topViewController();
            } else {
                break;
            }
        }
        if (presentedOver) return fail("the screen in front is presented at its root: close it with its own button");
        if (nav) {
            nav->popViewControllerAnimated(true);
            settle();
            return true;
        }
    }
    return fail("nothing to go back from");
}

std::string Driver::tree() const {
    std::string out;
    for (auto& w : frontToBack()) {
        w->layoutIfNeeded();
        out += dumpViewTree(*w);
    }
    return out;
}

bool Driver::shot(const std::string& path, double scale) {
    error_.clear();
    auto image = renderScreen(scale);
    if (!image) return fail("the screen could not be rendered");
    errno = 0;
    if (image->writePNG(path)) return true;
    const int why = errno;
    return fail("cannot write " + path + (why ? ": " + std::string(std::strerror(why)) : std::string()));
}

bool Driver::expect(const std::string& text) const { return findView(text) != nullptr; }

bool Driver::checkScreen() {
    std::string report;
    for (auto& key : fnd::Bundle::missingTexts()) report += "missing text \"" + key + "\"\n";
    fnd::Bundle::resetMissingTexts();
    Image::resetPlaceholderCount();
    for (auto& finding : checkScreenTexts()) report += finding.describe() + "\n";
    for (auto& name : Image::placeholderNamesDrawn()) report += "missing image \"" + name + "\"\n";
    if (report.empty()) return true;
    report.pop_back();
    return fail(report);
}

std::vector<Driver::ShownText> Driver::shownTexts() const {
    std::vector<ShownText> out;
    for (auto& w : frontToBack()) {
        w->layoutIfNeeded();
        struct Read {
            const View* view;
            ShownText shown;
        };
        std::vector<Read> inWindow;
        visitFrontToBack(*w, [&](View& v) {
            auto parts = readableParts(v);
            // Parts are visited from the front, as views are, to come out in their own order.
            for (auto it = parts.rbegin(); it != parts.rend(); ++it)
                if (!it->text.empty() && !visibleRect(v, it->rect).isEmpty()) inWindow.push_back({&v, {it->text, it->selected}});
            std::string t = v.readableText();
            if (t.empty() || visibleRect(v).isEmpty()) return false;
            // A control whose title a view inside it draws (a button's title label) is read once,
            // where the title is drawn.
            const bool drawnInside = std::any_of(inWindow.begin(), inWindow.end(), [&](const Read& r) {
                return r.shown.text == t && r.view->isDescendantOfView(&v);
            });
            if (!drawnInside) inWindow.push_back({&v, {t, false}});
            return false;
        });
        // The visit runs front to back; texts read better in tree order.
        for (auto it = inWindow.rbegin(); it != inWindow.rend(); ++it) out.push_back(it->shown);
    }
    return out;
}

std::vector<std::string> Driver::visibleTexts() const {
    std::vector<std::string> out;
    for (auto& shown : shownTexts()) out.push_back(std::move(shown.text));
    return out;
}

void Driver::reset() {
    finishPendingTransitions();
    PopupView::dismissAllSilently();
    error_.clear();
}

}  // namespace ui
