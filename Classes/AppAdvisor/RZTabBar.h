/*
 * The owner sets the number of tabs first, then their origin, width and distance, in whatever
 * order, as they take effect together at the next layout. The bar holds the buttons and the
 * selection but not the content, which is the delegate's business.
 */
#pragma once
// The advisor's bottom tab bar: five buttons with a picture over a title, switched on touch-down,
// and a green line under the selected one.
#include <cstdint>
#include <memory>
#include <vector>

#include "UI/View.h"

namespace ui {
class Button;
class ImageView;
}  // namespace ui
class RZTabBar;

class RZTabBarDelegate {
public:
    virtual ~RZTabBarDelegate() = default;
    // Called on a touch, also on the tab already selected; bar.selectedIndex() returns the new
    // index by then.
    virtual void tabBarDidSelectTabAtIndex(RZTabBar& bar, std::uint32_t index) = 0;
};

class RZTabBar : public ui::View {
public:
    // No tab selected. No button index reaches this value, so the plain range checks reject it.
    static constexpr std::uint32_t kNone = 0xFFFFFFFFu;
    static constexpr double kHeight = 49;

    explicit RZTabBar(const ui::Rect& frame);
    std::string className() const override { return "RZTabBar"; }

    void setTabNum(std::uint32_t count);
    void setTabOrigin(double x);
    void setTabWidth(double w);
    void setTabDistance(double d);
    void setSelectedIndex(std::uint32_t index, bool animated);
    std::uint32_t selectedIndex() const { return selectedIndex_; }
    void tabTouched(ui::Button& button);
    void setupTabImage();
    RZTabBarDelegate* delegate() const { return delegate_; }
    void setDelegate(RZTabBarDelegate* d) { delegate_ = d; }  // not owned
    const std::vector<std::shared_ptr<ui::Button>>& tabButtonArray() const { return tabButtonArray_; }
    ui::View* bottomView() const { return bottomView_.get(); }

    void layoutSubviews() override;

private:
    std::vector<std::shared_ptr<ui::Button>> tabButtonArray_;
    double tabOrigin_ = 0, tabWidth_ = 0, tabDistance_ = 0;
    RZTabBarDelegate* delegate_ = nullptr;
    std::uint32_t selectedIndex_ = kNone;
    // Null until the first setTabNum.
    std::shared_ptr<ui::View> bottomView_;
    std::shared_ptr<ui::ImageView> background_;
};
