#include "ZadiviDav/Views/Audio/AudioRecordView.h"

#include "UI/Button.h"
#include "UI/ImageView.h"
#include "UI/Label.h"

namespace {
std::shared_ptr<ui::Label> statusLabel(double y) {
    auto l = std::make_shared<ui::Label>(ui::Rect(0, y, 320, 21));
    l->setFont(ui::Font::boldSystemFontOfSize(19));
    l->setTextColor(ui::Color::black());
    l->setTextAlignment(ui::TextAlignment::Center);
    l->setBackgroundColor(ui::Color::clear());
    l->setHidden(true);
    l->setAutoresizingMask(ui::FlexibleTopMargin | ui::FlexibleBottomMargin);
    return l;
}
}  // namespace

AudioRecordView::AudioRecordView(const ui::Rect& frame) : ZadiviDavTopBarBaseView(frame) {
    // The black status lines sit on the view itself.
    setBackgroundColor(ui::Color::whiteColor());
    btnBtm_ = ui::Button::buttonWithType(ui::ButtonType::Custom);
    btnBtm_->setFrame(ui::Rect(78.5, 7, 163, 34));
    btnBtm_->setTitleColor(ui::Color::black());
    btnBtm_->titleLabel().setFont(ui::Font::boldSystemFontOfSize(15));
    imgvBtm().addSubview(btnBtm_);

    imgvMic_ = std::make_shared<ui::ImageView>(ui::Rect(130, 92, 60, 133));
    imgvMic_->setContentMode(ui::ContentMode::ScaleAspectFit);
    imgvWave_ = std::make_shared<ui::ImageView>(ui::Rect(83, 119, 154, 101));
    imgvWave_->setContentMode(ui::ContentMode::ScaleAspectFit);
    imgvWave_->setHidden(true);
    lblIndicator_ = statusLabel(244);
    lblRecordingTime_ = statusLabel(276);
    for (ui::View* v : {static_cast<ui::View*>(imgvMic_.get()), static_cast<ui::View*>(imgvWave_.get())})
        v->setAutoresizingMask(ui::FlexibleTopMargin | ui::FlexibleBottomMargin);
    // The level picture spreads out from behind the microphone.
    addSubview(imgvWave_);
    addSubview(imgvMic_);
    addSubview(lblIndicator_);
    addSubview(lblRecordingTime_);
}
