#pragma once
// A one-line text input with the full delegate set, secure entry, keyboard and return types,
// left and right views, a clear button, an input view, and edit-menu refusals.
#include <memory>
#include <optional>
#include <string>

#include "UI/Control.h"
#include "UI/Font.h"
#include "UI/Image.h"
#include "UI/Keyboard.h"
#include "UI/Text.h"

namespace ui {

class Button;
class TextField;

extern const char* const TextFieldTextDidBeginEditingNotification;
extern const char* const TextFieldTextDidChangeNotification;
extern const char* const TextFieldTextDidEndEditingNotification;

class TextFieldDelegate {
public:
    virtual ~TextFieldDelegate() = default;
    virtual std::optional<bool> textFieldShouldBeginEditing(TextField&) { return std::nullopt; }
    virtual void textFieldDidBeginEditing(TextField&) {}
    virtual std::optional<bool> textFieldShouldEndEditing(TextField&) { return std::nullopt; }
    virtual void textFieldDidEndEditing(TextField&) {}
    // `range` in UTF-16 units of the current text; `replacement` empty for a deletion.
    virtual std::optional<bool> textFieldShouldChangeCharactersInRange(TextField&, TextRange range,
                                                                       const std::string& replacement) {
        (void)range, (void)replacement;
        return std::nullopt;
    }
    virtual std::optional<bool> textFieldShouldClear(TextField&) { return std::nullopt; }
    virtual std::optional<bool> textFieldShouldReturn(TextField&) { return std::nullopt; }
};

enum class TextBorderStyle { None, Line, Bezel, RoundedRect };
enum class TextFieldViewMode { Never, WhileEditing, UnlessEditing, Always };

class TextField : public Control, public TextInput {
public:
    TextField();
    explicit TextField(const Rect& frame);
    ~TextField() override;
    std::string className() const override { return "TextField"; }
    // What the field shows: bullets for secure text, the placeholder when empty.
    std::string displayText() const override;

    const std::string& text() const { return text_; }
    void setText(const std::string& t);  // no delegate call, no event
    const std::string& placeholder() const { return placeholder_; }
    void setPlaceholder(const std::string& p) { placeholder_ = p, setNeedsDisplay(); }
    Font font() const { return font_; }
    void setFont(const Font& f) { font_ = f, setNeedsDisplay(); }
    Color textColor = Color::black();
    TextAlignment textAlignment = TextAlignment::Left;
    TextBorderStyle borderStyle() const { return borderStyle_; }
    void setBorderStyle(TextBorderStyle s);
    std::shared_ptr<const Image> background, disabledBackground;
    bool adjustsFontSizeToFitWidth = false;
    double minimumFontSize = 0;
    bool clearsOnBeginEditing = false;

    bool isSecureTextEntry() const { return secure_; }
    // Virtual: a field may tie its edit menu to it.
    virtual void setSecureTextEntry(bool s) { secure_ = s, setNeedsDisplay(); }
    KeyboardType keyboardType() const override { return keyboardType_; }
    void setKeyboardType(KeyboardType t) { keyboardType_ = t; }
    ReturnKeyType returnKeyType() const override { return returnKeyType_; }
    void setReturnKeyType(ReturnKeyType t) { returnKeyType_ = t; }
    TextAutocapitalizationType autocapitalizationType = TextAutocapitalizationType::Sentences;
    TextAutocorrectionType autocorrectionType = TextAutocorrectionType::Default;
    KeyboardAppearance keyboardAppearance = KeyboardAppearance::Default;
    bool enablesReturnKeyAutomatically = false;

    TextFieldDelegate* delegate() const { return delegate_; }
    void setDelegate(TextFieldDelegate* d) { delegate_ = d; }  // not owned

    std::shared_ptr<View> leftView() const { return leftView_; }
    void setLeftView(std::shared_ptr<View> v);
    TextFieldViewMode leftViewMode = TextFieldViewMode::Never;
    std::shared_ptr<View> rightView() const { return rightView_; }
    void setRightView(std::shared_ptr<View> v);
    TextFieldViewMode rightViewMode = TextFieldViewMode::Never;
    TextFieldViewMode clearButtonMode = TextFieldViewMode::Never;
    // The clear button while it shows (null otherwise).
    std::shared_ptr<Button> clearButton() const;

    std::shared_ptr<View> inputView() const override { return inputView_; }
    void setInputView(std::shared_ptr<View> v) { inputView_ = std::move(v); }
    std::shared_ptr<View> inputAccessoryView() const override { return accessoryView_; }
    void setInputAccessoryView(std::shared_ptr<View> v) { accessoryView_ = std::move(v); }

    bool isEditing() const { return editing_; }
    // Where typing goes; the caret is kept at the end unless set.
    TextRange selectedRange() const { return selection_; }
    void setSelectedRange(TextRange r);

    // Keyboard input.
    void insertText(const std::string& text) override;
    void deleteBackward() override;
    bool hasText() const override { return !text_.empty(); }
    // Edit menu: paste goes through the same checks as typing; refused when canPerformAction says no.
    bool paste(const std::string& text);
    bool canPerformAction(const std::string& action) const override;
    bool performEditAction(const std::string& action) override;
    // The clear button's tap.
    void clear();

    bool canBecomeFirstResponder() const override { return isEnabled(); }
    bool becomeFirstResponder() override;
    bool canResignFirstResponder() const override;

    Rect borderRectForBounds(const Rect& b) const { return b; }
    Rect textRectForBounds(const Rect& b) const;
    Rect leftViewRectForBounds(const Rect& b) const;
    Rect rightViewRectForBounds(const Rect& b) const;
    Rect clearButtonRectForBounds(const Rect& b) const;

    void layoutSubviews() override;
    void drawRect(Painter& painter, const Rect& rect) override;
    // The placeholder's grey: lighter than typed text, yet readable (4.5:1 on a white field).
    static Color placeholderColor() { return Color::white(0.45); }
    // Draws the placeholder of an empty field on the line `rect` (a subclass may colour it).
    virtual void drawPlaceholderInRect(Painter& painter, const Rect& rect);
    void touchesBegan(const TouchSet& touches, const Event& event) override;
    // A tap starts editing; a long press also shows the edit menu.
    void touchesEnded(const TouchSet& touches, const Event& event) override;

protected:
    void didBecomeFirstResponder() override;
    void didResignFirstResponder() override;

private:
    bool shows(TextFieldViewMode mode) const;
    bool replace(TextRange range, const std::string& replacement);
    void changed();
    TextRange typingRange() const;

    std::string text_, placeholder_;
    Font font_ = Font::systemFontOfSize(12);
    TextBorderStyle borderStyle_ = TextBorderStyle::None;
    bool secure_ = false;
    KeyboardType keyboardType_ = KeyboardType::Default;
    ReturnKeyType returnKeyType_ = ReturnKeyType::Default;
    TextFieldDelegate* delegate_ = nullptr;
    std::shared_ptr<View> leftView_, rightView_, inputView_, accessoryView_;
    std::shared_ptr<Button> clearButton_;
    bool editing_ = false;
    TextRange selection_;
    bool selectionSet_ = false;
    double pressBegan_ = 0;
};

}  // namespace ui
