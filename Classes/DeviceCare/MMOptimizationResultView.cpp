/*
 * Shows two captioned memory values above a suggestion and a smaller line under it. The three
 * integer setters all write to that same pair of labels, so the last call decides what is seen.
 * setIntPercent() also stores its figure, which setIntAvailableValue() later reads as the gain, so
 * the order of these two calls matters.
 */
#include "DeviceCare/MMOptimizationResultView.h"

#include "DeviceCare/DeviceCareKit.h"
#include "DeviceCare/DeviceCareText.h"
#include "Foundation/Format.h"
#include "UI/Label.h"

namespace {
const ui::Color kResultText = ui::Color::rgb255(38, 54, 68);
const ui::Color kResultCaption = ui::Color::rgb255(96, 104, 110);
// A green dark enough for the suggestion to read at 4.5:1.
const ui::Color kResultGreen = ui::Color::rgb255(46, 125, 16);
}  // namespace

MMOptimizationResultView::MMOptimizationResultView(ui::Point origin) : ui::View(ui::Rect(origin.x, origin.y, kWidth, kHeight)) {
    setBackgroundColor(ui::Color::clear());
    setOpaque(false);
    // The text is a key for deviceCareText(). Captions are 70 points wide and the value labels
    // start at x = 70 on the same lines.
    auto caption = [&](const char* text, double y) {
        auto l = devicecare::plainLabel(ui::Rect(0, y, 70, 18), 13, kResultCaption);
        l->setText(deviceCareText(text));
        addSubview(l);
    };
    caption("Available Memory:", 6);
    caption("Used Memory:", 26);
    lblAvailableMem_ = devicecare::plainLabel(ui::Rect(70, 6, 100, 18), 13, kResultText, true);
    addSubview(lblAvailableMem_);
    lblUsedMem_ = devicecare::plainLabel(ui::Rect(70, 26, 100, 18), 13, kResultText, true);
    addSubview(lblUsedMem_);
    lblSuggestion_ = devicecare::plainLabel(ui::Rect(0, 52, kWidth, 20), 15, kResultText, true);
    lblSuggestion_->setAdjustsFontSizeToFitWidth(true);
    lblSuggestion_->setMinimumFontSize(11);
    addSubview(lblSuggestion_);
    lblSubSuggestion_ = devicecare::plainLabel(ui::Rect(0, 74, kWidth, 34), 12, kResultCaption);
    lblSubSuggestion_->setNumberOfLines(2);
    lblSubSuggestion_->setLineBreakMode(ui::LineBreakMode::WordWrap);
    addSubview(lblSubSuggestion_);
}

void MMOptimizationResultView::setStrAvailableValue(const std::optional<std::string>& value) {
    // An empty string is still a value and clears the label; only nullopt keeps the old text.
    if (!value) return;
    strAvailable_ = *value;
    lblAvailableMem_->setText(*value);
}

void MMOptimizationResultView::setStrUsedValue(const std::optional<std::string>& value) {
    if (!value) return;
    strUsed_ = *value;
    lblUsedMem_->setText(*value);
}

// At 39 the text says slow, at 40 normal. The colour is reset because setIntAvailableValue() may
// have left it green.
void MMOptimizationResultView::setIntPercent(int percent) {
    intPercent_ = percent;
    lblSuggestion_->setTextColor(kResultText);
    if (percent > 39) {
        lblSuggestion_->setText("运行速度正常");
        lblSubSuggestion_->setText("还可以继续加速，让手机运行如飞");
    } else {
        lblSuggestion_->setText("运行速度很慢");
        lblSubSuggestion_->setText("建议立即加速，让手机运行如飞");
    }
}

// Leaves intPercent_ untouched, so a later setIntAvailableValue() does not pick up this growth.
void MMOptimizationResultView::setIntGrowthRate(int growth) {
    lblSuggestion_->setTextColor(kResultText);
    lblSuggestion_->setText(fnd::format("加速%d%%，还可以更快！", {growth}));
    lblSubSuggestion_->setText("建议继续加速，以达到最佳状态！");
}

const char* MMOptimizationResultView::speedPhrase(int mebibytes) {
    static const char* const kPhrases[] = {"手机运行如自行车", "手机运行如汽车", "手机运行如飞机", "手机运行如火箭"};
    // speedBand() has to return 0 to 3, one index for each phrase; there is no range check here.
    return kPhrases[devicecare::speedBand(mebibytes)];
}

void MMOptimizationResultView::setIntAvailableValue(int mebibytes) {
    // A stored 25 gives "加速25%，" before the speed phrase; 0 or less gives the wording without a
    // figure.
    const std::string gain = intPercent_ > 0 ? fnd::format("加速%d%%，", {intPercent_}) : std::string("加速完成，");
    lblSuggestion_->setText(gain + speedPhrase(mebibytes));
    lblSuggestion_->setTextColor(kResultGreen);
    lblSubSuggestion_->setText("定期加速，随时保持最佳状态！");
}
