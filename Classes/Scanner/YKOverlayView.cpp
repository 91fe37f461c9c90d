/*
 * Stacks the frame picture, the two moving indicators, the delay tip and the checking text, and
 * switches them together between scanning and grey. The constructor leaves everything in the
 * scanning state, with the indicators started; setHighlight then acts on changes only. The delay
 * tip and the checking text share one centre, so the code that shows one looks to the other.
 */
#include "Scanner/YKOverlayView.h"

#include "Scanner/YKEqualizerView.h"
#include "Scanner/YKPathUtil.h"
#include "Scanner/YKRotatingView.h"
#include "Scanner/YKScaleView.h"
#include "UI/ImageView.h"
#include "UI/Label.h"

namespace {
const ui::Color kGreen(80 / 255.0, 240 / 255.0, 0);
}  // namespace

YKOverlayView::YKOverlayView(const ui::Rect& frame) : ui::View(frame) {
    setBackgroundColor(ui::Color::clear());
    setOpaque(false);
    frameImageView_ = std::make_shared<ui::ImageView>(bounds());
    frameImageView_->setImage(ui::Image::imageNamed("Barcode.bundle/yk_frame.png"));
    addSubview(frameImageView_);
    rotatingView_ = std::make_shared<YKRotatingView>(bounds());
    addSubview(rotatingView_);
    rotatingView_->start();
    scaleView_ = std::make_shared<YKScaleView>(bounds());
    addSubview(scaleView_);
    scaleView_->start();

    delayTipImageView_ = std::make_shared<ui::ImageView>(ui::Image::imageNamed("Barcode.bundle/yk_delay_tip.png"));
    delayTipImageView_->setCenter(rotatingView_->center());
    delayTipImageView_->setHidden(true);
    addSubview(delayTipImageView_);

    const ui::Point c = rotatingView_->center();
    // The camera picture behind the text can be anything: a dark backing keeps it readable.
    detectingTips_ = std::make_shared<ui::Label>(ui::Rect(c.x - 50, c.y - 10, 100, 20));
    detectingTips_->setFont(ui::Font::systemFontOfSize(17));
    detectingTips_->setTextColor(kGreen);
    detectingTips_->setTextAlignment(ui::TextAlignment::Center);
    detectingTips_->setBackgroundColor(ui::Color(0, 0, 0, 0.75));
    detectingTips_->layer().setCornerRadius(4);
    detectingTips_->setText(YKText("Checking"));
    addSubview(detectingTips_);
}

YKOverlayView::~YKOverlayView() {
    rotatingView_->stop();
    if (equalizerView_) equalizerView_->stop();
}

void YKOverlayView::setHighlight(bool highlight) {
    // highlight_ starts true to match the constructor, so a first setHighlight(true) returns here
    // and does not start the indicators twice.
    if (highlight == highlight_) return;
    highlight_ = highlight;
    if (highlight) {
        frameImageView_->setImage(ui::Image::imageNamed("Barcode.bundle/yk_frame.png"));
        rotatingView_->start();
        scaleView_->start();
        if (equalizerView_) equalizerView_->start();
        // The text comes back only if the delay tip is hidden; otherwise the two would overlap.
        detectingTips_->setHidden(!delayTipImageView_->isHidden());
    } else {
        frameImageView_->setImage(ui::Image::imageNamed("Barcode.bundle/yk_frame_gray.png"));
        rotatingView_->stop();
        scaleView_->stop();
        if (equalizerView_) equalizerView_->stop();
        detectingTips_->setHidden(true);
    }
}

void YKOverlayView::showOrHiddenTipImage(bool hidden) {
    // On a grey frame a request to show the tip is turned into one to hide it.
    if (!highlight_) hidden = true;
    delayTipImageView_->setHidden(hidden);
    // Hiding the tip leaves the text as it was; the next change to highlighted decides it afresh.
    if (!hidden) detectingTips_->setHidden(true);
}

void YKOverlayView::showDelayTip(bool show) { delayTipImageView_->setHidden(!show); }
