#pragma once
// Page dots; a tap on the right half goes one page on, on the left half one back, and sends
// value-changed when the page changed.
#include "UI/Control.h"

namespace ui {

class PageControl : public Control {
public:
    PageControl();
    explicit PageControl(const Rect& frame);
    std::string className() const override { return "PageControl"; }
    std::string displayText() const override;

    int numberOfPages() const { return pages_; }
    void setNumberOfPages(int n);
    int currentPage() const { return current_; }
    void setCurrentPage(int p);  // clamped; sends nothing
    bool hidesForSinglePage = false;
    // With deferred updates the dots show the old page until updateCurrentPageDisplay.
    bool defersCurrentPageDisplay = false;
    void updateCurrentPageDisplay();
    Color pageIndicatorTintColor = Color(1, 1, 1, 0.3);
    Color currentPageIndicatorTintColor = Color::whiteColor();

    Size sizeForNumberOfPages(int pages) const;
    void endTracking(const Touch* touch, const Event* event) override;
    void drawRect(Painter& painter, const Rect& rect) override;

private:
    int pages_ = 0, current_ = 0, displayed_ = 0;
};

}  // namespace ui
