#pragma once
// Page dots drawn with two images; a tap in the right half steps one page on, in the left half one
// page back, and tells the target when the page changed.
#include <functional>
#include <memory>

#include "UI/View.h"

namespace ui {
class Image;
class ImageView;
}  // namespace ui

class CustomPageControl : public ui::View {
public:
    explicit CustomPageControl(const ui::Rect& frame);
    std::string className() const override { return "CustomPageControl"; }

    int currentPage() const { return currentPage_; }
    void setCurrentPage(int page);
    int numberOfPages() const { return numberOfPages_; }
    void setNumberOfPages(int pages);
    // Never set (0) reads as 12, which is then kept.
    double spaceBetweenDots();
    void setSpaceBetweenDots(double space);
    std::shared_ptr<const ui::Image> imagePageStateNormal() const { return imagePageStateNormal_; }
    std::shared_ptr<const ui::Image> imagePageStateHighlighted() const { return imagePageStateHighlighted_; }
    void setPageStateNormal(std::shared_ptr<const ui::Image> image);
    void setPageStateHighlighted(std::shared_ptr<const ui::Image> image);

    void adjustSelfView();
    void updateDots();
    void addTarget(std::function<void()> action) { action_ = std::move(action); }

    void touchesBegan(const ui::TouchSet& touches, const ui::Event& event) override;
    void dispatchFirstTouchAtPoint(ui::Point point);

private:
    std::shared_ptr<const ui::Image> imagePageStateNormal_, imagePageStateHighlighted_;
    int currentPage_ = 0;
    int numberOfPages_ = 0;
    double spaceBetweenDots_ = 0;
    std::function<void()> action_;
};
