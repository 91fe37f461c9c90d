#pragma once
// Gesture recognisers see a view's touches before the view does; when one recognises its gesture it
// calls its actions and, unless told otherwise, the view's touches are cancelled.
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "UI/Event.h"
#include "UI/Geometry.h"

namespace ui {

class GestureRecognizer;
class View;

enum class GestureState { Possible, Began, Changed, Ended, Cancelled, Failed };
constexpr GestureState GestureRecognized = GestureState::Ended;

class GestureRecognizerDelegate {
public:
    virtual ~GestureRecognizerDelegate() = default;
    virtual std::optional<bool> gestureRecognizerShouldBegin(GestureRecognizer&) { return std::nullopt; }
    virtual std::optional<bool> shouldReceiveTouch(GestureRecognizer&, const Touch&) { return std::nullopt; }
    virtual std::optional<bool> shouldRecognizeSimultaneously(GestureRecognizer&, GestureRecognizer&) {
        return std::nullopt;
    }
};

class GestureRecognizer : public std::enable_shared_from_this<GestureRecognizer> {
public:
    using Action = std::function<void(GestureRecognizer&)>;
    explicit GestureRecognizer(Action action = nullptr);
    virtual ~GestureRecognizer();

    void addTarget(Action action) { actions_.push_back(std::move(action)); }
    void removeAllTargets() { actions_.clear(); }

    View* view() const { return view_; }
    GestureState state() const { return state_; }
    bool isEnabled() const { return enabled_; }
    void setEnabled(bool e);
    bool cancelsTouchesInView = true;
    bool delaysTouchesEnded = false;
    GestureRecognizerDelegate* delegate = nullptr;  // not owned

    Point locationInView(const View* v) const;
    std::size_t numberOfTouches() const { return touches_.size(); }

    // Called by the window with the touches that hit this recogniser's view or a view inside it.
    virtual void touchesBegan(const TouchSet& touches, const Event& event);
    virtual void touchesMoved(const TouchSet& touches, const Event& event);
    virtual void touchesEnded(const TouchSet& touches, const Event& event);
    virtual void touchesCancelled(const TouchSet& touches, const Event& event);
    // Back to Possible once a gesture is over.
    virtual void reset();

    bool isFinished() const {
        return state_ == GestureState::Ended || state_ == GestureState::Cancelled || state_ == GestureState::Failed;
    }

protected:
    // Moves to a state; Began, Changed and Ended (recognised) call the actions.
    void setState(GestureState s);
    TouchSet touches_;

private:
    friend class View;
    View* view_ = nullptr;
    GestureState state_ = GestureState::Possible;
    bool enabled_ = true;
    std::vector<Action> actions_;
};

class TapGestureRecognizer : public GestureRecognizer {
public:
    using GestureRecognizer::GestureRecognizer;
    int numberOfTapsRequired = 1;
    int numberOfTouchesRequired = 1;
    void touchesBegan(const TouchSet& touches, const Event& event) override;
    void touchesMoved(const TouchSet& touches, const Event& event) override;
    void touchesEnded(const TouchSet& touches, const Event& event) override;

private:
    Point start_;
};

class LongPressGestureRecognizer : public GestureRecognizer {
public:
    using GestureRecognizer::GestureRecognizer;
    ~LongPressGestureRecognizer() override;
    double minimumPressDuration = 0.5;
    double allowableMovement = 10;
    void touchesBegan(const TouchSet& touches, const Event& event) override;
    void touchesMoved(const TouchSet& touches, const Event& event) override;
    void touchesEnded(const TouchSet& touches, const Event& event) override;
    void touchesCancelled(const TouchSet& touches, const Event& event) override;
    void reset() override;

private:
    void cancelTimer();
    Point start_;
    std::uint64_t timer_ = 0;
};

enum SwipeDirection : unsigned { SwipeRight = 1, SwipeLeft = 2, SwipeUp = 4, SwipeDown = 8 };

class SwipeGestureRecognizer : public GestureRecognizer {
public:
    using GestureRecognizer::GestureRecognizer;
    unsigned direction = SwipeRight;
    int numberOfTouchesRequired = 1;
    // Distance along the direction that makes a swipe, and the most it may stray sideways.
    double minimumDistance = 50;
    void touchesBegan(const TouchSet& touches, const Event& event) override;
    void touchesMoved(const TouchSet& touches, const Event& event) override;
    void touchesEnded(const TouchSet& touches, const Event& event) override;

private:
    bool check(const Touch& t);
    Point start_;
};

}  // namespace ui
