/*
 * Shows the help pages listed in a bundled property list, one screen-width step at a time, and
 * keeps the page dots and the scroll position in step. Loading the view reads the list, builds one
 * page view for each dictionary in it and adds the dots. From then on control runs both ways: a
 * change of the page control scrolls the view to that page, and a swipe that has come to rest sets
 * the page control. Both paths end by redrawing the dots.
 */
#include "DeviceCare/DiskScanHelpViewController.h"

#include <cmath>

#include "DeviceCare/DeviceCareKit.h"
#include "DeviceCare/DeviceCareText.h"
#include "DeviceCare/DiskCleanHelpView.h"
#include "Foundation/Bundle.h"
#include "Foundation/PropertyList.h"
#include "TrelvaneWorks/CustomPageControl.h"
#include "TrelvaneWorks/NavigationController.h"
#include "UI/Image.h"
#include "UI/Label.h"
#include "UI/Screen.h"

DiskScanHelpViewController::DiskScanHelpViewController() = default;

DiskScanHelpViewController::~DiskScanHelpViewController() {
    // The scroll view is shared and may outlive this controller, so its pointer back here is
    // cleared first.
    if (scrollView_) scrollView_->setDelegate(nullptr);
}

void DiskScanHelpViewController::loadView() {
    devicecare::setScreenView(*this, ui::Color::rgb255(242, 250, 255));
}

void DiskScanHelpViewController::viewDidLoad() {
    ui::ViewController::viewDidLoad();
    fnd::Array pages;
    const std::string path = fnd::Bundle::main().pathForResource("DiskClean", "plist");
    // A list that is missing, unreadable or not an array leaves no pages: the scroll view stays
    // empty and the page control gets a count of 0.
    if (auto list = path.empty() ? std::nullopt : fnd::plist::readFile(path); list && list->isArray()) pages = list->asArray();
    const double width = DiskCleanHelpView::kWidth, height = DiskCleanHelpView::kHeight;

    scrollView_ = std::make_shared<ui::ScrollView>(ui::Rect(5, 5, width, height));
    scrollView_->pagingEnabled = true;
    scrollView_->setBackgroundColor(ui::Color::clear());
    scrollView_->decelerationRate = 0.99;  // the phone's fast rate
    scrollView_->showsHorizontalScrollIndicator = false;
    scrollView_->setDelegate(this);
    // The width covers every entry of the list: three entries give 930 points, which paging
    // divides into steps of 310.
    scrollView_->setContentSize({double(pages.size()) * width, height});
    view()->addSubview(scrollView_);
    for (std::size_t i = 0; i < pages.size(); ++i) {
        const fnd::Value& entry = pages[i];
        // A skipped entry still keeps its place, since positions and the page count both follow
        // the array index; it shows as a blank page.
        if (!entry.isDictionary()) continue;
        auto page = std::make_shared<DiskCleanHelpView>(ui::Rect(width * double(i), 0, width, height));
        // A key that is absent or holds no string gives an empty text, so an incomplete entry
        // still produces a page.
        auto text = [&](const char* key) { return entry[key].asString(std::string()); };
        page->lblTitleLarge().setText(text("LargeTitle"));
        page->lblTitleSmall().setText(text("SmallTitle"));
        page->lblContentLarge().setText(text("LargeContent"));
        page->lblContentSmallFirst().setText(text("SmallContentFirst"));
        page->lblContentSmallOther().setText(text("SmallContentOther"));
        page->setImgvFirstImage(ui::Image::imageNamedIfExists(text("FirstImage")));
        page->setImgvSecondImage(ui::Image::imageNamedIfExists(text("SecondImage")));
        scrollView_->addSubview(page);
    }

    pageControl_ = std::make_shared<CustomPageControl>(ui::Rect(160, 347, 80, 12));
    // Moves the frame given above: the centre lies at 356 + 30 = 386, so the 80 by 12 control ends
    // up at 120, 380. The 160 is also the middle of the scroll view, 5 + 310 / 2.
    pageControl_->setCenter(ui::Point(160, scrollView_->frame().height() + 30));
    pageControl_->setBackgroundColor(ui::Color::clear());
    pageControl_->setNumberOfPages(int(pages.size()));
    pageControl_->setCurrentPage(0);
    pageControl_->setPageStateNormal(ui::Image::imageNamed("pageControlStateNormal.png"));
    pageControl_->setPageStateHighlighted(ui::Image::imageNamed("pageControlStateHighlighted.png"));
    pageControl_->setSpaceBetweenDots(15);
    pageControl_->addTarget([this] { pageControlValueChanged(); });
    view()->addSubview(pageControl_);
}

void DiskScanHelpViewController::viewWillAppear(bool animated) {
    ui::ViewController::viewWillAppear(animated);
    if (auto* nav = dynamic_cast<NavigationController*>(navigationController())) {
        nav->setNavigationBarHidden(false, false);
        nav->setTitle(deviceCareText("磁盘清理方法"));
        // The disk screen that pushes this one puts its Refresh button in the same bar slot, so
        // the slot is emptied here.
        nav->setRightButton(nullptr, true);
    }
}

void DiskScanHelpViewController::pageControlValueChanged() {
    // The page control already holds the new page when this runs; page 2 gives an offset of 620.
    const double x = scrollView_->frame().width() * pageControl_->currentPage();
    ui::View::animate(0.25, 0, ui::AnimationOptionCurveEaseInOut, [&] { scrollView_->setContentOffset(ui::Point(x, 0)); });
    pageControl_->updateDots();
}

void DiskScanHelpViewController::scrollViewDidEndDecelerating(ui::ScrollView& scroll) {
    const double width = scroll.frame().width();
    // An offset of 620 over a width of 310 gives page 2; a fraction is cut off, not rounded. The
    // width test keeps a scroll view without a size from dividing by zero.
    pageControl_->setCurrentPage(width > 0 ? int(std::trunc(scroll.contentOffset().x / width)) : 0);
    pageControl_->updateDots();
}
