#pragma once
// The keeper's entry form: under the green bar, a category field (chosen from the drop-down), the
// name, account and password fields, a strength bar that follows the typed password, a remark and,
// at the bottom, "Save" (once something changed) or "Delete account" (a stored entry, unchanged).
// The fields use the system keyboard; the password shows as typed, takes paste and keeps at most 48
// characters. It never hands the password to the pasteboard: the field offers neither copy nor cut.
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "PasswordKeeper/Views/TopbarScrollBaseView.h"
#include "UI/ScrollView.h"
#include "UI/TextField.h"
#include "UI/TextView.h"

namespace fnd {
struct Notification;
}
namespace ui {
class ImageView;
class Label;
}  // namespace ui
class IndicatorView;
class LabelBtnTextField;
class LabelTextField;

class PasswordDetailDelegate {
public:
    virtual ~PasswordDetailDelegate() = default;
    virtual void userInformationChanged() = 0;
};

class PasswordDetailView : public TopbarScrollBaseView,
                           public ui::TextFieldDelegate,
                           public ui::TextViewDelegate,
                           public ui::ScrollViewDelegate {
public:
    static constexpr int kCategoryFieldTag = 2086;
    static constexpr int kAccountFieldTag = 2087;
    static constexpr int kPasswordFieldTag = 2088;
    static constexpr int kNameFieldTag = 2089;
    static constexpr int kCategoryIconTag = 1500;
    static constexpr int kStrengthBarTag = 1986;
    static constexpr std::size_t kMaxPasswordLength = 48;  // UTF-16 units
    static constexpr double kLengthMessageSeconds = 2.0;

    // `stored`: the form shows a stored entry (else it adds one); `guideSeen`: no guide over the form;
    // `selectIndex`: the category's row in the bundle's list, -1 for none.
    PasswordDetailView(const ui::Rect& frame, bool stored, bool guideSeen, int selectIndex);
    ~PasswordDetailView() override;
    std::string className() const override { return "PasswordDetailView"; }

    std::shared_ptr<LabelBtnTextField> lblBtnTextTitle() const { return lblBtnTextTitle_; }
    LabelTextField& lblTextDetailTitle() const { return *lblTextDetailTitle_; }
    LabelTextField& lblTextAccount() const { return *lblTextAccount_; }
    LabelTextField& lblTextPwd() const { return *lblTextPwd_; }
    ui::TextView& lblTextRemark() const { return *lblTextRemark_; }
    ui::Label& lblPwdStrength() const { return *lblPwdStrength_; }
    ui::ImageView& imageViewStrength() const { return *imageViewStrength_; }
    ui::Button& btnDone() const { return *btnDone_; }
    ui::Button& btnSave() const { return *btnSave_; }
    // Null for a new entry.
    ui::Button* btnDeleteAccount() const { return btnDeleteAccount_.get(); }
    ui::Button& btnCancel() const { return *btnCancel_; }
    // Null once the guide has been seen.
    ui::Button* btnPressDetailBtn() const { return btnPressDetailBtn_.get(); }
    ui::Button& btnShowPick() const { return *btnShowPick_; }
    // The length message, made on its first showing.
    IndicatorView* lengthMessage() const { return indicator_.get(); }

    const std::string& strIconName() const { return strIconName_; }
    int intRowInPickView() const { return intRowInPickView_; }
    std::optional<int> numPwdStrength() const { return numPwdStrength_; }
    PasswordDetailDelegate* delegate() const { return delegate_; }
    void setDelegate(PasswordDetailDelegate* d) { delegate_ = d; }  // not owned

    void setUpReturnButtonWithTarget(const void* owner, std::function<void()> action, unsigned events) override;
    void addSaveBtnTarget(const void* owner, std::function<void()> action, unsigned events);
    void addDoneBtnTarget(const void* owner, std::function<void()> action, unsigned events);
    void addDeleteBtnTarget(const void* owner, std::function<void()> action, unsigned events);
    void addDetailBtnTarget(const void* owner, std::function<void()> action, unsigned events);
    void addRightPickerBtnTarget(const void* owner, std::function<void()> action, unsigned events);

    // Shows the category: its name and, when given, its icon.
    void setLblbtnTextField(const std::string& text, const std::optional<std::string>& iconName);
    // Puts the category field back into the form.
    void addLblBtnTextTitle(const std::shared_ptr<LabelBtnTextField>& field);
    void setCategoryArrowOpen(bool open);
    // Hides both Save buttons (showing "Delete account"), or shows them (hiding it).
    void setbtnSaveHidden(bool hidden);
    void removeKeyBoard();
    // The strength of the password as typed: bar and word.
    void textDidChange(const std::string& password);
    void drawPwdStrength(ui::ImageView& bar, int level);
    void showAlert();
    void indicatorStop();
    std::string getUserDefaultTitle() const;

    void keyboardWillShow(const fnd::Notification& notification);
    void keyboarddidChange(const fnd::Notification& notification);

    void layoutSubviews() override;
    std::optional<bool> textFieldShouldBeginEditing(ui::TextField& field) override;
    void textFieldDidBeginEditing(ui::TextField& field) override;
    std::optional<bool> textFieldShouldReturn(ui::TextField& field) override;
    std::optional<bool> textViewShouldChangeTextInRange(ui::TextView&, ui::TextRange, const std::string&) override;
    void textViewDidChange(ui::TextView&) override;
    void scrollViewWillBeginDragging(ui::ScrollView&) override;

private:
    // The password as edited: six-per-em spaces gone, at most 48 units (with the message).
    void passwordEdited();
    void informDelegate();
    ui::Rect restingScrollFrame() const;
    double keyboardHeight() const { return keyboardSize_.height; }
    bool passwordActive() const;

    bool stored_;
    std::shared_ptr<LabelBtnTextField> lblBtnTextTitle_;
    std::shared_ptr<LabelTextField> lblTextDetailTitle_, lblTextAccount_, lblTextPwd_;
    std::shared_ptr<ui::TextView> lblTextRemark_;
    std::shared_ptr<ui::ImageView> imageViewStrength_, categoryIcon_, bottomBar_;
    std::shared_ptr<ui::View> categoryLeft_;
    std::shared_ptr<ui::Label> lblPwdStrength_;
    std::shared_ptr<ui::Button> btnShowPick_, btnDone_, btnSave_, btnDeleteAccount_, btnCancel_, btnPressDetailBtn_;
    std::shared_ptr<IndicatorView> indicator_;
    std::string strIconName_;
    int intRowInPickView_ = -1;
    std::optional<int> numPwdStrength_;
    int intLastPwdStrength_ = -1;
    ui::Size keyboardSize_;
    bool isKeyBoardShown_ = false;
    PasswordDetailDelegate* delegate_ = nullptr;
};
