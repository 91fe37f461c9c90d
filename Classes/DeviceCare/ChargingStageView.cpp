/*
 * Splits its width into three equal cells over a background picture and puts a lamp and a button
 * in each. A press goes from the button's closure to the delegate, if one is set, with the cell's
 * index.
 */
#include "DeviceCare/ChargingStageView.h"

#include "DeviceCare/DeviceCareText.h"
#include "DeviceCare/StageView.h"
#include "UI/Button.h"
#include "UI/Image.h"
#include "UI/ImageView.h"

ChargingStageView::ChargingStageView(const ui::Rect& frame) : ui::View(frame) {
    auto band = std::make_shared<ui::ImageView>(ui::Rect(0, 0, frame.width(), frame.height()));
    band->setImage(ui::Image::imageNamed("power_bg2.png"));
    addSubview(band);
    const char* const names[3] = {"Low Power", "Normal Stage", "Brook Stage"};
    const double width = frame.width() / 3;
    for (int i = 0; i < 3; ++i) {
        const ui::Rect cell(width * i, (frame.height() - 50) / 2, width, 50);
        stages_[std::size_t(i)] = std::make_shared<StageView>(cell, deviceCareText(names[i]));
        addSubview(stages_[std::size_t(i)]);
        // Added after the lamp and with the same frame, so the button lies on top and takes the
        // touch.
        auto cover = std::make_shared<ui::Button>(cell);
        cover->setTag(i);
        // The index is captured by value, while the delegate is looked up at each press, so it may
        // be set or changed after construction.
        cover->addTarget(this, [this, i] {
            if (buttonDelegate_) buttonDelegate_->buttonAction(i);
        }, ui::ControlEventTouchUpInside);
        addSubview(cover);
    }
}
