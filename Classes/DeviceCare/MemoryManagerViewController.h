#pragma once
// The memory accelerator. Each time it comes on screen it scans the running processes on an
// animated dial and bar (one 0.1 s step a process), then shows how memory is split between
// applications, the system and other programs. The optimise button makes the system reclaim
// memory and plays a cleaning animation as long as the amount freed (in MiB, 0.05 s a step; a
// fixed eleven steps when nothing could be freed), then shows the gain and how fast the phone now
// runs. The time of the last free-up is kept under "KeyLastOptimizeDate". States: 0 scanning,
// 1 scanned, 2 cleaning, 3 cleaned, 4 simulated cleaning, 5 finished; after a memory warning
// every state is 5 and nothing is freed, until the application becomes active again.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Foundation/Value.h"
#include "UI/Color.h"
#include "UI/AlertView.h"
#include "UI/TableView.h"
#include "UI/ViewController.h"

namespace fnd {
class Timer;
}
namespace ui {
class Button;
class ImageView;
class Label;
}  // namespace ui
class MMIndicatorTextView;
class MMOptimizationResultView;
class OptimizationProgressCircle;
class RZProgressView;

class MemoryManagerViewController : public ui::ViewController,
                                    ui::TableViewDataSource,
                                    ui::TableViewDelegate,
                                    ui::AlertViewDelegate {
public:
    enum State { kScanning, kScanned, kCleaning, kCleaned, kSimulatedCleaning, kFinished };
    static constexpr double kScanTick = 0.1, kCleanTick = 0.05, kRowHeight = 48;
    static constexpr int kSimulatedSteps = 10;

    // One reading of memory: total, free plus inactive ("available"), wired and active bytes.
    struct Memory {
        std::uint64_t total = 0, available = 0, wired = 0, active = 0;
        // What the other programs hold: total less active, available and wired, never below 0.
        std::uint64_t others() const;
    };
    static Memory readMemory();
    // What makes the system reclaim memory and answers the bytes it used: SysUtils::freeUpMemory
    // unless replaced (tests free what they choose).
    static std::function<std::uint64_t()>& freeUpSource();

    MemoryManagerViewController();
    ~MemoryManagerViewController() override;
    std::string className() const override { return "MemoryManagerViewController"; }

    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void didReceiveMemoryWarning() override;

    void updateMemoryStatusInfo(int state);
    void timerScan();
    void timerClean();
    void timerFakeProgress();
    void btnOptimizeTapped();
    void btnCancelTapped();
    void startFreeUp();
    void updateOptimizableInfo();
    void alertViewClickedButtonAtIndex(ui::AlertView& alert, int buttonIndex) override;

    // "%lluM" above 1 MiB, "%lluK" above 1 KiB, "%.2fK" from 0.01 K, else "0K".
    static std::string sizeInMega(std::uint64_t bytes);

    int optimizationState() const { return optimizationState_; }
    std::uint64_t freedMemSize() const { return freedMemSize_; }
    int cleanUpCount() const { return cleanUpCount_; }
    bool isAnimating() const;
    OptimizationProgressCircle& progressCircle() const { return *progressCircle_; }
    MMIndicatorTextView& indicatorView() const { return *vIndicatorText_; }
    MMOptimizationResultView& resultView() const { return *vResultMemInfo_; }
    RZProgressView& progressView() const { return *progressView_; }
    ui::Button& optimizeButton() const { return *btnOptimize_; }
    ui::Button& cancelButton() const { return *btnCancel_; }
    ui::Label& tableTitle() const { return *lblTableTitle_; }
    // What memory row 0, 1 or 2 says now (its size, or how the optimisation went) and its colour.
    const std::string& memoryRowText(int row) const;
    ui::Color memoryRowColor(int row) const;
    const fnd::Array& processes() const { return arrayProcessesInfo_; }

    int numberOfRowsInSection(ui::TableView& table, int) override;
    std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView& table, ui::IndexPath indexPath) override;
    std::optional<double> heightForRowAtIndexPath(ui::TableView&, ui::IndexPath) override { return kRowHeight; }

private:
    void freeUpMemory();
    void startTimer(double interval, void (MemoryManagerViewController::*tick)());
    void stopTimer();
    // The row descriptions and colours of a cleaning phase at `progress`.
    void showCleaningRows(double progress);
    void setRowDescription(int row, const std::string& text, std::optional<ui::Color> color);
    // The growth of available memory over the starting reading, in percent (integer), or
    // `otherwise` when it did not grow.
    int growthPercent(int otherwise) const;
    void showAvailableAndUsed();
    void applicationBecameActive();

    std::shared_ptr<OptimizationProgressCircle> progressCircle_;
    std::shared_ptr<MMIndicatorTextView> vIndicatorText_;
    std::shared_ptr<MMOptimizationResultView> vResultMemInfo_;
    std::shared_ptr<RZProgressView> progressView_;
    std::shared_ptr<ui::Button> btnOptimize_, btnCancel_;
    std::shared_ptr<ui::TableView> tblView_, tblMemView_;
    std::shared_ptr<ui::ImageView> imgvTblBG_;
    std::shared_ptr<ui::Label> lblTableTitle_;
    std::weak_ptr<ui::Label> rowDescriptions_[3];
    std::string rowTexts_[3];
    ui::Color rowColors_[3];
    fnd::Array arrayProcessesInfo_;
    std::vector<fnd::Dictionary> marrayMemInfo_;
    int tblScrollUpCount_ = 0;
    int cleanUpCount_ = 0;
    std::shared_ptr<fnd::Timer> timerRefresh_;
    Memory memory_;
    Memory initial_;  // the reading when state 1 was entered
    std::uint64_t preAvailableMemSize_ = 0;
    std::uint64_t freedMemSize_ = 0;
    bool boolReceiveMemoryWarning_ = false;
    int optimizationState_ = kScanning;
    std::shared_ptr<ui::AlertView> cancelAlert_;
};
