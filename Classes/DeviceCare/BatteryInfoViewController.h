#pragma once
// The battery care tips of BatteryAlert.plist, one page each, paged sideways under page dots. Pages
// are built as they come near: the first at load, and while scrolling each page up to the one
// after the page shown.
#include <memory>

#include "Foundation/Value.h"
#include "UI/ScrollView.h"
#include "UI/ViewController.h"

class CustomPageControl;

class BatteryInfoViewController : public ui::ViewController, ui::ScrollViewDelegate {
public:
    static constexpr int kPageTagBase = 10000;

    BatteryInfoViewController();
    ~BatteryInfoViewController() override;
    std::string className() const override { return "BatteryInfoViewController"; }

    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

    // Builds page `index` unless it exists or there is no such tip.
    void loadViewForIndex(int index);
    void pageControlValueChanged();
    void scrollViewDidScroll(ui::ScrollView&) override;
    void scrollViewDidEndDecelerating(ui::ScrollView&) override;

    ui::ScrollView& scrollView() const { return *scrollView_; }
    CustomPageControl& pageControl() const { return *pageControl_; }
    const fnd::Array& tips() const { return arrayTips_; }

    // A tip's text with each backslash-n sequence as a line break.
    static std::string tipText(const std::string& context);

private:
    int currentPage() const;

    std::shared_ptr<ui::ScrollView> scrollView_;
    std::shared_ptr<CustomPageControl> pageControl_;
    fnd::Array arrayTips_;
    double batteryInfoViewX_ = 0;
    long lastInfoViewTag_ = 0;
};
