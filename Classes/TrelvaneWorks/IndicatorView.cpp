#include "TrelvaneWorks/IndicatorView.h"

#include <cmath>

#include "TrelvaneWorks/KitSupport.h"
#include "UI/ActivityIndicatorView.h"
#include "UI/Image.h"
#include "UI/ImageView.h"
#include "UI/Label.h"
#include "UI/Text.h"

namespace {
constexpr double kUnlimited = 1e7;

// The translucent rounded box both boxed types sit in.
void makeDarkBox(ui::View& v) {
    v.setBackgroundColor(ui::Color(0, 0, 0, 0.8));
    v.layer().setCornerRadius(6);
}
}  // namespace

IndicatorView::IndicatorView(const ui::Rect& frame) : ui::View(frame) {}

IndicatorView::IndicatorView(const ui::Rect& frame, int type) : ui::View(frame), type_(type) {
    const double h = frame.height();
    lblIndicator_ = std::make_shared<ui::Label>();
    lblIndicator_->setBackgroundColor(ui::Color::clear());
    lblIndicator_->setNumberOfLines(0);
    if (type == DarkBoxWithImage) {
        makeDarkBox(*this);
        imgvIndicator_ = std::make_shared<ui::ImageView>(ui::Rect(40, 15, 20, 20));
        addSubview(imgvIndicator_);
        lblIndicator_->setFrame(ui::Rect(0, 47, 0, 0));
        lblIndicator_->setTextAlignment(ui::TextAlignment::Center);
        lblIndicator_->setFont(kit::heitiMedium(16));
        lblIndicator_->setTextColor(ui::Color::whiteColor());
    } else {
        const bool box = type == DarkBoxWithSpinner;
        if (box)
            makeDarkBox(*this);
        else
            setBackgroundColor(ui::Color::clear());
        activityIndicator_ = std::make_shared<ui::ActivityIndicatorView>(box ? ui::ActivityIndicatorStyle::White
                                                                             : ui::ActivityIndicatorStyle::Gray);
        activityIndicator_->sizeToFit();
        activityIndicator_->setCenter({20, std::floor(h / 2)});
        activityIndicator_->setHidesWhenStopped(true);
        addSubview(activityIndicator_);
        lblIndicator_->setFrame(ui::Rect(46, std::floor((h - 18) / 2), 0, 18));
        lblIndicator_->setFont(kit::heitiMedium(14));
        lblIndicator_->setTextColor(box ? ui::Color::whiteColor() : ui::Color::black());
    }
    addSubview(lblIndicator_);
}

void IndicatorView::setIndicator(const std::string& text, bool animated) {
    if (!lblIndicator_) return;
    if (type_ == DarkBoxWithImage)
        setImageText(text);
    else
        setSpinnerText(text, animated);
}

void IndicatorView::setSpinnerText(const std::string& text, bool animated) {
    if (animated)
        startAnimation();
    else
        stopAnimation();
    lblIndicator_->setText(text);
    const ui::Size t = ui::sizeWithFont(text, lblIndicator_->font(), ui::Size{animated ? 144.0 : 180.0, kUnlimited},
                                        lblIndicator_->lineBreakMode());
    const double labelX = animated ? 46 : 10;
    const ui::Rect before = frame();
    ui::Rect box(before.origin, {t.width + (animated ? 56 : 20), before.height()});
    if (t.height + 12 > 49) box = ui::Rect(0, 0, 200, type_ == DarkBoxWithSpinner ? t.height + 32 : t.height + 12);
    setFrame(box);
    const double h = type_ == DarkBoxWithSpinner ? box.height() : before.height();
    lblIndicator_->setFrame(ui::Rect(labelX, std::floor((h - t.height) / 2), t.width, t.height));
    if (activityIndicator_) activityIndicator_->setCenter({activityIndicator_->center().x, std::floor(before.height() / 2)});
    centre(type_ == DarkBoxWithSpinner ? ui::Size{320, 460} : ui::Size{320, 35});
}

void IndicatorView::setImageText(const std::string& text) {
    lblIndicator_->setText(text);
    const ui::Rect f = frame();
    const ui::Size t =
        ui::sizeWithFont(text, lblIndicator_->font(), ui::Size{f.width() - 20, kUnlimited}, lblIndicator_->lineBreakMode());
    const double needed = t.height + lblIndicator_->frame().y() + 10;
    if (needed > 80) setFrame(ui::Rect(f.origin, {f.width(), needed}));
    centre({320, 460});
    const ui::Rect box = frame();
    lblIndicator_->setFrame(ui::Rect(std::floor((box.width() - t.width) / 2), (box.height() - t.height) / 2, t.width, t.height));
}

void IndicatorView::centre(ui::Size fallback) {
    const ui::Size outer = superview() ? superview()->frame().size : fallback;
    const ui::Rect f = frame();
    setFrame(ui::Rect(std::floor((outer.width - f.width()) / 2), std::floor((outer.height - f.height()) / 2), f.width(),
                      f.height()));
}

void IndicatorView::setImageViewFrame(const ui::Rect& frame) {
    if (imgvIndicator_) imgvIndicator_->setFrame(frame);
}

void IndicatorView::setImg(std::shared_ptr<const ui::Image> image) {
    if (!imgvIndicator_) return;
    const ui::Size s = image ? image->size() : ui::Size{};
    const ui::Rect box = frame();
    imgvIndicator_->setFrame(ui::Rect(std::floor((box.width() - s.width) / 2),
                                      std::floor(0.8 * (box.height() - lblIndicator_->frame().y() - s.height)), s.width,
                                      s.height));
    imgvIndicator_->setImage(std::move(image));
}

void IndicatorView::setActivityIndicatorFrame(const ui::Rect& frame) {
    if (activityIndicator_) activityIndicator_->setFrame(frame);
}

void IndicatorView::startAnimation() {
    if (activityIndicator_) activityIndicator_->startAnimating();
}

void IndicatorView::stopAnimation() {
    if (activityIndicator_) activityIndicator_->stopAnimating();
}
