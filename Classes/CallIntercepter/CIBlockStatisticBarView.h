#pragma once
// The history screen's statistics bar, 320 x 80: four counters (all, black list, stranger,
// contact), each a button whose tag (2000 to 2003) the delegate hears when it is tapped.
#include <array>
#include <memory>

#include "UI/View.h"

namespace ui {
class Button;
class Label;
}  // namespace ui
class CIBlockStatisticBarView;

class CIBlockStatisticBarViewDelegate {
public:
    virtual ~CIBlockStatisticBarViewDelegate() = default;
    virtual void blockStatisticBarTappedAtIndex(CIBlockStatisticBarView& bar, int tag) = 0;
};

class CIBlockStatisticBarView : public ui::View {
public:
    enum Tag { kAll = 2000, kBlack = 2001, kStranger = 2002, kContact = 2003 };

    CIBlockStatisticBarView();  // (0, 0, 320, 80)
    explicit CIBlockStatisticBarView(const ui::Rect& frame);
    std::string className() const override { return "CIBlockStatisticBarView"; }

    // Setting a count also writes its label.
    unsigned timesOfAll() const { return times_[0]; }
    unsigned timesOfBlack() const { return times_[1]; }
    unsigned timesOfStranger() const { return times_[2]; }
    unsigned timesOfContact() const { return times_[3]; }
    void setTimesOfAll(unsigned n) { setTimes(0, n); }
    void setTimesOfBlack(unsigned n) { setTimes(1, n); }
    void setTimesOfStranger(unsigned n) { setTimes(2, n); }
    void setTimesOfContact(unsigned n) { setTimes(3, n); }

    CIBlockStatisticBarViewDelegate* delegate() const { return delegate_; }
    void setDelegate(CIBlockStatisticBarViewDelegate* d) { delegate_ = d; }  // not owned

    ui::Button& button(int tag) const { return *buttons_.at(std::size_t(tag - kAll)); }
    ui::Label& countLabel(int tag) const { return *counts_.at(std::size_t(tag - kAll)); }
    void btnTapped(ui::Button& button);
    void drawRect(ui::Painter& painter, const ui::Rect& rect) override;

private:
    void setTimes(std::size_t i, unsigned n);
    std::array<std::shared_ptr<ui::Button>, 4> buttons_;
    std::array<std::shared_ptr<ui::Label>, 4> counts_;
    std::array<unsigned, 4> times_{};
    CIBlockStatisticBarViewDelegate* delegate_ = nullptr;
};
