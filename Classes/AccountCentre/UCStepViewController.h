#pragma once
// The step form: a row of step titles, an explanatory text, a table of titled fields and one wide
// action button in a scroll view. It keeps the field being edited above the keyboard, holds each
// field to its length limit and places the retrieve-code button in the row that asks for a code.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "AccountCentre/UCListViewController.h"
#include "AccountCentre/UCStepProgressView.h"

namespace ui {
class Button;
class ScrollView;
}  // namespace ui
class UCStepView;

class UCStepViewController : public UCListViewController,
                             public UCStepProgressViewDataSource,
                             public ui::TableViewDelegate {
public:
    static constexpr int kSmsCodeButtonTag = 2000;
    static constexpr double kKeyboardHeight = 216;
    static constexpr double kGap = 12;

    UCStepViewController();
    ~UCStepViewController() override;
    std::string className() const override { return "UCStepViewController"; }

    // Which step of the flow the screen shows; set before its view loads.
    unsigned step() const { return step_; }
    void setStep(unsigned s) { step_ = s; }

    // What a screen gives: the explanatory text (none by default), the step titles (none hides the
    // row of steps), their font and overlap, and the action button's work.
    virtual std::string stepIndicator() const { return {}; }
    std::vector<std::string> titlesOfUCStepProgressView(UCStepProgressView& view) override;
    ui::Font fontOfTitleInUCStepProgressView(UCStepProgressView& view) override;
    double overlapWidthOfUCStepProgressView(UCStepProgressView& view) override;
    virtual void btnTouchUpInside(ui::Button& button);

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    // Places the text, the table and the button below the steps; again after the text or rows change.
    virtual void layoutStepView();

    // Puts the retrieve-code button (tag 2000), which runs `action`, into the cell when its row is
    // `buttonRow`, narrowing the field to end where the button starts; takes it out of any other
    // row's cell and gives that field its full width back.
    void setUpRetrieveSmsCodeBtnWithIndexPath(ui::IndexPath buttonRow, std::function<void()> action,
                                              ui::IndexPath cellRow, UCStepViewCell& cell);

    void keyboardWillShow(const fnd::Notification& notification) override;
    void keyboardWillHide(const fnd::Notification& notification) override;
    void textFieldDidBeginEditing(ui::TextField& field) override;
    std::optional<bool> textFieldShouldChangeCharactersInRange(ui::TextField& field, ui::TextRange range,
                                                               const std::string& replacement) override;

    ui::ScrollView& scrollView() const { return *scrollView_; }
    UCStepProgressView& progressView() const { return *progressView_; }
    UCStepView& stepView() const { return *stepView_; }

protected:
    // The table's height: its rows and 10 points more.
    virtual double formTableHeight() const;
    // The bottom of the step titles (0 without them).
    double progressBottom() const;
    // The scroll view ends above the keyboard.
    void shortenForKeyboard();

private:
    unsigned step_ = 0;
    std::shared_ptr<ui::ScrollView> scrollView_;
    std::shared_ptr<UCStepProgressView> progressView_;
    std::shared_ptr<UCStepView> stepView_;
};
