#pragma once
// The paging view under the vault's full-screen viewer: a horizontal paging scroll view that asks
// its data source for page views only around the page in view (the page before it and itself, the
// page after it once a swipe passes a fifth of a page), puts pages that drift further away into a
// reuse list and hands them back for the next pages, oldest first. At most three pages are laid at
// a time, so an album of hundreds of photos costs a few image views.
//
// ImageViewer is its black-backed variant for photos; ViewerCell and ImageViewerCell are the page
// views (a loading picture, and a zoomable picture over it).
#include <deque>
#include <map>
#include <memory>
#include <string>

#include "UI/ScrollView.h"
#include "UI/View.h"

namespace ui {
class Image;
class ImageView;
}  // namespace ui

class CustomViewer;

class CustomViewerDataSource {
public:
    virtual ~CustomViewerDataSource() = default;
    virtual int numOfPages(CustomViewer& viewer) = 0;
    // The page view to show for `index`; `reuseView` is a page view set aside earlier, or null.
    virtual std::shared_ptr<ui::View> loadPageAtIndex(int index, std::shared_ptr<ui::View> reuseView) = 0;
};

class CustomViewerDelegate {
public:
    virtual ~CustomViewerDelegate() = default;
    // The delegate attaches its tap and other recognisers to the scroll view.
    virtual void addGesture(ui::ScrollView& scrollView) = 0;
    // The page under the viewer's left edge, on every scroll.
    virtual void setPageTitle(int currentPageIndex) = 0;
};

class CustomViewer : public ui::View, public ui::ScrollViewDelegate {
public:
    // The screen's width: start offsets and refits move by it.
    static constexpr double kPageWidth = 320;

    // Loads no page: the owner calls setPageIndexNeedLoad with the first one.
    CustomViewer(const ui::Rect& frame, int pageIndex, CustomViewerDataSource* dataSource, CustomViewerDelegate* delegate);
    ~CustomViewer() override;
    std::string className() const override { return "CustomViewer"; }

    // Marks a page for loading and lays what is missing around it.
    void setPageIndexNeedLoad(int index);
    // Drops every page, asks for the count again and shows `index` (the new last page when the
    // last one was removed).
    void reloadDataWithCurrentPageIndex(int index);
    // Refits the scroll view after the page count changed and moves to `index` with an animation.
    void resetScrollView(int index);
    // Hands a background load's picture to the page laid for `index` (a ViewerCell); nothing when it is not laid
    // (any more).
    void setContent(std::shared_ptr<const ui::Image> content, int index);
    int getTotalPage() const { return totalPage_; }

    int currentPageIndex() const { return currentPageIndex_; }
    int pageIndexNeedLoad() const { return pageIndexNeedLoad_; }
    double startReadContent() const { return startReadContent_; }
    int swipDir() const { return swipDir_; }
    ui::ScrollView& scrollView() const { return *scrollView_; }
    // The page view laid for `index`, or null.
    ui::View* laidPage(int index) const;
    std::size_t laidPageCount() const { return loadDonePage_.size(); }
    std::size_t reusePageCount() const { return reuseViews_.size(); }

    void scrollViewDidScroll(ui::ScrollView& scrollView) override;

private:
    std::shared_ptr<ui::View> getReuseView();
    void addReuseView(int index);
    void addToScrollview(int index);

    std::map<int, std::shared_ptr<ui::View>> loadDonePage_;
    std::deque<std::shared_ptr<ui::View>> reuseViews_;
    std::shared_ptr<ui::ScrollView> scrollView_;
    CustomViewerDataSource* dataSource_;
    CustomViewerDelegate* customDelegate_;
    double startReadContent_ = 0.2;
    int totalPage_ = 0;
    int pageIndexNeedLoad_ = -1;
    int currentPageIndex_ = 0;
    int swipDir_ = 0;
};

class ImageViewer : public CustomViewer {
public:
    ImageViewer(const ui::Rect& frame, int pageIndex, CustomViewerDataSource* dataSource, CustomViewerDelegate* delegate);
    std::string className() const override { return "ImageViewer"; }
};

// A page: the bundle's loading picture, shown until the page has its content.
class ViewerCell : public ui::View {
public:
    explicit ViewerCell(const ui::Rect& frame);
    std::string className() const override { return "ViewerCell"; }
    ui::ImageView& imgLoadingView() const { return *imgLoadingView_; }
    // Hides the loading picture when there is content, shows it when there is none.
    virtual void setContent(std::shared_ptr<const ui::Image> content);

private:
    std::shared_ptr<ui::ImageView> imgLoadingView_;
};

// A photo page: the picture fitted on black in a scroll view that zooms from 1 to 1.5.
class ImageViewerCell : public ViewerCell, public ui::ScrollViewDelegate {
public:
    explicit ImageViewerCell(const ui::Rect& frame);
    ~ImageViewerCell() override;
    std::string className() const override { return "ImageViewerCell"; }
    ui::ImageView& imgvContent() const { return *imgvContent_; }
    ui::ScrollView& scroll() const { return *scroll_; }
    void setContent(std::shared_ptr<const ui::Image> content) override;
    std::shared_ptr<ui::View> viewForZoomingInScrollView(ui::ScrollView&) override;

private:
    std::shared_ptr<ui::ScrollView> scroll_;
    std::shared_ptr<ui::ImageView> imgvContent_;
};
