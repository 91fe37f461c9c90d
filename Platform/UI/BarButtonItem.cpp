#include "UI/BarButtonItem.h"

#include <algorithm>

#include "UI/Button.h"
#include "UI/Image.h"
#include "UI/SystemText.h"

namespace ui {

namespace {
bool drawnAsIcon(BarButtonSystemItem item) {
    switch (item) {
    case BarButtonSystemItem::Done:
    case BarButtonSystemItem::Cancel:
    case BarButtonSystemItem::Edit:
    case BarButtonSystemItem::Save:
    case BarButtonSystemItem::Undo:
    case BarButtonSystemItem::Redo: return false;
    default: return true;
    }
}

// The glyph a drawn system item shows.
std::string glyph(BarButtonSystemItem item) {
    switch (item) {
    case BarButtonSystemItem::Add: return "+";
    case BarButtonSystemItem::Play: return "▶";
    case BarButtonSystemItem::Pause: return "❚❚";
    case BarButtonSystemItem::Rewind: return "◀◀";
    case BarButtonSystemItem::FastForward: return "▶▶";
    case BarButtonSystemItem::Stop: return "✕";
    case BarButtonSystemItem::Refresh: return "↻";
    case BarButtonSystemItem::Action: return "↗";  // hands the page on, out of the app
    default: return "•";
    }
}
}  // namespace

BarButtonItem::~BarButtonItem() = default;

std::string BarButtonItem::systemItemName(BarButtonSystemItem item) {
    static const char* const names[] = {"Done",    "Cancel",   "Edit",      "Save",   "Add",    "FlexibleSpace",
                                        "FixedSpace", "Compose", "Reply",   "Action", "Organize", "Bookmarks",
                                        "Search",  "Refresh",  "Stop",      "Camera", "Trash",  "Play",
                                        "Pause",   "Rewind",   "FastForward", "Undo", "Redo"};
    return names[int(item)];
}

std::shared_ptr<BarButtonItem> BarButtonItem::withTitle(const std::string& title, BarButtonItemStyle style, Action action) {
    auto item = std::make_shared<BarButtonItem>();
    item->title_ = title;
    item->style_ = style;
    item->action_ = std::move(action);
    return item;
}

std::shared_ptr<BarButtonItem> BarButtonItem::withImage(std::shared_ptr<const Image> image, BarButtonItemStyle style,
                                                        Action action) {
    auto item = std::make_shared<BarButtonItem>();
    item->image_ = std::move(image);
    item->style_ = style;
    item->action_ = std::move(action);
    return item;
}

std::shared_ptr<BarButtonItem> BarButtonItem::withSystemItem(BarButtonSystemItem system, Action action) {
    auto item = std::make_shared<BarButtonItem>();
    item->systemItem_ = int(system);
    item->style_ = system == BarButtonSystemItem::Done ? BarButtonItemStyle::Done : BarButtonItemStyle::Bordered;
    // A text item reads in the phone's language and keeps its English name as its label.
    if (!drawnAsIcon(system)) item->title_ = systemText(systemItemName(system));
    item->action_ = std::move(action);
    return item;
}

std::shared_ptr<BarButtonItem> BarButtonItem::withCustomView(std::shared_ptr<View> view) {
    auto item = std::make_shared<BarButtonItem>();
    item->customView_ = std::move(view);
    return item;
}

void BarButtonItem::setTitle(const std::string& t) {
    title_ = t;
    refresh();
}

void BarButtonItem::setAccessibilityLabel(std::string label) {
    accessibilityLabel_ = std::move(label);
    refresh();
}

void BarButtonItem::setImage(std::shared_ptr<const Image> i) {
    image_ = std::move(i);
    refresh();
}

void BarButtonItem::setEnabled(bool e) {
    enabled_ = e;
    refresh();
}

void BarButtonItem::setCustomView(std::shared_ptr<View> v) { customView_ = std::move(v); }

std::shared_ptr<View> BarButtonItem::view() {
    if (customView_) return customView_;
    if (isSpace()) return nullptr;
    if (!button_) {
        auto b = std::make_shared<Button>();
        std::weak_ptr<BarButtonItem> weak = weak_from_this();
        b->addTarget(this, [weak] {
            if (auto self = weak.lock()) self->performAction();
        }, ControlEventTouchUpInside);
        b->titleLabel().setFont(Font::boldSystemFontOfSize(12));
        b->setTitleColor(Color::whiteColor());
        b->setTitleColor(Color::lightGray(), ControlStateHighlighted);
        if (style_ != BarButtonItemStyle::Plain) {
            // Dark enough under the white title to read at 4.5:1 over the default bar.
            b->setBackgroundColor(style_ == BarButtonItemStyle::Done ? Color(0.2, 0.4, 0.8) : Color::white(0.3, 0.5));
            b->layer().setCornerRadius(5);
            b->layer().setBorderWidth(1);
            b->layer().setBorderColor(Color::white(0.1, 0.5));
        }
        button_ = b;
        refresh();
    }
    return button_;
}

void BarButtonItem::refresh() {
    auto* b = dynamic_cast<Button*>(button_.get());
    if (!b) return;
    b->setEnabled(enabled_);
    b->setTitle(title_);
    b->setImage(image_);
    if (isSystemItem() && title_.empty()) {
        b->setTitle(glyph(systemItem()));
        b->setAccessibilityLabel(systemItemName(systemItem()));
    } else if (isSystemItem()) {
        labelInEnglish(*b, systemItemName(systemItem()));
    } else if (!accessibilityLabel_.empty()) {
        b->setAccessibilityLabel(accessibilityLabel_);
    }
    Size s = b->sizeThatFits({200, 30});
    double w = width > 0 ? width : std::max(30.0, s.width + (style_ == BarButtonItemStyle::Plain ? 8 : 16));
    b->setFrame(Rect(b->frame().origin, Size{w, 30}));
}

void BarButtonItem::performAction() {
    if (!enabled_) return;
    auto keep = shared_from_this();
    if (action_) action_(*this);
}

}  // namespace ui
