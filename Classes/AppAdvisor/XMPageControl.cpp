#include "AppAdvisor/XMPageControl.h"

#include "UI/Image.h"
#include "UI/Painter.h"

XMPageControl::XMPageControl(const ui::Rect& frame) : ui::PageControl(frame) {
    activeImage_ = ui::Image::imageNamed("meiri_pagecontrol_click.png");
    inactiveImage_ = ui::Image::imageNamed("meiri_pagecontrol_normal.png");
    setBackgroundColor(ui::Color::clear());
}

void XMPageControl::updateDots() { setNeedsDisplay(); }

void XMPageControl::setCurrentPage(int page) {
    ui::PageControl::setCurrentPage(page);
    updateDots();
}

void XMPageControl::drawRect(ui::Painter& p, const ui::Rect& r) {
    const int pages = numberOfPages();
    if (pages <= 0 || (hidesForSinglePage && pages == 1)) return;
    const ui::Size s = sizeForNumberOfPages(pages);
    const double step = pages > 1 ? (s.width - 6) / (pages - 1) : 0;
    const double x0 = r.x() + (r.width() - s.width) / 2 + 3;
    for (int i = 0; i < pages; ++i) {
        const auto& image = i == currentPage() ? activeImage_ : inactiveImage_;
        const ui::Size is = image->size();
        p.drawImage(*image, ui::Rect(x0 + i * step - is.width / 2, r.midY() - is.height / 2, is.width, is.height));
    }
}
