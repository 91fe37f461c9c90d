#pragma once
// The headless driver: the one way tests and the device simulator act on screens. It taps points
// or the view showing a text, types into the first responder, swipes, presses alert and sheet
// buttons by title, goes back, moves the clock, prints the view tree and renders the screen.
// Every action returns false with a reason in lastError() when it cannot be done.
//
// After each action the clock moves on by settleTime, so that pushes, presentations and fades
// have finished before the next command (set it to 0 to step time by hand).
#include <optional>
#include <string>
#include <vector>

#include "UI/Geometry.h"

namespace ui {

class NavigationController;
class View;
class Window;

class Driver {
public:
    Driver();

    double settleTime = 0.5;
    const std::string& lastError() const { return error_; }

    // Touches, in screen points.
    bool tap(Point p);
    // Taps the centre of the frontmost visible view that shows `text` (its own text, else its
    // accessibility label; an exact match first, then one that contains the text); a text drawn
    // in a part of a view, such as a segment's title, is tapped in the middle of that part.
    bool tap(const std::string& text);
    // Taps the centre of the visible part of `view`.
    bool tap(View& view);
    bool longPress(Point p, double seconds = 1.0);
    // Long-presses the centre of the frontmost visible view that shows `text`.
    bool longPress(const std::string& text, double seconds = 1.0);
    bool swipe(Point from, Point to, double seconds = 0.3);
    // "left", "right", "up" or "down": a 200-point swipe across the middle of the screen, or across
    // the view showing `onText` when given.
    bool swipe(const std::string& direction, const std::string& onText = {});

    // Typing goes to the first responder; "\n" is the return key, "\b" the delete key. When the
    // responder's input view is a keyboard of the app's own (a KeyInput), its keys are pressed by
    // touch, with layout and shift keys as needed; a character it has no key for fails.
    bool type(const std::string& text);

    // Presses the button titled `title` of the newest alert or action sheet that has one.
    bool pressAlertButton(const std::string& title);
    // Texts of the shown alerts and sheets' buttons, newest popup first.
    std::vector<std::string> alertButtons() const;

    // The back button of the frontmost navigation bar, else a button reading "Back" (or the
    // string table's text of "Back"), else a pop of the frontmost stack. A screen presented
    // over the others at its root is not left this way: back fails, and its own button (such as
    // "Cancel") closes it.
    bool back();

    // Moves the clock on (virtual clock: at once; real clock: runs the main loop that long).
    void wait(double seconds);

    // The view tree of every shown window, front window first.
    std::string tree() const;
    // Renders the screen (every shown window by level) to a PNG file; false with the reason in
    // lastError() when the file cannot be written.
    bool shot(const std::string& path, double scale = 0);
    // Whether a visible view shows `text` now.
    bool expect(const std::string& text) const;
    // The frontmost visible view showing `text`, or null.
    View* findView(const std::string& text) const;
    // Where the text `findView` finds is drawn, in its window's coordinates: the view's bounds, or
    // the part of it that shows the text (a segment).
    std::optional<Rect> frameOfText(const std::string& text) const;
    // Every text visible now, front window first, in tree order: what a person reads on the
    // screen and a tap may name, never a picture's file name.
    std::vector<std::string> visibleTexts() const;
    // The same texts, each with whether it is drawn as the selected part of its view (the
    // selected segment of a segmented control).
    struct ShownText {
        std::string text;
        bool selected = false;
    };
    std::vector<ShownText> shownTexts() const;
    // What a user should never meet, as the walks check it at each screen: a picture drawn as a
    // placeholder, a key looked up without a text since the last check (fnd::Bundle::missingTexts),
    // and the text findings of the screen check (ScreenCheck.h). False with one line each in
    // lastError().
    bool checkScreen();

    // Ends running transitions and takes every popup away without delegate calls.
    void reset();

private:
    bool fail(const std::string& why);
    void settle();
    // The view that shows a text and, for a text drawn in a part of it, that part in its bounds.
    struct Found {
        View* view = nullptr;
        std::optional<Rect> part;
    };
    Found findText(const std::string& text) const;
    bool hittable(View& v, Point& screenPoint, const std::optional<Rect>& part = std::nullopt) const;
    bool press(Point screenPoint, double seconds);
    std::string error_;
};

}  // namespace ui
