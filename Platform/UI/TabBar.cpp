#include "UI/TabBar.h"

#include <algorithm>
#include <cmath>

#include "UI/Image.h"
#include "UI/Painter.h"
#include "UI/Text.h"

namespace ui {

namespace {
// One item's button: its image over its title, lit when selected, with a red badge.
class TabBarButton : public Control {
public:
    TabBarButton(TabBar* bar, TabBarItem* item) : bar_(bar), item_(item) {
        setOpaque(false);
        addTarget(this, [this] { bar_->userSelect(item_); }, ControlEventTouchUpInside);
    }
    std::string className() const override { return "TabBarButton"; }
    std::string displayText() const override { return item_->title(); }
    void drawRect(Painter& p, const Rect& r) override {
        bool lit = bar_->selectedItem() == item_;
        if (lit) {
            p.setFillColor(Color::white(1, 0.15));
            p.beginPath();
            p.addRoundedRect(r.insetBy(2, 2), 4);
            p.fillPath();
        }
        Color tint = lit ? Color(0.3, 0.6, 1) : Color::white(0.6);
        if (auto img = item_->image()) {
            Size s = img->size();
            p.drawImage(*img, Rect(r.midX() - s.width / 2, 4, s.width, s.height), item_->isEnabled() ? 1 : 0.4);
        }
        p.setFillColor(tint);
        Font f = Font::boldSystemFontOfSize(10);
        Size ts = sizeWithFont(item_->title(), f);
        p.drawText(item_->title(), Point{r.midX() - ts.width / 2, r.maxY() - ts.height - 2}, f);
        if (!item_->badgeValue().empty()) {
            Font bf = Font::boldSystemFontOfSize(12);
            Size bs = sizeWithFont(item_->badgeValue(), bf);
            Rect badge(r.maxX() - bs.width - 16, 1, bs.width + 12, 18);
            p.setFillColor(Color::red());
            p.beginPath();
            p.addRoundedRect(badge, 9);
            p.fillPath();
            p.setFillColor(Color::whiteColor());
            p.drawText(item_->badgeValue(), Point{badge.x() + 6, badge.y() + (18 - bs.height) / 2}, bf);
        }
    }

private:
    TabBar* bar_;
    TabBarItem* item_;
};
}  // namespace

void TabBarItem::changed() {
    if (bar_) bar_->itemChanged();
}
void TabBarItem::setTitle(const std::string& t) { title_ = t, changed(); }
void TabBarItem::setImage(std::shared_ptr<const Image> i) { image_ = std::move(i), changed(); }
void TabBarItem::setBadgeValue(const std::string& b) { badge_ = b, changed(); }
void TabBarItem::setEnabled(bool e) { enabled_ = e, changed(); }

TabBar::TabBar() : TabBar(Rect(0, 0, 320, 49)) {}

TabBar::TabBar(const Rect& frame) : View(frame) {}

TabBar::~TabBar() {
    for (auto& item : items_)
        if (item->bar_ == this) item->bar_ = nullptr;
}

void TabBar::setItems(std::vector<std::shared_ptr<TabBarItem>> items, bool) {
    for (auto& item : items_) item->bar_ = nullptr;
    items_.clear();
    for (auto& item : items)
        if (item) item->bar_ = this, items_.push_back(item);
    if (selected_ && std::none_of(items_.begin(), items_.end(), [&](auto& i) { return i.get() == selected_; }))
        selected_ = nullptr;
    rebuild();
}

void TabBar::rebuild() {
    for (auto& b : buttons_) b->removeFromSuperview();
    buttons_.clear();
    for (auto& item : items_) {
        auto b = std::make_shared<TabBarButton>(this, item.get());
        b->setEnabled(item->isEnabled());
        addSubview(b);
        buttons_.push_back(b);
    }
    setNeedsLayout();
    setNeedsDisplay();
}

void TabBar::itemChanged() {
    for (std::size_t i = 0; i < buttons_.size() && i < items_.size(); ++i) {
        buttons_[i]->setEnabled(items_[i]->isEnabled());
        buttons_[i]->setNeedsDisplay();
    }
}

void TabBar::setSelectedItem(TabBarItem* item) {
    selected_ = item;
    for (auto& b : buttons_) b->setNeedsDisplay();
}

void TabBar::userSelect(TabBarItem* item) {
    if (!item || !item->isEnabled()) return;
    setSelectedItem(item);
    if (delegate) delegate->didSelectItem(*this, *item);
}

void TabBar::layoutSubviews() {
    if (buttons_.empty()) return;
    Rect b = bounds();
    double w = (b.width() - 4) / double(buttons_.size());
    for (std::size_t i = 0; i < buttons_.size(); ++i) buttons_[i]->setFrame(Rect(2 + w * double(i), 1, w, b.height() - 2));
}

void TabBar::drawRect(Painter& p, const Rect& r) {
    if (backgroundImage) {
        p.drawImage(*backgroundImage, r);
        return;
    }
    p.setFillColor(tintColor.isClear() ? Color::white(0.1) : tintColor);
    p.fillRect(r);
}

}  // namespace ui
