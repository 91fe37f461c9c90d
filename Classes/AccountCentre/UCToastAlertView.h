#pragma once
// The account centre's toast: a strip as wide as the screen that slides down from the top (or
// fades in in the middle, or slides up from the bottom) with a message, grows with a long one, and
// slides away by itself after 3.75 seconds or when tapped.
#include <memory>
#include <string>

#include "UI/Control.h"

namespace fnd {
class Timer;
}
namespace ui {
class ImageView;
class Label;
}  // namespace ui

class UCToastAlertView : public ui::Control {
public:
    enum Position { Top = 0, Middle = 1, Bottom = 2 };
    static constexpr double kAutoHide = 3.75;
    static constexpr double kSlide = 0.75;

    UCToastAlertView(const std::string& title, int showPosition);
    ~UCToastAlertView() override;
    std::string className() const override { return "UCToastAlertView"; }

    // Sets the message and slides the toast into the view (behind the view's first subview), then
    // restarts the hiding timer. From another thread it passes itself to the main thread.
    void showAlert(const std::string& message, ui::View& view, int position);
    // Present the toast with the text and position it has: in the view, or again in its own view
    // (nothing when it is in none).
    void showInView(ui::View& view);
    void show();
    // Slides the toast away; it stays in its view, invisible, until shown again.
    void hidden();

    int showPostion() const { return showPostion_; }
    const std::shared_ptr<fnd::Timer>& timer() const { return timer_; }
    ui::Label& titleLabel() const { return *titleLabel_; }

private:
    void present(ui::View& view);
    void fitText();

    int showPostion_;
    std::shared_ptr<fnd::Timer> timer_;
    std::shared_ptr<ui::Label> titleLabel_;
    std::shared_ptr<ui::ImageView> background_, closeMark_;
};
