#pragma once
// A three-page help guide whose last page leads into a new call-interception container. Nothing
// opens it; the container's back button knows to skip it.
#include <memory>

#include "UI/ViewController.h"

namespace ui {
class ScrollView;
}

class UseGuideViewController : public ui::ViewController {
public:
    std::string className() const override { return "UseGuideViewController"; }
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;

    void startUseApp();
    ui::ScrollView& scrollView() const { return *scrollView_; }

private:
    std::shared_ptr<ui::ScrollView> scrollView_;
};
