/*
 * Shows guide pages side by side in a scroll view that the user cannot drag, on a panel whose
 * height is animated. viewDidLoad reads the page list and makes the first page; after that a jump
 * moves the scroll offset, and the scroll callback makes the pages up to one past the position
 * reached. Pages are placed in the order they are made, so they have to be made in index order.
 */
#include "AppShell/SystemSettingsContentViewController.h"

#include <cmath>

#include "AppShell/GuideView.h"
#include "Foundation/Bundle.h"
#include "Foundation/PropertyList.h"
#include "Foundation/Text.h"
#include "UI/ImageView.h"
#include "UI/Label.h"
#include "UI/TextView.h"

void SystemSettingsContentViewController::loadView() {
    // As tall as it opens: the folder that shows it makes a gap of its height.
    auto v = std::make_shared<ui::View>(ui::Rect{0, 0, 298, kOpenHeight});
    v->setBackgroundColor(ui::Color::clear());
    setView(v);
}

void SystemSettingsContentViewController::viewDidLoad() {
    auto v = view();
    background_ = std::make_shared<ui::ImageView>(ui::Rect{0, 0, 298, kClosedHeight});
    if (auto image = ui::Image::imageNamed("ssg_guide_content_bg.png")) background_->setImage(image->stretchableImage(12, 12));
    v->addSubview(background_);

    scrollView_ = std::make_shared<ui::ScrollView>(ui::Rect{2, 2, kPageWidth, 10});
    scrollView_->pagingEnabled = true;
    scrollView_->setBackgroundColor(ui::Color::clear());
    scrollView_->decelerationRate = 0.99;  // fast, as the phone's fast rate
    scrollView_->showsHorizontalScrollIndicator = false;
    // Pages change only through the guide's buttons.
    scrollView_->setScrollEnabled(false);
    scrollView_->setDelegate(this);
    v->addSubview(scrollView_);

    // If the file is unreadable or not an array, pages_ stays empty: no page is made and the
    // content is 0 wide.
    if (auto pages = fnd::plist::readFile(fnd::Bundle::main().pathForResource("SystemSettingsGuide", "plist")); pages && pages->isArray())
        pages_ = pages->asArray();
    // The first page is made here because scrollViewDidScroll starts at lastPage_ + 1, which is 1
    // at first.
    loadViewForIndex(0);
    scrollView_->setContentSize({double(pages_.size()) * kPageWidth, 10});
}

void SystemSettingsContentViewController::openGuideContent(int, double duration) { animateHeight(kOpenHeight, duration); }

void SystemSettingsContentViewController::closeGuideContent(double duration) { animateHeight(kClosedHeight, duration); }

// Background and scroll view get the same height so the pages fill the panel. The block holds its
// own pointers to both views. viewDidLoad must have run, since it creates them.
void SystemSettingsContentViewController::animateHeight(double height, double duration) {
    auto background = background_;
    auto scroll = scrollView_;
    ui::View::animate(duration, 0, ui::AnimationOptionCurveEaseInOut, [background, scroll, height] {
        background->setFrame({0, 0, 298, height});
        ui::Rect f = scroll->frame();
        f.size.height = height;
        scroll->setFrame(f);
    });
}

void SystemSettingsContentViewController::loadViewForIndex(int index) {
    if (index < 0 || std::size_t(index) >= pages_.size()) return;
    // The tag marks a page as made: page 2 carries 10002, so asking for it again changes nothing.
    if (scrollView_->viewWithTag(kPageTag + index)) return;
    const fnd::Value& page = pages_[std::size_t(index)];
    if (!page.isDictionary()) return;
    // The position comes from nextX_, not from the index: made in order, pages 0, 1 and 2 land at
    // x = 0, 296 and 592.
    auto guide = std::make_shared<GuideView>(ui::Rect{nextX_, 0, kPageWidth, 10});
    guide->setTag(kPageTag + index);

    guide->titleLabel().setText(page["Title"].asString(""));
    ui::Rect title = guide->titleLabel().frame();
    title.origin.y = 10;
    guide->titleLabel().setFrame(title);

    auto& image = guide->imageView();
    image.setImage(ui::Image::imageNamed(page["Image"].asString("")));
    // Size first, then centre; the text below is placed from the image's bottom edge and so needs
    // its final size.
    image.sizeToFit();
    image.setCenter({150, image.center().y});

    // The page file writes a line break as the two characters backslash and n.
    auto& text = guide->contextView();
    text.setText(fnd::text::replaceAll(page["Context"].asString(""), "\\n", "\n"));
    ui::Rect f = text.frame();
    f.origin.y = image.frame().maxY();
    text.setFrame(f);

    scrollView_->addSubview(guide);
    nextX_ += kPageWidth;
}

void SystemSettingsContentViewController::jumpViewToIndex(int index) {
    // Index 2 gives an offset of 592 with the 296-wide frame. Turning scrolling off stops drags,
    // not this.
    scrollView_->setContentOffset({index * scrollView_->frame().width(), 0});
}

void SystemSettingsContentViewController::scrollViewDidScroll(ui::ScrollView& scroll) {
    const double width = scroll.frame().width();
    if (width <= 0) return;
    // Truncates, so an offset of 295 is still page 0 and 296 is page 1.
    const int page = int(scroll.contentOffset().x / width);
    // A jump from page 0 to 2 makes pages 1, 2 and 3, leaving no gap in the order. Moving back
    // makes nothing, and an index past the end is refused by loadViewForIndex.
    if (page >= lastPage_)
        for (int i = lastPage_ + 1; i <= page + 1; ++i) loadViewForIndex(i);
    lastPage_ = page;
}

void SystemSettingsContentViewController::scrollViewDidEndDecelerating(ui::ScrollView& scroll) {
    const double width = scroll.frame().width();
    if (width <= 0) return;
    // Settles on the nearest page edge: an offset of 450 is 1.52 pages, which rounds to 2 and
    // gives 592.
    const double boundary = std::round(scroll.contentOffset().x / width) * width;
    auto target = scroll.shared_from_this();
    ui::View::animate(0.25, 0, ui::AnimationOptionCurveEaseInOut, [target, boundary] {
        static_cast<ui::ScrollView&>(*target).setContentOffset({boundary, 0});
    });
}
