/*
 * Declares a view of fixed size that is given only an origin and keeps each text next to the label
 * showing it.
 */
#pragma once
// The memory accelerator's title and description while it scans and cleans.
#include <memory>
#include <string>

#include "UI/View.h"

namespace ui {
class Label;
}

class MMIndicatorTextView : public ui::View {
public:
    static constexpr double kWidth = 170, kHeight = 110;

    explicit MMIndicatorTextView(ui::Point origin);
    std::string className() const override { return "MMIndicatorTextView"; }

    const std::string& strTitle() const { return strTitle_; }
    const std::string& strDesc() const { return strDesc_; }
    void setStrTitle(const std::string& title);
    void setStrDesc(const std::string& desc);
    // Fills in title and description together, so strTitle() and strDesc() return the composed
    // texts afterwards.
    void setIntPercent(int percent);

private:
    std::string strTitle_, strDesc_;
    std::shared_ptr<ui::Label> lblTitle_, lblDescription_;
};
