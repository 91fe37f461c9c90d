/*
 * Builds and animates the tip. initWithTitle makes the object, has build lay out the panel and
 * puts the tip on the key window, where the backdrop shows at once while the panel stays hidden.
 * showTip then reveals the panel with a short bounce, and closeTip, called by the button or from
 * outside, fades it and takes the tip off its window.
 */
#include "NetworkTrafficScreens/TipView.h"

#include "UI/Application.h"
#include "UI/Button.h"
#include "UI/Font.h"
#include "UI/Image.h"
#include "UI/ImageView.h"
#include "UI/Label.h"
#include "UI/Screen.h"
#include "UI/Window.h"

namespace {
// The height is shared out between the title part, 45, and the text part, 115, which build places
// one below the other.
constexpr double kPanelWidth = 305, kPanelHeight = 160;
}

TipView::TipView() : ui::View(ui::Rect(0, 0, 320, ui::Screen::mainScreen().bounds().height())) {}

// The constructor is private, so std::make_shared can't be used here. With no key window the tip
// is still built and returned, but it lies on no window.
std::shared_ptr<TipView> TipView::initWithTitle(const std::string& title, const std::string& content,
                                                const std::shared_ptr<const ui::Image>&) {
    auto tip = std::shared_ptr<TipView>(new TipView());
    tip->build(title, content);
    if (auto* window = ui::Application::sharedApplication().keyWindow()) window->addSubview(tip);
    return tip;
}

void TipView::build(const std::string& title, const std::string& content) {
    setBackgroundColor(ui::Color(0, 0, 0, 0.7));
    const ui::Rect b = bounds();
    tipView_ = std::make_shared<ui::View>(
        ui::Rect((b.width() - kPanelWidth) / 2, (b.height() - kPanelHeight) / 2, kPanelWidth, kPanelHeight));
    tipView_->setBackgroundColor(ui::Color::clear());
    tipView_->setHidden(true);
    addSubview(tipView_);

    upImageView_ = std::make_shared<ui::ImageView>(ui::Rect(0, 0, kPanelWidth, 45));
    upImageView_->setImage(ui::Image::imageNamed("tipview_up.png")->stretchableImage(10, 10));
    auto titleLabel = std::make_shared<ui::Label>(ui::Rect(0, 0, kPanelWidth, 44));
    titleLabel->setText(title);
    titleLabel->setTextColor(ui::Color::darkGray());
    titleLabel->setFont(ui::Font::systemFontOfSize(17));
    titleLabel->setTextAlignment(ui::TextAlignment::Center);
    titleLabel->setBackgroundColor(ui::Color::clear());
    upImageView_->addSubview(titleLabel);
    tipView_->addSubview(upImageView_);

    downImageView_ = std::make_shared<ui::ImageView>(ui::Rect(0.5, 45, kPanelWidth, 115));
    downImageView_->setImage(ui::Image::imageNamed("tipview_down.png")->stretchableImage(10, 10));
    // The button lies inside this image view, so touches must be let in here or a tap would not
    // reach closeTip.
    downImageView_->setUserInteractionEnabled(true);
    auto contentLabel = std::make_shared<ui::Label>(ui::Rect(20, 2, 265, 60));
    contentLabel->setText(content);
    contentLabel->setFont(ui::Font::systemFontOfSize(13));
    contentLabel->setTextColor(ui::Color::rgb255(125, 144, 148));
    contentLabel->setNumberOfLines(3);
    contentLabel->setBackgroundColor(ui::Color::clear());
    downImageView_->addSubview(contentLabel);

    button_ = ui::Button::buttonWithType(ui::ButtonType::Custom);
    button_->setFrame(ui::Rect(0, 0, 200, 38));
    button_->setCenter(ui::Point(152, 82));
    button_->setTitle("知道了");
    button_->setTitleColor(ui::Color::rgb255(8, 186, 59));
    button_->setTitleColor(ui::Color::lightGray(), ui::ControlStateHighlighted);
    button_->setBackgroundImage(ui::Image::imageNamed("light_green_button.png")->stretchableImage(10, 10));
    button_->setBackgroundImage(ui::Image::imageNamed("light_gray_button.png")->stretchableImage(10, 10),
                                ui::ControlStateHighlighted);
    // Captures the plain this: a shared pointer would make the tip and its own button keep each
    // other alive.
    button_->addTarget(this, [this] { closeTip(); }, ui::ControlEventTouchUpInside);
    downImageView_->addSubview(button_);
    tipView_->addSubview(downImageView_);
}

void TipView::showTip() {
    tipView_->setHidden(false);
    // closeTip leaves the alpha at 0, so it is set back before the bounce.
    tipView_->setAlpha(1);
    auto panel = tipView_;
    ui::View::animate(0.1, [panel] { panel->setTransform(ui::Transform::scale(0.9, 0.9)); }, [panel](bool) {
        ui::View::animate(0.1, [panel] { panel->setTransform(ui::Transform::scale(1.1, 1.1)); }, [panel](bool) {
            ui::View::animate(0.2, [panel] { panel->setTransform(ui::Transform::identity()); });
        });
    });
}

void TipView::closeTip() {
    // Held by both blocks, so the tip lives until the fade ends even if its window was the last
    // owner.
    auto self = std::static_pointer_cast<TipView>(shared_from_this());
    ui::View::animate(0.3, [self] { self->tipView_->setAlpha(0); }, [self](bool) { self->removeFromSuperview(); });
}
