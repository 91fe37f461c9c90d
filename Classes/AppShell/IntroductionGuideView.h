#pragma once
// Four introduction pictures side by side, moved a page at a time by swipes; the start button sits
// on the fourth.
#include <memory>

#include "UI/Button.h"
#include "UI/ScrollView.h"

class IntroductionGuideView;

class IntroductionGuideViewDelegate {
public:
    virtual ~IntroductionGuideViewDelegate() = default;
    virtual void introductionGuideView(IntroductionGuideView& view, ui::Button& button) = 0;
};

class IntroductionGuideView : public ui::ScrollView {
public:
    static constexpr double kPageWidth = 320;
    explicit IntroductionGuideView(const ui::Rect& frame);
    std::string className() const override { return "IntroductionGuideView"; }

    void _handleSwipeFrom(unsigned direction);
    void _startMainPanel();
    std::shared_ptr<ui::Button> startButton() const { return start_; }

    IntroductionGuideViewDelegate* gvDelegate = nullptr;  // not owned

private:
    std::shared_ptr<ui::Button> start_;
};
