#pragma once
// The battery screen's upper part: the battery picture filled to its level with the percentage,
// a four-digit time (hours and minutes to full while charging, of use otherwise) and, while
// charging, the panel of the three charge stages (quick, normal, trickle) with their progress.
#include <array>
#include <memory>

#include "UI/View.h"

namespace ui {
class Button;
class ImageView;
class Label;
class Painter;
}  // namespace ui
class ChargingIndicatorView;

class BatteryStatusView : public ui::View {
public:
    static constexpr int kStages = 3;
    static constexpr int kChargingIconTag = 10001;
    // The stages' names in the string table: quick, normal (complementary) and trickle ("brook").
    static constexpr const char* kStageNameKeys[kStages] = {"Quick Charging Stage", "Normal Charging Stage",
                                                            "Brook Charging Stage"};

    explicit BatteryStatusView(const ui::Rect& frame);
    std::string className() const override { return "BatteryStatusView"; }

    float batteryLevel() const { return batteryLevel_; }
    void setBatteryLevel(float level);
    bool isCharging() const { return charging_; }
    void setCharging(bool charging);
    long remainChargeTime() const { return remainChargeTime_; }
    // Redraws the four digits with these seconds.
    void setRemainChargeTime(long seconds);
    // The stage panel for a charge state: the stages before the current one finished, the current
    // one's arrows up to `index` (-1 hides them), the later ones waiting.
    void showCurrentChargeState(int state, long index);
    // Stages before `count` finished; unless `full`, stage `count` charging; the rest waiting.
    // Nothing for a count above 3.
    void setChargingStatusLabels(int count, bool full);
    // The logos of stages 0 to `stage` in their done look, the later ones in their waiting look;
    // other numbers change nothing.
    void _updateLogoOfChargingStatus(int stage);

    // The four digits drawn for a time: tens and units of hours, tens and units of minutes.
    static std::array<int, 4> predictDigits(long seconds);
    void drawPredictAvailableTime(ui::Painter& painter, long seconds) const;
    void drawRect(ui::Painter& painter, const ui::Rect& rect) override;

    ui::ImageView& vImgChargingAnimate() const { return *vImgChargingAnimate_; }
    ui::ImageView& batteryFillView() const { return *batteryFillView_; }
    ui::Label& percent() const { return *percent_; }
    ui::Button& remaintimeLbl() const { return *remaintimeLbl_; }
    ChargingIndicatorView& indicator(int stage) const { return *arrayChargingIndicator_[std::size_t(stage)]; }
    ui::Label& statusLabel(int stage) const { return *arrayChargingStatus_[std::size_t(stage)]; }
    ui::Label& progressLabel(int stage) const { return *arrayProgress_[std::size_t(stage)]; }
    ui::ImageView& stageLogo(int stage) const { return *arrayChargingImage_[std::size_t(stage)]; }

private:
    void creatChargingIndicatorView();
    void initTextOfLabel();
    void setCaption(const std::string& title);
    void setFillImage(const char* name, int topCap);

    std::shared_ptr<ui::ImageView> batteryFillView_;
    std::shared_ptr<ui::Label> percent_;
    std::array<std::shared_ptr<ChargingIndicatorView>, kStages> arrayChargingIndicator_;
    std::array<std::shared_ptr<ui::Label>, kStages> arrayChargingStatus_, arrayProgress_;
    std::array<std::shared_ptr<ui::ImageView>, kStages> arrayChargingImage_;
    std::shared_ptr<ui::Button> remaintimeLbl_;
    std::shared_ptr<ui::ImageView> vImgChargingAnimate_;
    bool charging_ = false;
    float batteryLevel_ = 0;
    long remainChargeTime_ = 0;
};
