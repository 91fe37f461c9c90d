#pragma once
// The done page of a step flow: the row of steps, a picture, a title, a statement, a highlighted
// content line and an OK button, stacked by the heights of their texts. Its back button ends the
// flow; the OK button's work is the screen's.
#include <memory>
#include <string>
#include <vector>

#include "AccountCentre/UCBasicViewController.h"
#include "AccountCentre/UCStepProgressView.h"

namespace ui {
class Button;
class ImageView;
class Label;
}  // namespace ui

class UCStepDoneViewController : public UCBasicViewController, public UCStepProgressViewDataSource {
public:
    UCStepDoneViewController();
    ~UCStepDoneViewController() override;
    std::string className() const override { return "UCStepDoneViewController"; }

    unsigned step() const { return step_; }
    void setStep(unsigned s) { step_ = s; }

    virtual std::string doneTitle() const { return {}; }
    virtual std::string doneStatement() const { return {}; }
    virtual std::string statementContent() const { return {}; }
    std::vector<std::string> titlesOfUCStepProgressView(UCStepProgressView& view) override;
    ui::Font fontOfTitleInUCStepProgressView(UCStepProgressView& view) override;
    double overlapWidthOfUCStepProgressView(UCStepProgressView& view) override;

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void layoutStepDoneView();
    // Ends the flow.
    void goBack();

    UCStepProgressView& progressView() const { return *progressView_; }
    ui::Label& titleLabel() const { return *lblTitle_; }
    ui::Label& statementLabel() const { return *lblStatement_; }
    ui::Label& contentLabel() const { return *lblContent_; }
    ui::Button& confirmButton() const { return *btnConfirm_; }

private:
    unsigned step_ = 0;
    std::shared_ptr<UCStepProgressView> progressView_;
    std::shared_ptr<ui::ImageView> imgvToy_;
    std::shared_ptr<ui::Label> lblTitle_, lblStatement_, lblContent_;
    std::shared_ptr<ui::Button> btnConfirm_;
};
