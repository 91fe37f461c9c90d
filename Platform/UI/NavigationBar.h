#pragma once
// The navigation bar and the items it stacks: the top item's title (or title view) in the middle,
// its left item or a back button naming the item below, and its right item.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "UI/BarButtonItem.h"
#include "UI/Toolbar.h"
#include "UI/View.h"

namespace ui {

class Button;
class Label;
class NavigationBar;

class NavigationItem {
public:
    explicit NavigationItem(const std::string& title = {}) : title_(title) {}

    const std::string& title() const { return title_; }
    void setTitle(const std::string& t);
    std::shared_ptr<View> titleView() const { return titleView_; }
    void setTitleView(std::shared_ptr<View> v);
    std::shared_ptr<BarButtonItem> leftBarButtonItem() const { return left_; }
    void setLeftBarButtonItem(std::shared_ptr<BarButtonItem> item, bool animated = false);
    std::shared_ptr<BarButtonItem> rightBarButtonItem() const { return right_; }
    void setRightBarButtonItem(std::shared_ptr<BarButtonItem> item, bool animated = false);
    // The back button the item below shows when this one is on top (its title names this item).
    std::shared_ptr<BarButtonItem> backBarButtonItem() const { return back_; }
    void setBackBarButtonItem(std::shared_ptr<BarButtonItem> item);
    bool hidesBackButton() const { return hidesBack_; }
    void setHidesBackButton(bool h, bool animated = false);
    std::string prompt;

private:
    friend class NavigationBar;
    void changed();
    std::string title_;
    std::shared_ptr<View> titleView_;
    std::shared_ptr<BarButtonItem> left_, right_, back_;
    bool hidesBack_ = false;
    NavigationBar* bar_ = nullptr;
};

class NavigationBar : public View {
public:
    NavigationBar();
    explicit NavigationBar(const Rect& frame);
    ~NavigationBar() override;
    std::string className() const override { return "NavigationBar"; }

    const std::vector<std::shared_ptr<NavigationItem>>& items() const { return items_; }
    void setItems(std::vector<std::shared_ptr<NavigationItem>> items, bool animated = false);
    void pushNavigationItem(std::shared_ptr<NavigationItem> item, bool animated = false);
    std::shared_ptr<NavigationItem> popNavigationItemAnimated(bool animated = false);
    NavigationItem* topItem() const { return items_.empty() ? nullptr : items_.back().get(); }
    NavigationItem* backItem() const { return items_.size() < 2 ? nullptr : items_[items_.size() - 2].get(); }

    BarStyle barStyle = BarStyle::Default;
    Color tintColor;
    bool translucent = false;
    std::shared_ptr<const Image> backgroundImage;

    // What the back button does (the navigation controller pops); without it the bar pops its item.
    void setBackAction(std::function<void()> action) { backAction_ = std::move(action); }
    Button* backButton() const { return backButton_.get(); }
    Label& titleLabel() { return *titleLabel_; }

    // App-wide look of every bar (the app's bar category): a painter of the background, and a step
    // run whenever a bar moves to a window. Null restores the standard look.
    static void setBackgroundPainter(std::function<void(NavigationBar&, Painter&, const Rect&)> painter);
    static void setWillMoveToWindowHook(std::function<void(NavigationBar&, Window*)> hook);

    void layoutSubviews() override;
    void drawRect(Painter& painter, const Rect& rect) override;
    void willMoveToWindow(Window* window) override;

    // Internal: an item on the bar changed.
    void itemChanged();

private:
    void rebuild();
    std::vector<std::shared_ptr<NavigationItem>> items_;
    std::shared_ptr<Label> titleLabel_;
    std::shared_ptr<Button> backButton_;
    std::vector<std::shared_ptr<View>> shown_;
    std::function<void()> backAction_;
};

}  // namespace ui
