/*
 * Runs a memory scan and clean-up screen as a state machine whose transitions go through
 * updateMemoryStatusInfo(). A scan steps through the process list with timerScan() and ends in
 * kScanned, which stores the baseline initial_. The optimise button then leads through
 * startFreeUp() to a cleaning phase paced by timerClean(), ending in kCleaned, or to one paced by
 * timerFakeProgress(), ending in kFinished. The phases share one timer slot and the counter
 * cleanUpCount_. memory_ holds the latest reading, and a memory warning turns the next state
 * change into kFinished.
 */
#include "DeviceCare/MemoryManagerViewController.h"

#include <algorithm>
#include <limits>

#include "AppShell/Configuration.h"
#include "AppShell/ProcessList.h"
#include "AppShell/SysUtils.h"
#include "DeviceCare/DeviceCareKit.h"
#include "DeviceCare/DeviceCareText.h"
#include "DeviceCare/MMIndicatorTextView.h"
#include "DeviceCare/MMOptimizationResultView.h"
#include "DeviceCare/OptimizationProgressCircle.h"
#include "DeviceCare/RZProgressView.h"
#include "Foundation/Clock.h"
#include "Foundation/Format.h"
#include "Foundation/NotificationCenter.h"
#include "Foundation/RunLoop.h"
#include "Foundation/Timer.h"
#include "TrelvaneWorks/NavigationController.h"
#include "UI/Application.h"
#include "UI/Button.h"
#include "UI/Image.h"
#include "UI/ImageView.h"
#include "UI/Label.h"
#include "UI/Screen.h"
#include "UI/TableViewCell.h"

namespace {

constexpr std::uint64_t kMebibyte = 1ull << 20;
constexpr double kTableTop = 208;
// The rows' green and grey, dark enough for the 14-point texts to read at 4.5:1 on white.
const ui::Color kRowGreen = ui::Color::rgb255(46, 125, 16);
const ui::Color kRowGrey = ui::Color::rgb255(108, 108, 107);
const ui::Color kRowText = ui::Color::white(0.35);

struct MemoryRow {
    const char* icon;
    const char* titleKey;
};
// The order is fixed: the size arrays in updateMemoryStatusInfo() and updateOptimizableInfo() list
// active, wired and others to match these rows.
constexpr MemoryRow kMemoryRows[3] = {
    {"mm_ico_app", "Used by Applications"}, {"mm_ico_system", "Used by System"}, {"mm_ico_process", "Used by Others"}};

// No total (it could not be read) gives no share: the dial then shows no figure.
double shareOf(std::uint64_t part, std::uint64_t total) {
    // Both sides are converted first; whole-number division would give 0 for a part smaller than
    // the total.
    return total == 0 ? std::numeric_limits<double>::quiet_NaN() : double(part) / double(total);
}

// A size that depends on the total: no figure when the total is unknown.
std::string sizeOfKnown(std::uint64_t bytes, std::uint64_t total) { return total == 0 ? std::string() : SysUtils::readableSize(bytes); }

}  // namespace

// What the three counters leave of the total: 1024 less 400 active, 300 available and 200 wired
// gives 124. An unknown total of 0 gives 0.
std::uint64_t MemoryManagerViewController::Memory::others() const {
    const std::uint64_t held = active + available + wired;
    // The counters are read at different moments and may add up past the total.
    return total > held ? total - held : 0;
}

// An unreadable total is turned into 0, the value that shareOf() and sizeOfKnown() test for before
// they show a figure.
MemoryManagerViewController::Memory MemoryManagerViewController::readMemory() {
    Memory m;
    SysUtils::totalMem(&m.total, &m.available, &m.wired, &m.active);
    if (m.total == ~std::uint64_t(0)) m.total = 0;  // all bits set: the total could not be read
    return m;
}

// Hands out a reference to one function shared by all instances, so assigning to it replaces how
// memory is freed. An empty function is allowed: freeUpMemory() then counts 0 bytes freed.
std::function<std::uint64_t()>& MemoryManagerViewController::freeUpSource() {
    static std::function<std::uint64_t()> source = [] { return SysUtils::freeUpMemory(); };
    return source;
}

MemoryManagerViewController::MemoryManagerViewController() = default;

// The timer, the delayed startFreeUp(), the observer, the tables and the alert were all given this
// object, so each has to let go of it here.
MemoryManagerViewController::~MemoryManagerViewController() {
    stopTimer();
    fnd::RunLoop::main().cancelPerforms(this);
    fnd::NotificationCenter::defaultCenter().removeObserversFor(this);
    // Either table can be null: tblView_ is made when the view loads, tblMemView_ by the first
    // finished scan.
    for (auto* table : {tblView_.get(), tblMemView_.get()})
        if (table) {
            table->setDataSource(nullptr);
            table->setDelegate(nullptr);
        }
    if (cancelAlert_) cancelAlert_->dismissUnheard();
}

// Rounds down and compares strictly: 5.9 MiB gives "5M", exactly 1 MiB gives "1024K" and exactly 1
// KiB gives "1.00K". Below that, 11 bytes still give "0.01K" while 10 give "0K".
std::string MemoryManagerViewController::sizeInMega(std::uint64_t bytes) {
    using ull = unsigned long long;
    if (bytes > kMebibyte) return fnd::format("%lluM", {ull(bytes / kMebibyte)});
    if (bytes > 1024) return fnd::format("%lluK", {ull(bytes / 1024)});
    if (double(bytes) / 1024 >= 0.01) return fnd::format("%.2fK", {double(bytes) / 1024});
    return "0K";
}

void MemoryManagerViewController::loadView() {
    devicecare::setScreenView(*this, ui::Color::rgb255(250, 254, 255));
}

// The indicator text and the result view share one place, as do the progress bar with its cancel
// button and the optimise button. The scanning set starts visible, and updateMemoryStatusInfo()
// swaps the sets by hiding one and showing the other.
void MemoryManagerViewController::viewDidLoad() {
    ui::ViewController::viewDidLoad();
    boolReceiveMemoryWarning_ = false;
    const double height = view()->bounds().height();
    progressCircle_ = std::make_shared<OptimizationProgressCircle>(ui::Point(17, 17));
    view()->addSubview(progressCircle_);
    vIndicatorText_ = std::make_shared<MMIndicatorTextView>(ui::Point(140, 20));
    view()->addSubview(vIndicatorText_);
    vResultMemInfo_ = std::make_shared<MMOptimizationResultView>(ui::Point(140, 20));
    vResultMemInfo_->setHidden(true);
    view()->addSubview(vResultMemInfo_);
    progressView_ = std::make_shared<RZProgressView>(ui::Rect(10, 140, 250, 37));
    view()->addSubview(progressView_);
    btnOptimize_ = devicecare::careButton(ui::Rect(15, 140, 290, 40), deviceCareText("Optimize"), devicecare::ButtonLook::Green);
    btnOptimize_->setHidden(true);
    btnOptimize_->addTarget(this, [this] { btnOptimizeTapped(); }, ui::ControlEventTouchUpInside);
    view()->addSubview(btnOptimize_);
    btnCancel_ = std::make_shared<ui::Button>(ui::Rect(260, 140, 50, 37));
    btnCancel_->setImage(ui::Image::imageNamed("mm_cancel_button_normal"));
    btnCancel_->setImage(ui::Image::imageNamed("mm_cancel_button_highlight"), ui::ControlStateHighlighted);
    // The button has images but no title, so the label gives assistive technology something to
    // read.
    btnCancel_->setAccessibilityLabel(deviceCareText("Cancel"));
    btnCancel_->addTarget(this, [this] { btnCancelTapped(); }, ui::ControlEventTouchUpInside);
    view()->addSubview(btnCancel_);

    lblTableTitle_ = devicecare::plainLabel(ui::Rect(15, 186, 290, 20), 14, ui::Color::rgb255(38, 54, 68), true);
    view()->addSubview(lblTableTitle_);
    imgvTblBG_ = std::make_shared<ui::ImageView>(ui::Rect(10, kTableTop, 300, height - kTableTop - 10));
    imgvTblBG_->setImage(ui::Image::imageNamed("mm_tableview_bg")->stretchableImage(20, 20));
    view()->addSubview(imgvTblBG_);
    // Sits one point inside the background picture on each side: for a view 416 high the picture
    // spans 208 to 406 and the table 209 to 405.
    tblView_ = std::make_shared<ui::TableView>(ui::Rect(11, kTableTop + 1, 298, height - kTableTop - 12));
    tblView_->setBackgroundColor(ui::Color::clear());
    tblView_->separatorStyle = ui::TableViewCellSeparatorStyle::None;
    tblView_->allowsSelection = false;
    tblView_->setDataSource(this);
    tblView_->setDelegate(this);
    view()->addSubview(tblView_);

    fnd::NotificationCenter::defaultCenter().addObserverFor(this, ui::ApplicationDidBecomeActiveNotification, nullptr,
                                                           [this](const fnd::Notification&) { applicationBecameActive(); });
}

void MemoryManagerViewController::viewWillAppear(bool animated) {
    ui::ViewController::viewWillAppear(animated);
    if (auto* nav = dynamic_cast<NavigationController*>(navigationController())) {
        nav->setNavigationBarHidden(false, false);
        nav->setTitle(deviceCareText("Mobile Acceleration"));
    }
}

// Each appearance starts a new scan, or goes straight to kFinished if a memory warning has come
// in.
void MemoryManagerViewController::viewDidAppear(bool animated) {
    ui::ViewController::viewDidAppear(animated);
    updateMemoryStatusInfo(kScanning);
}

void MemoryManagerViewController::viewWillDisappear(bool animated) {
    ui::ViewController::viewWillDisappear(animated);
    // Without this the ticks would go on changing state while the screen is away.
    stopTimer();
}

// Only sets the flag. A running phase plays on to its last tick, and the state change that follows
// then becomes kFinished.
void MemoryManagerViewController::didReceiveMemoryWarning() {
    ui::ViewController::didReceiveMemoryWarning();
    boolReceiveMemoryWarning_ = true;
}

// Coming back to the app skips the scan animation and takes a new baseline at once. The flag must
// be cleared before the state change, or that would be turned into kFinished, and the timer
// stopped so that an interrupted phase cannot go on ticking.
void MemoryManagerViewController::applicationBecameActive() {
    if (!isViewLoaded()) return;
    boolReceiveMemoryWarning_ = false;
    stopTimer();
    tblView_->setContentOffset(ui::Point(0, 0));
    updateMemoryStatusInfo(kScanned);
}

bool MemoryManagerViewController::isAnimating() const { return timerRefresh_ && timerRefresh_->isValid(); }

// Stops the previous timer first, so at most one phase ticks at a time. The tick is a member
// function called every interval seconds until stopTimer().
void MemoryManagerViewController::startTimer(double interval, void (MemoryManagerViewController::*tick)()) {
    stopTimer();
    timerRefresh_ = fnd::Timer::scheduledTimer(interval, true, [this, tick](fnd::Timer&) { (this->*tick)(); });
}

void MemoryManagerViewController::stopTimer() {
    if (timerRefresh_) timerRefresh_->invalidate();
    timerRefresh_.reset();
}

// Growth of available memory since the last finished scan, in whole percent: from 200 to 250 MiB
// is 25. The argument is returned when there was no growth.
int MemoryManagerViewController::growthPercent(int otherwise) const {
    // No finished scan leaves no starting figure to grow from.
    if (initial_.available == 0) return 0;
    if (memory_.available <= initial_.available) return otherwise;
    return int((memory_.available - initial_.available) * 100 / initial_.available);
}

void MemoryManagerViewController::showAvailableAndUsed() {
    vResultMemInfo_->setStrAvailableValue(SysUtils::readableSize(memory_.available));
    // An unknown total gives an empty string rather than nullopt, so the label is cleared instead
    // of keeping an old figure.
    vResultMemInfo_->setStrUsedValue(sizeOfKnown(memory_.total > memory_.available ? memory_.total - memory_.available : 0, memory_.total));
}

// Enters a state: reads memory where needed, shows the controls that belong to it and starts its
// timer, if it has one. The ticks call back in here when their phase is over, after stopping the
// timer.
void MemoryManagerViewController::updateMemoryStatusInfo(int state) {
    // After a memory warning every requested state becomes kFinished until the flag is cleared by
    // viewDidLoad() or applicationBecameActive().
    optimizationState_ = boolReceiveMemoryWarning_ ? int(kFinished) : state;
    switch (optimizationState_) {
    case kScanning:
        memory_ = readMemory();
        lblTableTitle_->setText(deviceCareText("Scanning:"));
        arrayProcessesInfo_ = runningProcessDescriptions();
        // The table must know the new list before timerScan() scrolls to its rows.
        tblView_->reloadData();
        tblScrollUpCount_ = 0;
        startTimer(kScanTick, &MemoryManagerViewController::timerScan);
        break;
    case kScanned: {
        vIndicatorText_->setHidden(true);
        progressView_->setHidden(true);
        btnCancel_->setHidden(true);
        memory_ = readMemory();
        // The baseline for growthPercent() and updateOptimizableInfo(); the cleaning states leave
        // it alone.
        initial_ = memory_;
        const std::uint64_t used = memory_.total > memory_.available ? memory_.total - memory_.available : 0;
        // Sets the exact used share, whatever sum the scan's small steps arrived at.
        progressCircle_->setPercent(shareOf(used, memory_.total));
        btnOptimize_->setTitle(deviceCareText("Optimize"));
        btnOptimize_->setHidden(false);
        vResultMemInfo_->setHidden(false);
        lblTableTitle_->setText(deviceCareText("Optimizing:"));
        progressCircle_->indicatorBounce();
        showAvailableAndUsed();
        // 300 free of 1024 gives 29, which the result view words as slow; an unknown total counts
        // as 0 and reads the same.
        vResultMemInfo_->setIntPercent(memory_.total == 0 ? 0 : int(memory_.available * 100 / memory_.total));
        if (marrayMemInfo_.empty()) {
            const std::string sizes[3] = {SysUtils::readableSize(memory_.active), SysUtils::readableSize(memory_.wired),
                                          sizeOfKnown(memory_.others(), memory_.total)};
            for (int i = 0; i < 3; ++i) {
                marrayMemInfo_.push_back({{"icon", kMemoryRows[i].icon},
                                          {"title", deviceCareText(kMemoryRows[i].titleKey)},
                                          {"desc", sizes[i]}});
                // The cells read rowTexts_ and not the "desc" entry, so the size has to be stored
                // here as well.
                setRowDescription(i, sizes[i], kRowText);
            }
        }
        // Made once and kept. It takes the place of the process table, which is hidden below.
        if (!tblMemView_) {
            ui::Rect frame = tblView_->frame();
            tblMemView_ = std::make_shared<ui::TableView>(ui::Rect(frame.x(), frame.y(), frame.width(), 144));
            tblMemView_->setUserInteractionEnabled(false);
            tblMemView_->setBackgroundColor(ui::Color::clear());
            tblMemView_->separatorStyle = ui::TableViewCellSeparatorStyle::None;
            tblMemView_->setDataSource(this);
            tblMemView_->setDelegate(this);
            view()->addSubview(tblMemView_);
        }
        const ui::Rect bg = imgvTblBG_->frame();
        // The picture shrinks to fit the three rows: it spans 208 to 355 around a table from 209
        // to 353.
        imgvTblBG_->setFrame(ui::Rect(bg.x(), bg.y(), bg.width(), 147));
        tblView_->setHidden(true);
        tblMemView_->reloadData();
        break;
    }
    // Both cleaning states look alike and differ only in the tick that drives them and the state
    // that tick ends in.
    case kCleaning:
    case kSimulatedCleaning:
        btnOptimize_->setHidden(true);
        vResultMemInfo_->setHidden(true);
        vIndicatorText_->setHidden(false);
        vIndicatorText_->setStrTitle("手机加速中，请稍候...");
        vIndicatorText_->setStrDesc("正在优化应用占用内存");
        // The ticks add to the bar, so it has to start from 0 after the scan filled it.
        progressView_->setProgress(0);
        progressView_->setHidden(false);
        btnCancel_->setHidden(false);
        // No colour is passed, so the rows keep theirs until the first tick.
        for (int row = 0; row < 3; ++row) setRowDescription(row, deviceCareText("Optimizing..."), std::nullopt);
        if (optimizationState_ == kCleaning) startTimer(kCleanTick, &MemoryManagerViewController::timerClean);
        else startTimer(kCleanTick, &MemoryManagerViewController::timerFakeProgress);
        break;
    case kCleaned:
        vIndicatorText_->setHidden(true);
        progressView_->setHidden(true);
        btnCancel_->setHidden(true);
        btnOptimize_->setTitle(deviceCareText("Optimize Again"));
        btnOptimize_->setHidden(false);
        memory_ = readMemory();
        progressCircle_->indicatorBounce();
        vResultMemInfo_->setHidden(false);
        showAvailableAndUsed();
        // With no growth over the baseline the text shows the 1 passed here.
        vResultMemInfo_->setIntGrowthRate(growthPercent(1));
        updateOptimizableInfo();
        break;
    case kFinished: {
        vIndicatorText_->setHidden(true);
        progressView_->setHidden(true);
        btnCancel_->setHidden(true);
        btnOptimize_->setTitle(deviceCareText("Optimization Complete"));
        btnOptimize_->setHidden(false);
        vResultMemInfo_->setHidden(false);
        memory_ = readMemory();
        showAvailableAndUsed();
        // Must come before setIntAvailableValue(), which reads this growth back as the gain and
        // overwrites the texts written here.
        vResultMemInfo_->setIntPercent(growthPercent(0));
        // Capped before the cast, so a huge count cannot overflow int.
        const int mebibytes = int(std::min<std::uint64_t>(memory_.available / kMebibyte, 0x7fffffff));
        vResultMemInfo_->setIntAvailableValue(mebibytes);
        progressCircle_->setIntAvailableMem(mebibytes);
        updateOptimizableInfo();
        break;
    }
    default: break;
    }
}

// One tick for each process. With four processes and a used share of 0.6, each tick adds 0.25 to
// the bar and 0.15 to the dial, and the fourth ends the scan.
void MemoryManagerViewController::timerScan() {
    const std::size_t count = arrayProcessesInfo_.size();
    // No process to step through ends the scan at once, with nothing to divide by.
    const double step = count == 0 ? 0.0 : 1.0 / double(count);
    progressView_->setProgress(progressView_->progress() + step);
    const double progress = progressView_->progress();
    vIndicatorText_->setStrDesc(progress < 0.33   ? "正在扫描应用占用内存"
                                : progress < 0.66 ? "正在扫描系统占用内存"
                                                  : "正在扫描其它程序占用内存");
    const std::uint64_t used = memory_.total > memory_.available ? memory_.total - memory_.available : 0;
    progressCircle_->setPercent(progressCircle_->percent() + shareOf(used, memory_.total) * step);
    // Keeps the row index inside the table; an empty list has no row to scroll to.
    if (tblScrollUpCount_ < int(count))
        tblView_->scrollToRowAtIndexPath(ui::IndexPath::indexPathForRow(tblScrollUpCount_, 0), ui::TableViewScrollPosition::None, true);
    ++tblScrollUpCount_;
    if (tblScrollUpCount_ >= int(count)) {
        stopTimer();
        updateMemoryStatusInfo(kScanned);
    }
}

// The row must be 0 to 2, as it is not checked here. Without a colour the row keeps the one it
// had.
void MemoryManagerViewController::setRowDescription(int row, const std::string& text, std::optional<ui::Color> color) {
    rowTexts_[row] = text;
    if (color) rowColors_[row] = *color;
    // The row's cell, once made, shows it at once; a cell made later takes it from here.
    if (auto label = rowDescriptions_[row].lock()) {
        label->setText(text);
        label->setTextColor(rowColors_[row]);
    }
}

// Splits the bar into three phases, one for each row: at 0.5 the first row is complete, the second
// optimising and the third waiting. A large step may skip a phase, so each branch sets all three
// rows.
void MemoryManagerViewController::showCleaningRows(double progress) {
    const std::string optimizing = deviceCareText("Optimizing..."), waiting = deviceCareText("Waiting..."),
                      complete = deviceCareText("Complete");
    if (progress < 0.33) {
        setRowDescription(0, optimizing, kRowGreen);
        setRowDescription(1, waiting, kRowGrey);
        setRowDescription(2, waiting, kRowGrey);
    } else if (progress < 0.63) {
        setRowDescription(0, complete, std::nullopt);
        setRowDescription(1, optimizing, kRowGreen);
        setRowDescription(2, waiting, kRowGrey);
    } else {
        setRowDescription(0, complete, std::nullopt);
        setRowDescription(1, complete, kRowGreen);
        setRowDescription(2, optimizing, kRowGreen);
    }
}

void MemoryManagerViewController::timerClean() {
    // Less than one MiB freed runs the phase as for one: a step fills the bar, never past it.
    const double freed = std::max(1.0, double(freedMemSize_) / double(kMebibyte));
    // With 50 MiB freed the bar gains 0.02 a tick; cleanUpCount_ starts at 50, so the 51st tick
    // ends the phase.
    progressView_->setProgress(progressView_->progress() + 1.0 / freed);
    const double progress = progressView_->progress();
    vIndicatorText_->setStrDesc(progress < 0.33   ? "正在优化应用占用内存"
                                : progress < 0.63 ? "正在优化系统占用内存"
                                                  : "正在优化其他程序占用内存");
    showCleaningRows(progress);
    // Compares the readings taken before and after freeing. Available memory may have dropped in
    // between, and the unsigned difference would then wrap, so it counts as 0.
    const std::uint64_t gain = memory_.available > preAvailableMemSize_ ? memory_.available - preAvailableMemSize_ : 0;
    progressCircle_->setPercent(progressCircle_->percent() - shareOf(gain, memory_.total) / freed);
    if (--cleanUpCount_ < 0) {
        stopTimer();
        updateMemoryStatusInfo(kCleaned);
    }
}

// Paces the phase used when nothing was freed: a tenth of the bar a tick, with the same row texts
// as timerClean(). The dial is not moved, and the end is kFinished, not kCleaned.
void MemoryManagerViewController::timerFakeProgress() {
    progressView_->setProgress(progressView_->progress() + 0.1);
    showCleaningRows(progressView_->progress());
    if (--cleanUpCount_ < 0) {
        stopTimer();
        updateMemoryStatusInfo(kFinished);
    }
}

void MemoryManagerViewController::btnOptimizeTapped() {
    // In this state the button is the way back, so nothing is freed again.
    if (optimizationState_ == kFinished) {
        if (auto* nav = navigationController()) nav->popViewControllerAnimated(false);
        return;
    }
    // Scheduled under this object, so that the destructor can cancel it.
    fnd::RunLoop::main().performAfter(this, "startFreeUp", 0.1, [this] { startFreeUp(); });
}

// A tap counts only while scanning or in kCleaning; other states, kSimulatedCleaning included,
// ignore it. The timer keeps running behind the question, so the phase may finish before the user
// answers.
void MemoryManagerViewController::btnCancelTapped() {
    if (optimizationState_ != kScanning && optimizationState_ != kCleaning) return;
    const char* message = optimizationState_ == kScanning ? "您确定要取消扫描内存吗？" : "您确定要取消当前的优化吗？";
    cancelAlert_ = std::make_shared<ui::AlertView>("", message, static_cast<ui::AlertViewDelegate*>(this), deviceCareText("Cancel"),
                                                   std::vector<std::string>{deviceCareText("OK")});
    cancelAlert_->show();
}

void MemoryManagerViewController::alertViewClickedButtonAtIndex(ui::AlertView& alert, int buttonIndex) {
    if (&alert != cancelAlert_.get()) return;
    // Index 1 is the OK button, listed after Cancel; another answer lets the phase go on.
    if (buttonIndex != 1) return;
    stopTimer();
    if (auto* nav = navigationController()) nav->popViewControllerAnimated(false);
}

void MemoryManagerViewController::startFreeUp() {
    // freeUpMemory() takes its "before" figure from memory_, so this reading has to come first.
    memory_ = readMemory();
    freeUpMemory();
    if (freedMemSize_ > 0) {
        // Whole MiB, rounded down: 512 KiB gives 0, and the first tick of timerClean() then fills
        // the bar and ends the phase.
        cleanUpCount_ = int(std::min<std::uint64_t>(freedMemSize_ / kMebibyte, 0x7fffffff));
        updateMemoryStatusInfo(kCleaning);
    } else {
        cleanUpCount_ = kSimulatedSteps;
        updateMemoryStatusInfo(kSimulatedCleaning);
    }
}

// Sets freedMemSize_, and after a memory warning frees nothing and leaves the stored date alone.
// startFreeUp() then asks for the simulated phase, which the flag turns into kFinished.
void MemoryManagerViewController::freeUpMemory() {
    if (boolReceiveMemoryWarning_) {
        freedMemSize_ = 0;
        return;
    }
    Configuration::setObject(fnd::Clock::now(), "KeyLastOptimizeDate");
    preAvailableMemSize_ = memory_.available;
    freedMemSize_ = freeUpSource() ? freeUpSource()() : 0;
    // Read again after freeing, so that timerClean() can take the gain against
    // preAvailableMemSize_.
    memory_ = readMemory();
}

// Compares each row with the baseline: wired memory down from 300 to 280 MiB reads "已释放20M". A row
// that is level or has grown gets the plain completion text, which also covers a baseline still at
// 0.
void MemoryManagerViewController::updateOptimizableInfo() {
    const std::uint64_t now[3] = {memory_.active, memory_.wired, memory_.others()};
    const std::uint64_t before[3] = {initial_.active, initial_.wired, initial_.others()};
    for (int row = 0; row < 3; ++row) {
        const std::string text = now[row] < before[row] ? fnd::format("已释放%@", {sizeInMega(before[row] - now[row])})
                                                        : std::string("优化完成");
        setRowDescription(row, text, kRowGreen);
    }
}

// Rows out of range are pulled to the nearest valid one: -1 reads row 0 and 7 reads row 2.
const std::string& MemoryManagerViewController::memoryRowText(int row) const { return rowTexts_[std::clamp(row, 0, 2)]; }

ui::Color MemoryManagerViewController::memoryRowColor(int row) const { return rowColors_[std::clamp(row, 0, 2)]; }

// Both tables use this object as data source and are told apart by address. Until tblMemView_
// exists its pointer is null, so each call is answered for the process list.
int MemoryManagerViewController::numberOfRowsInSection(ui::TableView& table, int) {
    return &table == tblMemView_.get() ? int(marrayMemInfo_.size()) : int(arrayProcessesInfo_.size());
}

// Builds a new cell on each call, without reuse. The row must lie within the list behind the
// table, so a table has to be reloaded when its list is replaced.
std::shared_ptr<ui::TableViewCell> MemoryManagerViewController::cellForRowAtIndexPath(ui::TableView& table, ui::IndexPath ip) {
    const bool memoryRow = &table == tblMemView_.get();
    auto cell = std::make_shared<ui::TableViewCell>(ui::TableViewCellStyle::Default, "");
    cell->selectionStyle = ui::TableViewCellSelectionStyle::None;
    cell->setBackgroundColor(ui::Color::clear());
    auto separator = std::make_shared<ui::ImageView>(ui::Rect(1, 0, 300, 1));
    separator->setImage(ui::Image::imageNamed("mm_horizontal_line_302"));
    cell->contentView().addSubview(separator);
    auto icon = std::make_shared<ui::ImageView>(ui::Rect(10, 12, 23, 23));
    cell->contentView().addSubview(icon);
    if (!memoryRow) {
        icon->setImage(ui::Image::imageNamed("mm_ico_process"));
        auto name = devicecare::plainLabel(ui::Rect(55, 2, 240, 44), 15, kRowText);
        name->setText(arrayProcessesInfo_[std::size_t(ip.row)]["Process Name"].asString(std::string()));
        cell->contentView().addSubview(name);
        return cell;
    }
    const fnd::Value info(marrayMemInfo_[std::size_t(ip.row)]);
    icon->setImage(ui::Image::imageNamed(info["icon"].asString(std::string())));
    auto title = devicecare::plainLabel(ui::Rect(55, 2, 160, 44), 14, kRowText);
    title->setText(info["title"].asString(std::string()));
    cell->contentView().addSubview(title);
    auto desc = devicecare::plainLabel(ui::Rect(200, 2, 90, 44), 14, kRowText);
    desc->setTextAlignment(ui::TextAlignment::Right);
    cell->contentView().addSubview(desc);
    if (ip.row >= 0 && ip.row < 3) {
        // Lets setRowDescription() reach this label directly. It is locked before use there, so
        // the entry does not keep a discarded cell's label alive; a cell made later for the same
        // row takes over the entry.
        rowDescriptions_[ip.row] = desc;
        // Taken from the stored state, so a cell made in the middle of a cleaning shows the
        // current phase at once.
        desc->setText(rowTexts_[ip.row]);
        desc->setTextColor(rowColors_[ip.row]);
    }
    return cell;
}
