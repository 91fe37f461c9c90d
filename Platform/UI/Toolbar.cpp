#include "UI/Toolbar.h"

#include <algorithm>
#include <cmath>

#include "UI/Image.h"
#include "UI/Painter.h"

namespace ui {

Toolbar::Toolbar() : Toolbar(Rect(0, 0, 320, 44)) {}

Toolbar::Toolbar(const Rect& frame) : View(frame) {}

void Toolbar::setItems(std::vector<std::shared_ptr<BarButtonItem>> items, bool) {
    for (auto& v : shown_) v->removeFromSuperview();
    shown_.clear();
    items_ = std::move(items);
    for (auto& item : items_)
        if (auto v = item ? item->view() : nullptr) {
            addSubview(v);
            shown_.push_back(v);
        }
    setNeedsLayout();
}

void Toolbar::layoutSubviews() {
    Rect b = bounds();
    constexpr double margin = 6, gap = 10;
    double fixed = 0;
    int flexible = 0, count = 0;
    for (auto& item : items_) {
        if (!item) continue;
        ++count;
        if (item->isFlexibleSpace()) ++flexible;
        else if (item->isFixedSpace()) fixed += item->width;
        else if (auto v = item->view()) fixed += item->width > 0 ? item->width : v->frame().width();
    }
    double spare = std::max(0.0, b.width() - 2 * margin - fixed - gap * std::max(0, count - 1));
    // Without flexible space the items sit from the left; with it, it takes the rest.
    double flex = flexible > 0 ? spare / flexible : 0;
    double x = margin;
    for (auto& item : items_) {
        if (!item) continue;
        if (item->isFlexibleSpace()) {
            x += flex + gap;
            continue;
        }
        if (item->isFixedSpace()) {
            x += item->width + gap;
            continue;
        }
        auto v = item->view();
        if (!v) continue;
        Size s = v->frame().size;
        if (item->width > 0) s.width = item->width;
        v->setFrame(Rect(x, std::floor((b.height() - s.height) / 2), s.width, s.height));
        x += s.width + gap;
    }
}

void paintBarBackground(Painter& p, const Rect& r, BarStyle style, const Color& tint, const Image* image) {
    if (image) {
        p.drawImage(*image, r);
        return;
    }
    Color base = !tint.isClear() ? tint
                 : style == BarStyle::Default ? Color(0.43, 0.52, 0.64)
                                              : Color::white(0.1, style == BarStyle::BlackTranslucent ? 0.7 : 1);
    Color top(std::min(1.0, base.r() + 0.15), std::min(1.0, base.g() + 0.15), std::min(1.0, base.b() + 0.15), base.a());
    p.save();
    p.clipToRect(r);
    p.drawLinearGradient({top, base}, {0, 1}, {r.midX(), r.minY()}, {r.midX(), r.maxY()});
    p.restore();
}

void Toolbar::drawRect(Painter& p, const Rect& r) { paintBarBackground(p, r, barStyle, tintColor, backgroundImage.get()); }

}  // namespace ui
