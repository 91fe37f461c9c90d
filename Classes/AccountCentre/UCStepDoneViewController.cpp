/*
 * Builds the page once in viewDidLoad and lets layoutStepDoneView stack it by text height. The
 * texts and step titles come from virtual methods that return nothing here, so a subclass fills
 * the page by overriding them. The step must be set before the view loads, because it is passed to
 * the progress row only there. The custom back button lasts from appearing to disappearing and
 * leads through goBack to goBackAfterUCStepDone.
 */
#include "AccountCentre/UCStepDoneViewController.h"

#include <cmath>

#include "AccountCentre/Label+Cal_Size.h"
#include "AccountCentre/UCLook.h"
#include "UI/Button.h"
#include "UI/Image.h"
#include "UI/ImageView.h"
#include "UI/Label.h"

namespace {
std::shared_ptr<ui::Label> doneLabel(const ui::Rect& frame, double size, const ui::Color& color) {
    auto label = std::make_shared<ui::Label>(frame);
    label->setFont(ui::Font::boldSystemFontOfSize(size));
    label->setTextColor(color);
    label->setTextAlignment(ui::TextAlignment::Center);
    label->setNumberOfLines(0);
    label->setLineBreakMode(ui::LineBreakMode::WordWrap);
    label->setBackgroundColor(ui::Color::clear());
    return label;
}
}  // namespace

UCStepDoneViewController::UCStepDoneViewController() = default;
UCStepDoneViewController::~UCStepDoneViewController() = default;

// Without titles the progress row builds no arrows, and its setStep then ignores every number.
std::vector<std::string> UCStepDoneViewController::titlesOfUCStepProgressView(UCStepProgressView&) { return {}; }

ui::Font UCStepDoneViewController::fontOfTitleInUCStepProgressView(UCStepProgressView&) {
    return ui::Font::boldSystemFontOfSize(12);
}

double UCStepDoneViewController::overlapWidthOfUCStepProgressView(UCStepProgressView&) { return 19; }

void UCStepDoneViewController::viewDidLoad() {
    UCBasicViewController::viewDidLoad();
    ui::View& root = *view();
    progressView_ = std::make_shared<UCStepProgressView>(ui::Rect(0, 0, 320, 30), this);
    progressView_->setStep(step_);
    root.addSubview(progressView_);

    imgvToy_ = std::make_shared<ui::ImageView>(ui::Image::imageNamed("uc_toy.png"));
    const ui::Size toy = imgvToy_->frame().size;
    // Rounding down keeps the picture on a whole point: 75 wide in a 320 view gives 122, not
    // 122.5.
    imgvToy_->setFrame(ui::Rect(std::floor((root.bounds().width() - toy.width) / 2), 56, toy.width, toy.height));
    root.addSubview(imgvToy_);

    lblTitle_ = doneLabel(ui::Rect(10, 128, 300, 20), 15, ui::Color::black());
    lblTitle_->setText(doneTitle());
    root.addSubview(lblTitle_);
    // The top of 80 here and for the content, like the button's 117, is a placeholder that
    // layoutStepDoneView replaces.
    lblStatement_ = doneLabel(ui::Rect(10, 80, 300, 17), 13, ui::Color::black());
    lblStatement_->setText(doneStatement());
    root.addSubview(lblStatement_);
    lblContent_ = doneLabel(ui::Rect(10, 80, 300, 17), 13, uclook::kContent);
    lblContent_->setText(statementContent());
    root.addSubview(lblContent_);

    btnConfirm_ = uclook::makeActionButton(ui::Rect(10, 117, 300, 36), UCText("OK"));
    root.addSubview(btnConfirm_);
    layoutStepDoneView();
}

// Works from the top down, as each piece reads the frame just set above it. With text heights of
// 20, 17 and 17 the title covers 128 to 148, the statement 170 to 187, the content 199 to 216, and
// the button starts at 231. The title keeps its own top, so the method can run again after a text
// change, but not before viewDidLoad has made the views.
void UCStepDoneViewController::layoutStepDoneView() {
    auto fit = [](ui::Label& label, double y) {
        ui::Rect f = label.frame();
        f.origin.y = y;
        f.size.height = sizeToFitContent(label).height;
        label.setFrame(f);
    };
    fit(*lblTitle_, lblTitle_->frame().minY());
    fit(*lblStatement_, lblTitle_->frame().maxY() + 22);
    fit(*lblContent_, lblStatement_->frame().maxY() + 12);
    ui::Rect b = btnConfirm_->frame();
    b.origin.y = lblContent_->frame().maxY() + 15;
    btnConfirm_->setFrame(b);
}

void UCStepDoneViewController::viewWillAppear(bool animated) {
    UCBasicViewController::viewWillAppear(animated);
    setUpCustomReturnBtnWithAction([this] { goBack(); });
}

void UCStepDoneViewController::viewWillDisappear(bool animated) {
    UCBasicViewController::viewWillDisappear(animated);
    removeCustomReturnBtn();
}

void UCStepDoneViewController::goBack() { goBackAfterUCStepDone(); }
