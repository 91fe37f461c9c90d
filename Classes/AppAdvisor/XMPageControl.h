#pragma once
// The daily list's page control: the platform's page dots drawn with two pictures, the current
// page's and the others'.
#include <memory>

#include "UI/PageControl.h"

namespace ui {
class Image;
}

class XMPageControl : public ui::PageControl {
public:
    explicit XMPageControl(const ui::Rect& frame);
    std::string className() const override { return "XMPageControl"; }

    // Gives each dot its picture.
    void updateDots();
    // Sets the page, then redraws the dots.
    void setCurrentPage(int page);
    void drawRect(ui::Painter& painter, const ui::Rect& rect) override;

private:
    std::shared_ptr<const ui::Image> activeImage_, inactiveImage_;
};
