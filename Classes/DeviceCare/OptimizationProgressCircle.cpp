/*
 * Stacks plate, ring, disc, highlight and inner plate in the order they are added, so later ones
 * lie on top, with the number, caption and speed picture in the middle. That middle has two modes:
 * setPercent shows the number and caption and removes the picture, setIntAvailableMem does the
 * reverse, and the later call wins. The disc keeps its last percentage while the picture shows.
 */
#include "DeviceCare/OptimizationProgressCircle.h"

#include <algorithm>
#include <cmath>

#include "DeviceCare/DeviceCareKit.h"
#include "DeviceCare/DiskCenterView.h"
#include "Foundation/Format.h"
#include "UI/Image.h"
#include "UI/ImageView.h"
#include "UI/Label.h"

namespace {
// Dark enough for the small caption to read at 4.5:1 on the plate.
const ui::Color kCircleText = ui::Color::rgb255(96, 104, 110);
}

OptimizationProgressCircle::OptimizationProgressCircle(ui::Point origin) {
    setBackgroundColor(ui::Color::clear());
    setOpaque(false);
    auto plate = std::make_shared<ui::ImageView>(ui::Image::imageNamed("mm_plate_bg"));
    // The size comes from the plate picture and has to be set before the inner plate is centred,
    // because that centre is taken from bounds().
    setFrame(ui::Rect(origin.x, origin.y, plate->frame().width(), plate->frame().height()));
    addSubview(plate);
    auto picture = [&](const char* name, const ui::Rect& frame) {
        auto v = std::make_shared<ui::ImageView>(frame);
        v->setImage(ui::Image::imageNamed(name));
        addSubview(v);
        return v;
    };
    picture("mm_progress_circle", ui::Rect(1, 1, 114, 114));
    disc_ = std::make_shared<DiskCenterView>(ui::Rect(2, 1, 114, 114));
    addSubview(disc_);
    picture("mm_progress_circle_highlight", ui::Rect(1, 1, 114, 114));
    auto inner = std::make_shared<ui::ImageView>(ui::Image::imageNamed("mm_inner_plate"));
    inner->setCenter(ui::Point(bounds().width() / 2, bounds().height() / 2));
    addSubview(inner);
    lblPercent_ = devicecare::plainLabel(ui::Rect(32, 40, 57, 25), 22, kCircleText);
    lblPercent_->setTextAlignment(ui::TextAlignment::Center);
    addSubview(lblPercent_);
    lblCaption_ = devicecare::plainLabel(ui::Rect(30, 59, 57, 17), 11, kCircleText);
    lblCaption_->setTextAlignment(ui::TextAlignment::Center);
    lblCaption_->setText("已用内存");
    addSubview(lblCaption_);
    icon_ = std::make_shared<ui::ImageView>(ui::Rect(0, 0, 50, 50));
    icon_->setCenter(inner->center());
    addSubview(icon_);
    // Comes last because it uses the disc, both labels and the icon, which must all exist by then.
    setPercent(0);
}

const char* OptimizationProgressCircle::speedImageName(int mebibytes) {
    static const char* const kPictures[] = {"mm_bicycle", "mm_car", "mm_plane", "mm_rocket"};
    // The band is used as an index without a check, so speedBand has to answer 0 to 3, in the
    // order of the pictures.
    return kPictures[devicecare::speedBand(mebibytes)];
}

void OptimizationProgressCircle::setPercent(double percent) {
    icon_->setImage(nullptr);
    lblPercent_->setHidden(false);
    lblCaption_->setHidden(false);
    // Kept as given, so percent() can answer a value outside 0 to 1, or NaN, while the display is
    // clamped.
    percent_ = percent;
    // Has to come before the clamp: NaN passes through std::clamp, and converting it to int is
    // undefined.
    if (std::isnan(percent)) {  // an unknown share: no figure rather than a made-up one
        disc_->setPercent(0);
        lblPercent_->setText("");
        return;
    }
    // The disc drops the fraction while the label rounds: 0.996 gives the disc 99 and the label
    // "100%".
    disc_->setPercent(int(std::clamp(percent * 100, 0.0, 100.0)));
    lblPercent_->setText(fnd::format("%.0f%%", {std::clamp(percent, 0.0, 1.0) * 100}));
}

void OptimizationProgressCircle::setIntAvailableMem(int mebibytes) {
    lblPercent_->setHidden(true);
    lblCaption_->setHidden(true);
    icon_->setImage(ui::Image::imageNamed(speedImageName(mebibytes)));
}

void OptimizationProgressCircle::indicatorBounce() {
    devicecare::bounceIn(*lblCaption_);
    devicecare::bounceIn(*lblPercent_);
}
