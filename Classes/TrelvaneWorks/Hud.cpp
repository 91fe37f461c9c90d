#include "TrelvaneWorks/Hud.h"

#include "Foundation/Timer.h"
#include "TrelvaneWorks/ActivityIndicator.h"
#include "TrelvaneWorks/KitSupport.h"
#include "UI/Application.h"
#include "UI/Image.h"
#include "UI/Label.h"
#include "UI/Window.h"

namespace {
constexpr double kWidth = 280, kHeight = 140;
constexpr double kFade = 0.5;
}  // namespace

Hud::Hud() : indicator_(std::make_shared<ActivityIndicator>()) {
    setImage(kit::stretchable(ui::Image::imageNamed("hud_bg.png"), 15, 70));
    setFrame(ui::Rect(0, 0, kWidth, kHeight));
    setOpaque(false);
    addSubview(indicator_);
}

Hud::~Hud() {
    if (auto t = dismissTimer_.lock()) t->invalidate();
}

std::shared_ptr<Hud> Hud::self() { return std::static_pointer_cast<Hud>(shared_from_this()); }

ui::Window* Hud::applicationWindow() {
    ui::Application& app = ui::Application::sharedApplication();
    if (auto* d = app.delegate())
        if (auto w = d->window()) return w.get();
    return app.keyWindow();
}

void Hud::layoutSubviews() {
    setBounds(ui::Rect(0, 0, kWidth, kHeight));
    indicator_->layoutSubviews();
    const ui::Size s = indicator_->frame().size;
    indicator_->setFrame(ui::Rect((kWidth - s.width) / 2, (kHeight - s.height) / 2 - 30, s.width, s.height));
    if (ui::View* parent = superview()) {
        const ui::Size p = parent->frame().size;
        setFrame(ui::Rect((p.width - kWidth) / 2, (p.height - kHeight) / 2, kWidth, kHeight));
    }
    if (textLabel_) {
        const ui::Size t = textLabel_->frame().size;
        textLabel_->setFrame(ui::Rect((kWidth - t.width) / 2, 70, t.width, t.height));
    }
    if (detailTextLabel_) {
        const ui::Size t = detailTextLabel_->frame().size;
        detailTextLabel_->setFrame(ui::Rect((kWidth - t.width) / 2, 100, t.width, t.height));
    }
}

void Hud::setLabelText(std::shared_ptr<ui::Label>& label, double fontSize, const std::string& text) {
    if (!label) {
        label = std::make_shared<ui::Label>();
        label->setFont(ui::Font::boldSystemFontOfSize(fontSize));
        label->setTextColor(ui::Color(0.6, 0.6, 0.6));
        label->setBackgroundColor(ui::Color::clear());
        addSubview(label);
    }
    label->setText(text);
    label->sizeToFit();
    setNeedsLayout();
}

void Hud::setText(const std::string& text) {
    auto me = self();
    kit::runOnMainThread([me, text] { me->setLabelText(me->textLabel_, 20, text); });
}

void Hud::setDetailText(const std::string& text) {
    auto me = self();
    kit::runOnMainThread([me, text] { me->setLabelText(me->detailTextLabel_, 11, text); });
}

void Hud::show(bool animated) {
    auto me = self();
    kit::runOnMainThread([me, animated] {
        ui::Window* window = applicationWindow();
        if (window) window->setUserInteractionEnabled(false);
        if (!me->superview() && window) {
            window->addSubview(me);
            me->indicator_->startAnimating();
        }
        me->setNeedsLayout();
        me->layoutIfNeeded();
        if (animated) {
            me->setAlpha(0);
            ui::View::animate(kFade, [me] { me->setAlpha(1); });
        }
    });
}

void Hud::hide(bool animated) {
    auto me = self();
    kit::runOnMainThread([me, animated] {
        if (animated) {
            me->setAlpha(1);
            me->indicator_->stopAnimating();
            ui::View::beginAnimations("1");
            ui::View::setAnimationDuration(kFade);
            ui::View::setAnimationDidStopCallback(
                [me](const std::string& id, bool, void*) { me->animationDidStop(id); });
            me->setAlpha(0);
            ui::View::commitAnimations();
            return;
        }
        me->setAlpha(0);
        me->indicator_->stopAnimating();
        me->removeFromSuperview();
        if (ui::Window* window = applicationWindow()) window->setUserInteractionEnabled(true);
    });
}

void Hud::animationDidStop(const std::string& animationID) {
    if (animationID != "1") return;
    removeFromSuperview();
    if (ui::Window* window = applicationWindow()) window->setUserInteractionEnabled(true);
}

void Hud::show(bool animated, double autoDismissAfter) {
    auto me = self();
    kit::runOnMainThread([me, animated, autoDismissAfter] {
        me->show(animated);
        if (auto t = me->dismissTimer_.lock()) t->invalidate();
        // The timer holds the overlay, so a caller may let go of it right after showing it.
        me->dismissTimer_ = fnd::Timer::scheduledTimer(autoDismissAfter + (animated ? kFade : 0), false,
                                                       [me](fnd::Timer&) { me->dismissTimerMethod(); });
    });
}

void Hud::dismissTimerMethod() {
    dismissTimer_.reset();
    hide(true);
}
