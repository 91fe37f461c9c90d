#pragma once
// The memory accelerator's result: free and used memory, and a suggestion with a line under it:
// how fast the phone runs after a scan, how much an optimisation gained, or how fast it now runs.
#include <memory>
#include <optional>
#include <string>

#include "UI/View.h"

namespace ui {
class Label;
}

class MMOptimizationResultView : public ui::View {
public:
    static constexpr double kWidth = 170, kHeight = 110;

    explicit MMOptimizationResultView(ui::Point origin);
    std::string className() const override { return "MMOptimizationResultView"; }

    // None leaves the value as it is.
    void setStrAvailableValue(const std::optional<std::string>& value);
    void setStrUsedValue(const std::optional<std::string>& value);
    // The free share in percent: above 39 the phone runs normally.
    void setIntPercent(int percent);
    void setIntGrowthRate(int growth);
    // Free memory in MiB after an optimisation: the gain kept by setIntPercent, if any, and the
    // speed it compares to.
    void setIntAvailableValue(int mebibytes);
    int intPercent() const { return intPercent_; }

    // The speed phrase for free memory in MiB.
    static const char* speedPhrase(int mebibytes);

    ui::Label& availableLabel() const { return *lblAvailableMem_; }
    ui::Label& usedLabel() const { return *lblUsedMem_; }
    ui::Label& suggestion() const { return *lblSuggestion_; }
    ui::Label& subSuggestion() const { return *lblSubSuggestion_; }

private:
    int intPercent_ = 0;
    std::string strAvailable_, strUsed_;
    std::shared_ptr<ui::Label> lblAvailableMem_, lblUsedMem_, lblSuggestion_, lblSubSuggestion_;
};
