#include "UI/NavigationBar.h"

#include <algorithm>
#include <cmath>

#include "UI/Button.h"
#include "UI/Label.h"

namespace ui {

namespace {
std::function<void(NavigationBar&, Painter&, const Rect&)>& backgroundPainter() {
    static std::function<void(NavigationBar&, Painter&, const Rect&)> painter;
    return painter;
}
std::function<void(NavigationBar&, Window*)>& windowHook() {
    static std::function<void(NavigationBar&, Window*)> hook;
    return hook;
}
}  // namespace

void NavigationItem::changed() {
    if (bar_) bar_->itemChanged();
}
void NavigationItem::setTitle(const std::string& t) { title_ = t, changed(); }
void NavigationItem::setTitleView(std::shared_ptr<View> v) { titleView_ = std::move(v), changed(); }
void NavigationItem::setLeftBarButtonItem(std::shared_ptr<BarButtonItem> item, bool) { left_ = std::move(item), changed(); }
void NavigationItem::setRightBarButtonItem(std::shared_ptr<BarButtonItem> item, bool) { right_ = std::move(item), changed(); }
void NavigationItem::setBackBarButtonItem(std::shared_ptr<BarButtonItem> item) { back_ = std::move(item), changed(); }
void NavigationItem::setHidesBackButton(bool h, bool) { hidesBack_ = h, changed(); }

NavigationBar::NavigationBar() : NavigationBar(Rect(0, 0, 320, 44)) {}

NavigationBar::NavigationBar(const Rect& frame) : View(frame) {
    titleLabel_ = std::make_shared<Label>();
    titleLabel_->setFont(Font::boldSystemFontOfSize(20));
    titleLabel_->setTextColor(Color::whiteColor());
    titleLabel_->setBackgroundColor(Color::clear());
    titleLabel_->setTextAlignment(TextAlignment::Center);
    titleLabel_->setShadowColor(Color::white(0, 0.5));
    backButton_ = std::make_shared<Button>();
    backButton_->titleLabel().setFont(Font::boldSystemFontOfSize(12));
    backButton_->setTitleColor(Color::whiteColor());
    // Dark enough under its white title (4.5:1) on the default bar's lightest grey-blue.
    backButton_->setBackgroundColor(Color::white(0.25, 0.5));
    backButton_->layer().setCornerRadius(5);
    backButton_->addTarget(this, [this] {
        if (backAction_) backAction_();
        else popNavigationItemAnimated(true);
    }, ControlEventTouchUpInside);
}

NavigationBar::~NavigationBar() {
    for (auto& item : items_)
        if (item->bar_ == this) item->bar_ = nullptr;
}

void NavigationBar::setBackgroundPainter(std::function<void(NavigationBar&, Painter&, const Rect&)> painter) {
    backgroundPainter() = std::move(painter);
}

void NavigationBar::setWillMoveToWindowHook(std::function<void(NavigationBar&, Window*)> hook) {
    windowHook() = std::move(hook);
}

void NavigationBar::setItems(std::vector<std::shared_ptr<NavigationItem>> items, bool) {
    for (auto& item : items_) item->bar_ = nullptr;
    items_.clear();
    for (auto& item : items)
        if (item) item->bar_ = this, items_.push_back(item);
    rebuild();
}

void NavigationBar::pushNavigationItem(std::shared_ptr<NavigationItem> item, bool) {
    if (!item) return;
    item->bar_ = this;
    items_.push_back(std::move(item));
    rebuild();
}

std::shared_ptr<NavigationItem> NavigationBar::popNavigationItemAnimated(bool) {
    if (items_.empty()) return nullptr;
    auto item = items_.back();
    items_.pop_back();
    item->bar_ = nullptr;
    rebuild();
    return item;
}

void NavigationBar::itemChanged() { rebuild(); }

void NavigationBar::rebuild() {
    for (auto& v : shown_) v->removeFromSuperview();
    shown_.clear();
    NavigationItem* top = topItem();
    NavigationItem* below = backItem();
    auto show = [&](std::shared_ptr<View> v) {
        if (!v) return;
        addSubview(v);
        shown_.push_back(v);
    };
    titleLabel_->setText(top ? top->title() : "");
    show(top && top->titleView() ? top->titleView() : titleLabel_);
    if (top && top->leftBarButtonItem()) {
        show(top->leftBarButtonItem()->view());
    } else if (top && below && !top->hidesBackButton()) {
        std::string title = below->backBarButtonItem() ? below->backBarButtonItem()->title() : below->title();
        backButton_->setTitle(title.empty() ? "Back" : title);
        show(backButton_);
    }
    if (top && top->rightBarButtonItem()) show(top->rightBarButtonItem()->view());
    setNeedsLayout();
    setNeedsDisplay();
}

void NavigationBar::layoutSubviews() {
    Rect b = bounds();
    NavigationItem* top = topItem();
    double leftEdge = 5, rightEdge = b.width() - 5;
    auto place = [&](View* v, bool left) {
        Size s = v->frame().size;
        double x = left ? 5 : b.width() - 5 - s.width;
        v->setFrame(Rect(x, std::floor((b.height() - s.height) / 2), s.width, s.height));
        if (left) leftEdge = std::max(leftEdge, x + s.width + 5);
        else rightEdge = std::min(rightEdge, x - 5);
    };
    if (top && top->leftBarButtonItem()) {
        if (auto v = top->leftBarButtonItem()->view()) place(v.get(), true);
    } else if (backButton_->superview() == this) {
        Size s = backButton_->sizeThatFits({150, 30});
        backButton_->setFrame(Rect(0, 0, std::min(150.0, s.width + 20), 30));
        place(backButton_.get(), true);
    }
    if (top && top->rightBarButtonItem())
        if (auto v = top->rightBarButtonItem()->view()) place(v.get(), false);
    if (top && top->titleView()) {
        auto v = top->titleView();
        Size s = v->frame().size;
        v->setFrame(Rect(std::floor((b.width() - s.width) / 2), std::floor((b.height() - s.height) / 2), s.width, s.height));
    } else {
        // The title stays centred on the bar unless the buttons crowd it.
        double half = std::max(0.0, std::min(b.width() / 2 - leftEdge, rightEdge - b.width() / 2));
        titleLabel_->setFrame(Rect(b.width() / 2 - half, 0, 2 * half, b.height()));
    }
}

void NavigationBar::drawRect(Painter& p, const Rect& r) {
    if (auto& painter = backgroundPainter()) painter(*this, p, r);
    else paintBarBackground(p, r, barStyle, tintColor, backgroundImage.get());
}

void NavigationBar::willMoveToWindow(Window* window) {
    View::willMoveToWindow(window);
    if (auto& hook = windowHook()) hook(*this, window);
}

}  // namespace ui
