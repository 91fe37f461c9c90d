/*
 * Runs the mobile data screen: a dial, a panel of figures with two sides, a chart of the month and
 * the notices about the plan. loadView creates the views, and viewDidLoad adds the counters and
 * gates and then registers the screen as delegate. validateWWANData is the hub: it may ask the
 * recorder for a sample, and it hands one summary to the chart and to refreshUpperView, which
 * limits how often drawFigures runs. New samples come back through trafficUsageChanged, which
 * draws without sampling again. lock_ guards the gates, the waiting summary and the delayed work.
 */
#include "NetworkTrafficScreens/WWANDataTrackViewController.h"

#include <cmath>
#include <cstdio>

#include "AppShell/Configuration.h"
#include "AppShell/LocalNotificationSchedule.h"
#include "AppShell/SysUtils.h"
#include "Foundation/Bundle.h"
#include "Foundation/RunLoop.h"
#include "Foundation/Timer.h"
#include "NetworkTraffic/DataMgr.h"
#include "NetworkTraffic/DateUtil.h"
#include "NetworkTrafficScreens/DigitBoard.h"
#include "NetworkTrafficScreens/NTSettingViewController.h"
#include "NetworkTrafficScreens/RemainMessageQueryController.h"
#include "NetworkTrafficScreens/ScreenText.h"
#include "NetworkTrafficScreens/ThemeManager.h"
#include "TrelvaneWorks/NavigationController.h"
#include "TrelvaneWorks/NotificationView.h"
#include "UI/AlertView.h"
#include "UI/Animation.h"
#include "UI/Application.h"
#include "UI/Button.h"
#include "UI/Image.h"
#include "UI/ImageView.h"
#include "UI/Label.h"
#include "UI/Window.h"

namespace {

constexpr double kMB = 1024.0 * 1024.0;
constexpr int kSnapshotTag = 30002;
constexpr int kPlotTag = 1001;
const ui::Color kCaption = ui::Color::rgb255(96, 108, 115);  // (110, 124, 131) darkened to read at 4.5:1
const ui::Color kInk = ui::Color::rgb255(40, 48, 56);
const ui::Color kDialCaption = ui::Color::rgb255(176, 184, 187);  // (110, 124, 131) lightened to read on the dial

using trafficscreens::L;

std::string printfInt(int v) { return std::to_string(v); }

// A byte count in megabytes, or in gigabytes above 1024 MB.
struct Amount {
    double value;
    std::string unit;
};
// Exactly 1024 stays in megabytes, and 1536 becomes 1.5 of the larger unit. A negative value is
// never scaled. The unit names can be replaced, which drawFigures uses for amounts per day.
Amount byUnit(double megabytes, const char* mb = "MB", const char* gb = "GB") {
    if (megabytes > 1024) return {megabytes / 1024, gb};
    return {megabytes, mb};
}

void setX(ui::View& v, double x) {
    ui::Rect f = v.frame();
    v.setFrame(ui::Rect(x, f.y(), f.width(), f.height()));
}

std::shared_ptr<ui::Label> makeLabel(ui::View& parent, const ui::Rect& r, const ui::Font& f, const ui::Color& c,
                                     ui::TextAlignment a = ui::TextAlignment::Left) {
    auto l = std::make_shared<ui::Label>(r);
    l->setBackgroundColor(ui::Color::clear());
    l->setFont(f);
    l->setTextColor(c);
    l->setTextAlignment(a);
    parent.addSubview(l);
    return l;
}

// 13 points a digit, so the part after a whole number starts right after its last digit.
const ui::Font kNumberFont = ui::Font::fontWithName("Helvetica-Bold", 22);

// The quota reminders count their week again from now.
void restampReminderDates() {
    const fnd::Date now = DateUtil::getDateForCurrentTimeZone();
    // A key without a stored value is left without one, so a reminder that has no date yet does
    // not get one here.
    for (const char* key : {"KeyDateShowWarningWithLowTraffic", "kDateShowWarningWithNoTraffic"})
        if (!Configuration::objectForKey(key).isNull()) Configuration::setObject(fnd::Value(now), key);
}

}  // namespace

// Returns a reference so that code elsewhere can install the function that opens the history. It
// starts empty, and detailClick then does nothing.
std::function<void(WWANDataTrackViewController&)>& WWANDataTrackViewController::historyOpener() {
    static std::function<void(WWANDataTrackViewController&)> opener;
    return opener;
}

// One flag for the whole run of the app, shared by all instances of this screen. It makes
// _hiddenGuideImgeview count at most one showing per run.
bool& WWANDataTrackViewController::bHadShowGuideImgV() {
    static bool shown = false;
    return shown;
}

// The layout is chosen once, here: loadView and viewDidLoad read tall_ for the view's height and
// for the places of the title, chart, buttons and overlay.
WWANDataTrackViewController::WWANDataTrackViewController() : tall_(SysUtils::screenSize() == 1) {}

WWANDataTrackViewController::~WWANDataTrackViewController() {
    // The observers capture the plain this and must go before the object does. The timer and the
    // delayed sample hold weak pointers, so cancelling them just saves a useless call.
    fnd::NotificationCenter::defaultCenter().removeObserversFor(this);
    if (upperViewTimer_) upperViewTimer_->invalidate();
    if (pendingSample_) fnd::RunLoop::main().cancel(pendingSample_);
}

// Puts caption and whole number straight into the parent, and decimals and unit into the returned
// group, so moving the group shifts both together. With the group at -30 the decimals start at -30
// + 51 = 21, which is the number's left edge, 8, plus one digit of 13 points.
std::shared_ptr<ui::View> WWANDataTrackViewController::figureGroup(ui::View& parent, double y, const std::string& caption,
                                                                   std::shared_ptr<ui::Label>& number,
                                                                   std::shared_ptr<ui::Label>& digits,
                                                                   std::shared_ptr<ui::Label>& unit,
                                                                   std::shared_ptr<ui::Label>* title) {
    auto cap = makeLabel(parent, ui::Rect(8, y, 140, 16), ui::Font::systemFontOfSize(12), kCaption);
    cap->setText(caption);
    // Handed out just for the cell whose caption changes later, between "Usage left" and "Usage
    // exceed".
    if (title) *title = cap;
    number = makeLabel(parent, ui::Rect(8, y + 16, 120, 28), kNumberFont, kInk);
    // The decimals and unit follow the whole number: the group's x moves by 13 points a digit.
    auto group = std::make_shared<ui::View>(ui::Rect(-30, y + 16, 110, 28));
    group->setBackgroundColor(ui::Color::clear());
    parent.addSubview(group);
    digits = makeLabel(*group, ui::Rect(51, 6, 24, 20), ui::Font::boldSystemFontOfSize(14), kInk);
    unit = makeLabel(*group, ui::Rect(73, 8, 40, 18), ui::Font::systemFontOfSize(12), kCaption);
    return group;
}

void WWANDataTrackViewController::loadView() {
    const double h = tall_ ? 504 : 416;
    auto v = std::make_shared<ui::View>(ui::Rect(0, 0, 320, h));
    v->setBackgroundColor(ui::Color::rgb255(243, 247, 248));
    setView(v);

    // The dial: halo, scale ring, needle, counter and percentage.
    guangHuanView_ = std::make_shared<ui::ImageView>(ui::Rect(2, 4, 160, 160));
    guangHuanView_->setImage(ui::Image::imageNamed("wwan_dial_halo.png"));
    v->addSubview(guangHuanView_);
    auto ring = std::make_shared<ui::ImageView>(ui::Rect(7, 9, 150, 150));
    ring->setImage(ui::Image::imageNamed("wwan_dial_bg.png"));
    v->addSubview(ring);
    pinImageView_ = std::make_shared<ui::View>(ui::Rect(22, 24, 120, 120));
    pinImageView_->setBackgroundColor(ui::Color::clear());
    pinImageView_->setUserInteractionEnabled(false);
    auto needle = std::make_shared<ui::ImageView>(ui::Rect(55, 8, 10, 52));
    needle->setImage(ui::Image::imageNamed("wwan_dial_pin.png"));
    // At rest the needle points to 0 %, 108.5 degrees left of the top, so 100 % lies as far right.
    needle->layer().setAnchorPoint({0.5, 1});
    // The anchor is the middle of the needle's lower end, and (60, 60) is the centre of the
    // 120-point holder. rotateView turns the holder, so its angle adds to this resting angle and 0
    // leaves the needle at 0 %.
    needle->setCenter({60, 60});
    needle->setTransform(ui::Transform::rotation(-108.5 * M_PI / 180));
    pinImageView_->addSubview(needle);
    v->addSubview(pinImageView_);
    digitViewHolderHundred_ = std::make_shared<ui::View>(ui::Rect(62, 100, 13, 20));
    digitViewHolderTen_ = std::make_shared<ui::View>(ui::Rect(76, 100, 13, 20));
    digitViewHolderOne_ = std::make_shared<ui::View>(ui::Rect(90, 100, 13, 20));
    for (auto& d : {digitViewHolderHundred_, digitViewHolderTen_, digitViewHolderOne_}) {
        d->setBackgroundColor(ui::Color::rgb255(62, 80, 92));
        d->layer().setCornerRadius(2);
        v->addSubview(d);
    }
    usageRateLab_ = makeLabel(*v, ui::Rect(42, 124, 80, 14), ui::Font::systemFontOfSize(10), kDialCaption, ui::TextAlignment::Center);
    makeLabel(*v, ui::Rect(104, 102, 16, 16), ui::Font::boldSystemFontOfSize(12), kDialCaption)->setText("%");

    // The number panel: four cells, each a front figure over a back one; the fronts slide away.
    numViewContainer_ = std::make_shared<ui::View>(ui::Rect(166, 6, 150, 200));
    numViewContainer_->setBackgroundColor(ui::Color::clear());
    v->addSubview(numViewContainer_);
    for (int i = 0; i < 4; ++i) {
        auto cell = std::make_shared<ui::View>(ui::Rect(0, 50.0 * i, 150, 50));
        // The fronts are hidden by moving them outside their cell, so without clipping they would
        // lie over the neighbouring cells and the chart.
        cell->setClipsToBounds(true);
        cell->setBackgroundColor(ui::Color::clear());
        // Indexes 0 to 3 are the fronts and 4 to 7 the cells that hold the back figures; front i
        // belongs to cell 4 + i.
        numView_[4 + i] = cell;
        numViewContainer_->addSubview(cell);
        auto front = std::make_shared<ui::View>(ui::Rect(0, 0, 150, 50));
        front->setBackgroundColor(ui::Color::rgb255(243, 247, 248));
        numView_[i] = front;
    }
    // Backs first, so the fronts cover them.
    auto& b0 = *numView_[4];
    dailyUsageSugView_.reset();
    {
        std::shared_ptr<ui::Label> cap;
        makeLabel(b0, ui::Rect(8, 0, 140, 16), ui::Font::systemFontOfSize(12), kCaption)->setText(L("Average usage"));
        averageUsedLabel_ = makeLabel(b0, ui::Rect(68, 18, 60, 24), ui::Font::boldSystemFontOfSize(16), kInk);
        averageUsedDigitLabel_ = makeLabel(b0, ui::Rect(8, 22, 30, 20), ui::Font::boldSystemFontOfSize(13), kInk);
        averageUsageUnit_ = makeLabel(b0, ui::Rect(8, 34, 50, 14), ui::Font::systemFontOfSize(10), kCaption);
        auto& b1 = *numView_[5];
        makeLabel(b1, ui::Rect(8, 0, 140, 16), ui::Font::systemFontOfSize(12), kCaption)->setText(L("Daily suggest"));
        dailyUseageSugLab_ = makeLabel(b1, ui::Rect(68, 18, 60, 24), ui::Font::boldSystemFontOfSize(16), kInk);
        dailyUseageSugDigitLab_ = makeLabel(b1, ui::Rect(8, 22, 30, 20), ui::Font::boldSystemFontOfSize(13), kInk);
        dailyUsageSubUnit_ = makeLabel(b1, ui::Rect(8, 34, 58, 14), ui::Font::systemFontOfSize(10), kCaption);
        auto& b2 = *numView_[6];
        makeLabel(b2, ui::Rect(8, 0, 140, 16), ui::Font::systemFontOfSize(12), kCaption)->setText(L("Days to contract day"));
        daysBeforeNextContractDay_ = makeLabel(b2, ui::Rect(8, 18, 60, 28), kNumberFont, kInk);
        auto& b3 = *numView_[7];
        makeLabel(b3, ui::Rect(8, 0, 140, 16), ui::Font::systemFontOfSize(12), kCaption)->setText(L("Estimated run out"));
        usedUpDateView_ = std::make_shared<ui::View>(ui::Rect(8, 18, 140, 28));
        usedUpDateView_->setBackgroundColor(ui::Color::clear());
        b3.addSubview(usedUpDateView_);
        estimatedDateLabel_ = makeLabel(*usedUpDateView_, ui::Rect(0, 0, 30, 28), kNumberFont, kInk, ui::TextAlignment::Right);
        makeLabel(*usedUpDateView_, ui::Rect(32, 8, 20, 18), ui::Font::systemFontOfSize(12), kCaption)->setText("月");
        estimatedDateDayLabel_ = makeLabel(*usedUpDateView_, ui::Rect(52, 0, 30, 28), kNumberFont, kInk, ui::TextAlignment::Right);
        makeLabel(*usedUpDateView_, ui::Rect(84, 8, 20, 18), ui::Font::systemFontOfSize(12), kCaption)->setText("日");
        usedUpDateNoSet_ = makeLabel(b3, ui::Rect(8, 20, 140, 24), ui::Font::boldSystemFontOfSize(16), ui::Color::black());
        usedUpDateNoSet_->setHidden(true);
    }
    for (int i = 0; i < 4; ++i) numView_[4 + i]->addSubview(numView_[i]);
    // Go by the captions, not the member names: dailyUsageSugView_ is the group of the month's use
    // and todayUsageView_ that of the amount left. Today's use has todayGroup_. drawFigures moves
    // the groups by these members.
    dailyUsageSugView_ = figureGroup(*numView_[0], 0, L("Month usage"), curMonthUseLab_, curMonthUseDigitLab_, curMonthUsageUnit_);
    todayUsageView_ = figureGroup(*numView_[1], 0, L("Usage left"), curMonthLeftLab_, curMonthLeftDigitLab_, curMonthLeftUnit_,
                                  &curMonthLeftTitle_);
    todayGroup_ =
        figureGroup(*numView_[2], 0, L("Today usage"), todayUsageLab_, todayUsageDigitLab_, todayUsageUnit_);
    contractTrafficLimitView_ =
        figureGroup(*numView_[3], 0, L("Contract traffic"), contractTrafficLimit_, contractTrafficLimitDec_, contractLimitUnit_);

    infoSwitchButton_ = ui::Button::buttonWithType(ui::ButtonType::Custom);
    infoSwitchButton_->setFrame(ui::Rect(290, 180, 26, 26));
    infoSwitchButton_->setImage(ui::Image::imageNamed("wwan_info_switch.png"));
    infoSwitchButton_->addTarget(this, [this] { clickInfoSwitchButton(); }, ui::ControlEventTouchUpInside);
    v->addSubview(infoSwitchButton_);

    // The chart's title: the day under the cursor.
    const double titleY = tall_ ? 226 : 192;
    plotTitleMonth_ = makeLabel(*v, ui::Rect(12, titleY, 22, 20), ui::Font::boldSystemFontOfSize(14), kInk, ui::TextAlignment::Right);
    makeLabel(*v, ui::Rect(35, titleY + 2, 16, 18), ui::Font::systemFontOfSize(12), kCaption)->setText("月");
    plotTitleDay_ = makeLabel(*v, ui::Rect(50, titleY, 22, 20), ui::Font::boldSystemFontOfSize(14), kInk, ui::TextAlignment::Right);
    makeLabel(*v, ui::Rect(73, titleY + 2, 16, 18), ui::Font::systemFontOfSize(12), kCaption)->setText("日");
    plotTitleUsage_ = makeLabel(*v, ui::Rect(92, titleY, 60, 20), ui::Font::boldSystemFontOfSize(14), ThemeManager::normalColor(),
                                ui::TextAlignment::Right);
    plotTitleUnit_ = makeLabel(*v, ui::Rect(154, titleY + 2, 30, 18), ui::Font::systemFontOfSize(12), kCaption);

    plotView_ = std::make_shared<ui::View>();
    v->addSubview(plotView_);

    const double buttonsY = tall_ ? 430 : 378;
    btnAdjustNetworkTraffic_ = ui::Button::buttonWithType(ui::ButtonType::Custom);
    btnAdjustNetworkTraffic_->setFrame(ui::Rect(12, buttonsY, 144, 34));
    btnAdjustNetworkTraffic_->setTitle(L("校准流量"));
    btnAdjustNetworkTraffic_->addTarget(this, [this] { sendMessage(); }, ui::ControlEventTouchUpInside);
    v->addSubview(btnAdjustNetworkTraffic_);
    btnHistory_ = ui::Button::buttonWithType(ui::ButtonType::Custom);
    btnHistory_->setFrame(ui::Rect(164, buttonsY, 144, 34));
    btnHistory_->setTitle(L("History usage"));
    btnHistory_->setBackgroundImage(ui::Image::imageNamed("light_green_button.png")->stretchableImage(10, 0));
    btnHistory_->setBackgroundImage(ui::Image::imageNamed("light_green_button_click.png")->stretchableImage(10, 0),
                                    ui::ControlStateHighlighted);
    btnHistory_->setTitleColor(ui::Color::whiteColor());
    btnHistory_->addTarget(this, [this] { detailClick(); }, ui::ControlEventTouchUpInside);
    v->addSubview(btnHistory_);

    // The first-use overlay over the whole window, and the hint at the number panel's switch.
    guideView_ = std::make_shared<ui::View>(ui::Rect(0, 0, 320, tall_ ? 568 : 480));
    auto cover = std::make_shared<ui::ImageView>(ui::Rect(0, 20, 320, tall_ ? 548 : 460));
    cover->setImage(ui::Image::imageNamed("wwan_guide_cover.jpg"));
    guideView_->addSubview(cover);
    auto coverButton = ui::Button::buttonWithType(ui::ButtonType::Custom);
    // Covers the whole overlay, so a tap anywhere on it closes the guide.
    coverButton->setFrame(guideView_->bounds());
    coverButton->addTarget(this, [this] { clickGuideImage(); }, ui::ControlEventTouchUpInside);
    guideView_->addSubview(coverButton);
    VGuide_ = std::make_shared<ui::ImageView>(ui::Rect(134, tall_ ? 246 : 212, 180, 34));
    std::static_pointer_cast<ui::ImageView>(VGuide_)->setImage(ui::Image::imageNamed("wwan_guide_hint.png"));
    VGuide_->setUserInteractionEnabled(false);
    v->addSubview(VGuide_);
}

void WWANDataTrackViewController::viewDidLoad() {
    ui::ViewController::viewDidLoad();
    digitBoard_ = std::make_unique<DigitBoard>(3);
    digitBoard_->setMaxValue(100);
    digitViewHolderHundred_->addSubview(digitBoard_->viewAtIndex(0));
    digitViewHolderTen_->addSubview(digitBoard_->viewAtIndex(1));
    digitViewHolderOne_->addSubview(digitBoard_->viewAtIndex(2));

    plotView_->setFrame(ui::Rect(0, tall_ ? 255 : 220, 320, 150));
    plotView_->setBackgroundColor(ui::Color::clear());
    auto snapshot = std::make_shared<ui::ImageView>(ui::Rect(0, 0, 320, 150));
    snapshot->setTag(kSnapshotTag);
    snapshot->setHidden(true);
    plotView_->addSubview(snapshot);

    // Set by clickGuideImage, so it is false until the first-use overlay has been tapped. Until
    // then neither the plan banner nor the location tip appears, and the overlay goes onto the
    // window instead.
    const bool shownBefore = Configuration::objectForKey("KeyShowWWANBefore").truth();
    // The plan-not-set banner may show from the first load on.
    showNotSetContractNotificationView_ = true;
    if (shownBefore) {
        _checkToShowAlertWhenNotSetData();
        if (!IFDataMgr::sharedObject().isRealtimeMonitoring()) {
            const fnd::Date now = DateUtil::getDateForCurrentTimeZone();
            const fnd::Value last = Configuration::objectForKey("KeyLastTimeAppUsed");
            // Without a stored date the gap is huge, so the tip appears at once. 259200 seconds
            // are three days, and the date is written here when the tip shows, so the next one
            // waits three days more. A gap from 0 up to that changes nothing.
            const double gap = last.isDate() ? now.secondsSinceReference - last.asDate().secondsSinceReference : 1e12;
            if (gap >= 259200) {
                auto alert = std::make_shared<ui::AlertView>(L("Velto Tips"), L("You need use location"), nullptr, L("I understand"));
                alert->show();
                Configuration::setObject(fnd::Value(now), "KeyLastTimeAppUsed");
            } else if (gap < 0) {
                // The clock was set back. Stamping the present time restarts the three days;
                // otherwise the tip would wait until the clock had caught up with the old date as
                // well.
                Configuration::setObject(fnd::Value(now), "KeyLastTimeAppUsed");
            }
        }
    } else if (auto* w = ui::Application::sharedApplication().keyWindow()) {
        w->addSubview(guideView_);
    }
    isNewBoot_ = true;
    daysUsage_.clear();
    // Angle 0, the needle's resting place, so the first turn in rotateView starts from 0 %.
    lastAngle_ = getAngleForPercent(0);
    // The gates and the digit board must exist before the delegates are set below: a report from
    // the recorder leads through trafficUsageChanged to refreshUpperView and drawFigures, which
    // use them without a null check.
    wwanDataTimeoutChecker_ = std::make_unique<TimeoutChecker>();
    wwanDataTimeoutChecker_->setSecondsTimeout(3);
    upperViewTimeoutChecker_ = std::make_unique<TimeoutChecker>();
    upperViewTimeoutChecker_->setSecondsTimeout(3);

    btnAdjustNetworkTraffic_->setBackgroundImage(ui::Image::imageNamed("light_green_button.png")->stretchableImage(10, 0));
    btnAdjustNetworkTraffic_->setBackgroundImage(ui::Image::imageNamed("light_gray_button.png")->stretchableImage(10, 0),
                                                 ui::ControlStateHighlighted);
    btnAdjustNetworkTraffic_->setTitleColor(ui::Color::rgb255(61, 169, 23));
    btnAdjustNetworkTraffic_->setTitleColor(ui::Color::gray(), ui::ControlStateHighlighted);
    btnAdjustNetworkTraffic_->setTitleColor(ui::Color::whiteColor());

    auto self = std::dynamic_pointer_cast<WWANDataTrackViewController>(shared_from_this());
    WarningMgr::sharedObject().setDelegate(self);
    // The figures follow every sample, and the recorder's calibration advice reaches the banner.
    IFDataMgr::sharedObject().setDelegate(std::weak_ptr<IFDataMgrDelegate>(self));

    if (shownBefore) VGuide_->setHidden(bHadShowGuideImgV() ? VGuide_->isHidden() : Configuration::intForKey("keyTimesShowGuideImage") == 3);
    else VGuide_->setHidden(true);

    auto& center = fnd::NotificationCenter::defaultCenter();
    center.addObserverFor(this, ui::ApplicationDidBecomeActiveNotification, nullptr,
                          [this](const fnd::Notification&) { _applicationBecomeActive(); });
}

void WWANDataTrackViewController::viewWillAppear(bool animated) {
    ui::ViewController::viewWillAppear(animated);
    _bHasNetworkTrafficView_ = true;
    auto& center = fnd::NotificationCenter::defaultCenter();
    // viewDidLoad and viewWillDisappear both leave observers behind. Without this clearing, a
    // return to the foreground would be handled twice.
    center.removeObserversFor(this);
    center.addObserverFor(this, "ActiveRefreshView", nullptr, [this](const fnd::Notification& n) {
        validateWWANDataAndRefreshSelector(int(n.userInfo.asInt(0)));
    });
    center.addObserverFor(this, kSettingViewShow, nullptr, [this](const fnd::Notification&) { adjustClick(); });
    center.addObserverFor(this, ui::ApplicationDidBecomeActiveNotification, nullptr,
                          [this](const fnd::Notification&) { _applicationBecomeActive(); });
    showTitleWithMonth();
    startAnimatingLightView();
    // Each appearance starts with the front figures. The click handler toggles, so it may be
    // called here only while the back ones show.
    if (_isShowOtherNums_) clickInfoSwitchButton();

    IFDataMgr& r = IFDataMgr::sharedObject();
    const std::int64_t C = r.contractBytes();
    if (C > 0) {
        // Every outdated banner goes, not only the first one found: the plan-not-set banner does
        // not close the banners below it, so several may lie on top of each other.
        const std::int64_t U = r.trafficUsageThisMonth(0);
        // Goes through a copy of the list, because removing a banner changes the view's own list
        // during the loop.
        for (auto& sub : std::vector<std::shared_ptr<ui::View>>(view()->subviews())) {
            auto* banner = dynamic_cast<NotificationView*>(sub.get());
            if (!banner || banner->tag() != NotificationView::kTag) continue;
            const int id = banner->notificationID();
            // The numbers are the banner ids used by the notice methods below. The plan is
            // multiplied before the division so that integer arithmetic keeps the share: a plan of
            // 1000 at 80 percent gives 800, and the warning banner goes while the use is below
            // that.
            if (id == 3001 || (id == 2 && U < C) || (id == 1 && U < C * r.warningRate() / 100) ||
                (id == 3002 && U != monthUsageWhenRecommend_))
                banner->removeFromSuperview();
        }
    }
    validateWWANData(true, true);

    if (auto* nav = dynamic_cast<NavigationController*>(navigationController())) {
        nav->setLeftButton(trafficBackButton(this, [this] { _popToRootViewController(); }), false);
        nav->setRightButton(nullptr, true);
        nav->setRightButtonTitle(L("Setting"), this, [this] { adjustClick(); });
    }
}

void WWANDataTrackViewController::viewWillDisappear(bool animated) {
    ui::ViewController::viewWillDisappear(animated);
    // The overlay lies on the window and not in this screen's view, so it would stay on top of the
    // next screen.
    guideView_->removeFromSuperview();
    auto& center = fnd::NotificationCenter::defaultCenter();
    // Out of sight, the screen stops answering refresh and settings requests. It still listens for
    // the plan notice and for the return to the foreground.
    center.removeObserversFor(this);
    center.addObserverFor(this, "NotSetContractNotificationShow", nullptr,
                          [this](const fnd::Notification&) { isShowNotSetContractNotificationView(); });
    center.addObserverFor(this, ui::ApplicationDidBecomeActiveNotification, nullptr,
                          [this](const fnd::Notification&) { _applicationBecomeActive(); });
    if (auto* nav = dynamic_cast<NavigationController*>(navigationController())) {
        nav->setRightButton(nullptr, false);
        nav->setLeftButton(nullptr, false);
        nav->setShowBackButtonItemAnimated(false);
    }
}

void WWANDataTrackViewController::viewDidDisappear(bool animated) {
    ui::ViewController::viewDidDisappear(animated);
    if (auto* s = plotView_->viewWithTag(kSnapshotTag)) s->setHidden(true);
}

// ---- figures --------------------------------------------------------------------------------------

void WWANDataTrackViewController::validateWWANData(bool takeSample, bool refresh) {
    std::lock_guard<std::recursive_mutex> hold(lock_);
    // takeSample is tested first, so a call that just draws does not use up the gate's opening. A
    // sample asked for within 3 seconds of the last opening is dropped, not queued.
    if (takeSample && wwanDataTimeoutChecker_->isTimeout()) {
        if (refresh) {
            std::weak_ptr<ui::ViewController> weak = weak_from_this();
            // With drawing, the sample is put off by 3 seconds and the stored figures appear
            // first. The earlier request is cancelled, so at most one waits; 0 in pendingSample_
            // means none. The weak pointer lets the screen go away in the meantime.
            if (pendingSample_) fnd::RunLoop::main().cancel(pendingSample_);
            pendingSample_ = fnd::RunLoop::main().postAfter(3.0, [weak] {
                if (auto s = std::static_pointer_cast<WWANDataTrackViewController>(weak.lock())) {
                    s->pendingSample_ = 0;
                    s->recordTrafficSelector();
                }
            });
        } else {
            recordTrafficSelector();
        }
    }
    if (refresh) {
        // One summary serves both, so the chart and the figures show the same state.
        const IFDataMgr::Stat d = IFDataMgr::sharedObject().stat();
        refreshScatterPlotView(d);
        refreshUpperView(d);
    }
    // Cleared after the drawing, so the refresh above still passes it to the chart. While the
    // first-use guide has not been tapped, it stays set.
    if (Configuration::objectForKey("KeyShowWWANBefore").truth()) isNewBoot_ = false;
}

// 4002 samples without drawing, and the result is drawn when the recorder reports it; 4003 draws
// without sampling. Other codes are ignored.
void WWANDataTrackViewController::validateWWANDataAndRefreshSelector(int object) {
    if (object == 4002) validateWWANData(true, false);
    else if (object == 4003) validateWWANData(false, true);
}

void WWANDataTrackViewController::recordTrafficSelector() {
    IFDataMgr::sharedObject().recordTrafficAtCurrentLocation(nullptr, true);
}

// Draws only: a sample taken in answer to a sample could make each one ask for the next.
void WWANDataTrackViewController::trafficUsageChanged() { validateWWANData(false, true); }

// Draws at most about once in 3 seconds and keeps the newest summary meanwhile. With summaries at
// 0, 1 and 2 seconds, the first is drawn at once, the second starts the timer, and the third
// replaces the second and is drawn at about 4 seconds. An empty argument marks the timer's own
// call.
void WWANDataTrackViewController::refreshUpperView(std::optional<IFDataMgr::Stat> a) {
    IFDataMgr::Stat d;
    {
        std::lock_guard<std::recursive_mutex> hold(lock_);
        if (a && !upperViewTimeoutChecker_->isTimeout()) {
            upperViewDict_ = a;
            // A running timer is kept, not restarted. Otherwise a steady flow of summaries would
            // push the drawing back again and again.
            if (!upperViewTimer_) {
                std::weak_ptr<ui::ViewController> weak = weak_from_this();
                upperViewTimer_ = fnd::Timer::scheduledTimer(3.0, false, [weak](fnd::Timer&) {
                    if (auto s = std::static_pointer_cast<WWANDataTrackViewController>(weak.lock()))
                        s->refreshUpperView(std::nullopt);
                });
            }
            return;
        }
        if (upperViewTimer_) {
            upperViewTimer_->invalidate();
            upperViewTimer_.reset();
            // A summary handed in now is newer than the one that waited; the timer brings only
            // the one that waited.
            d = a ? *a : upperViewDict_.value_or(IFDataMgr::Stat{});
            // The timer's call does not pass through isTimeout, so the gate has to be told that a
            // drawing happened. For a summary handed in, the gate's opening has already started
            // the interval.
            if (!a) upperViewTimeoutChecker_->restartChecker();
            upperViewDict_.reset();
        } else if (a) {
            d = *a;
        } else {
            // A timer call that finds no timer has nothing to draw, because a newer summary has
            // taken its place.
            return;
        }
    }
    // This method's own hold on the mutex has ended here. When validateWWANData is the caller, its
    // hold still lasts through the drawing.
    drawFigures(d);
}

// Gives the x of a decimals group by the count of digits, 13 points apart, with no room added for
// a minus sign. 12.7 becomes 12 and gives -17, so the decimals start at -17 + 51 = 34, two digits
// after 8. Four digits or more share the last place, 9.
float WWANDataTrackViewController::getPositionX(float x) {
    const long n = long(std::floor(x));
    if (n >= -9 && n <= 9) return -30;
    if (n >= -99 && n <= 99) return -17;
    if (n >= -999 && n <= 999) return -4;
    return 9;
}

// Takes a percentage, not a fraction, and returns radians. 100 gives about 3.787, which is 217
// degrees or twice the resting 108.5. From 104.587 percent on, the angle stays at about 3.961,
// some 227 degrees, so a large overrun does not send the needle round again.
float WWANDataTrackViewController::getAngleForPercent(float p) {
    return float((p < 104.587 ? double(p) * 3.7873644828796387 : 396.1090891709328) / 100);
}

// Writes one summary into all figures, first by whether a plan is set, then the parts that both
// cases share. The labels are reused between calls, so each branch also sets positions, colours
// and visibility that another branch may have changed.
void WWANDataTrackViewController::drawFigures(const IFDataMgr::Stat& d) {
    IFDataMgr& r = IFDataMgr::sharedObject();
    const std::int64_t C = r.contractBytes();
    const double U = double(d.wwanUsedThisMonth);
    // Reads the whole part back from its text and moves the group to fit its count of digits.
    auto place = [](ui::View& group, double value, int k) {
        setX(group, getPositionX(float(std::strtod(DataMgr::getIntegerPart(value, k).c_str(), nullptr))));
    };
    auto show = [](const Amount& a, ui::Label& unit, ui::Label& whole, ui::Label& decimals) {
        unit.setText(a.unit);
        whole.setText(DataMgr::getIntegerPart(a.value, 1));
        decimals.setText(DataMgr::getDecimalPart(a.value, 1));
    };
    if (C > 0) {
        const Amount used = byUnit(U / kMB);
        show(used, *curMonthUsageUnit_, *curMonthUseLab_, *curMonthUseDigitLab_);
        setX(*curMonthUseLab_, 8);
        place(*dailyUsageSugView_, used.value, 1);
        const Amount avg = byUnit(float(float(d.wwanUsedDaily) / 1024.f / 1024.f));
        show(avg, *averageUsageUnit_, *averageUsedLabel_, *averageUsedDigitLabel_);
        setX(*averageUsedLabel_, 68);
        setX(*curMonthLeftLab_, 8);
        const Amount plan = byUnit(double(C) / kMB);
        show(plan, *contractLimitUnit_, *contractTrafficLimit_, *contractTrafficLimitDec_);
        place(*contractTrafficLimitView_, plan.value, 0);
        // In kilobytes, so the amounts below divide by 1024 once more. Exactly 0 left still counts
        // as within the plan.
        const double left = double(d.wwanLeftThisMonth) / 1024;
        if (left >= 0) {
            // Rounded before the test, so 74.5 percent used already turns orange. The limit of 75
            // is fixed here and does not follow the recorder's warning rate.
            const float p1 = std::round(float(U / double(C) * 100));
            const ui::Color c = p1 >= 75 ? ThemeManager::warningColor() : ThemeManager::normalColor();
            curMonthLeftLab_->setTextColor(c);
            curMonthLeftDigitLab_->setTextColor(c);
            const Amount l = byUnit(left / 1024);
            show(l, *curMonthLeftUnit_, *curMonthLeftLab_, *curMonthLeftDigitLab_);
            curMonthLeftTitle_->setText(L("Usage left"));
            place(*todayUsageView_, l.value, 0);
            estimatedDateLabel_->setText(printfInt(DateUtil::getMonthByDate(d.estimatedDayWhenRunOut)));
            estimatedDateDayLabel_->setText(printfInt(DateUtil::getDayByDate(d.estimatedDayWhenRunOut)));
            usedUpDateView_->setHidden(false);
            usedUpDateNoSet_->setHidden(true);
        } else {
            curMonthLeftLab_->setTextColor(ThemeManager::warningColor());
            curMonthLeftDigitLab_->setTextColor(ThemeManager::warningColor());
            // The overrun is shown as a positive amount and the caption says what it means: -51200
            // kilobytes left reads as 50 MB under "Usage exceed". A run-out date makes no sense
            // any more, so text takes its place.
            const Amount l = byUnit(-left / 1024);
            show(l, *curMonthLeftUnit_, *curMonthLeftLab_, *curMonthLeftDigitLab_);
            curMonthLeftTitle_->setText(L("Usage exceed"));
            place(*todayUsageView_, l.value, 0);
            usedUpDateView_->setHidden(true);
            usedUpDateNoSet_->setHidden(false);
            usedUpDateNoSet_->setText(L("Usage exceed"));
            usedUpDateNoSet_->setTextColor(ThemeManager::warningColor());
        }
    } else {
        // Use is recorded without a plan too, so real figures are shown when there are some. "No
        // set" appears here only while the month's use is not above zero.
        if (U > 0) {
            const Amount used = byUnit(float(float(d.wwanUsedThisMonth) / 1024.f / 1024.f));
            show(used, *curMonthUsageUnit_, *curMonthUseLab_, *curMonthUseDigitLab_);
            setX(*curMonthUseLab_, 8);
            place(*dailyUsageSugView_, used.value, 0);
            const Amount avg = byUnit(float(float(d.wwanUsedDaily) / 1024.f / 1024.f));
            show(avg, *averageUsageUnit_, *averageUsedLabel_, *averageUsedDigitLabel_);
            setX(*averageUsedLabel_, 68);
        } else {
            setX(*curMonthUseLab_, 8);
            curMonthUseLab_->setText(L("No set"));
            curMonthUseDigitLab_->setText("");
            setX(*dailyUsageSugView_, 9);
            setX(*averageUsedLabel_, 88);
            averageUsedLabel_->setText(L("No set"));
            averageUsedDigitLabel_->setText("");
        }
        // Without a plan there is no amount left, whatever the use. The emptied decimals keep an
        // older figure from showing beside the words.
        setX(*curMonthLeftLab_, 8);
        setX(*todayUsageView_, 9);
        curMonthLeftLab_->setText(L("No set"));
        curMonthLeftLab_->setTextColor(ui::Color::black());
        curMonthLeftDigitLab_->setText("");
    }
    daysBeforeNextContractDay_->setText(printfInt(DateUtil::getdaysFrom(r.contractDay(), DateUtil::getDateForCurrentTimeZone()) + 1));

    // These values stand when no plan is set: the counter shows 0, the needle goes to its resting
    // place, and today's use is not marked as over.
    int counter = 0;
    float p = 0;
    Amount allowance{0, "MB/天"};
    if (C <= 0) {
        dailyUseageSugLab_->setText(L("No set"));
        dailyUseageSugDigitLab_->setText("");
        contractTrafficLimit_->setText(L("No set"));
        contractTrafficLimitDec_->setText("");
        curMonthLeftDigitLab_->setText("");
        setX(*dailyUseageSugLab_, 88);
        setX(*contractTrafficLimitView_, 9);
        usedUpDateNoSet_->setHidden(false);
        usedUpDateNoSet_->setText(L("No set"));
        usedUpDateNoSet_->setTextColor(ui::Color::black());
        usedUpDateView_->setHidden(true);
        usageRateLab_->setText("0 0 0");
    } else {
        // The unit chosen here is kept, because the comparison with today's use at the end must be
        // made in the same one.
        allowance = byUnit(double(d.wwanLeftDaily) / kMB, "MB/天", "GB/天");
        dailyUsageSubUnit_->setText(allowance.unit);
        setX(*dailyUseageSugLab_, 68);
        dailyUseageSugLab_->setText(DataMgr::getIntegerPart(allowance.value, 1));
        dailyUseageSugDigitLab_->setText(DataMgr::getDecimalPart(allowance.value, 1));
        p = std::round(float(U / double(C) * 100));
        const std::string t = std::to_string(int(p));
        std::string shown = t;
        // Pads to three digits set apart by spaces: 7 gives "0 0 7", 42 gives "0 4 2" and 100
        // gives "1 0 0". Four digits, from 1000 percent on, are shown as they are.
        if (t.size() == 1) shown = "0 0 " + t;
        else if (t.size() == 2) shown = std::string("0 ") + t[0] + " " + t[1];
        else if (t.size() == 3) shown = std::string() + t[0] + " " + t[1] + " " + t[2];
        usageRateLab_->setText(shown);
        counter = int(p);
    }
    digitBoard_->setValue(counter);
    // The needle stops at the limit in getAngleForPercent, while the percentage text goes on
    // counting above it.
    rotateView(*pinImageView_, getAngleForPercent(p), true);

    const Amount today = byUnit(double(d.wwanUsedToday) / kMB);
    show(today, *todayUsageUnit_, *todayUsageLab_, *todayUsageDigitLab_);
    place(*todayGroup_, today.value, 1);
    // Brought to the allowance's unit first. With 1536 MB used today and 2 GB allowed, 1.5 is
    // compared with 2 and stays green; left in megabytes, 1536 would wrongly count as over. Use
    // equal to the allowance is still within it.
    double todayInAllowanceUnit = double(d.wwanUsedToday) / kMB;
    if (allowance.unit == "GB/天") todayInAllowanceUnit /= 1024;
    const bool over = C > 0 && todayInAllowanceUnit > allowance.value;
    const ui::Color tc = over ? ThemeManager::warningColor() : ThemeManager::normalColor();
    todayUsageLab_->setTextColor(tc);
    todayUsageDigitLab_->setTextColor(tc);
}

// lastAngle_ is a single value for the whole screen, so this method can serve one view only.
void WWANDataTrackViewController::rotateView(ui::View& v, float a, bool animated) {
    // A figure drawn again at the same angle leaves the needle still; each turn is taken off when
    // done, the model keeping its angle.
    if (animated && a != lastAngle_) {
        auto k = ui::KeyframeAnimation::animationWithKeyPath("transform.rotation.z");
        k->duration = 2.0;
        k->cumulative = true;
        k->repeatCount = 1;
        const double from = lastAngle_, to = a;
        // Four values need four key times and three timing curves, one for each stretch between
        // them. A turn from 0 to 1 radian passes 0.33 after 0.8 seconds and 0.67 after 1.2, and
        // comes to rest at 2 seconds.
        k->values = {from, from + 0.33 * (to - from), from + 0.67 * (to - from), to};
        k->keyTimes = {0, 0.4, 0.6, 1.0};
        k->timingFunctions = {ui::TimingFunction::easeIn(), ui::TimingFunction::linear(), ui::TimingFunction::easeOut()};
        v.layer().addAnimation(k, "");
    }
    // The model keeps the final angle, so the needle stays where the turn ends.
    v.setTransform(ui::Transform::rotation(a));
    lastAngle_ = a;
}

// The chart is one shared object, so its settings are all given again at each refresh and its view
// is added to this screen's plot area, instead of relying on what was set before.
void WWANDataTrackViewController::refreshScatterPlotView(const IFDataMgr::Stat& d) {
    const fnd::Date now = DateUtil::getDateForCurrentTimeZone();
    const int m = DateUtil::getMonthByDate(now), y = DateUtil::getYearByDate(now);
    // Seven labels, the same count as given to setXAxisNum below. The last one is the month's
    // length, such as 30 or 31.
    std::vector<std::string> labels = {"1", "5", "10", "15", "20", "25", std::to_string(DataMgr::getDaysNumCurMonth(m, y))};
    // The line stands at the daily allowance in megabytes. Once nothing is left for the month
    // there is no such value.
    warningLine_ = d.wwanLeftDaily > 0 ? std::optional<double>(double(d.wwanLeftDaily) / kMB) : std::nullopt;
    daysUsage_ = DataMgr::changeToPlotDataSource(0, m, y);
    ScatterPlotMaker& chart = ScatterPlotMaker::sharedScatterPlotMaker();
    chart.setDataType(0);
    chart.view()->setFrame(ui::Rect(10, 0, 310, 150));
    chart.setViewFrame(ui::Rect(10, 0, 310, 150));
    chart.setWarningLineY(warningLine_);
    chart.setDelegate(std::dynamic_pointer_cast<ScatterPlotMakerDelegate>(shared_from_this()));
    chart.setCurMonthWWAN(m);
    chart.setIsAnimation(false);
    chart.setIsDetail(false);
    chart.plotTitleLab().setHidden(false);
    chart.removeMajorLines();
    chart.plotRemoveAnnotation();
    chart.showMajorTick();
    chart.setXAxisLab(labels);
    chart.setDataSource(daysUsage_);
    chart.plotDataMake();
    chart.setXAxisNum(7);
    chart.setYAxisNum(6);
    chart.plotBackgroundMake();
    chart.showMoveLine(isNewBoot_);
    chart.reloadPlot();
    chart.hideWarningLab();
    chart.setNaviController(navigationController());
    chart.view()->setTag(kPlotTag);
    plotView_->addSubview(chart.view());
    // The chart may still carry the state of an earlier refresh, so both cases set the line and
    // its label.
    if (IFDataMgr::sharedObject().contractBytes() != 0) {
        chart.showWarningLine();
        chart.showWarningLab();
    } else {
        chart.hiddenWarningLine();
        chart.hideWarningLab();
    }
}

// Expects u in megabytes, as byUnit does. Whole part and decimals go into one label here, so no
// group has to be moved.
void WWANDataTrackViewController::refreshTitle(int month, int day, double u) {
    plotTitleMonth_->setText(printfInt(month));
    plotTitleDay_->setText(printfInt(day));
    const Amount a = byUnit(u);
    plotTitleUnit_->setText(a.unit);
    plotTitleUsage_->setText(DataMgr::getIntegerPart(a.value, 1) + DataMgr::getDecimalPart(a.value, 1));
}

void WWANDataTrackViewController::startAnimatingLightView() {
    // Called at each appearance; a halo that is already turning is left alone, so it does not jump
    // back to its start.
    if (guangHuanView_->layer().animationForKey("rotationAnimation")) return;
    auto b = ui::BasicAnimation::animationWithKeyPath("transform.rotation.z");
    // 628318.5 radians are about 100000 turns, spread over 2000000 seconds: one turn in 20
    // seconds. The linear curve keeps the speed even, and the minus sign sets the direction.
    b->toValue = -628318.5;
    b->duration = 2000000;
    b->cumulative = true;
    b->repeatCount = 1;
    b->timingFunction = ui::TimingFunction::linear();
    b->removedOnCompletion = false;
    b->fillMode = ui::FillMode::Forwards;
    guangHuanView_->layer().addAnimation(b, "rotationAnimation");
}

// Flips the panel between its front and back figures. Using the switch also retires the hint that
// points to it.
void WWANDataTrackViewController::clickInfoSwitchButton() {
    _hiddenGuideImgeview();
    _isShowOtherNums_ = !_isShowOtherNums_;
    const double w = numView_[0]->bounds().width(), h = numView_[0]->bounds().height();
    const bool flipped = _isShowOtherNums_;
    // A copy of the pointers, so the animation block keeps the views alive without holding the
    // screen.
    auto views = numView_;
    ui::View::animate(0.3, 0, ui::AnimationOptionCurveEaseOut, [views, w, h, flipped] {
        // Each front leaves by another corner. At 150 by 50 points the first goes to (150, 50),
        // wholly outside its cell, where the clipping hides it. Flipping back returns them all to
        // (0, 0).
        const ui::Point to[4] = {{w, h}, {-w, h}, {w, -h}, {-w, -h}};
        for (int i = 0; i < 4; ++i)
            views[i]->setFrame(flipped ? ui::Rect(to[i].x, to[i].y, w, h) : ui::Rect(0, 0, w, h));
    });
}

// ---- notices --------------------------------------------------------------------------------------

void WWANDataTrackViewController::showBanner(const std::string& text, int id) {
    NotificationView::showNotification(text, id, *view());
}

// Returns whether a banner was shown. The previous banner is hidden and notificationID_ replaced
// before the checks, so that happens even when the answer is false. Kind 1, the warning level,
// needs real-time monitoring; kind 2, the plan itself, does not.
bool WWANDataTrackViewController::handleWarningNotification(int kind) {
    NotificationView::hideNotificationWithID(notificationID_);
    notificationID_ = kind;
    std::string key;
    if (kind == 1) {
        if (!IFDataMgr::sharedObject().isRealtimeMonitoring()) return false;
        key = "Cross yujing alert";
    } else if (kind == 2) {
        key = "Cross contract alert";
    } else {
        return false;
    }
    showBanner(L(key.c_str()), kind);
    return true;
}

void WWANDataTrackViewController::recommendAdjustingTrafficUsageManually(int reason) {
    NotificationView::hideNotificationWithID(notificationID_);
    notificationID_ = 3002;
    // By now the previous banner is gone, so an unknown reason leaves the screen without one.
    if (reason != 0 && reason != 1) return;
    // Kept so that the banner stays until this month's use changes.
    monthUsageWhenRecommend_ = IFDataMgr::sharedObject().trafficUsageThisMonth(0);
    showBanner(L(reason == 0 ? "Recommend adjust traffic usage long time no use" : "Recommend adjust traffic usage reboot"), 3002);
}

// Shows the banner at most once per load: viewDidLoad sets the flag and this method clears it
// after showing. It runs from viewDidLoad and again when the guide is tapped, as the stored key
// keeps it back before that.
void WWANDataTrackViewController::_checkToShowAlertWhenNotSetData() {
    if (IFDataMgr::sharedObject().contractBytes() != 0 || !showNotSetContractNotificationView_ ||
        !Configuration::objectForKey("KeyShowWWANBefore").truth())
        return;
    showBanner(L("Contract usage not set"), 3001);
    showNotSetContractNotificationView_ = false;
}

void WWANDataTrackViewController::showTitleWithMonth() {
    auto* nav = dynamic_cast<NavigationController*>(navigationController());
    if (!nav) return;
    nav->setNavigationBarHidden(false, false);
    const int m = DateUtil::getMonthByDate(DateUtil::getDateForCurrentTimeZone());
    const std::string format = L("%dNetworkTrafficOfMonth");
    const auto at = format.find("%d");
    // Puts the month in by hand, skipping the two characters of "%d". A translation without that
    // mark is used unchanged.
    nav->setTitle(at == std::string::npos ? format : format.substr(0, at) + std::to_string(m) + format.substr(at + 2));
}

void WWANDataTrackViewController::adjustClick() {
    auto* nav = navigationController();
    if (!nav) return;
    auto settings = std::make_shared<NTSettingViewController>();
    settings->setOnlyShowTrafficAdjust(false);
    nav->pushViewController(settings, true);
}

void WWANDataTrackViewController::detailClick() {
    if (auto& open = historyOpener()) open(*this);
}

void WWANDataTrackViewController::sendMessage() {
    auto* nav = navigationController();
    if (!nav) return;
    auto query = std::make_shared<RemainMessageQueryController>();
    query->setStrNavCtrlTitle(L("校准流量"));
    nav->pushViewController(query, true);
}

// This and the next two methods open the settings just where the figure has nothing to show. Their
// conditions follow the "No set" cases in drawFigures: the month's use and the average need both a
// missing plan and no use.
void WWANDataTrackViewController::clickConfigContractValue() {
    if (IFDataMgr::sharedObject().contractBytes() == 0) adjustClick();
}

void WWANDataTrackViewController::clickConfigUsageMonth() {
    IFDataMgr& r = IFDataMgr::sharedObject();
    if (r.contractBytes() == 0 && r.trafficUsageThisMonth(0) == 0) adjustClick();
}

void WWANDataTrackViewController::clickConfigAverageUsage() {
    IFDataMgr& r = IFDataMgr::sharedObject();
    // The average lies on the back of its cell, so it answers only while the back figures are in
    // view.
    if (r.contractBytes() == 0 && r.trafficUsageThisMonth(0) == 0 && _isShowOtherNums_) adjustClick();
}

// The key must be stored before the banner check, which tests it. The refresh comes before that,
// so isNewBoot_ outlives it and reaches the next one as well.
void WWANDataTrackViewController::clickGuideImage() {
    validateWWANData(false, true);
    Configuration::setObject(fnd::Value(true), "KeyShowWWANBefore");
    guideView_->removeFromSuperview();
    _checkToShowAlertWhenNotSetData();
    // The hint was hidden at load because the overlay was due. It appears now unless it was
    // dismissed in this run or its count has reached 3.
    if (!bHadShowGuideImgV() && Configuration::intForKey("keyTimesShowGuideImage") != 3) VGuide_->setHidden(false);
}

void WWANDataTrackViewController::_popToRootViewController() {
    restampReminderDates();
    // From here on, a return to the foreground no longer touches the reminders, even if this
    // object lives on for a while.
    _bHasNetworkTrafficView_ = false;
    if (auto* nav = navigationController()) nav->popToRootViewControllerAnimated(false);
}

void WWANDataTrackViewController::_applicationBecomeActive() {
    // The flag stays true while another screen is pushed on top of this one, so the reminders are
    // reset in that case too.
    if (_bHasNetworkTrafficView_) _cancelOverYuJingzhiAndBaoYueliuliangRepeatNotification();
}

void WWANDataTrackViewController::_cancelOverYuJingzhiAndBaoYueliuliangRepeatNotification() {
    LocalNotificationSchedule::showLocalnotificationWhenOverWarningStep(false, "");
    restampReminderDates();
}

void WWANDataTrackViewController::_hiddenGuideImgeview() {
    if (bHadShowGuideImgV()) return;
    bHadShowGuideImgV() = true;
    VGuide_->setHidden(true);
    VGuide_->removeFromSuperview();
    const int times = Configuration::intForKey("keyTimesShowGuideImage");
    // A missing count becomes 1, then each run adds one until it stays at 3, the value at which
    // viewDidLoad and clickGuideImage keep the hint hidden.
    Configuration::setInt(std::min(times == Configuration::kNoInt ? 1 : times + 1, 3), "keyTimesShowGuideImage");
}
