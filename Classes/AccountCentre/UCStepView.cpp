/*
 * Creates the text, table and button of a step form's body and adds them as subviews, all with
 * empty frames and the button with an empty title, for the form to place and fill.
 */
#include "AccountCentre/UCStepView.h"

#include "AccountCentre/UCLook.h"
#include "UI/Button.h"
#include "UI/Label.h"
#include "UI/TableView.h"

UCStepView::UCStepView(const ui::Rect& frame) : ui::View(frame) {
    setBackgroundColor(ui::Color::clear());
    lblIndicator_ = std::make_shared<ui::Label>();
    lblIndicator_->setBackgroundColor(ui::Color::clear());
    lblIndicator_->setTextColor(uclook::kIndicator);
    lblIndicator_->setFont(ui::Font::boldSystemFontOfSize(13));
    // Zero lifts the line limit, so a long explanation can wrap.
    lblIndicator_->setNumberOfLines(0);
    lblIndicator_->setLineBreakMode(ui::LineBreakMode::WordWrap);
    addSubview(lblIndicator_);

    tv_ = std::make_shared<ui::TableView>(ui::Rect(), ui::TableViewStyle::Plain);
    tv_->setBackgroundColor(ui::Color::clear());
    addSubview(tv_);

    btn_ = uclook::makeActionButton(ui::Rect(), "");
    addSubview(btn_);
}

UCStepView::~UCStepView() = default;
