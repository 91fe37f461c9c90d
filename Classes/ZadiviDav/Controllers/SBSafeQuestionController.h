#pragma once
// The vault's security question: the user types a question (or picks a suggestion) and its
// answer, which can later reset a forgotten password without losing the vault's files. Entry 0 is
// the last step of the first registration (the new password arrives in strPwd and is stored
// first), entry 1 changes the question from the settings, entry 2 sets one for a vault that has
// none (no way back: the user must set it).
#include <memory>
#include <string>
#include <vector>

#include "UI/TextField.h"
#include "ZadiviDav/Controllers/BasicViewController.h"
#include "ZadiviDav/Controllers/DropMenuController.h"
#include "ZadiviDav/Views/Base/SBPickerViewController.h"

class IndicatorView;
class SBSafeQuestionView;

class SBSafeQuestionController : public BasicViewController,
                                 public ui::TextFieldDelegate,
                                 public SBPickerViewDelegate,
                                 public DropMenuHost {
public:
    enum SafeQuestionType { kRegistration = 0, kChange = 1, kSetMissing = 2 };
    static constexpr std::size_t kMaxQuestionLength = 20;  // UTF-16 units
    static constexpr std::size_t kMaxAnswerLength = 50;
    static constexpr double kMessageSeconds = 2;

    SBSafeQuestionController();
    ~SBSafeQuestionController() override;
    std::string className() const override { return "SBSafeQuestionController"; }

    int safeQuestionType() const { return safeQuestionType_; }
    void setSafeQuestionType(int type) { safeQuestionType_ = type; }
    const std::string& strPwd() const { return strPwd_; }
    void setStrPwd(const std::string& pwd) { strPwd_ = pwd; }

    SBSafeQuestionView& questionView();
    IndicatorView& indicatorView() const { return *indicatorv_; }
    SBPickerViewController* picker() const { return pickerVc_.get(); }

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;

    void btnSetSafeQuestionClick();
    void btnDropClick();
    void btnRetClickQuestion();
    void btnJumpClick();
    void saveSafeQuestion();
    void txtFieldDidChange(ui::TextField& field);
    void showIndicatorViewWithMsg(const std::string& message);
    void hideIndicatorView();
    void didChangeKeyboardFrame(const fnd::Notification& notification);

    void textFieldDidBeginEditing(ui::TextField& field) override;
    std::optional<bool> textFieldShouldReturn(ui::TextField& field) override;
    void dismissPickerView(SBPickerViewController& picker) override;
    void dismissMenuWithSelected(bool selected) override;

private:
    std::shared_ptr<SBSafeQuestionView> sfquestionV_;
    std::shared_ptr<SBPickerViewController> pickerVc_;
    std::shared_ptr<IndicatorView> indicatorv_;
    std::string strPwd_;
    std::vector<std::string> arrayProblems_;
    int safeQuestionType_ = kRegistration;
    char keyboardObserver_ = 0;
};
