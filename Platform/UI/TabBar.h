#pragma once
// A tab bar: one button a item (image above title, an optional badge), one of them selected.
#include <memory>
#include <string>
#include <vector>

#include "UI/Control.h"

namespace ui {

class Image;
class TabBar;

class TabBarItem {
public:
    TabBarItem(const std::string& title, std::shared_ptr<const Image> image, int tag)
        : title_(title), image_(std::move(image)), tag_(tag) {}

    const std::string& title() const { return title_; }
    void setTitle(const std::string& t);
    std::shared_ptr<const Image> image() const { return image_; }
    void setImage(std::shared_ptr<const Image> i);
    int tag() const { return tag_; }
    void setTag(int t) { tag_ = t; }
    const std::string& badgeValue() const { return badge_; }
    void setBadgeValue(const std::string& b);
    bool isEnabled() const { return enabled_; }
    void setEnabled(bool e);

private:
    friend class TabBar;
    void changed();
    std::string title_;
    std::shared_ptr<const Image> image_;
    int tag_;
    std::string badge_;
    bool enabled_ = true;
    TabBar* bar_ = nullptr;
};

class TabBarDelegate {
public:
    virtual ~TabBarDelegate() = default;
    virtual void didSelectItem(TabBar&, TabBarItem&) {}
};

class TabBar : public View {
public:
    TabBar();
    explicit TabBar(const Rect& frame);
    ~TabBar() override;
    std::string className() const override { return "TabBar"; }

    const std::vector<std::shared_ptr<TabBarItem>>& items() const { return items_; }
    void setItems(std::vector<std::shared_ptr<TabBarItem>> items, bool animated = false);
    TabBarItem* selectedItem() const { return selected_; }
    void setSelectedItem(TabBarItem* item);
    TabBarDelegate* delegate = nullptr;  // not owned
    Color tintColor;
    std::shared_ptr<const Image> backgroundImage;

    // The user's tap on an item.
    void userSelect(TabBarItem* item);
    void itemChanged();

    void layoutSubviews() override;
    void drawRect(Painter& painter, const Rect& rect) override;

private:
    void rebuild();
    std::vector<std::shared_ptr<TabBarItem>> items_;
    std::vector<std::shared_ptr<Control>> buttons_;
    TabBarItem* selected_ = nullptr;
};

}  // namespace ui
