// The memory accelerator: the scan over the processes, the cleaning phases and their length, the
// results and suggestions, the cancel question and the memory warning.
#include "CareFixture.h"
#include "DeviceCare/MMIndicatorTextView.h"
#include "DeviceCare/MMOptimizationResultView.h"
#include "DeviceCare/MemoryManagerViewController.h"
#include "DeviceCare/OptimizationProgressCircle.h"
#include "DeviceCare/ProcessInfoCell.h"
#include "DeviceCare/RZProgressView.h"
#include "UI/Button.h"
#include "UI/Label.h"

namespace {

using State = MemoryManagerViewController::State;

// Replaces the source that frees memory, so a test decides through `freed` what the screen is told
// and the host's own memory is left alone.
class Accelerator : public CareTest {
protected:
    void SetUp() override {
        CareTest::SetUp();
        // The lambda reads `freed` when it is called, not when it is installed, so a test may
        // still set the amount after the scan, as long as it does so before the button is pressed.
        MemoryManagerViewController::freeUpSource() = [this] {
            ++freeUps;
            return freed;
        };
    }
    void TearDown() override {
        // The source is static and the lambda holds this fixture's address. Left in place, it
        // would be called in a later test after the fixture is gone.
        MemoryManagerViewController::freeUpSource() = [] { return SysUtils::freeUpMemory(); };
        CareTest::TearDown();
    }
    // The screen after its scan of two processes.
    std::shared_ptr<MemoryManagerViewController> scanned() {
        processes({"SpringBoard", "MobileMail"});
        auto s = push(std::make_shared<MemoryManagerViewController>());
        // The scan takes one process every 0.1 s, so two are done after 0.2 s; the rest is margin.
        driver.wait(0.25);
        EXPECT_EQ(s->optimizationState(), State::kScanned);
        return s;
    }
    // The optimise button pressed; the free-up follows 0.1 s later.
    void optimise(MemoryManagerViewController& s) {
        s.btnOptimizeTapped();
        // Stops just after the free-up and before the first cleaning step, which comes 0.05 s
        // behind it. Tests can therefore count steps from here in multiples of 0.05 s.
        driver.wait(0.11);
    }
    // Bytes the replaced source reports. Zero leads to the simulated cleaning, anything above it
    // to the real one.
    std::uint64_t freed = 0;
    int freeUps = 0;
};

}  // namespace

// A unit gives way to the next only above 1024: 1024 bytes are "1.00K" and 1025 are "1K", just as
// one mebibyte is still "1024K". At the low end 10 bytes are 0.0098 K and read "0K", while 11 are
// 0.0107 K and read "0.01K".
TEST(MemoryAccelerator, ShortSizes) {
    struct Case {
        std::uint64_t bytes;
        const char* text;
    } cases[] = {{0, "0K"},       {10, "0K"},         {11, "0.01K"},      {1024, "1.00K"},
                 {1025, "1K"},    {kMiB, "1024K"},    {kMiB + 1, "1M"},   {300 * kMiB + 5, "300M"}};
    for (const Case& c : cases) EXPECT_EQ(MemoryManagerViewController::sizeInMega(c.bytes), c.text) << c.bytes;
}

TEST_F(Accelerator, TheScanStepsThroughTheProcessesToTheUsedShare) {
    // The arguments are total, available, wired and active memory, in that order.
    memory(512 * kMiB, 128 * kMiB, 64 * kMiB, 256 * kMiB);
    processes({"launchd", "SpringBoard", "MobileMail", "MobileSafari"});
    auto s = push(std::make_shared<MemoryManagerViewController>());
    EXPECT_EQ(s->processes().size(), 4u);
    driver.wait(0.1);
    // One of four processes has been stepped through.
    EXPECT_NEAR(s->progressView().progress(), 0.25, 1e-9);
    EXPECT_EQ(s->indicatorView().strDesc(), "正在扫描应用占用内存");
    // At 0.3 s three of the four are done: the caption has moved on, but the scan ends only with
    // the fourth step.
    driver.wait(0.2);
    EXPECT_EQ(s->optimizationState(), State::kScanning);
    EXPECT_EQ(s->indicatorView().strDesc(), "正在扫描其它程序占用内存");
    driver.wait(0.1);
    EXPECT_EQ(s->optimizationState(), State::kScanned);
    // The circle shows the used share, (512 - 128) / 512 = 0.75.
    EXPECT_NEAR(s->progressCircle().percent(), 0.75, 1e-9);
    EXPECT_EQ(s->progressCircle().percentLabel().text(), "75%");
    EXPECT_EQ(s->resultView().availableLabel().text(), "128M");
    EXPECT_EQ(s->resultView().usedLabel().text(), "384M");
    // Others: 512 - 256 active - 128 available - 64 wired.
    EXPECT_EQ(s->memoryRowText(2), "64M");
    EXPECT_FALSE(s->isAnimating());
    render();
}

TEST_F(Accelerator, NoProcessEndsTheScanAtOnceAndCountersThatOverlapLeaveOthersNothing) {
    // Counters read at different moments can add up past the total: the others hold nothing, not
    // an unsigned wrap.
    memory(512 * kMiB, 300 * kMiB, 100 * kMiB, 200 * kMiB);
    auto s = push(std::make_shared<MemoryManagerViewController>());
    // With an empty list the first tick ends the scan. The bar stays at 0, as there is no number
    // of processes to divide by.
    driver.wait(0.1);
    EXPECT_EQ(s->optimizationState(), State::kScanned);
    EXPECT_EQ(s->progressView().progress(), 0);
    EXPECT_EQ(s->memoryRowText(2), "0");
}

// A total that cannot be read (all bits set) gives no used figure and no share, never the wrapped
// difference of the all-ones size and what is free.
TEST_F(Accelerator, AnUnknownTotalShowsNoUsedFigure) {
    memory(0, 128 * kMiB, 64 * kMiB, 256 * kMiB);
    auto s = scanned();
    EXPECT_EQ(s->resultView().availableLabel().text(), "128M");
    EXPECT_EQ(s->resultView().usedLabel().text(), "");
    EXPECT_EQ(s->progressCircle().percentLabel().text(), "");
    // The active row needs no total and keeps its figure; the row of the others is worked out from
    // the total and goes blank.
    EXPECT_EQ(s->memoryRowText(0), "256M");
    EXPECT_EQ(s->memoryRowText(2), "");
    freed = 3 * kMiB;
    optimise(*s);
    // Three mebibytes take four steps, 0.2 s, so the second is ample. The blanks must survive the
    // redraw that follows the cleaning.
    driver.wait(1);
    EXPECT_EQ(s->optimizationState(), State::kCleaned);
    EXPECT_EQ(s->resultView().usedLabel().text(), "");
    EXPECT_EQ(s->progressCircle().percentLabel().text(), "");
    render();
}

// The edge is 40 % free, and 40 itself still counts as normal. The second case has 39.5 %, which a
// share rounded to whole percents first would wrongly let through.
TEST_F(Accelerator, TheFreeShareSaysHowFastThePhoneRuns) {
    struct Case {
        std::uint64_t available;
        const char* suggestion;
    } cases[] = {{40 * kMiB, "运行速度正常"}, {39 * kMiB + kMiB / 2, "运行速度很慢"}};
    for (const Case& c : cases) {
        memory(100 * kMiB, c.available);
        auto s = scanned();
        EXPECT_EQ(s->resultView().suggestion().text(), c.suggestion) << c.available;
        pop();
    }
}

// 300 MiB make 300 steps of 0.05 s to fill the bar, and step 301 ends the cleaning.
TEST_F(Accelerator, CleaningTakesAStepAMebibyteFreedAndOneMore) {
    freed = 300 * kMiB;
    auto s = scanned();
    optimise(*s);
    EXPECT_EQ(freeUps, 1);
    EXPECT_EQ(s->optimizationState(), State::kCleaning);
    EXPECT_TRUE(Configuration::objectForKey("KeyLastOptimizeDate").isDate());
    driver.wait(0.05);
    EXPECT_NEAR(s->progressView().progress(), 1.0 / 300, 1e-9);
    // The rows are worked through one after another, so the second still waits while the first is
    // being cleaned.
    EXPECT_EQ(s->memoryRowText(0), "优化中...");
    EXPECT_EQ(s->memoryRowText(1), "等待中...");
    // Step 300: the bar is full, yet the state changes only with the next step.
    driver.wait(0.05 * 299);
    EXPECT_EQ(s->optimizationState(), State::kCleaning);
    EXPECT_EQ(s->memoryRowText(1), "已完成");
    driver.wait(0.05);
    EXPECT_EQ(s->optimizationState(), State::kCleaned);
    // Available memory did not grow: the gain reads 1 %.
    EXPECT_EQ(s->resultView().suggestion().text(), "加速1%，还可以更快！");
    EXPECT_EQ(s->optimizeButton().currentTitle(), "再次加速");
    // No row shrank, so each gives the plain closing text instead of an amount.
    for (int row = 0; row < 3; ++row) EXPECT_EQ(s->memoryRowText(row), "优化完成") << row;
}

TEST_F(Accelerator, RowsThatShrankSayHowMuchWasFreedAndTheGainIsAShareOfTheStart) {
    memory(512 * kMiB, 100 * kMiB, 64 * kMiB, 300 * kMiB);
    freed = 40 * kMiB;
    auto s = scanned();
    optimise(*s);
    // Changed after the free-up but before the last step, so the closing figures are read from
    // these new counters.
    memory(512 * kMiB, 150 * kMiB, 64 * kMiB, 250 * kMiB);
    driver.wait(0.05 * 41 + 0.01);
    ASSERT_EQ(s->optimizationState(), State::kCleaned);
    // The row's own loss counts, 300 - 250 = 50 MiB, not the 40 MiB the source reported.
    EXPECT_EQ(s->memoryRowText(0), "已释放50M");
    EXPECT_EQ(s->memoryRowText(1), "优化完成");
    // Available memory grew from 100 to 150 MiB, and 50 / 100 of the start is 50 %.
    EXPECT_EQ(s->resultView().suggestion().text(), "加速50%，还可以更快！");
}

// 1000 bytes hold no whole mebibyte but are not nothing, so this runs the real cleaning and ends
// in kCleaned, not in kFinished. The bar must reach 1 without dividing by zero mebibytes.
TEST_F(Accelerator, LessThanAMebibyteFreedFillsTheBarInOneStep) {
    freed = 1000;
    auto s = scanned();
    optimise(*s);
    EXPECT_EQ(s->cleanUpCount(), 0);
    driver.wait(0.05);
    EXPECT_EQ(s->progressView().progress(), 1.0);
    EXPECT_EQ(s->progressView().fillView().frame().width(), RZProgressView::kFillWidth);
    EXPECT_EQ(s->optimizationState(), State::kCleaned);
}

TEST_F(Accelerator, NothingFreedPlaysElevenStepsThenTellsTheSpeed) {
    struct Case {
        std::uint64_t available;
        const char* icon;
        const char* speed;
    } cases[] = {{129 * kMiB, "mm_bicycle", "加速完成，手机运行如自行车"},
                 {130 * kMiB, "mm_car", "加速完成，手机运行如汽车"},
                 {160 * kMiB, "mm_plane", "加速完成，手机运行如飞机"},
                 {200 * kMiB, "mm_rocket", "加速完成，手机运行如火箭"}};
    // 129 and 130 MiB stand on either side of the change from bicycle to car. No pop is needed
    // between cases, because the button closes each screen.
    for (const Case& c : cases) {
        memory(512 * kMiB, c.available);
        auto s = scanned();
        optimise(*s);
        ASSERT_EQ(s->optimizationState(), State::kSimulatedCleaning);
        // Ten steps fill the bar; the eleventh, 0.05 s later, finishes.
        driver.wait(0.05 * 10 + 0.01);
        EXPECT_EQ(s->optimizationState(), State::kSimulatedCleaning);
        EXPECT_NEAR(s->progressView().progress(), 1.0, 1e-9);
        driver.wait(0.05);
        EXPECT_EQ(s->optimizationState(), State::kFinished);
        EXPECT_EQ(s->resultView().suggestion().text(), c.speed);
        // Only the start of the image's name is compared.
        EXPECT_EQ(s->progressCircle().iconView().image()->name().find(c.icon), 0u) << c.icon;
        EXPECT_TRUE(s->progressCircle().percentLabel().isHidden());
        // The finished screen's button closes it.
        s->btnOptimizeTapped();
        driver.wait(0);
        EXPECT_NE(nav->topViewController(), s.get());
    }
}

TEST_F(Accelerator, AMemoryWarningFinishesAtOnceAndFreesNothing) {
    processes({"SpringBoard", "MobileMail"});
    freed = 100 * kMiB;
    auto s = push(std::make_shared<MemoryManagerViewController>());
    // Comes before the first scan step. The wait after it would be long enough for the whole scan,
    // so kFinished shows that the warning ended it.
    s->didReceiveMemoryWarning();
    driver.wait(0.25);
    EXPECT_EQ(s->optimizationState(), State::kFinished);
    EXPECT_EQ(s->resultView().suggestion().text().rfind("加速完成，", 0), 0u);
    // While the warning stands, a request for another state is ignored.
    s->updateMemoryStatusInfo(State::kScanned);
    EXPECT_EQ(s->optimizationState(), State::kFinished);
    // Becoming active again lifts it.
    ui::Application::sharedApplication().enterBackground();
    ui::Application::sharedApplication().becomeActive();
    driver.wait(0);
    EXPECT_EQ(s->optimizationState(), State::kScanned);
    // `freed` held 100 MiB all along; the count shows that the source was never asked.
    EXPECT_EQ(freeUps, 0);
}

TEST_F(Accelerator, CancelAsksWhileScanningOrCleaningOnly) {
    freed = 0;
    auto s = scanned();
    optimise(*s);
    ASSERT_EQ(s->optimizationState(), State::kSimulatedCleaning);
    s->btnCancelTapped();
    EXPECT_FALSE(popups::alert("您确定要取消当前的优化吗？"));
    driver.wait(1);
    pop();

    // 80 MiB mean 81 steps, about 4 s, so the cleaning is surely still running when cancel is
    // tapped.
    freed = 80 * kMiB;
    s = scanned();
    optimise(*s);
    s->btnCancelTapped();
    ASSERT_TRUE(popups::alert("您确定要取消当前的优化吗？"));
    // Confirming must both stop the animation and leave the screen.
    ASSERT_TRUE(driver.pressAlertButton("确定"));
    EXPECT_FALSE(s->isAnimating());
    EXPECT_NE(nav->topViewController(), s.get());
}

TEST_F(Accelerator, AProcessCellPlacesTheIdBetweenNameAndDetail) {
    ProcessInfoCell cell(ui::TableViewCellStyle::Default, "ProcessCell");
    // Checked first because the text is set through this pointer below.
    ASSERT_TRUE(cell.detailTextLabel());
    cell.setFrame(ui::Rect(0, 0, 320, 44));
    cell.textLabel()->setText("SpringBoard");
    cell.pidLabel().setText("45");
    cell.detailTextLabel()->setText("S");
    cell.layoutIfNeeded();
    const ui::Rect name = cell.textLabel()->frame();
    EXPECT_EQ(name.width(), 150);
    // The id overlaps the last 10 points of the name. With the name starting at x, the id starts
    // at x + 140 and the detail at x + 240.
    EXPECT_EQ(cell.pidLabel().frame(), ui::Rect(name.maxX() - 10, name.y(), 100, name.height()));
    EXPECT_EQ(cell.detailTextLabel()->frame().x(), cell.pidLabel().frame().maxX());
    EXPECT_EQ(cell.detailTextLabel()->frame().width(), 70);
}
