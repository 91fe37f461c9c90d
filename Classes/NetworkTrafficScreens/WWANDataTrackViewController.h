#pragma once
// The traffic monitor's home screen: the billing month's mobile-data use against the plan as a
// dial with a needle and a rolling three-digit counter, the month's use, what is left (or by how
// much the plan is exceeded), averages and allowances, today's use, the plan, the days to the
// billing day, the run-out date, and the month chart of daily use. Banners at its top tell of
// warnings, a missing plan and recommended calibrations. Every figure comes from the recorder.
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "Foundation/NotificationCenter.h"
#include "NetworkTraffic/IFDataInterfaces.h"
#include "NetworkTraffic/IFDataMgr.h"
#include "NetworkTrafficScreens/ScatterPlotMaker.h"
#include "NetworkTraffic/WarningMgr.h"
#include "UI/ViewController.h"

namespace fnd {
class Timer;
}
namespace ui {
class Button;
class ImageView;
class Label;
}  // namespace ui
class DigitBoard;
class TimeoutChecker;

class WWANDataTrackViewController : public ui::ViewController,
                                    public WarningMgrDelegate,
                                    public IFDataMgrDelegate,
                                    public ScatterPlotMakerDelegate {
public:
    // The hook behind the history control; empty until the month history joins.
    static std::function<void(WWANDataTrackViewController&)>& historyOpener();
    // Whether the guide image was dismissed in this run (kept for the process).
    static bool& bHadShowGuideImgV();

    WWANDataTrackViewController();
    ~WWANDataTrackViewController() override;
    std::string className() const override { return "WWANDataTrackViewController"; }
    // The taller layout of 4-inch phones.
    bool tallLayout() const { return tall_; }

    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void viewDidDisappear(bool animated) override;

    // ---- figures ----
    void validateWWANData(bool takeSample, bool refresh);
    void validateWWANDataAndRefreshSelector(int object);
    void recordTrafficSelector();
    // A summary, or none when the deferral timer fires.
    void refreshUpperView(std::optional<IFDataMgr::Stat> summary);
    void refreshScatterPlotView(const IFDataMgr::Stat& summary);
    void refreshTitle(int month, int day, double dataUsage) override;
    void trafficUsageChanged() override;
    static float getAngleForPercent(float percent);
    void rotateView(ui::View& v, float angle, bool animated);
    static float getPositionX(float x);
    void startAnimatingLightView();
    void clickInfoSwitchButton();

    // ---- lifecycle, notices, navigation ----
    bool handleWarningNotification(int kind) override;
    void recommendAdjustingTrafficUsageManually(int reason) override;
    void _checkToShowAlertWhenNotSetData();
    void isShowNotSetContractNotificationView() { showNotSetContractNotificationView_ = true; }
    void showTitleWithMonth();
    void adjustClick();
    // The history control: opens the month history once it is part of the app.
    void detailClick();
    void sendMessage();
    void clickConfigContractValue();
    void clickConfigUsageMonth();
    void clickConfigAverageUsage();
    void clickGuideImage();
    void _popToRootViewController();
    void _applicationBecomeActive();
    void _cancelOverYuJingzhiAndBaoYueliuliangRepeatNotification();
    void _hiddenGuideImgeview();

    // ---- outlets (for the screens' tests and the walk) ----
    ui::Label& usageRateLab() const { return *usageRateLab_; }
    ui::Label& curMonthUseLab() const { return *curMonthUseLab_; }
    ui::Label& curMonthUseDigitLab() const { return *curMonthUseDigitLab_; }
    ui::Label& curMonthUsageUnit() const { return *curMonthUsageUnit_; }
    ui::Label& curMonthLeftTitle() const { return *curMonthLeftTitle_; }
    ui::Label& curMonthLeftLab() const { return *curMonthLeftLab_; }
    ui::Label& curMonthLeftDigitLab() const { return *curMonthLeftDigitLab_; }
    ui::Label& curMonthLeftUnit() const { return *curMonthLeftUnit_; }
    ui::Label& averageUsedLabel() const { return *averageUsedLabel_; }
    ui::Label& dailyUseageSugLab() const { return *dailyUseageSugLab_; }
    ui::Label& contractTrafficLimit() const { return *contractTrafficLimit_; }
    ui::Label& todayUsageLab() const { return *todayUsageLab_; }
    ui::Label& usedUpDateNoSet() const { return *usedUpDateNoSet_; }
    ui::View& usedUpDateView() const { return *usedUpDateView_; }
    ui::Label& plotTitleUsage() const { return *plotTitleUsage_; }
    ui::Label& plotTitleUnit() const { return *plotTitleUnit_; }
    ui::View& plotView() const { return *plotView_; }
    ui::View& pinImageView() const { return *pinImageView_; }
    ui::View& guideView() const { return *guideView_; }
    ui::View& VGuide() const { return *VGuide_; }
    DigitBoard& digitBoard() const { return *digitBoard_; }
    float lastAngle() const { return lastAngle_; }
    int notificationID() const { return notificationID_; }
    std::int64_t monthUsageWhenRecommend() const { return monthUsageWhenRecommend_; }
    bool upperViewTimerPending() const { return upperViewTimer_ != nullptr; }

private:
    void drawFigures(const IFDataMgr::Stat& d);
    void showBanner(const std::string& text, int id);
    std::shared_ptr<ui::View> figureGroup(ui::View& parent, double y, const std::string& caption,
                                          std::shared_ptr<ui::Label>& number, std::shared_ptr<ui::Label>& digits,
                                          std::shared_ptr<ui::Label>& unit, std::shared_ptr<ui::Label>* title = nullptr);

    bool tall_ = false;
    std::shared_ptr<ui::Label> curMonthUseLab_, curMonthUseDigitLab_, curMonthUsageUnit_;
    std::shared_ptr<ui::View> dailyUsageSugView_;
    std::shared_ptr<ui::Label> averageUsedLabel_, averageUsedDigitLabel_, averageUsageUnit_;
    std::shared_ptr<ui::Label> curMonthLeftTitle_, curMonthLeftLab_, curMonthLeftDigitLab_, curMonthLeftUnit_;
    std::shared_ptr<ui::View> todayUsageView_, todayGroup_;
    std::shared_ptr<ui::Label> contractTrafficLimit_, contractTrafficLimitDec_, contractLimitUnit_;
    std::shared_ptr<ui::View> contractTrafficLimitView_;
    std::shared_ptr<ui::Label> dailyUseageSugLab_, dailyUseageSugDigitLab_, dailyUsageSubUnit_;
    std::shared_ptr<ui::Label> todayUsageLab_, todayUsageDigitLab_, todayUsageUnit_;
    std::shared_ptr<ui::Label> daysBeforeNextContractDay_;
    std::shared_ptr<ui::View> usedUpDateView_;
    std::shared_ptr<ui::Label> estimatedDateLabel_, estimatedDateDayLabel_, usedUpDateNoSet_;
    std::shared_ptr<ui::Label> usageRateLab_;
    std::shared_ptr<ui::View> pinImageView_;
    std::shared_ptr<ui::View> digitViewHolderHundred_, digitViewHolderTen_, digitViewHolderOne_;
    std::shared_ptr<ui::ImageView> guangHuanView_;
    std::shared_ptr<ui::View> plotView_;
    std::shared_ptr<ui::Label> plotTitleMonth_, plotTitleDay_, plotTitleUsage_, plotTitleUnit_;
    std::shared_ptr<ui::View> numView_[8];
    std::shared_ptr<ui::View> numViewContainer_;
    std::shared_ptr<ui::Button> infoSwitchButton_, btnAdjustNetworkTraffic_, btnHistory_;
    std::shared_ptr<ui::View> guideView_, VGuide_;

    std::unique_ptr<DigitBoard> digitBoard_;
    float lastAngle_ = 0;
    std::vector<DataMgr::PlotPoint> daysUsage_;
    std::optional<double> warningLine_;
    bool isNewBoot_ = true;
    std::unique_ptr<TimeoutChecker> wwanDataTimeoutChecker_, upperViewTimeoutChecker_;
    std::shared_ptr<fnd::Timer> upperViewTimer_;
    std::optional<IFDataMgr::Stat> upperViewDict_;
    bool _isShowOtherNums_ = false;
    int notificationID_ = 0;
    bool showNotSetContractNotificationView_ = false;
    bool _bHasNetworkTrafficView_ = false;
    std::int64_t monthUsageWhenRecommend_ = 0;
    std::uint64_t pendingSample_ = 0;
    std::recursive_mutex lock_;
};
