#pragma once
// A view that reports a touch that ends on it; it stretches with its superview.
#include "UI/View.h"

class YKTapableDelegate {
public:
    virtual ~YKTapableDelegate() = default;
    virtual void didTapped() = 0;
};

class YKTapableView : public ui::View {
public:
    explicit YKTapableView(const ui::Rect& frame);
    std::string className() const override { return "YKTapableView"; }

    YKTapableDelegate* tapDelegate() const { return tapDelegate_; }
    void setTapDelegate(YKTapableDelegate* d) { tapDelegate_ = d; }  // not owned

    void touchesEnded(const ui::TouchSet& touches, const ui::Event& event) override;

private:
    YKTapableDelegate* tapDelegate_ = nullptr;
};
