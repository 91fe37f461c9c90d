#pragma once
// The masked password field: a view (not a system text field) that keeps the real text to itself
// and shows each character for a tenth of a second before "●" replaces it on screen. Its characters
// come from its owner, which takes them from the app's own keyboard; it has no edit menu, so the
// pasteboard never sees or fills it.
//
// Ranges are in UTF-16 units. After every edit the real text and the on-screen text have the same
// length, and every character on screen older than 0.1 s shows "●" (while secure entry is on).
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "UI/Color.h"
#include "UI/Font.h"
#include "UI/Keyboard.h"
#include "UI/View.h"

namespace ui {
class ImageView;
class Label;
}  // namespace ui
class TextViewNoMenu;

class PwdTextField : public ui::View {
public:
    // The location of "no insertion point".
    static constexpr std::size_t kNotFound = 0x7FFFFFFF;
    // How long a typed character shows before it is masked.
    static constexpr double kMaskDelay = 0.1;
    static const char* const kMask;  // "●"

    // The field built in code (its placeholder on a red background); the screens use the one below.
    explicit PwdTextField(const ui::Rect& frame);
    ~PwdTextField() override;
    // The field as the password screens load it: 280 x 44 with a 1-point border (which shows the
    // warning colour), secure entry on, bold 15-point text and a grey placeholder. The owner then
    // sets its frame, background image, menu, right view, keyboard and font.
    static std::shared_ptr<PwdTextField> pwdTextFieldFromInterface();
    std::string className() const override { return "PwdTextField"; }

    // Parts.
    TextViewNoMenu& txtInput() const { return *txtInput_; }
    ui::Label& lblPlaceHolder() const { return *lblPlaceHolder_; }
    ui::ImageView& imgvBg() const { return *imgvBg_; }

    // The real text. Setting it stores it only: what the field shows stays as it is.
    const std::string& text() const { return strText_; }
    void setText(const std::string& text) { strText_ = text; }
    const std::string& strPlaceHolder() const { return strPlaceHolder_; }
    void setStrPlaceHolder(const std::string& s) { strPlaceHolder_ = s; }
    ui::Color placeHolderColor() const { return placeHolderColor_; }
    void setPlaceHolderColor(const ui::Color& c) { placeHolderColor_ = c; }
    ui::Color textColor() const { return textColor_; }
    void setTextColor(const ui::Color& c);
    bool isWarning() const { return isWarning_; }
    bool showMenu() const;
    void setShowMenu(bool show);
    void setSecureTextEntry(bool secure);
    std::shared_ptr<ui::View> inputView() const override;
    void setInputView(std::shared_ptr<ui::View> keyboard);

    // Layout.
    void setTextRect(const ui::Rect& rect, double fontSize);
    void setTextFont(const ui::Font& font, double fontSize);
    void setDeflautTextFontSize();
    std::shared_ptr<ui::View> leftView() const { return leftView_; }
    void setLeftView(std::shared_ptr<ui::View> view);
    int leftViewMode() const { return leftViewMode_; }
    void setLeftViewMode(int mode);
    std::shared_ptr<ui::View> rightView() const { return rightView_; }
    void setRightView(std::shared_ptr<ui::View> view);
    int rightViewMode() const { return rightViewMode_; }
    void setRightViewMode(int mode);

    // Editing.
    void insertInputText(const std::string& text);
    void insertStringInRange(ui::TextRange range, const std::string& text);
    void replaceStringInRange(ui::TextRange range, const std::string& text);
    void removeText();
    void clearAllText();

    // Placeholder and warning.
    void showPlaceHolder(const std::string& placeholder);
    void setWarning(const std::string& warning, const ui::Color& color);
    void clearWarning();
    void setBorderColor(bool ignored);

    // Responder: forwarded to the text view.
    bool becomeInputFirstResponder();
    bool resignInputFirstResponder();
    // Whether the text view is the first responder (the field itself never is).
    bool isFirstResponder() const;

private:
    PwdTextField(const ui::Rect& frame, bool fromInterface);
    // Puts `text` in place of `range` in both texts (the range taken within each); the new
    // characters wait for their mask.
    void edit(ui::TextRange range, const std::string& text);
    void setOnScreen(const std::u16string& units, ui::TextRange caret);
    // Masks every character whose time is up.
    void maskDue();
    void scheduleMask();

    std::shared_ptr<TextViewNoMenu> txtInput_;
    std::shared_ptr<ui::Label> lblPlaceHolder_;
    std::shared_ptr<ui::ImageView> imgvBg_;
    std::string strPlaceHolder_;
    ui::Color placeHolderColor_ = ui::Color::white(0.7);
    ui::Color textColor_ = ui::Color::black();
    std::shared_ptr<ui::View> leftView_, rightView_;
    int leftViewMode_ = 0, rightViewMode_ = 0;
    bool isWarning_ = false;
    std::string strText_;
    // When each on-screen unit is due to be masked (run-loop time); 0 once masked or when shown plain.
    std::vector<double> maskAt_;
    std::vector<std::uint64_t> pendingMasks_;
};
