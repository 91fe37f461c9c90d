#pragma once
// A row of rolling digits, like a mechanical counter. Growing numbers roll the ones digit through
// every value in between and carry into the digit above; shrinking or equal ones jump. A request
// made while the ones digit still rolls is retried once a second, up to nine times.
#include <array>
#include <memory>
#include <mutex>
#include <vector>

namespace fnd {
class Timer;
}
namespace ui {
class ImageView;
class View;
}  // namespace ui

class DigitUnit : public std::enable_shared_from_this<DigitUnit> {
public:
    DigitUnit();
    // The next unit up is told it has one below.
    static std::shared_ptr<DigitUnit> initWithUpperLevelUnit(const std::shared_ptr<DigitUnit>& upper);

    // 13 x 20, clipping; made on first access, showing 0.
    std::shared_ptr<ui::View> unitView();
    int value() const { return realValue_; }
    int targetValue() const { return targetValue_; }
    int valueForDisplay() const { return realValue_ % 10; }
    bool busy() const { return realValue_ != targetValue_; }
    float animationDurationPerDigit() const { return animationDurationPerDigit_; }
    void setAnimationDurationPerDigit(float s) { animationDurationPerDigit_ = s; }
    bool hasLowerLevelUnit() const { return hasLowerLevelUnit_; }
    DigitUnit* upperLevelUnit() const { return upperLevelUnit_; }
    // The strip inside the unit view that slides during a step.
    ui::View* strip() const { return subview_.get(); }

    // Rolls up to a larger value, jumps to any other; ignored while rolling.
    void setRealValue(int v);
    void setValueForDisplay(int v);
    void refreshView();
    void runAnimation();
    void checkAndPulseUpperLevelUnit();
    void pulseBy(const DigitUnit& lower);
    float getUpperLevelAnimtationDuration() const;

private:
    int realValue_ = 0;
    int targetValue_ = 0;
    float animationDurationPerDigit_ = 0;
    bool hasLowerLevelUnit_ = false;
    DigitUnit* upperLevelUnit_ = nullptr;  // owned by the board
    std::shared_ptr<ui::View> unitView_, subview_;
    std::array<std::shared_ptr<ui::ImageView>, 10> numViews_;
};

class DigitBoard {
public:
    explicit DigitBoard(int digitsCount);
    ~DigitBoard();

    void setDigitsCount(int n);
    int digitsCount() const { return int(digitUnits_.size()); }
    // Null outside the row; index 0 is the leftmost digit.
    std::shared_ptr<ui::View> viewAtIndex(int i);
    DigitUnit* unitAtIndex(int i) const;
    int maxValue() const { return maxValue_; }
    void setMaxValue(int v) { maxValue_ = v; }
    int desiredValue() const { return desiredValue_; }
    int value() const;
    // Clamped to 0..maxValue; a repeat of the last request does nothing.
    void setValue(int v);
    void delayedSetter();

private:
    std::vector<std::shared_ptr<DigitUnit>> digitUnits_;
    int maxValue_ = 0;
    int desiredValue_ = 0;
    int busyCount_ = 0;
    std::shared_ptr<fnd::Timer> retry_;
    std::recursive_mutex lock_;
};
