/*
 * Shows a day's traffic as a total above a table of hours, with the calibration as an extra row
 * when it is not zero. The inputs are plain public members that must be set before the screen
 * appears: viewWillAppear turns them into the title, the location button and the total, and the
 * table callbacks read them row by row. The row count and the cell builder depend on the same
 * calibration fields, so a change to one has to be matched in the other. The location button leads
 * to clickLocation, which hands the day's places to openUsageMap.
 */
#include "NetworkTrafficScreens/DailyDetailViewController.h"

#include <cmath>

#include "Foundation/Bundle.h"
#include "Foundation/Calendar.h"
#include "Foundation/DateFormatter.h"
#include "Foundation/Format.h"
#include "Foundation/TimeZone.h"
#include "NetworkTraffic/IFUtil.h"
#include "NetworkTrafficScreens/DailyDetailCell.h"
#include "NetworkTrafficScreens/TrafficAmount.h"
#include "NetworkTrafficScreens/ThemeManager.h"
#include "NetworkTrafficScreens/UsageMapOpener.h"
#include "TrelvaneWorks/NavigationController.h"
#include "UI/Button.h"
#include "UI/Font.h"
#include "UI/Image.h"
#include "UI/ImageView.h"
#include "UI/Label.h"

// The alert and the table were given a plain pointer to this controller, so both are detached
// before it dies. The alert is held weakly and may be gone already; the table is null if the view
// was never loaded.
DailyDetailViewController::~DailyDetailViewController() {
    if (auto a = alert_.lock()) a->setDelegate(nullptr);
    if (hourlyUsageTableView_) {
        hourlyUsageTableView_->setDataSource(nullptr);
        hourlyUsageTableView_->setDelegate(nullptr);
    }
}

std::string DailyDetailViewController::hourAndMinuteFromDate(fnd::Date date) {
    fnd::DateFormatter f;
    f.setTimeZone(fnd::TimeZone::systemTimeZone());
    f.setDateFormat("HH:mm");
    return f.stringFromDate(date);
}

std::string DailyDetailViewController::hourSpanFromDate(fnd::Date date) {
    // The row holds one stretch of a wall-clock hour, which can begin after the row's date (the
    // clock jumped into the hour) and end before the full hour (the clock jumped out of it, or
    // went back): it reads from the stretch's first wall time to the last one the clock reached,
    // so two stretches of one hour read apart unless the clock showed the same span twice.
    const IFUtil& util = IFUtil::sharedObject();
    const fnd::Date first = util.firstMomentOfHour(date);
    // The length is elapsed time from the stretch's start to the next hour, rounded to whole
    // minutes so that a tiny fraction in the seconds cannot cost a minute.
    const std::int64_t lasted = std::llround(util.dateByNextHour(first).since(first) / 60);
    const fnd::DateComponents f = fnd::Calendar(fnd::TimeZone::systemTimeZone()).components(first);
    // Counting in minutes of the day carries over the hour, and the remainder wraps at midnight: a
    // full hour from 23:00 gives 1380 + 60 = 1440, which becomes 0 and reads "23:00 --- 00:00". A
    // stretch that begins at 02:30 and lasts 30 minutes gives 180, so "02:30 --- 03:00".
    const std::int64_t end = (f.hour * 60 + f.minute + lasted) % (24 * 60);
    return fnd::format("%02d:%02d --- %02d:%02d", {f.hour, f.minute, end / 60, end % 60});
}

void DailyDetailViewController::viewDidLoad() {
    ui::ViewController::viewDidLoad();
    view()->setBackgroundColor(ui::Color::rgb255(243, 247, 248));
    const ui::Rect b = view()->bounds();
    auto header = std::make_shared<ui::View>(ui::Rect(0, 0, b.width(), 70));
    header->setBackgroundColor(ui::Color::whiteColor());
    dayUsageLabel_ = std::make_shared<ui::Label>(ui::Rect(20, 12, 200, 46));
    dayUsageLabel_->setFont(ui::Font::boldSystemFontOfSize(36));
    dayUsageLabel_->setTextColor(ThemeManager::normalColor());
    dayUsageLabel_->setTextAlignment(ui::TextAlignment::Right);
    dayUsageUnitLabel_ = std::make_shared<ui::Label>(ui::Rect(226, 26, 60, 26));
    dayUsageUnitLabel_->setFont(ui::Font::systemFontOfSize(17));
    dayUsageUnitLabel_->setTextColor(ui::Color::darkGray());
    header->addSubview(dayUsageLabel_);
    header->addSubview(dayUsageUnitLabel_);
    view()->addSubview(header);

    hourlyUsageTableView_ = std::make_shared<ui::TableView>(ui::Rect(0, 74, b.width(), b.height() - 74));
    hourlyUsageTableView_->setAutoresizingMask(ui::FlexibleHeight);
    hourlyUsageTableView_->setDataSource(this);
    hourlyUsageTableView_->setDelegate(this);
    ThemeManager::themeTableView(*hourlyUsageTableView_);
    view()->addSubview(hourlyUsageTableView_);
}

void DailyDetailViewController::viewWillAppear(bool animated) {
    ui::ViewController::viewWillAppear(animated);
    auto* nav = dynamic_cast<NavigationController*>(navigationController());
    // Under another kind of navigation controller, or none, the title and the button are skipped,
    // while the total below is still filled in.
    if (nav) {
        const fnd::DateComponents c = fnd::Calendar(fnd::TimeZone::systemTimeZone()).components(showDate);
        nav->setTitle(fnd::format("%d月%d日", {c.month, c.day}) + fnd::localizedString("Show detail"));
        auto button = ui::Button::buttonWithType(ui::ButtonType::Custom);
        button->setFrame(ui::Rect(0, 0, 60, 32));
        button->setContentEdgeInsets(ui::EdgeInsets{0, 1, 0, 0});
        button->setTitle(fnd::localizedString("Location"));
        button->setTitleColor(ui::Color::whiteColor());
        button->titleLabel().setFont(ui::Font::fontWithName("STHeitiSC-Medium", 13));
        button->setBackgroundImage(ui::Image::imageNamed("btn_right_green.png"));
        button->setBackgroundImage(ui::Image::imageNamed("btn_right_green_click.png"), ui::ControlStateHighlighted);
        button->setImage(ui::Image::imageNamed(hasLocation ? "ico_gps_click.png" : "ico_gps_normal.png"));
        // The action holds a plain pointer to this controller; viewWillDisappear takes the button
        // out of the bar again, and each appearance builds a new one.
        button->addTarget(this, [this] { clickLocation(); }, ui::ControlEventTouchUpInside);
        nav->setRightButton(button, true);
    }
    const TrafficAmountText total = trafficAmountText(dayUsage);
    dayUsageLabel_->setText(total.value);
    dayUsageUnitLabel_->setText(total.unit);
}

void DailyDetailViewController::viewWillDisappear(bool animated) {
    ui::ViewController::viewWillDisappear(animated);
    if (auto* nav = dynamic_cast<NavigationController*>(navigationController())) nav->setRightButton(nullptr, false);
}

int DailyDetailViewController::numberOfRowsInSection(ui::TableView&, int) {
    // A calibration of zero gets no row: five hours give five rows, or six with a calibration.
    return int(dataArray.size()) + (justify != 0 ? 1 : 0);
}

std::shared_ptr<ui::TableViewCell> DailyDetailViewController::cellForRowAtIndexPath(ui::TableView& table,
                                                                                   ui::IndexPath ip) {
    auto cell = std::dynamic_pointer_cast<DailyDetailCell>(
        table.dequeueReusableCellWithIdentifier(DailyDetailCell::kReuseIdentifier));
    if (!cell) cell = std::make_shared<DailyDetailCell>();
    ThemeManager::themePlainTableViewCell(*cell);
    cell->selectionStyle = ui::TableViewCellSelectionStyle::None;

    const int row = ip.row;
    // A calibration that set the day's use outright comes first and pushes the hours down by one;
    // another kind follows the last hour. With three hours and a nonzero calibration, the first
    // case puts it in row 0 and hours 0 to 2 in rows 1 to 3, the second puts the hours in rows 0
    // to 2 and the calibration in row 3.
    const bool setOutright = justifyFromValue == -1;
    const int hour = setOutright ? row - 1 : row;
    auto show = [&](const std::string& time, const char* icon, std::int64_t bytes) {
        cell->timeLabel->setText(time);
        cell->titleImage->setImage(ui::Image::imageNamed(icon));
        const TrafficAmountText t = trafficAmountText(bytes);
        cell->usageLabel->setText(t.value);
        cell->unitLabel->setText(t.unit);
    };
    if (justify != 0 && setOutright && row == 0) {
        // The day's use was set at that moment: the row covers the day up to its full hour.
        fnd::Calendar cal(fnd::TimeZone::systemTimeZone());
        fnd::DateComponents c = cal.components(justifyDate);
        // Clearing the smaller units cuts the moment down to its hour: a calibration at 14:35 is
        // shown as "00:00 --- 14:00".
        c.minute = 0, c.second = 0, c.nanosecond = 0;
        show("00:00 --- " + hourAndMinuteFromDate(cal.dateFromComponents(c)), "rixiangqing_ico_time.png", justify);
    } else if (hour >= 0 && hour < int(dataArray.size())) {
        const HourlyHistoryRow& h = dataArray[std::size_t(hour)];
        show(hourSpanFromDate(h.date),
             "rixiangqing_ico_time.png", dataType == 0 ? h.wwanUsage : h.wifiUsage);
    } else if (justify != 0) {
        show(fnd::localizedString("Justify"), "rixiangqing_ico_hands.png", justify);
    }
    return cell;
}

void DailyDetailViewController::clickLocation() {
    // The day without places gets the same message whatever its list holds.
    static const std::vector<TrafficAtLocation> none;
    // The alert is remembered only when one comes back, so that the destructor can detach this
    // controller from it.
    auto alert = openUsageMap(navigationController(), dataType, hasLocation ? locationList : none, this);
    if (alert) alert_ = alert;
}

void DailyDetailViewController::clickBack() {
    if (auto* nav = navigationController()) nav->popViewControllerAnimated(true);
}
