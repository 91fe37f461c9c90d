#pragma once
// The first-use tip over the whole window: where to hold the code, over a dimmed screen. A tap
// anywhere, or 6 seconds, closes it and says so with "YK_Notify_Close_First_Tip".
#include <memory>

#include "Scanner/YKTapableView.h"

namespace fnd {
class Timer;
}

class YKFreshTipView : public ui::View, public YKTapableDelegate {
public:
    static constexpr const char* kCloseNotification = "YK_Notify_Close_First_Tip";

    explicit YKFreshTipView(const ui::Rect& frame);
    ~YKFreshTipView() override;
    std::string className() const override { return "YKFreshTipView"; }

    // Starts the 6-second timer; call once the tip is owned.
    void startDisappearTimer();
    void didTapped() override;
    // Takes the tip away without a word: its owner is leaving.
    void cancel();

    YKTapableView& tapableView() const { return *tapableView_; }

private:
    std::shared_ptr<YKTapableView> tapableView_;
    std::shared_ptr<fnd::Timer> disappearTimer_;
};
