#pragma once
// Items of toolbars and navigation bars: a titled, image or system button, a custom view, or a
// fixed or flexible space. The bar that shows an item asks it for its view.
#include <functional>
#include <memory>
#include <string>

#include "UI/Color.h"

namespace ui {

class Image;
class View;

enum class BarButtonSystemItem {
    Done, Cancel, Edit, Save, Add, FlexibleSpace, FixedSpace, Compose, Reply, Action, Organize,
    Bookmarks, Search, Refresh, Stop, Camera, Trash, Play, Pause, Rewind, FastForward, Undo, Redo
};
enum class BarButtonItemStyle { Plain, Bordered, Done };

class BarButtonItem : public std::enable_shared_from_this<BarButtonItem> {
public:
    using Action = std::function<void(BarButtonItem&)>;

    static std::shared_ptr<BarButtonItem> withTitle(const std::string& title, BarButtonItemStyle style, Action action);
    static std::shared_ptr<BarButtonItem> withImage(std::shared_ptr<const Image> image, BarButtonItemStyle style, Action action);
    static std::shared_ptr<BarButtonItem> withSystemItem(BarButtonSystemItem item, Action action = nullptr);
    static std::shared_ptr<BarButtonItem> withCustomView(std::shared_ptr<View> view);
    // The English name of a system item ("Done", "Add", "Trash" ...): the title of the text items
    // and the accessibility label of the drawn ones.
    static std::string systemItemName(BarButtonSystemItem item);

    BarButtonItem() = default;
    virtual ~BarButtonItem();

    const std::string& title() const { return title_; }
    void setTitle(const std::string& t);
    std::shared_ptr<const Image> image() const { return image_; }
    void setImage(std::shared_ptr<const Image> i);
    BarButtonItemStyle style() const { return style_; }
    void setStyle(BarButtonItemStyle s) { style_ = s; }
    bool isSystemItem() const { return systemItem_ >= 0; }
    BarButtonSystemItem systemItem() const { return BarButtonSystemItem(systemItem_ < 0 ? 0 : systemItem_); }
    bool isFlexibleSpace() const { return systemItem_ == int(BarButtonSystemItem::FlexibleSpace); }
    bool isFixedSpace() const { return systemItem_ == int(BarButtonSystemItem::FixedSpace); }
    bool isSpace() const { return isFlexibleSpace() || isFixedSpace(); }
    double width = 0;  // 0: the natural width
    int tag = 0;
    Color tintColor;
    bool isEnabled() const { return enabled_; }
    void setEnabled(bool e);
    std::shared_ptr<View> customView() const { return customView_; }
    void setCustomView(std::shared_ptr<View> v);
    void setAction(Action a) { action_ = std::move(a); }
    // The label a script finds the item's button by besides its title (its English title).
    void setAccessibilityLabel(std::string label);
    const Action& action() const { return action_; }

    // The view a bar shows for the item (the custom view, or a button made once); null for spaces.
    std::shared_ptr<View> view();
    // What a tap on the item does.
    void performAction();

private:
    void refresh();
    std::string title_, accessibilityLabel_;
    std::shared_ptr<const Image> image_;
    BarButtonItemStyle style_ = BarButtonItemStyle::Plain;
    int systemItem_ = -1;
    bool enabled_ = true;
    std::shared_ptr<View> customView_, button_;
    Action action_;
};

}  // namespace ui
