#pragma once
// A search bar: a 44-point strip holding one rounded text field with a placeholder and a keyboard
// type. Each change of the text and the keyboard's search (return) key go to the delegate.
#include <memory>
#include <string>

#include "UI/Keyboard.h"
#include "UI/TextField.h"

namespace ui {

class SearchBar;

class SearchBarDelegate {
public:
    virtual ~SearchBarDelegate() = default;
    // After every change of the text, by typing, deleting, pasting or clearing.
    virtual void searchBarTextDidChange(SearchBar&, const std::string& searchText) { (void)searchText; }
    virtual void searchBarSearchButtonClicked(SearchBar&) {}
};

class SearchBar : public View, private TextFieldDelegate {
public:
    static constexpr double kHeight = 44;

    SearchBar();
    explicit SearchBar(const Rect& frame);  // the height is always 44
    ~SearchBar() override;
    std::string className() const override { return "SearchBar"; }

    SearchBarDelegate* delegate() const { return delegate_; }
    void setDelegate(SearchBarDelegate* d) { delegate_ = d; }  // not owned

    const std::string& text() const { return field_->text(); }
    // From code: no delegate call.
    void setText(const std::string& text) { field_->setText(text); }
    const std::string& placeholder() const { return field_->placeholder(); }
    void setPlaceholder(const std::string& p) { field_->setPlaceholder(p); }
    KeyboardType keyboardType() const { return field_->keyboardType(); }
    void setKeyboardType(KeyboardType t) { field_->setKeyboardType(t); }
    TextField& textField() { return *field_; }

    // Typing goes to the bar's field.
    bool becomeFirstResponder() override;
    bool resignFirstResponder() override;

    void setFrame(const Rect& frame) override;
    void layoutSubviews() override;
    void drawRect(Painter& painter, const Rect& rect) override;

private:
    std::optional<bool> textFieldShouldReturn(TextField&) override;
    std::shared_ptr<TextField> field_;
    SearchBarDelegate* delegate_ = nullptr;
};

}  // namespace ui
