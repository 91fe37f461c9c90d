/*
 * Draws the battery panel: a fill that grows with the level, the remaining time as picture digits,
 * and a strip of charging stages. The level, charging flag and caption act on subviews built in
 * the constructor, whereas the digits are painted in drawRect from remainChargeTime_ and need a
 * redraw. showCurrentChargeState turns a state number into one look for the whole strip, driving
 * the indicators, labels and logos, which share the stage number as their index.
 */
#include "DeviceCare/BatteryStatusView.h"

#include <algorithm>
#include <cmath>

#include "DeviceCare/ChargingIndicatorView.h"
#include "DeviceCare/DeviceCareText.h"
#include "Foundation/Format.h"
#include "UI/Button.h"
#include "UI/Image.h"
#include "UI/ImageView.h"
#include "UI/Label.h"
#include "UI/Painter.h"

namespace {

// The stage texts' colours, dark enough for the small texts to read at 4.5:1 on the panel:
// waiting grey, finished green, charging orange.
const ui::Color kStageWaiting = ui::Color::rgb255(108, 108, 107);
const ui::Color kStageFinished = ui::Color::rgb255(46, 125, 16);
const ui::Color kStageCharging = ui::Color::rgb255(180, 78, 0);
const ui::Color kCaptionGray = ui::Color::rgb255(108, 108, 107);

// The fill stands on a fixed bottom edge at 31 + 88 = 119, and its height is measured up from
// there.
constexpr double kFillX = 44, kFillWidth = 62, kFillTop = 31, kFillHeight = 88;
// Left edges of the tens and units of the hours, then of the minutes, in the order predictDigits
// returns them.
constexpr double kDigitX[4] = {160, 185, 235, 259};
constexpr double kDigitY = 56;

const char* const kLogos[BatteryStatusView::kStages] = {"logo_quick_charging.png", "logo_normal_charging.png",
                                                        "logo_brook_charging.png"};
const char* const kLogosDone[BatteryStatusView::kStages] = {"logo_quick_charged.png", "logo_normal_charged.png",
                                                            "logo_brook_charged.png"};

std::shared_ptr<ui::Label> plainLabel(const ui::Rect& frame, double size, const ui::Color& color) {
    auto l = std::make_shared<ui::Label>(frame);
    l->setFont(ui::Font::systemFontOfSize(size));
    l->setTextColor(color);
    l->setBackgroundColor(ui::Color::clear());
    return l;
}

}  // namespace

BatteryStatusView::BatteryStatusView(const ui::Rect& frame) : ui::View(frame) {
    setBackgroundColor(ui::Color::rgb255(250, 254, 255));
    // Subviews are added from back to front: the outline, the fill, then the icon and the
    // percentage, which have to stay readable over the fill.
    auto outline = std::make_shared<ui::ImageView>(ui::Rect(39, 20, 72, 105));
    outline->setImage(ui::Image::imageNamed("bg_dianchi.png"));
    addSubview(outline);
    batteryFillView_ = std::make_shared<ui::ImageView>(ui::Rect(kFillX, kFillTop + kFillHeight, kFillWidth, 0));
    addSubview(batteryFillView_);
    auto icon = std::make_shared<ui::ImageView>(ui::Rect(65, 45, 16, 30));
    icon->setImage(ui::Image::imageNamed("bg_chongdian_icon2.png"));
    // No member keeps the icon; setCharging finds it again by this tag.
    icon->setTag(kChargingIconTag);
    icon->setHidden(true);
    addSubview(icon);
    percent_ = plainLabel(ui::Rect(56, 69, 120, 30), 18, ui::Color::rgb255(35, 35, 35));
    percent_->setFont(ui::Font::boldSystemFontOfSize(18));
    addSubview(percent_);
    // Each unit follows its last digit by 2 points: the digits are 20 wide, so the hours end at
    // 185 + 20 = 205 with the unit at 207, and the minutes end at 279 with theirs at 281.
    for (auto [text, x] : {std::pair{"小时", 207.0}, std::pair{"分", 281.0}}) {
        auto unit = plainLabel(ui::Rect(x, 74, 0, 0), 14, kCaptionGray);
        unit->setText(text);
        unit->sizeToFit();
        addSubview(unit);
    }
    remaintimeLbl_ = std::make_shared<ui::Button>(ui::Rect(185, 16, 102, 27));
    remaintimeLbl_->setBackgroundImage(ui::Image::imageNamed("bg_lable_remaintime.png"));
    remaintimeLbl_->titleLabel().setFont(ui::Font::systemFontOfSize(14));
    // A button serves as the caption for its background picture and title insets, so it must not
    // take touches.
    remaintimeLbl_->setUserInteractionEnabled(false);
    setCaption("预计可用时间");
    addSubview(remaintimeLbl_);
    creatChargingIndicatorView();
}

void BatteryStatusView::setCaption(const std::string& title) {
    remaintimeLbl_->setTitle(title);
    remaintimeLbl_->setTitleColor(kCaptionGray);
    // The caption's picture has its light edge below: the title sits 2 points higher.
    remaintimeLbl_->setTitleEdgeInsets(ui::EdgeInsets{-2, 0, 2, 0});
}

void BatteryStatusView::setFillImage(const char* name, int topCap) {
    batteryFillView_->setImage(ui::Image::imageNamed(name)->stretchableImage(0, topCap));
}

void BatteryStatusView::creatChargingIndicatorView() {
    vImgChargingAnimate_ = std::make_shared<ui::ImageView>(ui::Rect(0, 144, 320, 76));
    vImgChargingAnimate_->setImage(ui::Image::imageNamed("ChargingAnimateViewBg.png")->stretchableImage(10, 0));
    // The strip starts fully transparent and no method here raises its alpha; the code that shows
    // it has to.
    vImgChargingAnimate_->setAlpha(0);
    for (int k = 0; k < kStages; ++k) {
        // Stages sit 91 points apart, the width of an indicator, so the indicators at 45, 136 and
        // 227 join without a gap.
        const double m = 91.0 * k;
        auto indicator = std::make_shared<ChargingIndicatorView>(ui::Rect(45 + m, 60, 91, 12));
        auto name = plainLabel(ui::Rect(24 + m, 40, 92, 16), 14, kStageWaiting);
        name->setTextAlignment(ui::TextAlignment::Center);
        // This text covers part of the indicator's area (56 to 72 against 60 to 72 in height),
        // which is why setChargingStatusLabels hides it for the stage being charged.
        auto progress = plainLabel(ui::Rect(24 + m, 56, 92, 16), 12, kStageWaiting);
        progress->setTextAlignment(ui::TextAlignment::Center);
        auto logo = std::make_shared<ui::ImageView>(ui::Rect(60 + m, 10, 23, 26));
        logo->setImage(ui::Image::imageNamed(kLogos[k]));
        vImgChargingAnimate_->addSubview(indicator);
        vImgChargingAnimate_->addSubview(name);
        vImgChargingAnimate_->addSubview(progress);
        vImgChargingAnimate_->addSubview(logo);
        arrayChargingIndicator_[std::size_t(k)] = indicator;
        arrayChargingStatus_[std::size_t(k)] = name;
        arrayProgress_[std::size_t(k)] = progress;
        arrayChargingImage_[std::size_t(k)] = logo;
    }
    // Must follow the loop, as it writes to the labels of all stages through the arrays.
    initTextOfLabel();
    addSubview(vImgChargingAnimate_);
}

void BatteryStatusView::initTextOfLabel() {
    for (int k = 0; k < kStages; ++k) {
        arrayChargingStatus_[std::size_t(k)]->setText(deviceCareText(BatteryStatusView::kStageNameKeys[k]));
        arrayProgress_[std::size_t(k)]->setText(deviceCareText("Waiting"));
    }
}

// A level of -1 (no reading) is drawn as an empty battery.
void BatteryStatusView::setBatteryLevel(float level) {
    batteryLevel_ = level;
    const float shown = std::clamp(level, 0.0f, 1.0f);
    // A full battery has a picture of its own with a different cap, so picture and frame are set
    // together in both branches.
    if (shown >= 1.0f) {
        setFillImage("inner_full_bg.png", 5);
        batteryFillView_->setFrame(ui::Rect(kFillX, kFillTop, kFillWidth, kFillHeight));
    } else {
        setFillImage("dianchi_bg2.png", 10);
        // Half full gives a height of 44 and a top of 88 - 44 + 31 = 75, so the bottom stays at
        // 119. An empty battery has height 0 there.
        const double height = double(shown) * kFillHeight;
        batteryFillView_->setFrame(ui::Rect(kFillX, kFillHeight - height + kFillTop, kFillWidth, height));
    }
    // The nearest whole percent: 0.53 in single precision is 52.99999 hundredths.
    percent_->setText(fnd::format("%d%%", {int(std::lround(double(shown) * 100))}));
}

void BatteryStatusView::setCharging(bool charging) {
    charging_ = charging;
    setCaption(charging ? "预计充满还需" : "预计可用时间");
    if (auto* icon = viewWithTag(kChargingIconTag)) icon->setHidden(!charging);
    setFillImage("dianchi_bg2.png", 10);
}

void BatteryStatusView::setRemainChargeTime(long seconds) {
    remainChargeTime_ = seconds;
    // The digits are painted and not held in labels, so without this the old time would stay on
    // screen.
    setNeedsDisplay();
}

std::array<int, 4> BatteryStatusView::predictDigits(long s) {
    s = std::max(s, 0L);  // a negative estimate is drawn as no time left
    // Hours and minutes are split by whole division and the seconds dropped: 45296 s gives 45296 /
    // 36000 = 1, 12 - 10 = 2, then from the remaining 2096 s 2096 / 600 = 3 and 34 % 10 = 4, read
    // as 12:34. The first entry is a single digit for times below 360000 s (100 hours).
    return {int(s / 36000), int(s / 3600 - (s / 36000) * 10), int((s % 3600) / 600), int((s % 3600) / 60 % 10)};
}

void BatteryStatusView::drawPredictAvailableTime(ui::Painter& painter, long seconds) const {
    const auto back = ui::Image::imageNamed("num_small_8_b.png");
    const auto digits = predictDigits(seconds);
    for (std::size_t i = 0; i < digits.size(); ++i) {
        const ui::Rect r(kDigitX[i], kDigitY, 20, 35);
        // The backing goes first, as the digit is painted over it in the same rectangle.
        painter.drawImage(*back, r);
        painter.drawImage(*ui::Image::imageNamed(fnd::format("num_small_%ld.png", {long(digits[i])})), r);
    }
}

void BatteryStatusView::drawRect(ui::Painter& painter, const ui::Rect& rect) {
    ui::View::drawRect(painter, rect);
    drawPredictAvailableTime(painter, remainChargeTime_);
}

void BatteryStatusView::showCurrentChargeState(int state, long index) {
    auto& ind = arrayChargingIndicator_;
    // States 2 to 5 light one stage, with those before it finished and those after it dark; 4 and
    // 5 look the same. Only the lit indicator gets `index`, the others -1. State 1 lights none, 6
    // finishes all, and any other number leaves the strip as it was.
    switch (state) {
    case 1:
        for (auto& i : ind) i->highLightOfArrowWithIndex(-1, false);
        setChargingStatusLabels(-1, false);
        break;
    case 2:
        ind[0]->highLightOfArrowWithIndex(index, true);
        ind[1]->highLightOfArrowWithIndex(-1, false);
        ind[2]->highLightOfArrowWithIndex(-1, false);
        setChargingStatusLabels(0, false);
        _updateLogoOfChargingStatus(0);
        break;
    case 3:
        ind[0]->finishThisStage();
        ind[1]->highLightOfArrowWithIndex(index, true);
        ind[2]->highLightOfArrowWithIndex(-1, false);
        setChargingStatusLabels(1, false);
        _updateLogoOfChargingStatus(1);
        break;
    case 4:
    case 5:
        ind[0]->finishThisStage();
        ind[1]->finishThisStage();
        ind[2]->highLightOfArrowWithIndex(index, true);
        setChargingStatusLabels(2, false);
        _updateLogoOfChargingStatus(2);
        break;
    case 6:
        for (auto& i : ind) i->finishThisStage();
        setChargingStatusLabels(3, true);
        _updateLogoOfChargingStatus(3);
        break;
    default:
        break;
    }
}

void BatteryStatusView::setChargingStatusLabels(int count, bool full) {
    // `count` is both the number of finished stages and the index of the one charging: 1 means
    // stage 0 finished, 1 charging and 2 waiting. With -1 nothing is finished or charging, and the
    // last loop starts at 0.
    if (count > kStages) return;
    auto paint = [this](int k, const ui::Color& color, const char* key) {
        arrayChargingStatus_[std::size_t(k)]->setTextColor(color);
        arrayProgress_[std::size_t(k)]->setTextColor(color);
        arrayProgress_[std::size_t(k)]->setText(deviceCareText(key));
    };
    for (int k = 0; k < count; ++k) {
        paint(k, kStageFinished, "Finished");
        // The text may have been hidden while this stage was charging, so it has to be shown
        // again.
        arrayProgress_[std::size_t(k)]->setHidden(false);
    }
    if (!full && count >= 0 && count < kStages) {
        paint(count, kStageCharging, "Charging");
        arrayProgress_[std::size_t(count)]->setHidden(true);
    }
    // A waiting stage says so, also one that was charging before the charger came off.
    for (int k = std::max(count + 1, 0); k < kStages; ++k) {
        paint(k, kStageWaiting, "Waiting");
        arrayProgress_[std::size_t(k)]->setHidden(false);
    }
}

// The stages after it take their waiting look again: a charge that starts over (the charger came
// off and back, or the level fell) does not keep the later stages lit.
void BatteryStatusView::_updateLogoOfChargingStatus(int stage) {
    if (stage < 0 || stage >= kStages) return;
    // Unlike the labels, the logos count the stage being charged as lit: for stage 1, logos 0 and
    // 1 take the charged picture and logo 2 the waiting one.
    for (int k = 0; k < kStages; ++k)
        arrayChargingImage_[std::size_t(k)]->setImage(ui::Image::imageNamed(k <= stage ? kLogosDone[k] : kLogos[k]));
}
