#pragma once
// The disk-clean help: the pages of the bundle's DiskClean.plist side by side in a paging scroll
// view, with page dots below that show and set the page.
#include <memory>

#include "Foundation/Value.h"
#include "UI/ScrollView.h"
#include "UI/ViewController.h"

class CustomPageControl;

class DiskScanHelpViewController : public ui::ViewController, ui::ScrollViewDelegate {
public:
    DiskScanHelpViewController();
    ~DiskScanHelpViewController() override;
    std::string className() const override { return "DiskScanHelpViewController"; }

    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

    void pageControlValueChanged();
    void scrollViewDidEndDecelerating(ui::ScrollView&) override;

    ui::ScrollView& scrollView() const { return *scrollView_; }
    CustomPageControl& pageControl() const { return *pageControl_; }

private:
    std::shared_ptr<ui::ScrollView> scrollView_;
    std::shared_ptr<CustomPageControl> pageControl_;
};
