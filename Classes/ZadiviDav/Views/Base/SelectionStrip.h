#pragma once
// The strip above a vault list's bottom bar that counts the items, or the selection while
// editing: the bundle's strip picture across the view, transparent until the list shows it, with
// a centred white label.
#include <memory>

namespace ui {
class ImageView;
class Label;
}  // namespace ui

struct SelectionStrip {
    static constexpr double kHeight = 24;
    std::shared_ptr<ui::ImageView> strip;
    std::shared_ptr<ui::Label> label;
};

// The strip for a view `viewHeight` points high: 320 wide, on top of the 49-point bottom bar,
// following the view's bottom edge.
SelectionStrip makeSelectionStrip(double viewHeight);
