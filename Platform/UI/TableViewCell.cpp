/*
 * Builds a table row's view tree, arranges it and draws its highlight and separator. State setters
 * update flags and child views, then ask for layout or redraw; the layout pass works inward from
 * both edges, taking room for indentation and editing on the left and for the accessory or delete
 * button on the right, and gives the content view what is left. Selection and highlighting share
 * one path that recolours the labels and puts the selected background in or out. Button taps are
 * not handled here but passed to the enclosing table, found through the superview when the tap
 * arrives.
 */
#include "UI/TableViewCell.h"

#include <algorithm>
#include <cmath>

#include "UI/Button.h"
#include "UI/ImageView.h"
#include "UI/Label.h"
#include "UI/Painter.h"
#include "UI/TableView.h"

namespace ui {

namespace {
// Matches the editing control's placement in layoutSubviews: 5 points of margin, 22 of button and
// 5 more before the content starts.
constexpr double kEditIndent = 32;
constexpr double kCellMargin = 10;

// The drawn disclosure chevron or check mark.
class AccessoryMark : public View {
public:
    explicit AccessoryMark(TableViewCellAccessoryType type) : View(Rect(0, 0, 10, 14)), type_(type) {
        setOpaque(false);
        setUserInteractionEnabled(false);
        if (type == TableViewCellAccessoryType::Checkmark) setBounds(Rect(0, 0, 14, 14));
    }
    std::string className() const override {
        return type_ == TableViewCellAccessoryType::Checkmark ? "Checkmark" : "DisclosureIndicator";
    }
    // Strokes one open path scaled to the rectangle. In the 10 by 14 chevron it runs (2,1), (8,7),
    // (2,13); in the 14 by 14 check mark it runs (1,7), (5.6,12), (13,1).
    void drawRect(Painter& p, const Rect& r) override {
        p.setLineWidth(2.5);
        p.beginPath();
        if (type_ == TableViewCellAccessoryType::Checkmark) {
            p.setStrokeColor(Color(0.22, 0.33, 0.53));
            p.moveTo({r.minX() + 1, r.midY()});
            p.lineTo({r.minX() + r.width() * 0.4, r.maxY() - 2});
            p.lineTo({r.maxX() - 1, r.minY() + 1});
        } else {
            p.setStrokeColor(Color::gray());
            p.moveTo({r.minX() + 2, r.minY() + 1});
            p.lineTo({r.maxX() - 2, r.midY()});
            p.lineTo({r.minX() + 2, r.maxY() - 1});
        }
        p.strokePath();
    }

private:
    TableViewCellAccessoryType type_;
};

// The clear background lets the row's highlight show behind the text, and the white highlighted
// colour takes effect when updateHighlight marks the label as highlighted.
std::shared_ptr<Label> makeLabel(const Font& font, const Color& color, TextAlignment align) {
    auto l = std::make_shared<Label>();
    l->setFont(font);
    l->setTextColor(color);
    l->setHighlightedTextColor(Color::whiteColor());
    l->setBackgroundColor(Color::clear());
    l->setTextAlignment(align);
    return l;
}
}  // namespace

// The style decides which labels exist. Every style has a text label, but Default leaves
// detailTextLabel_ null, so code shared by the styles must test it first. The style branches of
// layoutSubviews other than Default use it untested and rely on this switch having created it.
TableViewCell::TableViewCell(TableViewCellStyle style, const std::string& reuseIdentifier)
    : View(Rect(0, 0, 320, 44)), style_(style), reuseIdentifier_(reuseIdentifier) {
    setBackgroundColor(Color::whiteColor());
    contentView_ = std::make_shared<View>(bounds());
    contentView_->setBackgroundColor(Color::clear());
    addSubview(contentView_);
    imageView_ = std::make_shared<ImageView>();
    contentView_->addSubview(imageView_);
    const Color valueBlue(0.22, 0.33, 0.53);
    switch (style) {
    case TableViewCellStyle::Default:
        textLabel_ = makeLabel(Font::boldSystemFontOfSize(20), Color::black(), TextAlignment::Left);
        break;
    case TableViewCellStyle::Subtitle:
        textLabel_ = makeLabel(Font::boldSystemFontOfSize(18), Color::black(), TextAlignment::Left);
        detailTextLabel_ = makeLabel(Font::systemFontOfSize(14), Color::gray(), TextAlignment::Left);
        break;
    case TableViewCellStyle::Value1:
        textLabel_ = makeLabel(Font::boldSystemFontOfSize(17), Color::black(), TextAlignment::Left);
        detailTextLabel_ = makeLabel(Font::systemFontOfSize(17), valueBlue, TextAlignment::Right);
        break;
    case TableViewCellStyle::Value2:
        textLabel_ = makeLabel(Font::boldSystemFontOfSize(12), valueBlue, TextAlignment::Right);
        detailTextLabel_ = makeLabel(Font::boldSystemFontOfSize(15), Color::black(), TextAlignment::Left);
        break;
    }
    contentView_->addSubview(textLabel_);
    if (detailTextLabel_) contentView_->addSubview(detailTextLabel_);
}

TableViewCell::~TableViewCell() = default;

// Null unless the direct superview is a table. A cell wrapped in another view, or not yet added,
// therefore ignores taps on its buttons and draws no separator.
TableView* TableViewCell::table() const { return dynamic_cast<TableView*>(superview()); }

// Clears only selection, highlight and the delete button. Text, image and accessories stay from
// the previous row, so whoever fills the cell again must set or clear them.
void TableViewCell::prepareForReuse() {
    setSelected(false, false);
    setHighlighted(false, false);
    hideDeleteConfirmation();
}

// The built-in accessory is rebuilt even while a custom accessory view is set, but then stays out
// of the view tree. setAccessoryView(nullptr) can later bring it back without the type being set
// again.
void TableViewCell::setAccessoryType(TableViewCellAccessoryType t) {
    accessoryType_ = t;
    if (builtInAccessory_) builtInAccessory_->removeFromSuperview(), builtInAccessory_.reset();
    if (t == TableViewCellAccessoryType::DetailDisclosureButton) {
        auto b = Button::buttonWithType(ButtonType::DetailDisclosure);
        b->setFrame(Rect(0, 0, 29, 31));
        b->addTarget(this, [this] {
            if (TableView* t = table()) t->accessoryButtonTapped(*this);
        }, ControlEventTouchUpInside);
        builtInAccessory_ = b;
    } else if (t != TableViewCellAccessoryType::None) {
        builtInAccessory_ = std::make_shared<AccessoryMark>(t);
    }
    if (builtInAccessory_ && !accessoryView_) addSubview(builtInAccessory_);
    setNeedsLayout();
}

// A custom view takes precedence over the built-in accessory, which is detached but kept. Passing
// null restores it.
void TableViewCell::setAccessoryView(std::shared_ptr<View> v) {
    if (accessoryView_) accessoryView_->removeFromSuperview();
    accessoryView_ = std::move(v);
    if (accessoryView_) {
        if (builtInAccessory_) builtInAccessory_->removeFromSuperview();
        addSubview(accessoryView_);
    } else if (builtInAccessory_) {
        addSubview(builtInAccessory_);
    }
    setNeedsLayout();
}

void TableViewCell::setBackgroundView(std::shared_ptr<View> v) {
    if (backgroundView_) backgroundView_->removeFromSuperview();
    backgroundView_ = std::move(v);
    // Index 0 keeps the background behind everything else. A selected background already in place
    // moves up to index 1, where updateHighlight would also have put it.
    if (backgroundView_) insertSubview(backgroundView_, 0);
    setNeedsLayout();
}

void TableViewCell::setSelectedBackgroundView(std::shared_ptr<View> v) {
    if (selectedBackgroundView_) selectedBackgroundView_->removeFromSuperview();
    selectedBackgroundView_ = std::move(v);
    // If the row is already lit, this inserts the new view at once instead of waiting for the next
    // selection change.
    updateHighlight();
}

void TableViewCell::setSelected(bool s, bool) {
    selected_ = s;
    updateHighlight();
}

void TableViewCell::setHighlighted(bool h, bool) {
    highlighted_ = h;
    updateHighlight();
}

// Works out the lit state from both flags, so ending a highlight does not unlight a row that is
// still selected. A selection style of None keeps the row unlit whatever the flags say.
void TableViewCell::updateHighlight() {
    bool lit = (selected_ || highlighted_) && selectionStyle != TableViewCellSelectionStyle::None;
    textLabel_->setHighlighted(lit);
    if (detailTextLabel_) detailTextLabel_->setHighlighted(lit);
    if (selectedBackgroundView_) {
        // The superview test avoids inserting the view again on repeated calls. Index 1 places it
        // above the background view but below the content.
        if (lit && selectedBackgroundView_->superview() != this)
            insertSubview(selectedBackgroundView_, backgroundView_ ? 1 : 0);
        else if (!lit)
            selectedBackgroundView_->removeFromSuperview();
    }
    setNeedsLayout();
    setNeedsDisplay();
}

void TableViewCell::setEditing(bool e, bool animated) {
    if (e == editing_) return;
    editing_ = e;
    // Leaving editing also drops an open delete button, which would otherwise keep covering the
    // row's right side.
    if (!e) hideDeleteConfirmation();
    updateEditingControl();
    // Layout is called directly so that the frame changes happen inside the animation block;
    // setNeedsLayout alone would leave them to a later pass outside it.
    if (animated) View::animate(0.3, [this] { layoutSubviews(); });
    setNeedsLayout();
}

// Discards the old control and builds a new one from the current editing flag and style, so it can
// be called again after either changes. The corner radius of 11 is half of the 22-point side,
// which makes the button a circle.
void TableViewCell::updateEditingControl() {
    if (editControl_) editControl_->removeFromSuperview(), editControl_.reset();
    if (!editing_ || editingStyle_ == TableViewCellEditingStyle::None) return;
    bool insert = editingStyle_ == TableViewCellEditingStyle::Insert;
    editControl_ = std::make_shared<Button>(Rect(0, 0, 22, 22));
    editControl_->setBackgroundColor(insert ? Color(0.2, 0.7, 0.2) : Color(0.9, 0.1, 0.1));
    editControl_->layer().setCornerRadius(11);
    editControl_->setTitle(insert ? "+" : "-");
    editControl_->setTitleColor(Color::whiteColor());
    editControl_->setAccessibilityLabel(insert ? "Insert" : "Delete");
    editControl_->addTarget(this, [this] {
        if (TableView* t = table()) t->editingControlTapped(*this);
    }, ControlEventTouchUpInside);
    addSubview(editControl_);
}

void TableViewCell::showDeleteConfirmation(const std::string& title) {
    // Removes any earlier button first, so a second call replaces the title rather than stacking
    // two buttons.
    hideDeleteConfirmation();
    deleteButton_ = std::make_shared<Button>();
    deleteButton_->setTitle(title);
    deleteButton_->setTitleColor(Color::whiteColor());
    deleteButton_->titleLabel().setFont(Font::boldSystemFontOfSize(14));
    deleteButton_->setBackgroundColor(Color(0.8, 0.1, 0.1));
    deleteButton_->layer().setCornerRadius(4);
    deleteButton_->addTarget(this, [this] {
        if (TableView* t = table()) t->deleteConfirmationTapped(*this);
    }, ControlEventTouchUpInside);
    addSubview(deleteButton_);
    setNeedsLayout();
}

void TableViewCell::hideDeleteConfirmation() {
    if (!deleteButton_) return;
    deleteButton_->removeFromSuperview();
    deleteButton_.reset();
    setNeedsLayout();
}

// Width to reserve on the right, with a margin on both sides: a 10-point chevron takes 30. Zero
// also tells layoutSubviews to hide the accessory, which happens during editing and while the
// delete button shows.
double TableViewCell::accessoryWidth() const {
    auto acc = accessoryView_ ? accessoryView_ : builtInAccessory_;
    if (!acc || editing_ || deleteButton_) return 0;
    return acc->frame().width() + 2 * kCellMargin;
}

void TableViewCell::layoutSubviews() {
    Rect b = bounds();
    double w = b.width(), h = b.height();
    if (backgroundView_) backgroundView_->setFrame(b);
    if (selectedBackgroundView_) selectedBackgroundView_->setFrame(b);

    double left = editing_ && shouldIndentWhileEditing && editingStyle_ != TableViewCellEditingStyle::None ? kEditIndent : 0;
    left += indentationLevel * indentationWidth;
    if (editControl_) editControl_->setFrame(Rect(5, std::floor((h - 22) / 2), 22, 22));

    double right = accessoryWidth();
    auto acc = accessoryView_ ? accessoryView_ : builtInAccessory_;
    if (acc) {
        // Must run before the delete button's branch below gives right a new value; after it,
        // right would no longer be 0 and the accessory would show together with the button.
        acc->setHidden(right == 0);
        Size s = acc->frame().size;
        acc->setFrame(Rect(w - kCellMargin - s.width, std::floor((h - s.height) / 2), s.width, s.height));
    }
    if (deleteButton_) {
        // The button grows with its title but is at least 63 wide. In a 320-point row that minimum
        // puts it at x 249 and reserves 79 points, 8 on each side of it.
        double bw = std::max(63.0, sizeWithFont(deleteButton_->currentTitle(), deleteButton_->titleLabel().font()).width + 20);
        deleteButton_->setFrame(Rect(w - bw - 8, std::floor((h - 30) / 2), bw, 30));
        right = bw + 16;
    }
    // One point is left free at the bottom so that content does not cover the separator. A 320 by
    // 44 row with a chevron and no indent gets a content view of 290 by 43. The clamps keep narrow
    // or flat rows from getting negative sizes.
    contentView_->setFrame(Rect(left, 0, std::max(0.0, w - left - right), std::max(0.0, h - 1)));

    // The content: image on the left, the labels after it, by style.
    Rect c = contentView_->bounds();
    double x = kCellMargin;
    if (auto img = imageView_->image()) {
        Size s = img->size();
        s.height = std::min(s.height, c.height());
        imageView_->setFrame(Rect(kCellMargin, std::floor((c.height() - s.height) / 2), s.width, s.height));
        x = imageView_->frame().maxX() + kCellMargin;
    } else {
        imageView_->setFrame(Rect());
    }
    double avail = std::max(0.0, c.width() - x - kCellMargin);
    Size ts = textLabel_->sizeThatFits({avail, c.height()});
    Size ds = detailTextLabel_ ? detailTextLabel_->sizeThatFits({avail, c.height()}) : Size{};
    // A label may ask for more than the room it was offered, so both widths are capped before the
    // styles use them.
    ts.width = std::min(ts.width, avail), ds.width = std::min(ds.width, avail);
    switch (style_) {
    case TableViewCellStyle::Default: textLabel_->setFrame(Rect(x, 0, avail, c.height())); break;
    case TableViewCellStyle::Subtitle: {
        // Centres the two lines as one block: with heights 22 and 18 in 43 points, the text starts
        // at 1 and the detail at 23.
        double y = std::floor((c.height() - ts.height - ds.height) / 2);
        textLabel_->setFrame(Rect(x, y, avail, ts.height));
        detailTextLabel_->setFrame(Rect(x, y + ts.height, avail, ds.height));
        break;
    }
    case TableViewCellStyle::Value1: {
        // The text is served first and the detail gets what remains after a margin. With 270
        // available and a 200-point text, the detail gets at most 60, and a long text can leave it
        // 0.
        double dw = std::min(ds.width, std::max(0.0, avail - ts.width - kCellMargin));
        textLabel_->setFrame(Rect(x, std::floor((c.height() - ts.height) / 2), std::min(ts.width, avail), ts.height));
        detailTextLabel_->setFrame(Rect(c.width() - kCellMargin - dw, std::floor((c.height() - ds.height) / 2), dw, ds.height));
        break;
    }
    case TableViewCellStyle::Value2: {
        // The text has a fixed column whatever its length, so details line up from row to row.
        // Without an image the detail starts at 10 + 67 + 6 = 83.
        double col = 67;
        textLabel_->setFrame(Rect(x, std::floor((c.height() - ts.height) / 2), col, ts.height));
        double dx = x + col + 6;
        detailTextLabel_->setFrame(Rect(dx, std::floor((c.height() - ds.height) / 2), std::max(0.0, c.width() - dx - kCellMargin), ds.height));
        break;
    }
    }
}

void TableViewCell::drawRect(Painter& p, const Rect& r) {
    // The plain colour fill is skipped when a selected background view exists, since that view
    // shows the state instead.
    bool lit = (selected_ || highlighted_) && selectionStyle != TableViewCellSelectionStyle::None && !selectedBackgroundView_;
    if (lit) {
        p.setFillColor(selectionStyle == TableViewCellSelectionStyle::Gray ? Color::white(0.85) : Color(0.02, 0.55, 0.96));
        p.fillRect(r);
    }
    TableView* t = table();
    // Separator style and colour are read from the table at each draw. The line is painted after
    // the fill, so it stays visible on a lit row.
    if (t && t->separatorStyle != TableViewCellSeparatorStyle::None) {
        p.setFillColor(t->separatorColor);
        p.fillRect(Rect(0, r.height() - 1, r.width(), 1));
    }
}

}  // namespace ui
