#pragma once
// The page number of the home panel: a round badge "n/t" that flips to the next number.
#include <memory>

#include "UI/View.h"

class SinglePageNumberView : public ui::View {
public:
    explicit SinglePageNumberView(const ui::Rect& frame);
    std::string className() const override { return "SinglePageNumberView"; }
    std::string displayText() const override;
    int number() const { return number_; }
    void setNumber(int n) { number_ = n; }
    int total() const { return total_; }
    void setTotal(int t) { total_ = t; }
    void drawRect(ui::Painter& painter, const ui::Rect& rect) override;

private:
    int number_ = 0, total_ = 0;
};

class PageNumberView : public ui::View {
public:
    explicit PageNumberView(const ui::Rect& frame);
    std::string className() const override { return "PageNumberView"; }

    void setCurNumber(int number, int total);
    int getCurNumber() const;
    // Flips (from the left or the right) to the other badge showing number and total.
    void animateToNumber(int number, int total, bool turnLeft);
    SinglePageNumberView& shown() const { return *shown_; }

private:
    std::shared_ptr<SinglePageNumberView> first_, second_, shown_;
};
