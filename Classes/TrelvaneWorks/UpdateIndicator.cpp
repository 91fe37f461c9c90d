#include "TrelvaneWorks/UpdateIndicator.h"

#include <cmath>

#include "Foundation/Bundle.h"
#include "TrelvaneWorks/KitSupport.h"
#include "UI/ActivityIndicatorView.h"
#include "UI/Button.h"
#include "UI/Label.h"
#include "UI/Text.h"
#include "TrelvaneWorks/VaultButton.h"

namespace {
constexpr double kPanelWidth = 180, kPanelHeight = 158;
constexpr double kTextWidth = 138;
}  // namespace

UpdateIndicator::UpdateIndicator(const ui::Rect& frame) : ui::View(frame) {
    setBackgroundColor(ui::Color::clear());
    setOpaque(false);
    const ui::Rect b = bounds();
    panel_ = std::make_shared<ui::View>(ui::Rect(std::floor((b.width() - kPanelWidth) / 2),
                                                 std::floor((b.height() - kPanelHeight) / 2), kPanelWidth, kPanelHeight));
    panel_->setBackgroundColor(ui::Color(0, 0, 0, 0.8));
    panel_->layer().setCornerRadius(6);
    addSubview(panel_);

    activityIndicator_ = std::make_shared<ui::ActivityIndicatorView>(ui::ActivityIndicatorStyle::White);
    activityIndicator_->sizeToFit();
    activityIndicator_->setCenter({std::floor(kPanelWidth / 2), 25});
    activityIndicator_->startAnimating();
    panel_->addSubview(activityIndicator_);

    lblIndicator_ = std::make_shared<ui::Label>(ui::Rect(10, activityIndicator_->frame().maxY() + 11, 160, 28));
    lblIndicator_->setBackgroundColor(ui::Color::clear());
    lblIndicator_->setFont(kit::heitiMedium(13));
    lblIndicator_->setTextAlignment(ui::TextAlignment::Center);
    lblIndicator_->setTextColor(ui::Color::whiteColor());
    lblIndicator_->setNumberOfLines(0);
    lblIndicator_->setLineBreakMode(ui::LineBreakMode::WordWrap);
    panel_->addSubview(lblIndicator_);

    btnCancel_ = vaultButton(ui::Rect(10, lblIndicator_->frame().y() + 18, 160, 34), "btnupdateblack.png",
                             "btnupdateblack_click.png", fnd::localizedString("Cancel"), kit::heitiMedium(13));
    panel_->addSubview(btnCancel_);
}

void UpdateIndicator::setIndicator(const std::string& text) {
    lblIndicator_->setText(text);
    const double height = text.empty() ? 0
                                       : ui::sizeWithFont(text, lblIndicator_->font(), ui::Size{kTextWidth, 100000},
                                                          lblIndicator_->lineBreakMode())
                                             .height;
    const ui::Rect l = lblIndicator_->frame();
    lblIndicator_->setFrame(ui::Rect(l.x(), l.y(), l.width(), height));
    btnCancel_->setFrame(ui::Rect(10, l.y() + height + 15, 160, 34));
}

void UpdateIndicator::addCancelBtnTarget(const void* owner, std::function<void()> action, unsigned events) {
    btnCancel_->addTarget(owner, std::move(action), events);
}
