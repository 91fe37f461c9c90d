/*
 * Pages through views supplied by a data source while keeping just a few of them in the scroll
 * view. Each scroll works out the page at the left edge and may mark the next one as needed;
 * marking first moves distant pages to the reuse list, then lays the missing ones from it.
 * loadDonePage_ holds the laid pages by index, and a page view is either there, in the reuse list
 * or with the data source. A reload empties the map, reads the page count again and goes through
 * the same marking step.
 */
#include "ZadiviDav/Views/Media/CustomViewer.h"

#include <algorithm>
#include <cmath>

#include "UI/Image.h"
#include "UI/ImageView.h"

CustomViewer::CustomViewer(const ui::Rect& frame, int pageIndex, CustomViewerDataSource* dataSource,
                           CustomViewerDelegate* delegate)
    : ui::View(frame), dataSource_(dataSource), customDelegate_(delegate) {
    // Without a data source the count is 0, so each index is out of range and no page is laid.
    totalPage_ = dataSource_ ? dataSource_->numOfPages(*this) : 0;
    scrollView_ = std::make_shared<ui::ScrollView>(bounds());
    scrollView_->pagingEnabled = true;
    scrollView_->setContentSize({frame.width() * totalPage_, frame.height()});
    scrollView_->showsHorizontalScrollIndicator = false;
    scrollView_->showsVerticalScrollIndicator = false;
    scrollView_->setDelegate(this);
    addSubview(scrollView_);
    if (customDelegate_) customDelegate_->addGesture(*scrollView_);
    scrollView_->setContentOffset({pageIndex * kPageWidth, 0}, false);
    currentPageIndex_ = pageIndex;
}

// The scroll view is shared and can outlive this object, so its plain pointer back is cleared.
CustomViewer::~CustomViewer() { scrollView_->setDelegate(nullptr); }

ui::View* CustomViewer::laidPage(int index) const {
    auto it = loadDonePage_.find(index);
    return it == loadDonePage_.end() ? nullptr : it->second.get();
}

void CustomViewer::setPageIndexNeedLoad(int index) {
    // Repeating the current mark does nothing, which keeps the many scroll events within one page
    // cheap.
    if (index < 0 || index >= totalPage_ || index == pageIndexNeedLoad_) return;
    pageIndexNeedLoad_ = index;
    // Runs before the laying loop, so that views freed here can serve the pages laid next.
    addReuseView(index);
    // The upper bound is exclusive: index 5 lays 4 and 5, and index 0 lays just 0. Page 6 follows
    // when a swipe marks it.
    for (int i = std::max(index - 1, 0); i < std::min(index + 1, totalPage_); ++i)
        if (!loadDonePage_.count(i)) addToScrollview(i);
}

void CustomViewer::addReuseView(int index) {
    for (auto it = loadDonePage_.begin(); it != loadDonePage_.end();) {
        // Keeps index - 1 to index + 1, so for index 5 pages 4, 5 and 6 stay if they are laid.
        if (it->first < index - 1 || it->first > index + 1) {
            it->second->removeFromSuperview();
            reuseViews_.push_back(std::move(it->second));
            it = loadDonePage_.erase(it);
        } else {
            ++it;
        }
    }
}

std::shared_ptr<ui::View> CustomViewer::getReuseView() {
    if (reuseViews_.empty()) return nullptr;
    auto v = std::move(reuseViews_.front());
    reuseViews_.pop_front();
    return v;
}

void CustomViewer::addToScrollview(int index) {
    if (index < 0 || index >= totalPage_ || !dataSource_) return;
    // The reused view leaves the list before the call, and the data source gets it with its old
    // content. If no page comes back, the index stays unlaid and a later mark near it asks again.
    auto page = dataSource_->loadPageAtIndex(index, getReuseView());
    if (!page) return;
    const ui::Rect s = scrollView_->frame();
    page->setFrame(ui::Rect(index * s.width(), 0, s.width(), s.height()));
    loadDonePage_[index] = page;
    scrollView_->addSubview(page);
}

void CustomViewer::scrollViewDidScroll(ui::ScrollView& scrollView) {
    const double width = scrollView.frame().width();
    if (width <= 0) return;
    const double x = scrollView.contentOffset().x;
    // Rounds towards zero: at width 320, x 1030 gives page 3, and a pull to -50 before the first
    // page still gives 0.
    const int current = int(x / width);
    currentPageIndex_ = current;
    // Compared with the mark before this scroll can change it: 1 means the page at the left edge
    // lies before the marked one.
    swipDir_ = current < pageIndexNeedLoad_ ? 1 : 0;
    if (customDelegate_) customDelegate_->setPageTitle(current);
    // With 320 wide pages, page 3 marks page 4 from x 1024 on. Swiping back works too: at x 950
    // the page is 2, so 3 is marked and page 2 is laid as its neighbour. Past the last page the
    // mark is out of range and ignored.
    if (x >= (current + startReadContent_) * width) setPageIndexNeedLoad(current + 1);
}

void CustomViewer::reloadDataWithCurrentPageIndex(int index) {
    // The views are moved out and leave null entries behind, so the map is cleared right after the
    // loop.
    for (auto& [i, page] : loadDonePage_) {
        page->removeFromSuperview();
        reuseViews_.push_back(std::move(page));
    }
    loadDonePage_.clear();
    totalPage_ = dataSource_ ? dataSource_->numOfPages(*this) : 0;
    const ui::Rect f = scrollView_->frame();
    scrollView_->setContentSize({f.width() * totalPage_, f.height()});
    // When the last page went, the new last page is the one shown, and so the one laid: marking
    // the page that no longer exists would leave the shown page blank.
    const int shown = index == totalPage_ ? index - 1 : index;
    currentPageIndex_ = -1;
    // Without this reset, a reload on the page already marked would return early from
    // setPageIndexNeedLoad and lay nothing.
    pageIndexNeedLoad_ = -1;
    currentPageIndex_ = shown;
    setPageIndexNeedLoad(shown);
    scrollView_->setContentOffset({f.width() * shown, 0}, true);
}

void CustomViewer::resetScrollView(int index) {
    // Uses the page count last read; a changed count is picked up by a reload, not here.
    scrollView_->setFrame(bounds());
    const ui::Rect f = scrollView_->frame();
    scrollView_->setContentSize({f.width() * totalPage_, f.height()});
    ui::View::animate(0.5, [this, index] { scrollView_->setContentOffset({index * kPageWidth, 0}); });
}

void CustomViewer::setContent(std::shared_ptr<const ui::Image> content, int index) {
    // The cast gives null for an unlaid page as well as for a view that is not a ViewerCell, so a
    // late picture is dropped in both cases.
    if (auto* cell = dynamic_cast<ViewerCell*>(laidPage(index))) cell->setContent(std::move(content));
}

ImageViewer::ImageViewer(const ui::Rect& frame, int pageIndex, CustomViewerDataSource* dataSource, CustomViewerDelegate* delegate)
    : CustomViewer(frame, pageIndex, dataSource, delegate) {
    setBackgroundColor(ui::Color::black());
}

ViewerCell::ViewerCell(const ui::Rect& frame) : ui::View(frame) {
    imgLoadingView_ = std::make_shared<ui::ImageView>(bounds());
    imgLoadingView_->setImage(ui::Image::imageFromBundleFile("loading.jpg"));
    imgLoadingView_->setAutoresizingMask(ui::FlexibleWidth | ui::FlexibleHeight);
    imgLoadingView_->setHidden(true);
    addSubview(imgLoadingView_);
}

void ViewerCell::setContent(std::shared_ptr<const ui::Image> content) { imgLoadingView_->setHidden(content != nullptr); }

ImageViewerCell::ImageViewerCell(const ui::Rect& frame) : ViewerCell(frame) {
    setBackgroundColor(ui::Color::black());
    scroll_ = std::make_shared<ui::ScrollView>(bounds());
    scroll_->setAutoresizingMask(ui::FlexibleWidth | ui::FlexibleHeight);
    scroll_->setDelegate(this);
    scroll_->setMinimumZoomScale(1.0);
    scroll_->setMaximumZoomScale(1.5);
    imgvContent_ = std::make_shared<ui::ImageView>(bounds());
    imgvContent_->setAutoresizingMask(ui::FlexibleWidth | ui::FlexibleHeight);
    imgvContent_->setContentMode(ui::ContentMode::ScaleAspectFit);
    imgvContent_->setBackgroundColor(ui::Color::black());
    imgvContent_->setUserInteractionEnabled(true);
    scroll_->addSubview(imgvContent_);
    addSubview(scroll_);
}

// The scroll view can be held elsewhere too, so it must not keep a pointer to a destroyed page.
ImageViewerCell::~ImageViewerCell() { scroll_->setDelegate(nullptr); }

void ImageViewerCell::setContent(std::shared_ptr<const ui::Image> content) {
    // Uses the pointer before it is moved into the base call, which sets the loading picture's
    // visibility. Null content clears the old photo of a reused page.
    imgvContent_->setImage(content);
    ViewerCell::setContent(std::move(content));
}

// The scroll view scales the view returned here, so a pinch enlarges the photo.
std::shared_ptr<ui::View> ImageViewerCell::viewForZoomingInScrollView(ui::ScrollView&) { return imgvContent_; }
