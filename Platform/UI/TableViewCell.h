#pragma once
// A table row: a content view holding an image and one or two labels placed by the cell's style,
// an accessory on the right, background views for the normal and selected look, and the editing
// controls (the delete or insert mark, the delete confirmation button).
#include <memory>
#include <string>

#include "UI/View.h"

namespace ui {

class Button;
class ImageView;
class Label;
class TableView;

enum class TableViewCellStyle { Default, Value1, Value2, Subtitle };
enum class TableViewCellAccessoryType { None, DisclosureIndicator, DetailDisclosureButton, Checkmark };
enum class TableViewCellSelectionStyle { None, Blue, Gray };
enum class TableViewCellEditingStyle { None, Delete, Insert };
enum class TableViewCellSeparatorStyle { None, SingleLine, SingleLineEtched };

class TableViewCell : public View {
public:
    explicit TableViewCell(TableViewCellStyle style = TableViewCellStyle::Default, const std::string& reuseIdentifier = {});
    ~TableViewCell() override;
    std::string className() const override { return "TableViewCell"; }

    TableViewCellStyle style() const { return style_; }
    const std::string& reuseIdentifier() const { return reuseIdentifier_; }
    // Called when the table hands the cell out again from its reuse pool.
    virtual void prepareForReuse();

    View& contentView() { return *contentView_; }
    std::shared_ptr<View> contentViewPtr() const { return contentView_; }
    Label* textLabel() const { return textLabel_.get(); }
    // Null for the default style, which has no detail.
    Label* detailTextLabel() const { return detailTextLabel_.get(); }
    ImageView* imageView() const { return imageView_.get(); }

    TableViewCellAccessoryType accessoryType() const { return accessoryType_; }
    void setAccessoryType(TableViewCellAccessoryType t);
    std::shared_ptr<View> accessoryView() const { return accessoryView_; }
    void setAccessoryView(std::shared_ptr<View> v);
    TableViewCellAccessoryType editingAccessoryType = TableViewCellAccessoryType::None;
    TableViewCellSelectionStyle selectionStyle = TableViewCellSelectionStyle::Blue;

    std::shared_ptr<View> backgroundView() const { return backgroundView_; }
    void setBackgroundView(std::shared_ptr<View> v);
    std::shared_ptr<View> selectedBackgroundView() const { return selectedBackgroundView_; }
    void setSelectedBackgroundView(std::shared_ptr<View> v);

    bool isSelected() const { return selected_; }
    void setSelected(bool s) { setSelected(s, false); }
    virtual void setSelected(bool s, bool animated);
    bool isHighlighted() const { return highlighted_; }
    void setHighlighted(bool h) { setHighlighted(h, false); }
    virtual void setHighlighted(bool h, bool animated);

    bool isEditing() const { return editing_; }
    void setEditing(bool e) { setEditing(e, false); }
    virtual void setEditing(bool e, bool animated);
    TableViewCellEditingStyle editingStyle() const { return editingStyle_; }
    bool showingDeleteConfirmation() const { return deleteButton_ != nullptr; }
    bool shouldIndentWhileEditing = true;
    int indentationLevel = 0;
    double indentationWidth = 10;

    // The table places these (internal to the kit, public for the table).
    void setEditingStyleForTable(TableViewCellEditingStyle s) { editingStyle_ = s; }
    void showDeleteConfirmation(const std::string& title);
    void hideDeleteConfirmation();
    Button* deleteConfirmationButton() const { return deleteButton_.get(); }
    Button* editingControl() const { return editControl_.get(); }

    void layoutSubviews() override;
    void drawRect(Painter& painter, const Rect& rect) override;

protected:
    // The accessory's room on the right (0 for none).
    double accessoryWidth() const;

private:
    TableView* table() const;
    void updateHighlight();
    void updateEditingControl();
    TableViewCellStyle style_;
    std::string reuseIdentifier_;
    std::shared_ptr<View> contentView_;
    std::shared_ptr<Label> textLabel_, detailTextLabel_;
    std::shared_ptr<ImageView> imageView_;
    TableViewCellAccessoryType accessoryType_ = TableViewCellAccessoryType::None;
    std::shared_ptr<View> accessoryView_, builtInAccessory_;
    std::shared_ptr<View> backgroundView_, selectedBackgroundView_;
    std::shared_ptr<Button> deleteButton_, editControl_;
    TableViewCellEditingStyle editingStyle_ = TableViewCellEditingStyle::None;
    bool selected_ = false, highlighted_ = false, editing_ = false;
};

}  // namespace ui
