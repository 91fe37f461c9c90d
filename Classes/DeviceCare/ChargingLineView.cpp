/*
 * Lays out a track with three circles, two lines and three labels once, then shows progress by
 * swapping circle pictures, stretching line widths and recolouring labels. setBatteryLevel and
 * trickleChargingStage each set all of these, so either may follow the other without a reset
 * between them.
 */
#include "DeviceCare/ChargingLineView.h"

#include "DeviceCare/BatteryStatusView.h"
#include "DeviceCare/DeviceCareText.h"
#include "UI/Image.h"
#include "UI/ImageView.h"
#include "UI/Label.h"

namespace {
const ui::Color kLineLit = ui::Color::rgb255(168, 115, 20);
const ui::Color kLineDark = ui::Color::rgb255(10, 10, 10);
// Circles are 16 wide, so the first spans 3 to 19 and the second starts at 135; the first line, 20
// to 134, fills the gap.
constexpr double kCircleX[3] = {3, 135, 267};
constexpr double kLineX[2] = {20, 151};

std::shared_ptr<ui::ImageView> linePicture(const ui::Rect& frame, const char* name) {
    auto v = std::make_shared<ui::ImageView>(frame);
    v->setImage(ui::Image::imageNamed(name));
    return v;
}
}  // namespace

ChargingLineView::ChargingLineView(const ui::Rect& frame) : ui::View(frame) {
    setBackgroundColor(ui::Color::clear());
    setOpaque(false);
    addSubview(linePicture(ui::Rect(0, 0, 285, 21), "bg_chongdian_deng0.png"));
    for (int i = 0; i < 2; ++i) {
        lines_[std::size_t(i)] = linePicture(ui::Rect(kLineX[i], 9.5, kLineLength, 2), "bg_chongdian_line.png");
        addSubview(lines_[std::size_t(i)]);
        // Centres the 6-wide icon on the line: 20 + 57 - 3 = 74, so it spans 74 to 80 around 77.
        addSubview(linePicture(ui::Rect(kLineX[i] + kLineLength / 2 - 3, 7.5, 6, 6), "bg_chongdian_icon.png"));
    }
    for (int i = 0; i < 3; ++i) {
        circles_[std::size_t(i)] = linePicture(ui::Rect(kCircleX[i], 2.5, 16, 16), "bg_chongdian_deng2.png");
        addSubview(circles_[std::size_t(i)]);
        // A label 90 wide shares its circle's centre, x + 8; the first runs from -34 to 56 around
        // 11.
        auto label = std::make_shared<ui::Label>(ui::Rect(kCircleX[i] + 8 - 45, 24, 90, 18));
        label->setFont(ui::Font::systemFontOfSize(14));
        label->setTextAlignment(ui::TextAlignment::Center);
        label->setBackgroundColor(ui::Color::clear());
        label->setTextColor(kLineDark);
        label->setText(deviceCareText(BatteryStatusView::kStageNameKeys[i]));
        labels_[std::size_t(i)] = label;
        addSubview(label);
    }
}

void ChargingLineView::setBatteryLevel(float level) {
    // Exact comparison: 0.99 still counts as the first stage.
    const bool full = level == 1.0f;
    for (int i = 0; i < 3; ++i)
        circles_[std::size_t(i)]->setImage(ui::Image::imageNamed(i == 0 || (full && i == 1) ? "bg_chongdian_deng1.png"
                                                                                            : "bg_chongdian_deng2.png"));
    ui::Rect first = lines_[0]->frame();
    // Level 0.5 gives a width of 57. The level is not clamped, so the caller keeps it within 0 to
    // 1.
    first.size.width = full ? kLineLength : double(level) * kLineLength;
    lines_[0]->setFrame(first);
    ui::Rect second = lines_[1]->frame();
    // normalChargingTime is read only here, so set it before this call. The product comes before
    // the integer division, which drops the fraction: 5 gives 570 / 20 = 28, and 20 gives the full
    // 114.
    second.size.width = double(normalChargingTime * int(kLineLength) / 20);
    lines_[1]->setFrame(second);
    lines_[1]->setHidden(!full);
    labels_[0]->setTextColor(kLineLit);
    labels_[1]->setTextColor(full ? kLineLit : kLineDark);
    labels_[2]->setTextColor(kLineDark);
}

void ChargingLineView::trickleChargingStage() {
    for (auto& c : circles_) c->setImage(ui::Image::imageNamed("bg_chongdian_deng1.png"));
    for (auto& l : lines_) {
        ui::Rect r = l->frame();
        r.size.width = kLineLength;
        l->setFrame(r);
        // setBatteryLevel hides the second line below 1.0, so it must be shown again here.
        l->setHidden(false);
    }
    for (auto& l : labels_) l->setTextColor(kLineLit);
}
