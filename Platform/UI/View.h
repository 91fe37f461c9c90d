#pragma once
// The view: a rectangle in its superview that owns its subviews, draws through a painter and takes
// touches. Geometry lives in its layer; the frame is derived from centre, bounds and transform.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "UI/Color.h"
#include "UI/Geometry.h"
#include "UI/Layer.h"
#include "UI/Responder.h"

namespace ui {

class GestureRecognizer;
class Painter;
class Window;

// Autoresizing: which margins and sizes follow the superview's size.
enum AutoresizingMask : unsigned {
    AutoresizingNone = 0,
    FlexibleLeftMargin = 1 << 0,
    FlexibleWidth = 1 << 1,
    FlexibleRightMargin = 1 << 2,
    FlexibleTopMargin = 1 << 3,
    FlexibleHeight = 1 << 4,
    FlexibleBottomMargin = 1 << 5,
};

enum class AnimationCurve { EaseInOut, EaseIn, EaseOut, Linear };
enum class AnimationTransition { None, FlipFromLeft, FlipFromRight, CurlUp, CurlDown };

// Options of the block-based animations (bit set, as the phone's).
enum AnimationOptions : unsigned {
    AnimationOptionNone = 0,
    AnimationOptionLayoutSubviews = 1 << 0,
    AnimationOptionAllowUserInteraction = 1 << 1,
    AnimationOptionBeginFromCurrentState = 1 << 2,
    AnimationOptionRepeat = 1 << 3,
    AnimationOptionAutoreverse = 1 << 4,
    AnimationOptionCurveEaseInOut = 0 << 16,
    AnimationOptionCurveEaseIn = 1 << 16,
    AnimationOptionCurveEaseOut = 2 << 16,
    AnimationOptionCurveLinear = 3 << 16,
    AnimationOptionTransitionNone = 0 << 20,
    AnimationOptionTransitionFlipFromLeft = 1 << 20,
    AnimationOptionTransitionFlipFromRight = 2 << 20,
    AnimationOptionTransitionCurlUp = 3 << 20,
    AnimationOptionTransitionCurlDown = 4 << 20,
    AnimationOptionTransitionCrossDissolve = 5 << 20,
    AnimationOptionTransitionFlipFromTop = 6 << 20,
    AnimationOptionTransitionFlipFromBottom = 7 << 20,
};

class View : public Responder, public std::enable_shared_from_this<View> {
public:
    View();
    explicit View(const Rect& frame);
    ~View() override;

    // Name of the class for the tree dump; subclasses return their own.
    virtual std::string className() const { return "View"; }
    // The text a view shows (labels, buttons, fields), for the tree dump and the driver.
    virtual std::string displayText() const { return {}; }
    // What a person can read on the view: its displayText, unless that only names what it draws
    // (a picture's file name), which nobody sees on the screen. The driver finds views by it.
    virtual std::string readableText() const { return displayText(); }

    // Geometry.
    Rect frame() const;
    virtual void setFrame(const Rect& frame);
    Rect bounds() const;
    virtual void setBounds(const Rect& bounds);
    Point center() const;
    void setCenter(Point c);
    Transform transform() const;
    void setTransform(const Transform& t);

    // Look.
    double alpha() const;
    void setAlpha(double a);
    bool isHidden() const { return hidden_; }
    virtual void setHidden(bool h);
    bool isOpaque() const { return opaque_; }
    void setOpaque(bool o) { opaque_ = o; }
    Color backgroundColor() const;
    virtual void setBackgroundColor(const Color& c);
    bool clipsToBounds() const;
    void setClipsToBounds(bool c);
    ContentMode contentMode() const { return contentMode_; }
    void setContentMode(ContentMode m);
    Layer& layer() { return *layer_; }
    const Layer& layer() const { return *layer_; }

    // Identity.
    int tag() const { return tag_; }
    void setTag(int t) { tag_ = t; }
    // This view when its tag matches, else the first match depth-first among the subviews.
    View* viewWithTag(int tag);
    std::string accessibilityLabel() const { return accessibilityLabel_; }
    void setAccessibilityLabel(const std::string& l) { accessibilityLabel_ = l; }
    // Whether the text this view draws is the user's data (a name, a number, a note) rather than a
    // fixed text of the app: the screen check (ScreenCheck.h) then lets it be cut or covered as its
    // layout says and only asks for its contrast. Not inherited by subviews.
    bool showsUserData() const { return showsUserData_; }
    void setShowsUserData(bool u) { showsUserData_ = u; }
    // Whether this view is a passing strip laid over the screen's content on purpose (a toast, a
    // notice banner): the screen check does not count it, or what it holds, as covering the
    // texts under it.
    bool drawsOverContent() const { return drawsOverContent_; }
    void setDrawsOverContent(bool o) { drawsOverContent_ = o; }

    // Hierarchy.
    View* superview() const { return superview_; }
    const std::vector<std::shared_ptr<View>>& subviews() const { return subviews_; }
    Window* window() const;
    void addSubview(const std::shared_ptr<View>& view);
    void insertSubview(const std::shared_ptr<View>& view, std::size_t index);
    void insertSubviewAbove(const std::shared_ptr<View>& view, const View* sibling);
    void insertSubviewBelow(const std::shared_ptr<View>& view, const View* sibling);
    void bringSubviewToFront(const View* view);
    void sendSubviewToBack(const View* view);
    void exchangeSubviews(std::size_t index1, std::size_t index2);
    void removeFromSuperview();
    bool isDescendantOfView(const View* view) const;
    std::shared_ptr<View> sharedFromThis() { return shared_from_this(); }

    // Hooks around hierarchy changes.
    virtual void willMoveToSuperview(View*) {}
    virtual void didMoveToSuperview() {}
    virtual void willMoveToWindow(Window*) {}
    virtual void didMoveToWindow() {}
    virtual void didAddSubview(View*) {}
    virtual void willRemoveSubview(View*) {}

    // Resizing and layout.
    unsigned autoresizingMask() const { return autoresizingMask_; }
    void setAutoresizingMask(unsigned m) { autoresizingMask_ = m; }
    bool autoresizesSubviews() const { return autoresizesSubviews_; }
    void setAutoresizesSubviews(bool a) { autoresizesSubviews_ = a; }
    virtual void layoutSubviews() {}
    void setNeedsLayout();
    void layoutIfNeeded();
    bool needsLayout() const { return needsLayout_; }
    virtual Size sizeThatFits(Size size) const;
    void sizeToFit();

    // Drawing: drawRect paints the view's own content in bounds coordinates.
    virtual void drawRect(Painter& painter, const Rect& rect);
    void setNeedsDisplay();
    void setNeedsDisplayInRect(const Rect& r);
    bool needsDisplay() const { return needsDisplay_; }
    // Called by the renderer after the view was drawn.
    void clearNeedsDisplay() { needsDisplay_ = false; }

    // Touches.
    bool isUserInteractionEnabled() const { return userInteractionEnabled_; }
    virtual void setUserInteractionEnabled(bool e) { userInteractionEnabled_ = e; }
    bool isExclusiveTouch() const { return exclusiveTouch_; }
    void setExclusiveTouch(bool e) { exclusiveTouch_ = e; }
    bool isMultipleTouchEnabled() const { return multipleTouchEnabled_; }
    void setMultipleTouchEnabled(bool e) { multipleTouchEnabled_ = e; }
    // The deepest visible, interactive view under `point` (in this view's bounds), or null.
    virtual View* hitTest(Point point, const Event* event);
    virtual bool pointInside(Point point, const Event* event) const;

    // Coordinates.
    Point convertPointToView(Point p, const View* view) const;  // null view: the window
    Point convertPointFromView(Point p, const View* view) const;
    Rect convertRectToView(const Rect& r, const View* view) const;
    Rect convertRectFromView(const Rect& r, const View* view) const;

    // Gesture recognisers attached to this view.
    void addGestureRecognizer(const std::shared_ptr<GestureRecognizer>& g);
    void removeGestureRecognizer(const GestureRecognizer* g);
    const std::vector<std::shared_ptr<GestureRecognizer>>& gestureRecognizers() const { return gestures_; }

    // Resigns the first responder inside this view.
    bool endEditing(bool force);

    // The responder after this view: its view controller when it has one, else its superview.
    Responder* nextResponder() const override;
    // A view controller (or other responder) that owns this view and comes next in the chain.
    void setViewDelegate(Responder* r) { viewDelegate_ = r; }
    Responder* viewDelegate() const { return viewDelegate_; }

    // ---- View animations, old style -----------------------------------------------------------
    static void beginAnimations(const std::string& animationID = {}, void* context = nullptr);
    static void commitAnimations();
    static void setAnimationDuration(double seconds);
    static void setAnimationDelay(double seconds);
    static void setAnimationCurve(AnimationCurve curve);
    static void setAnimationRepeatCount(double count);
    static void setAnimationRepeatAutoreverses(bool r);
    static void setAnimationBeginsFromCurrentState(bool b);
    static void setAnimationTransition(AnimationTransition t, View* view, bool cache);
    // The delegate's will-start and did-stop selectors: called with the animation id and context.
    static void setAnimationWillStartCallback(std::function<void(const std::string& id, void* context)> cb);
    static void setAnimationDidStopCallback(
        std::function<void(const std::string& id, bool finished, void* context)> cb);
    static void setAnimationsEnabled(bool enabled);
    static bool areAnimationsEnabled();

    // ---- View animations, block style ---------------------------------------------------------
    static void animate(double duration, const std::function<void()>& animations,
                        std::function<void(bool finished)> completion = nullptr);
    static void animate(double duration, double delay, unsigned options, const std::function<void()>& animations,
                        std::function<void(bool finished)> completion = nullptr);
    static void transitionWithView(View* view, double duration, unsigned options,
                                   const std::function<void()>& animations,
                                   std::function<void(bool finished)> completion = nullptr);
    // Puts `to` in place of `from` in from's superview with a transition.
    static void transitionFromView(View* from, const std::shared_ptr<View>& to, double duration, unsigned options,
                                   std::function<void(bool finished)> completion = nullptr);

protected:
    // Subclasses that redraw on a size change hook in here.
    virtual void boundsSizeChanged(Size oldSize);

private:
    void attach(const std::shared_ptr<View>& view, std::size_t index);
    void detach(bool moving);
    void resizeSubviews(Size oldSize);
    void moveToWindow(Window* w);
    void layoutTree();

    std::shared_ptr<Layer> layer_;
    View* superview_ = nullptr;
    Window* window_ = nullptr;
    Responder* viewDelegate_ = nullptr;
    std::vector<std::shared_ptr<View>> subviews_;
    std::vector<std::shared_ptr<GestureRecognizer>> gestures_;
    int tag_ = 0;
    std::string accessibilityLabel_;
    bool hidden_ = false;
    bool showsUserData_ = false;
    bool drawsOverContent_ = false;
    bool opaque_ = true;
    bool userInteractionEnabled_ = true;
    bool exclusiveTouch_ = false;
    bool multipleTouchEnabled_ = false;
    bool autoresizesSubviews_ = true;
    bool needsLayout_ = true;
    bool needsDisplay_ = true;
    unsigned autoresizingMask_ = AutoresizingNone;
    ContentMode contentMode_ = ContentMode::ScaleToFill;

    friend class Window;
};

// One line a view, indented by depth: class, frame, text, tag, hidden, alpha.
std::string dumpViewTree(const View& root);
// A text in double quotes, whole, on one line: control characters (a NUL, a line break), the quote
// and the backslash are escaped, so a label shows as it is and the tree stays one view a line.
std::string quotedForTree(const std::string& text);

}  // namespace ui
