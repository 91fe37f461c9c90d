/*
 * Hands a finished touch to the tap delegate when one is set, and otherwise to the base view's own
 * handling.
 */
#include "Scanner/YKTapableView.h"

YKTapableView::YKTapableView(const ui::Rect& frame) : ui::View(frame) {
    setAutoresizingMask(ui::FlexibleWidth | ui::FlexibleHeight);
    setUserInteractionEnabled(true);
}

void YKTapableView::touchesEnded(const ui::TouchSet& touches, const ui::Event& event) {
    if (tapDelegate_)
        tapDelegate_->didTapped();
    else
        ui::View::touchesEnded(touches, event);
}
