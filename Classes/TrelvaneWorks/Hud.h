#pragma once
// The modal progress overlay: a 280 x 140 panel centred on the application window with a spinner,
// a text and a detail text. While it shows, the window takes no touches.
#include <memory>
#include <string>

#include "UI/ImageView.h"

namespace fnd {
class Timer;
}
namespace ui {
class Label;
class Window;
}  // namespace ui
class ActivityIndicator;

class Hud : public ui::ImageView {
public:
    Hud();
    ~Hud() override;
    std::string className() const override { return "Hud"; }

    void layoutSubviews() override;
    // These four may be called from any thread; elsewhere than on the main thread they pass
    // themselves to it without waiting.
    void setText(const std::string& text);
    void setDetailText(const std::string& text);
    void show(bool animated);
    void hide(bool animated);
    // Shows, then hides itself (animated) after `seconds`, half a second later when animated. The
    // timer keeps the overlay alive until then.
    void show(bool animated, double autoDismissAfter);
    void dismissTimerMethod();
    void animationDidStop(const std::string& animationID);

    const std::shared_ptr<ActivityIndicator>& indicator() const { return indicator_; }
    // Null until the text was set once.
    const std::shared_ptr<ui::Label>& textLabel() const { return textLabel_; }
    const std::shared_ptr<ui::Label>& detailTextLabel() const { return detailTextLabel_; }

    // The window the overlay covers: the application delegate's, else the key window.
    static ui::Window* applicationWindow();

private:
    std::shared_ptr<Hud> self();
    void setLabelText(std::shared_ptr<ui::Label>& label, double fontSize, const std::string& text);

    std::shared_ptr<ActivityIndicator> indicator_;
    std::shared_ptr<ui::Label> textLabel_, detailTextLabel_;
    // The run loop holds the scheduled timer, and the timer the overlay: held weakly here, so an
    // overlay whose loop goes away before the timer fires goes with it.
    std::weak_ptr<fnd::Timer> dismissTimer_;
};
