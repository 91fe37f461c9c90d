#pragma once
// The recorder screen's view: a microphone picture, a level picture that follows the input, the
// "Recording..." line and the elapsed time over the bottom bar's one button.
#include <memory>

#include "ZadiviDav/Views/Base/ZadiviDavTopBarBaseView.h"

namespace ui {
class Button;
class ImageView;
class Label;
}  // namespace ui

class AudioRecordView : public ZadiviDavTopBarBaseView {
public:
    explicit AudioRecordView(const ui::Rect& frame);
    std::string className() const override { return "AudioRecordView"; }

    ui::Button& btnBtm() const { return *btnBtm_; }
    ui::ImageView& imgvMic() const { return *imgvMic_; }
    ui::ImageView& imgvWave() const { return *imgvWave_; }
    ui::Label& lblIndicator() const { return *lblIndicator_; }
    ui::Label& lblRecordingTime() const { return *lblRecordingTime_; }

private:
    std::shared_ptr<ui::Button> btnBtm_;
    std::shared_ptr<ui::ImageView> imgvMic_, imgvWave_;
    std::shared_ptr<ui::Label> lblIndicator_, lblRecordingTime_;
};
