#pragma once
// The first-run guide's entries: each one goes to the recorder at once, and leaving the guide
// unfinished undoes exactly what the user changed. The plan, the warning percentage and real-time
// monitoring go back to the values found at the opening; a month entry is undone by reverting its
// own calibration, so that traffic recorded meanwhile stays and untouched values stay as they are.
#include <cstdint>

class TrafficGuideEntries {
public:
    // Notes the recorder's values (at the guide's opening, and again after each undo).
    void noteStartingValues();

    void setPlan(std::int64_t bytes);
    // Calibrates this month's mobile data to `bytes`.
    void setMonthUse(std::int64_t bytes);
    void setWarningRate(int percent);
    // The user turned real-time monitoring on or off (the switch's stored preference).
    void monitoringChanged();

    // Writes back what was changed since the values were noted, then notes them anew.
    void undo();
    bool hasChanges() const { return planChanged_ || monthDelta_ != 0 || rateChanged_ || monitoringChanged_; }

    std::int64_t notedPlan() const { return baoYueLiuLiang_; }
    int notedWarningRate() const { return yuJingBaiFenBi_; }
    std::int64_t notedMonthUse() const { return benYueYiYong_; }
    bool notedMonitoring() const { return bOpenLocation_; }

private:
    std::int64_t baoYueLiuLiang_ = 0;  // the plan
    int yuJingBaiFenBi_ = 0;           // the warning percentage
    std::int64_t benYueYiYong_ = 0;    // this month's mobile use
    bool bOpenLocation_ = false;       // real-time monitoring in effect
    bool planChanged_ = false, rateChanged_ = false, monitoringChanged_ = false;
    std::int64_t monthDelta_ = 0;  // the sum of the month entries' calibrations
};
