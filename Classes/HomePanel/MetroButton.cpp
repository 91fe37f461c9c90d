#include "HomePanel/MetroButton.h"

#include "Foundation/RunLoop.h"
#include "Foundation/Timer.h"
#include "UI/Image.h"
#include "UI/Layer.h"
#include "UI/Painter.h"
#include "UI/Text.h"

namespace {

constexpr double kSlideStep = 0.02;      // first stretch of the bulletin
constexpr double kFastSlideStep = 0.01;  // after the pause
constexpr int kPauseOffset = -64;        // where the bulletin rests before covering the tile
constexpr double kPause = 1.0;

}  // namespace

// Hears the end of the flip and hands the tile to the action.
class MetroButton::FlipDelegate : public ui::AnimationDelegate {
public:
    explicit FlipDelegate(MetroButton* tile) : tile_(tile) {}
    void animationDidStop(ui::Animation&, bool) override {
        if (!tile_ || !action_) return;
        auto action = std::move(action_);
        action_ = nullptr;
        action(*tile_);
    }
    void set(std::function<void(MetroButton&)> action) { action_ = std::move(action); }
    void detach() { tile_ = nullptr; }

private:
    MetroButton* tile_;
    std::function<void(MetroButton&)> action_;
};

MetroButton::MetroButton(const ui::Rect& frame) : ui::Button(frame), alive_(std::make_shared<bool>(true)) {
    // Dark enough that the white texts keep 4.5:1 over any picture behind, white included
    // (4.7:1): the picture may drift under the tiles, and an own photo can be anything.
    setBackgroundColor(ui::Color(0, 0, 0, 0.55));
}

std::string MetroButton::displayText() const {
    std::string text = titleText_;
    if (style_ == 3 && !descText1_.empty()) text += " " + descText1_;
    if ((style_ == 1 || style_ == 2) && !descText1_.empty())
        text += " " + descText1_ + descText2_ + (descText3_.empty() ? "" : " " + descText3_);
    if (!briefText_.empty()) text += " " + briefText_;
    return text;
}

MetroButton::~MetroButton() {
    *alive_ = false;
    stopBulletinTimer();
    if (flipDelegate_) flipDelegate_->detach();
}

void MetroButton::setIsNew(bool n) {
    isNew_ = n;
    setNeedsDisplay();
}

void MetroButton::startSlideDonwBulletin(const std::string& text, double delay) {
    bulletinText_ = text;
    if (isBulletinCover_) return;
    bulletinOffset_ = -int(bounds().height());
    bulletinImage_ = ui::Image::imageNamed("home_metro_green_bg");
    std::weak_ptr<bool> alive = alive_;
    fnd::RunLoop::main().postAfter(delay, [this, alive] {
        auto a = alive.lock();
        if (a && *a) startShowBulletin(kSlideStep);
    });
}

void MetroButton::stopBulletinTimer() {
    if (bulletinTimer_) bulletinTimer_->invalidate();
    bulletinTimer_.reset();
}

void MetroButton::startShowBulletin(double interval) {
    stopBulletinTimer();
    std::weak_ptr<bool> alive = alive_;
    bulletinTimer_ = fnd::Timer::timer(interval, true, [this, alive](fnd::Timer&) {
        auto a = alive.lock();
        if (a && *a) slideDownTimer();
    });
    fnd::RunLoop::main().addTimer(bulletinTimer_);
}

void MetroButton::slideDownTimer() {
    bulletinOffset_ += 1;
    if (bulletinOffset_ >= 1) {
        stopBulletinTimer();
        bulletinOffset_ = 0;
        isBulletinCover_ = true;
        setNeedsDisplay();
    } else if (bulletinOffset_ == kPauseOffset) {
        stopBulletinTimer();
        std::weak_ptr<bool> alive = alive_;
        fnd::RunLoop::main().postAfter(kPause, [this, alive] {
            auto a = alive.lock();
            if (a && *a) startShowBulletin(kFastSlideStep);
        });
    } else {
        setNeedsDisplay();
    }
}

void MetroButton::flip(double duration, std::function<void(MetroButton&)> action) {
    layer().removeAllAnimations();
    if (!flipDelegate_) flipDelegate_ = std::make_shared<FlipDelegate>(this);
    flipDelegate_->set(std::move(action));
    auto t = std::make_shared<ui::Transition>();
    t->type = "oglFlip";
    t->subtype = "fromLeft";
    t->duration = duration > 0.1 ? duration : 1.15;
    t->delegate = flipDelegate_;
    layer().addAnimation(t, "animation.rotation");
}

void MetroButton::drawBulletin(ui::Painter& painter) {
    const ui::Rect b = bounds();
    const double off = bulletinOffset_;
    if (bulletinImage_) painter.drawImage(*bulletinImage_, ui::Rect(0, off, b.width(), b.height()));
    if (iconImage_) painter.drawImage(*iconImage_, ui::Point{37, off + 25});
    painter.setFillColor(ui::Color::whiteColor());
    painter.drawText(bulletinText_, ui::Rect(0, off + 75, b.width(), 30), ui::Font::boldSystemFontOfSize(14),
                     ui::LineBreakMode::WordWrap, ui::TextAlignment::Center);
}

void MetroButton::drawRect(ui::Painter& painter, const ui::Rect& rect) {
    ui::Button::drawRect(painter, rect);
    const ui::Rect b = bounds();
    painter.save();
    painter.clipToRect(b);
    const double w = b.width();
    double a = 0;
    if (!bulletinText_.empty()) {
        drawBulletin(painter);
        a = bulletinOffset_ + b.height();
    }
    constexpr auto wrap = ui::LineBreakMode::CharacterWrap;
    constexpr auto left = ui::TextAlignment::Left;
    const auto white = ui::Color::whiteColor();
    painter.setFillColor(white);
    painter.drawText(titleText_, ui::Rect(8, a + 80, w - 16, 25), ui::Font::boldSystemFontOfSize(12), wrap, left);
    painter.drawText(briefText_, ui::Rect(8, a + 5, w - 16, 20), ui::Font::boldSystemFontOfSize(10), wrap,
                     ui::TextAlignment::Right);
    if (iconImage_) {
        const ui::Size is = iconImage_->size();
        const double x = (style_ == 0 ? 80 : 58) - is.width;
        painter.drawImage(*iconImage_, ui::Rect(x, a + 25, is.width, is.height));
    }
    const ui::Font small = ui::Font::systemFontOfSize(10);
    if (style_ == 3) {
        painter.drawText(descText1_, ui::Rect(65, a + 40, 50, 30), ui::Font::boldSystemFontOfSize(10), wrap, left);
    } else if (style_ == 2 || style_ == 1) {
        painter.setFillColor(descColor_.value_or(white));
        if (style_ == 2) {
            const ui::Font big = ui::Font::boldSystemFontOfSize(24);
            const double tw = ui::sizeWithFont(descText1_, big).width;
            painter.drawText(descText1_, ui::Rect(61, a + 33, tw, 40), big, wrap, left);
            painter.drawText(descText2_, ui::Rect(tw + 61, a + 35, 40, 10), small, wrap, left);
            painter.drawText(descText3_, ui::Rect(tw + 61, a + 45, 50, 10), small, wrap, left);
        } else {
            const ui::Font big = ui::Font::boldSystemFontOfSize(18);
            const double tw = ui::sizeWithFont(descText1_, big).width;
            painter.drawText(descText1_, ui::Rect(65, a + 30, tw, 30), big, wrap, left);
            painter.drawText(descText2_, ui::Rect(tw + 65, a + 37, 40, 12), small, wrap, left);
            painter.drawText(descText3_, ui::Rect(65, a + 50, 60, 50), small, wrap, left);
        }
    }
    if (isNew_) {
        if (auto badge = ui::Image::imageNamed("home_module_new.png")) {
            const ui::Size s = badge->size();
            painter.drawImage(*badge, ui::Rect(w - s.width - 2, 2, s.width, s.height));
        }
    }
    painter.restore();
}
