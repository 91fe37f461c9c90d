#pragma once
// The introduction pages' holder: hides the bar and shows the paged pictures with the start button.
#include <memory>

#include "AppShell/IntroductionGuideView.h"
#include "UI/ViewController.h"

class RZIntroductionViewControllerDelegate {
public:
    virtual ~RZIntroductionViewControllerDelegate() = default;
    virtual void didFinishRead() = 0;
};

class RZIntroductionViewController : public ui::ViewController, public IntroductionGuideViewDelegate {
public:
    std::string className() const override { return "RZIntroductionViewController"; }
    void viewDidLoad() override;
    void introductionGuideView(IntroductionGuideView& view, ui::Button& button) override;

    std::shared_ptr<IntroductionGuideView> guideView() const { return guide_; }
    RZIntroductionViewControllerDelegate* delegate = nullptr;  // not owned

private:
    std::shared_ptr<IntroductionGuideView> guide_;
};
