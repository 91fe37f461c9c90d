#pragma once
// A multi-line text input (and read-only text display) with its delegate.
#include <memory>
#include <optional>
#include <string>

#include "UI/Font.h"
#include "UI/Keyboard.h"
#include "UI/Text.h"
#include "UI/View.h"

namespace ui {

class TextView;

extern const char* const TextViewTextDidBeginEditingNotification;
extern const char* const TextViewTextDidChangeNotification;
extern const char* const TextViewTextDidEndEditingNotification;

class TextViewDelegate {
public:
    virtual ~TextViewDelegate() = default;
    virtual std::optional<bool> textViewShouldBeginEditing(TextView&) { return std::nullopt; }
    virtual void textViewDidBeginEditing(TextView&) {}
    virtual std::optional<bool> textViewShouldEndEditing(TextView&) { return std::nullopt; }
    virtual void textViewDidEndEditing(TextView&) {}
    virtual std::optional<bool> textViewShouldChangeTextInRange(TextView&, TextRange range, const std::string& text) {
        (void)range, (void)text;
        return std::nullopt;
    }
    virtual void textViewDidChange(TextView&) {}
    virtual void textViewDidChangeSelection(TextView&) {}
};

class TextView : public View, public TextInput {
public:
    TextView();
    explicit TextView(const Rect& frame);
    ~TextView() override;
    std::string className() const override { return "TextView"; }
    std::string displayText() const override { return text_; }

    const std::string& text() const { return text_; }
    void setText(const std::string& t);
    Font font() const { return font_; }
    void setFont(const Font& f) { font_ = f, setNeedsDisplay(); }
    Color textColor = Color::black();
    TextAlignment textAlignment = TextAlignment::Left;
    bool isEditable() const { return editable_; }
    void setEditable(bool e);
    bool scrollEnabled = true;
    EdgeInsets contentInset;
    KeyboardType keyboardType() const override { return keyboardType_; }
    void setKeyboardType(KeyboardType t) { keyboardType_ = t; }
    ReturnKeyType returnKeyType() const override { return returnKeyType_; }
    void setReturnKeyType(ReturnKeyType t) { returnKeyType_ = t; }
    TextAutocapitalizationType autocapitalizationType = TextAutocapitalizationType::Sentences;
    TextAutocorrectionType autocorrectionType = TextAutocorrectionType::Default;
    TextViewDelegate* delegate() const { return delegate_; }
    void setDelegate(TextViewDelegate* d) { delegate_ = d; }  // not owned
    std::shared_ptr<View> inputView() const override { return inputView_; }
    void setInputView(std::shared_ptr<View> v) { inputView_ = std::move(v); }
    std::shared_ptr<View> inputAccessoryView() const override { return accessoryView_; }
    void setInputAccessoryView(std::shared_ptr<View> v) { accessoryView_ = std::move(v); }
    TextRange selectedRange() const;
    void setSelectedRange(TextRange r);
    bool isEditing() const { return editing_; }

    void insertText(const std::string& text) override;
    void deleteBackward() override;
    bool hasText() const override { return !text_.empty(); }
    bool paste(const std::string& text);
    bool canPerformAction(const std::string& action) const override;
    bool performEditAction(const std::string& action) override;
    // A text-input trait only: the view draws its text as it is (a protected field masks it itself).
    bool isSecureTextEntry() const { return secure_; }
    void setSecureTextEntry(bool s) { secure_ = s; }

    bool canBecomeFirstResponder() const override { return editable_; }
    bool becomeFirstResponder() override;
    bool canResignFirstResponder() const override;

    Size contentSize() const;
    void drawRect(Painter& painter, const Rect& rect) override;
    void touchesBegan(const TouchSet& touches, const Event& event) override;
    // A tap starts editing; a long press also shows the edit menu.
    void touchesEnded(const TouchSet& touches, const Event& event) override;

protected:
    void didBecomeFirstResponder() override;
    void didResignFirstResponder() override;

private:
    bool replace(TextRange range, const std::string& text);
    std::string text_;
    Font font_ = Font::systemFontOfSize(12);
    bool editable_ = true;
    bool editing_ = false;
    KeyboardType keyboardType_ = KeyboardType::Default;
    ReturnKeyType returnKeyType_ = ReturnKeyType::Default;
    TextViewDelegate* delegate_ = nullptr;
    std::shared_ptr<View> inputView_, accessoryView_;
    TextRange selection_;
    bool selectionSet_ = false;
    bool secure_ = false;
    double pressBegan_ = 0;
};

}  // namespace ui
