#include "UI/PickerView.h"

#include <algorithm>
#include <cmath>

#include "UI/Label.h"
#include "UI/Painter.h"

namespace ui {

namespace {
constexpr double kRowHeight = 44;
constexpr double kPickerMargin = 9;
}  // namespace

PickerView::PickerView() : PickerView(Rect(0, 0, 320, 216)) {}

PickerView::PickerView(const Rect& frame) : View(frame) {
    setBackgroundColor(Color::white(0.95));
    setClipsToBounds(true);
}

int PickerView::numberOfRowsInComponent(int c) const {
    return c >= 0 && c < numberOfComponents() ? components_[std::size_t(c)].rows : 0;
}

int PickerView::selectedRowInComponent(int c) const {
    if (c < 0 || c >= numberOfComponents() || components_[std::size_t(c)].rows == 0) return -1;
    return components_[std::size_t(c)].selected;
}

double PickerView::rowHeight(int c) const {
    if (delegate_)
        if (auto h = const_cast<PickerViewDelegate*>(delegate_)->rowHeightForComponent(const_cast<PickerView&>(*this), c))
            return std::max(1.0, *h);
    return kRowHeight;
}

Rect PickerView::componentRect(int c) const {
    double inner = bounds().width() - 2 * kPickerMargin;
    int n = numberOfComponents();
    std::vector<double> widths(std::size_t(n), n > 0 ? inner / n : 0);
    if (delegate_) {
        double asked = 0;
        int unasked = 0;
        for (int i = 0; i < n; ++i) {
            auto w = const_cast<PickerViewDelegate*>(delegate_)->widthForComponent(const_cast<PickerView&>(*this), i);
            if (w) widths[std::size_t(i)] = *w, asked += *w;
            else widths[std::size_t(i)] = -1, ++unasked;
        }
        for (auto& w : widths)
            if (w < 0) w = unasked ? std::max(0.0, inner - asked) / unasked : 0;
    }
    double x = kPickerMargin;
    for (int i = 0; i < c; ++i) x += widths[std::size_t(i)];
    return Rect(x, 0, widths[std::size_t(c)], bounds().height());
}

Size PickerView::rowSizeForComponent(int c) const {
    if (c < 0 || c >= numberOfComponents()) return {};
    return {componentRect(c).width(), rowHeight(c)};
}

void PickerView::reloadAllComponents() {
    int n = dataSource_ ? std::max(0, dataSource_->numberOfComponentsInPickerView(*this)) : 0;
    for (auto& comp : components_)
        for (auto& [row, v] : comp.shown) v->removeFromSuperview();
    components_.resize(std::size_t(n));
    for (int c = 0; c < n; ++c) reloadComponent(c);
}

void PickerView::reloadComponent(int c) {
    if (c < 0 || c >= numberOfComponents()) return;
    Component& comp = components_[std::size_t(c)];
    comp.rows = std::max(0, dataSource_->numberOfRowsInComponent(*this, c));
    comp.selected = std::clamp(comp.selected, 0, std::max(0, comp.rows - 1));
    rebuild(c);
}

void PickerView::selectRow(int row, int c, bool) {
    if (c < 0 || c >= numberOfComponents()) return;
    Component& comp = components_[std::size_t(c)];
    if (comp.rows == 0) return;
    comp.selected = std::clamp(row, 0, comp.rows - 1);
    rebuild(c);
}

void PickerView::userSelectRow(int row, int c) {
    if (c < 0 || c >= numberOfComponents() || components_[std::size_t(c)].rows == 0) return;
    row = std::clamp(row, 0, components_[std::size_t(c)].rows - 1);
    selectRow(row, c, true);
    if (delegate_) delegate_->didSelectRow(*this, row, c);
}

View* PickerView::viewForRow(int row, int c) const {
    if (c < 0 || c >= numberOfComponents()) return nullptr;
    for (auto& [r, v] : components_[std::size_t(c)].shown)
        if (r == row) return v.get();
    return nullptr;
}

void PickerView::rebuild(int c) {
    Component& comp = components_[std::size_t(c)];
    std::vector<std::pair<int, std::shared_ptr<View>>> old = std::move(comp.shown);
    comp.shown.clear();
    for (auto& [row, v] : old) v->removeFromSuperview();
    double h = rowHeight(c);
    int around = int(std::ceil((bounds().height() / 2 - h / 2) / h));
    for (int row = comp.selected - around; row <= comp.selected + around; ++row) {
        if (row < 0 || row >= comp.rows) continue;
        std::shared_ptr<View> reusing;
        for (auto& [r, v] : old)
            if (r == row) reusing = v;
        std::shared_ptr<View> v = delegate_ ? delegate_->viewForRow(*this, row, c, reusing) : nullptr;
        if (!v) {
            auto label = std::make_shared<Label>();
            label->setFont(Font::boldSystemFontOfSize(20));
            label->setTextAlignment(TextAlignment::Center);
            label->setBackgroundColor(Color::clear());
            if (delegate_)
                if (auto t = delegate_->titleForRow(*this, row, c)) label->setText(*t);
            if (row != comp.selected) label->setTextColor(Color::gray());
            v = label;
        }
        addSubview(v);
        comp.shown.emplace_back(row, v);
    }
    setNeedsLayout();
}

void PickerView::layoutSubviews() {
    for (int c = 0; c < numberOfComponents(); ++c) {
        Rect r = componentRect(c);
        double h = rowHeight(c);
        double middle = (r.height() - h) / 2;
        Component& comp = components_[std::size_t(c)];
        for (auto& [row, v] : comp.shown) {
            double y = middle + (row - comp.selected) * h;
            if (dynamic_cast<Label*>(v.get())) v->setFrame(Rect(r.x() + 4, y, std::max(0.0, r.width() - 8), h));
            else v->setCenter({r.midX(), y + h / 2});
        }
    }
}

void PickerView::drawRect(Painter& p, const Rect& r) {
    // Each wheel's face, and the band across the middle.
    for (int c = 0; c < numberOfComponents(); ++c) {
        Rect cr = componentRect(c).insetBy(2, 0);
        p.setFillColor(Color::whiteColor());
        p.fillRect(cr);
    }
    double h = numberOfComponents() > 0 ? rowHeight(0) : kRowHeight;
    Rect band(r.minX(), (bounds().height() - h) / 2, r.width(), h);
    p.setFillColor(Color(0.55, 0.6, 0.8, showsSelectionIndicator ? 0.35 : 0.15));
    p.fillRect(band);
}

void PickerView::touchesBegan(const TouchSet& touches, const Event&) {
    if (!touches.empty()) touchStart_ = touches.front()->locationInView(this);
}

void PickerView::touchesEnded(const TouchSet& touches, const Event&) {
    if (touches.empty()) return;
    Point end = touches.front()->locationInView(this);
    int c = -1;
    for (int i = 0; i < numberOfComponents(); ++i)
        if (componentRect(i).contains({touchStart_.x, std::clamp(touchStart_.y, 0.0, bounds().height() - 1)})) c = i;
    if (c < 0) return;
    double h = rowHeight(c);
    double dy = end.y - touchStart_.y;
    int selected = components_[std::size_t(c)].selected;
    if (std::fabs(dy) > 10) {
        int target = selected - int(std::lround(dy / h));  // dragging up brings later rows to the band
        if (target != selected) userSelectRow(target, c);
        return;
    }
    // A tap turns the wheel to the row tapped; the row already in the band, or a place where the
    // wheel has no row, changes nothing and tells the delegate nothing, as on the phone.
    double middle = bounds().height() / 2;
    int target = selected + int(std::floor((end.y - (middle - h / 2)) / h));
    if (target != selected && target >= 0 && target < components_[std::size_t(c)].rows) userSelectRow(target, c);
}

}  // namespace ui
