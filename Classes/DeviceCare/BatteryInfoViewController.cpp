/*
 * Shows the battery care tips from a bundled list as pages side by side in a paging scroll view,
 * with page dots. viewDidLoad reads the list and builds the scroll view, the dots and the first
 * page; the others are built during scrolling, one ahead of the page in view. When scrolling comes
 * to rest the dots follow it, and a change of the dots scrolls the pages in turn.
 */
#include "DeviceCare/BatteryInfoViewController.h"

#include <cmath>

#include "AppShell/SysUtils.h"
#include "DeviceCare/BatteryInfoView.h"
#include "DeviceCare/DeviceCareText.h"
#include "Foundation/Bundle.h"
#include "Foundation/PropertyList.h"
#include "Foundation/Text.h"
#include "TrelvaneWorks/CustomPageControl.h"
#include "TrelvaneWorks/NavigationController.h"
#include "UI/Image.h"
#include "UI/ImageView.h"
#include "UI/Label.h"
#include "UI/Screen.h"
#include "UI/TextView.h"

namespace {
constexpr double kPageWidth = BatteryInfoView::kWidth, kPageHeight = BatteryInfoView::kHeight;
}

std::string BatteryInfoViewController::tipText(const std::string& context) {
    // Turns a backslash followed by the letter n, two characters in the list's text, into one real
    // line break.
    return fnd::text::replaceAll(context, "\\n", "\n");
}

BatteryInfoViewController::BatteryInfoViewController() { setTitle(deviceCareText("Battery Maintaince")); }

BatteryInfoViewController::~BatteryInfoViewController() {
    // The scroll view holds a plain pointer to this controller and may be kept alive by others, so
    // the pointer is cleared first.
    if (scrollView_) scrollView_->setDelegate(nullptr);
}

void BatteryInfoViewController::loadView() {
    auto v = std::make_shared<ui::View>(ui::Rect(0, 0, 320, ui::Screen::mainScreen().applicationFrame().height() - 44));
    v->setBackgroundColor(ui::Color::rgb255(242, 250, 255));
    setView(v);
}

void BatteryInfoViewController::viewDidLoad() {
    ui::ViewController::viewDidLoad();
    const bool fourInch = SysUtils::screenSize() == 1;
    const std::string path = fnd::Bundle::main().pathForResource("BatteryAlert", "plist");
    if (auto tips = path.empty() ? std::nullopt : fnd::plist::readFile(path)) arrayTips_ = tips->asArray();
    const double count = double(arrayTips_.size());

    scrollView_ = std::make_shared<ui::ScrollView>(ui::Rect(5, fourInch ? 15 : 5, kPageWidth, kPageHeight));
    scrollView_->pagingEnabled = true;
    scrollView_->decelerationRate = 0.99;  // the phone's fast rate
    scrollView_->showsHorizontalScrollIndicator = false;
    scrollView_->setBackgroundColor(ui::Color::clear());
    // The full width is reserved at once, though the pages come later: 3 tips make it 930 wide.
    scrollView_->setContentSize(ui::Size{count * kPageWidth, kPageHeight});
    scrollView_->setDelegate(this);
    view()->addSubview(scrollView_);

    pageControl_ = std::make_shared<CustomPageControl>(ui::Rect(115, 347, 81, 12));
    pageControl_->setPageStateNormal(ui::Image::imageNamed("pageControlStateNormal.png"));
    pageControl_->setPageStateHighlighted(ui::Image::imageNamed("pageControlStateHighlighted.png"));
    pageControl_->setSpaceBetweenDots(10);
    pageControl_->setNumberOfPages(int(arrayTips_.size()));
    const double height = scrollView_->frame().height();
    pageControl_->setCenter(ui::Point(160, fourInch ? height + 40 : height - 5));
    pageControl_->addTarget([this] { pageControlValueChanged(); });
    view()->addSubview(pageControl_);

    // The first page is built by hand, before any scrolling; with no tips the range test makes
    // this do nothing.
    loadViewForIndex(0);
}

void BatteryInfoViewController::viewWillAppear(bool animated) {
    ui::ViewController::viewWillAppear(animated);
    if (auto* nav = dynamic_cast<NavigationController*>(navigationController())) {
        nav->setTitle(deviceCareText("Tip"));
        nav->setRightButton(nullptr, false);
    }
}

void BatteryInfoViewController::loadViewForIndex(int index) {
    // The tag marks a page as built, so asking for the same index again adds no second copy.
    if (index < 0 || index >= int(arrayTips_.size()) || scrollView_->viewWithTag(kPageTagBase + index)) return;
    const fnd::Value& tip = arrayTips_[std::size_t(index)];
    auto page = std::make_shared<BatteryInfoView>(ui::Rect(batteryInfoViewX_, 0, kPageWidth, kPageHeight));
    // The position is a running sum, not index times width, so pages must be built in index order
    // without gaps; page 2 built before page 1 would take its place.
    batteryInfoViewX_ += kPageWidth;
    page->setTag(kPageTagBase + index);
    page->titleLabel().setText(tip["Title"].asString(std::string()));
    page->contextView().setText(tipText(tip["Context"].asString(std::string())));
    ui::ImageView& picture = page->imageView();
    picture.setImage(ui::Image::imageNamed(tip["Image"].asString(std::string())));
    // The top is saved because sizeToFit changes the frame; adding 70, half of the 140-high space,
    // keeps images of different heights centred on the same line.
    const double top = picture.frame().y();
    picture.sizeToFit();
    picture.setCenter(ui::Point(160, top + 70));
    scrollView_->addSubview(page);
}

int BatteryInfoViewController::currentPage() const {
    const double width = scrollView_->frame().width();
    // A page counts only once it has fully arrived: with a width of 310, offset 309 is still page
    // 0 and 310 is page 1. A pull of less than a page to the left of the start also gives 0.
    return width > 0 ? int(std::trunc(scrollView_->contentOffset().x / width)) : 0;
}

void BatteryInfoViewController::scrollViewDidScroll(ui::ScrollView&) {
    const int page = currentPage();
    // Starting after the last page seen fills in the pages skipped by a fast scroll, in order: a
    // jump from 0 to 3 asks for 1, 2, 3 and 4. Scrolling back by two or more pages leaves the loop
    // empty, and indices already built or past the end are turned away by loadViewForIndex.
    for (long k = lastInfoViewTag_ + 1; k <= page + 1; ++k) loadViewForIndex(int(k));
    lastInfoViewTag_ = page;
}

void BatteryInfoViewController::scrollViewDidEndDecelerating(ui::ScrollView&) {
    pageControl_->setCurrentPage(currentPage());
    pageControl_->updateDots();
}

void BatteryInfoViewController::pageControlValueChanged() {
    const double x = pageControl_->currentPage() * scrollView_->frame().width();
    // The block captures x by reference, so it has to run before this method returns.
    ui::View::animate(0.25, [&] { scrollView_->setContentOffset(ui::Point(x, 0)); });
    pageControl_->updateDots();
}
