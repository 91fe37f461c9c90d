#pragma once
// Tips for a higher score: the bundle's HigherScoreInformation.plist, each tip's text with its
// picture below it, one under the other in a scroll view.
#include <memory>

#include "UI/ScrollView.h"
#include "UI/ViewController.h"

class HigherScoreStrategyViewController : public ui::ViewController {
public:
    HigherScoreStrategyViewController();
    std::string className() const override { return "HigherScoreStrategyViewController"; }

    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

    ui::ScrollView& scrollView() const { return *scrollView_; }

private:
    std::shared_ptr<ui::ScrollView> scrollView_;
};
