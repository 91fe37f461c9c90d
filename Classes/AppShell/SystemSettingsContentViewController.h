#pragma once
// The pages of the settings guide, side by side in a paging scroll view on a panel that grows when
// the guide opens a page and shrinks when it closes. Pages are made as they come into view.
#include <memory>

#include "Foundation/Value.h"
#include "UI/ScrollView.h"
#include "UI/ViewController.h"

namespace ui {
class ImageView;
}

class SystemSettingsContentViewController : public ui::ViewController, public ui::ScrollViewDelegate {
public:
    static constexpr int kPageTag = 10000;
    static constexpr double kPageWidth = 296;
    static constexpr double kOpenHeight = 256;
    static constexpr double kClosedHeight = 80;

    std::string className() const override { return "SystemSettingsContentViewController"; }
    void loadView() override;
    void viewDidLoad() override;

    // The panel and pages grow to their open height over `duration` (the first value is unused).
    void openGuideContent(int unused, double animationDuration);
    void closeGuideContent(double animationDuration);
    // Makes the page `index` unless it exists or the page file has no such entry.
    void loadViewForIndex(int index);
    // Shows the page `index` at once, making the pages up to the one after it.
    void jumpViewToIndex(int index);

    void scrollViewDidScroll(ui::ScrollView&) override;
    void scrollViewDidEndDecelerating(ui::ScrollView&) override;

    ui::ScrollView& scrollView() const { return *scrollView_; }
    ui::ImageView& backgroundView() const { return *background_; }
    std::size_t pageCount() const { return pages_.size(); }

private:
    void animateHeight(double height, double duration);

    std::shared_ptr<ui::ImageView> background_;
    std::shared_ptr<ui::ScrollView> scrollView_;
    fnd::Array pages_;
    double nextX_ = 0;
    int lastPage_ = 0;
};
