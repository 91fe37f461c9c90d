/*
 * Shows the daily traffic of one month as a chart in a paged strip, with a table of its days
 * below, newest first. Page 0 is the oldest month and page monthsHaveData_ the current one. There
 * is one shared chart: it moves to the visible page while still pictures fill the others. The
 * arrows and the end of a swipe both lead to changeMonth, which keeps the page, the chart, the
 * title and the rows in step. viewWillAppear builds all of this anew, unless isbackFromMap_ says
 * the user is returning from a day's map, when the chosen month must stay.
 */
#include "NetworkTrafficScreens/DataUsageHistoryViewController.h"

#include "AppShell/SysUtils.h"
#include "Foundation/Bundle.h"
#include "Foundation/Calendar.h"
#include "Foundation/Format.h"
#include "Foundation/NotificationCenter.h"
#include "Foundation/TimeZone.h"
#include "NetworkTraffic/DateUtil.h"
#include "NetworkTraffic/IFDataMgr.h"
#include "NetworkTraffic/IFUtil.h"
#include "NetworkTrafficScreens/DataUsageHistoryCell.h"
#include "NetworkTrafficScreens/ScatterPlotMaker.h"
#include "NetworkTrafficScreens/TrafficAmount.h"
#include "NetworkTrafficScreens/ThemeManager.h"
#include "NetworkTrafficScreens/UsageMapOpener.h"
#include "TrelvaneWorks/NavigationController.h"
#include "UI/Application.h"
#include "UI/Button.h"
#include "UI/Font.h"
#include "UI/Image.h"
#include "UI/ImageView.h"
#include "UI/Label.h"
#include "UI/ScrollView.h"

namespace {
constexpr double kPageWidth = 320, kStripY = 17, kStripHeight = 165;
constexpr int kChartTag = 1001;

// The month chart is the home screen's, borrowed while this screen shows.
ScatterPlotMaker& chart() { return ScatterPlotMaker::sharedScatterPlotMaker(); }

// Gives seven labels, the number passed to setXAxisNum; the last is the length of the month, so a
// month of 30 days ends in "30". The month comes before the year here, the reverse of probeDate,
// and swapped integers would still compile.
std::vector<std::string> xLabels(int month, int year) {
    return {"1", "5", "10", "15", "20", "25", std::to_string(DataMgr::getDaysNumCurMonth(month, year))};
}

// The 15th of the month at midnight in the system time zone: a moment safely inside it.
fnd::Date probeDate(int year, int month) {
    fnd::DateComponents c;
    c.year = year, c.month = month, c.day = 15, c.hour = 0, c.minute = 0, c.second = 0;
    return fnd::Calendar(fnd::TimeZone::systemTimeZone()).dateFromComponents(c);
}

// Both moments are reduced by dateByDay before they are compared, so the test does not depend on
// the exact times.
bool sameDay(fnd::Date a, fnd::Date b) {
    const IFUtil& u = IFUtil::sharedObject();
    return u.dateByDay(a) == u.dateByDay(b);
}

std::shared_ptr<ui::Button> arrow(ui::Rect frame, const char* image) {
    auto b = ui::Button::buttonWithType(ui::ButtonType::Custom);
    b->setFrame(frame);
    b->setImage(ui::Image::imageNamed(image));
    return b;
}
}  // namespace

// The notification handlers capture this controller, and the alert, table and strip point to it as
// their delegate, so each link is cut here. The null checks cover a controller whose view was
// never loaded.
DataUsageHistoryViewController::~DataUsageHistoryViewController() {
    fnd::NotificationCenter::defaultCenter().removeObserversFor(this);
    if (auto a = alert_.lock()) a->setDelegate(nullptr);
    if (dataUsageHistoryTableView_) {
        dataUsageHistoryTableView_->setDataSource(nullptr);
        dataUsageHistoryTableView_->setDelegate(nullptr);
    }
    if (plotScrollView_) plotScrollView_->setDelegate(nullptr);
}

void DataUsageHistoryViewController::viewDidLoad() {
    ui::ViewController::viewDidLoad();
    const ui::Rect b = view()->bounds();
    view()->setBackgroundColor(ui::Color::rgb255(243, 247, 248));
    // Starting values only: viewWillAppear replaces the page count with the real one before the
    // strip is filled.
    monthsHaveData_ = 1;
    isbackFromMap_ = false;
    warningUsage_ = 0;
    const fnd::Date now = DateUtil::getDateForCurrentTimeZone();
    monthScroll_ = DateUtil::getMonthByDate(now);
    yearScroll_ = DateUtil::getYearByDate(now);

    // The background band of the strip, 528 points tall on the 4-inch screen.
    auto background = std::make_shared<ui::View>(ui::Rect(0, 0, b.width(), SysUtils::screenSize() == 1 ? 528 : 440));
    background->setBackgroundColor(ui::Color::rgb255(243, 247, 248));
    view()->addSubview(background);

    monthTitleLab_ = std::make_shared<ui::Label>(ui::Rect(0, 0, b.width(), kStripY));
    monthTitleLab_->setFont(ui::Font::boldSystemFontOfSize(13));
    monthTitleLab_->setTextAlignment(ui::TextAlignment::Center);
    monthTitleLab_->setBackgroundColor(ui::Color::clear());
    monthTitleLab_->setTextColor(ui::Color::rgb255(60, 70, 78));
    view()->addSubview(monthTitleLab_);

    // Covers the same rectangle as the strip and stays hidden until viewWillDisappear puts a
    // picture of the chart in it.
    stillImage_ = std::make_shared<ui::ImageView>(ui::Rect(0, kStripY, kPageWidth, kStripHeight));
    stillImage_->setTag(kStillImageTag);
    stillImage_->setHidden(true);
    view()->addSubview(stillImage_);

    plotScrollView_ = std::make_shared<ui::ScrollView>(ui::Rect(0, kStripY, kPageWidth, kStripHeight));
    plotScrollView_->setUserInteractionEnabled(true);
    // Paging moves by the strip's own width, which is kPageWidth, so one page is one month and an
    // offset divided by 320 gives the page number.
    plotScrollView_->pagingEnabled = true;
    plotScrollView_->setScrollEnabled(true);
    plotScrollView_->setClipsToBounds(true);
    plotScrollView_->showsHorizontalScrollIndicator = false;
    plotScrollView_->setTag(kStripTag);
    plotScrollView_->setDelegate(this);
    plotScrollView_->setBackgroundColor(ui::Color::whiteColor());
    view()->addSubview(plotScrollView_);

    // The chart is shared and may still carry its look and data from elsewhere, so lines, labels,
    // frame and axes are reset here. The empty data source keeps old points from showing before
    // viewWillAppear loads the month.
    ScatterPlotMaker& c = chart();
    c.hiddenWarningLine();
    c.hideWarningLab();
    c.removeMoveLine();
    c.view()->setFrame(ui::Rect(0, 0, kPageWidth, kStripHeight));
    c.setViewFrame(ui::Rect(0, 0, kPageWidth, kStripHeight));
    c.setIsAnimation(false);
    c.setIsDetail(true);
    c.plotTitleLab().setHidden(true);
    c.removeMajorLines();
    c.setDataSource({});
    c.setPlotArea();
    c.setXAxisNum(7);
    c.setYAxisNum(6);
    c.plotBackgroundMake();
    c.reloadPlot();

    // With y = 17 + 82.5 - 20 = 79.5 the arrow, 40 points high, is centred on the strip. The
    // arrows are added after the strip so that they lie above it and receive the taps.
    leftBtn_ = arrow(ui::Rect(0, kStripY + kStripHeight / 2 - 20, 24, 40), "datausage_arrow_left.png");
    leftBtn_->addTarget(this, [this] { plotLeftClick(); }, ui::ControlEventTouchUpInside);
    rightBtn_ = arrow(ui::Rect(b.width() - 24, kStripY + kStripHeight / 2 - 20, 24, 40), "datausage_arrow_right.png");
    rightBtn_->addTarget(this, [this] { plotRightClick(); }, ui::ControlEventTouchUpInside);
    view()->addSubview(leftBtn_);
    view()->addSubview(rightBtn_);

    // The table starts at 17 + 165 + 4 = 186, and the empty-month picture and text below are
    // placed from the same value.
    const double tableY = kStripY + kStripHeight + 4;
    dataUsageHistoryTableView_ = std::make_shared<ui::TableView>(ui::Rect(0, tableY, b.width(), b.height() - tableY));
    dataUsageHistoryTableView_->setAutoresizingMask(ui::FlexibleHeight);
    dataUsageHistoryTableView_->setDataSource(this);
    dataUsageHistoryTableView_->setDelegate(this);
    ThemeManager::themeTableView(*dataUsageHistoryTableView_);
    view()->addSubview(dataUsageHistoryTableView_);

    shuiYinImage_ = std::make_shared<ui::ImageView>(ui::Rect(115, tableY + 30, 90, 90));
    shuiYinImage_->setImage(ui::Image::imageNamed("datausage_history_none.png"));
    noDataRecordLabel_ = std::make_shared<ui::Label>(ui::Rect(0, tableY + 128, b.width(), 20));
    noDataRecordLabel_->setText(fnd::localizedString("No data record"));
    noDataRecordLabel_->setTextAlignment(ui::TextAlignment::Center);
    noDataRecordLabel_->setFont(ui::Font::systemFontOfSize(14));
    noDataRecordLabel_->setTextColor(ui::Color::white(0.42));  // a grey, darkened to 4.5:1
    noDataRecordLabel_->setBackgroundColor(ui::Color::clear());
    // Hidden until numberOfRowsInSection finds out whether the month has rows.
    shuiYinImage_->setHidden(true);
    noDataRecordLabel_->setHidden(true);

    // The chart holds the strip still while a finger moves its cursor.
    auto& center = fnd::NotificationCenter::defaultCenter();
    center.addObserverFor(this, "KeyPlotScrollEnableNO", nullptr, [this](const fnd::Notification&) {
        if (plotScrollView_ && plotScrollView_->isScrollEnabled()) plotScrollView_->setScrollEnabled(false);
    });
    center.addObserverFor(this, "KeyPlotScrollEnableYES", nullptr, [this](const fnd::Notification&) {
        if (plotScrollView_ && !plotScrollView_->isScrollEnabled()) plotScrollView_->setScrollEnabled(true);
    });
    view()->addSubview(shuiYinImage_);
    view()->addSubview(noDataRecordLabel_);
}

void DataUsageHistoryViewController::viewWillAppear(bool animated) {
    ui::ViewController::viewWillAppear(animated);
    if (auto* nav = dynamic_cast<NavigationController*>(navigationController()))
        nav->setTitle(fnd::localizedString("month") + fnd::localizedString("Show detail"));
    stillImage_->setHidden(true);

    const fnd::Date now = DateUtil::getDateForCurrentTimeZone();
    const int m = DateUtil::getMonthByDate(now), y = DateUtil::getYearByDate(now);
    // Back from a map, the month, page and strip are left as they were; only figures that may have
    // changed are refreshed.
    if (isbackFromMap_) {
        // The title starts with the month number and atoi stops at the first other character, so
        // this compares the displayed month with the current one. The check for rows protects the
        // call to back() below.
        if (std::atoi(monthTitleLab_->text().c_str()) == m && !dataUsageHistoryArray_.empty()) {
            // Today's use may have grown while the map was open; the newest row is today's only
            // when today already has a row.
            ScatterPlotMaker& c = chart();
            c.setDataSource(DataMgr::changeToPlotDataSource(dataType_, m, y));
            c.setXAxisLab(xLabels(monthScroll_, yearScroll_));
            c.plotDataMake();
            c.reloadPlot();
            DataMgr::DayRow& newest = dataUsageHistoryArray_.back();
            if (sameDay(newest.date, now)) newest.usage = IFDataMgr::sharedObject().trafficUsageToday(dataType_);
            // A new figure for today moves the average that decides the warning colour, so it is
            // worked out again for mobile data.
            if (dataType_ == 0) computeWarningUsage();
        }
        // The reload is needed for other months too, because clickDailyDetail may have changed a
        // row's location mark.
        dataUsageHistoryTableView_->reloadData();
    } else {
        ScatterPlotMaker& c = chart();
        c.setIsDetail(true);
        c.plotBackgroundMake();
        // This counts the pages before the current month: a value of 2 gives pages 0, 1 and 2, a
        // content width of 960 and a starting offset of 640, with the current month on page 2.
        monthsHaveData_ = DataMgr::dataExist(m, y, dataType_);
        scrollPage_ = monthsHaveData_;
        const int n = monthsHaveData_;
        rightBtn_->setAlpha(0.3);
        rightBtn_->setUserInteractionEnabled(false);
        setArrows(n);
        plotScrollView_->setContentSize(ui::Size(kPageWidth * n + kPageWidth, kStripHeight));
        plotScrollView_->setContentOffset(ui::Point(kPageWidth * n, 0));
        // One picture view per page, standing in for the other months while the strip moves.
        for (auto& page : pages_) page->removeFromSuperview();
        pages_.clear();
        // One picture serves all pages, and it is taken before this month's points are loaded into
        // the chart.
        const auto picture = ScatterPlotMaker::captureView(*c.view(), false);
        for (int i = 0; i <= n; ++i) {
            auto page = std::make_shared<ui::ImageView>(ui::Rect(kPageWidth * i, 0, kPageWidth, kStripHeight));
            page->setImage(picture);
            page->setTag(i);
            // The last page's picture is hidden because the live chart takes its place there.
            page->setHidden(i == n);
            plotScrollView_->addSubview(page);
            pages_.push_back(page);
        }
        monthScroll_ = m, yearScroll_ = y;
        c.hiddenWarningLine();
        c.hideWarningLab();
        // The chart is placed in the strip's content coordinates, so its x is the page number
        // times the page width.
        c.view()->setFrame(ui::Rect(kPageWidth * n, 0, kPageWidth, kStripHeight));
        c.setViewFrame(ui::Rect(kPageWidth * n, 0, kPageWidth, kStripHeight));
        c.setCurMonthWWAN(m);
        c.setIsAnimation(false);
        c.setIsDetail(true);
        c.setDataType(dataType_);
        c.removeMajorLines();
        c.removeMoveLine();
        c.setXAxisLab(xLabels(m, y));
        c.setDataSource(DataMgr::changeToPlotDataSource(dataType_, m, y));
        c.plotDataMake();
        c.setXAxisNum(7);
        c.setYAxisNum(6);
        c.plotBackgroundMake();
        c.reloadPlot();
        c.setNaviController(navigationController());
        c.view()->setTag(kChartTag);
        plotScrollView_->addSubview(c.view());
        plotScrollView_->setContentOffset(ui::Point(kPageWidth * n, 0));
        loadRows(now);
        monthTitleLab_->setText(fnd::format("%d", {m}) + fnd::localizedString("Detail month title"));
    }
    // The flag holds for one return only; the next appearance rebuilds the screen unless
    // clickDailyDetail sets it again.
    isbackFromMap_ = false;
}

// An arrow that leads nowhere is dimmed and ignores touches. With monthsHaveData_ at 2, page 0
// allows only right, page 1 both and page 2 only left.
void DataUsageHistoryViewController::setArrows(int page) {
    const bool left = page >= 1, right = page < monthsHaveData_;
    leftBtn_->setAlpha(left ? 1.0 : 0.3);
    leftBtn_->setUserInteractionEnabled(left);
    rightBtn_->setAlpha(right ? 1.0 : 0.3);
    rightBtn_->setUserInteractionEnabled(right);
}

// Takes a date inside the wanted month. The rows are replaced as a whole and, for mobile data, the
// average is computed from the new ones; reloading the table is left to the caller.
void DataUsageHistoryViewController::loadRows(fnd::Date probe) {
    const auto sums = IFDataMgr::sharedObject().summariesForMonth(probe);
    dataUsageHistoryArray_ = DataMgr::addZeroToDaysHaveNoData(sums, probe, dataType_);
    if (dataType_ == 0) computeWarningUsage();
}

// Averages the use over days that had some, so days filled in with zero do not pull it down: 300,
// 0 and 100 give 400 / 2 = 200, and the day with 300 is marked. If no day had use, the division is
// skipped and the old value stays, but then no row can pass the colour test, which asks for more
// than a positive average.
void DataUsageHistoryViewController::computeWarningUsage() {
    std::int64_t sum = 0, days = 0;
    for (const auto& r : dataUsageHistoryArray_) {
        sum += r.usage;
        if (r.usage > 0) ++days;
    }
    if (days > 0) warningUsage_ = sum / days;
}

void DataUsageHistoryViewController::plotLeftClick() {
    if (scrollPage_ < 1) return;
    // The offset is worked out before changeMonth overwrites scrollPage_; in the other order the
    // strip would move one page too far.
    plotScrollView_->setContentOffset(ui::Point(kPageWidth * (scrollPage_ - 1), 0), true);
    changeMonth(scrollPage_ - 1);
}

void DataUsageHistoryViewController::plotRightClick() {
    // The current month is the last page, so there is nothing to the right of it.
    if (scrollPage_ >= monthsHaveData_) return;
    plotScrollView_->setContentOffset(ui::Point(kPageWidth * (scrollPage_ + 1), 0), true);
    changeMonth(scrollPage_ + 1);
}

void DataUsageHistoryViewController::scrollViewDidScroll(ui::ScrollView&) { chart().stopTimer(); }

void DataUsageHistoryViewController::viewWillDisappear(bool animated) {
    ui::ViewController::viewWillDisappear(animated);
    // Set when clickDailyDetail is opening a map: the chart then stays in the strip and needs no
    // picture.
    if (isbackFromMap_) return;
    // Popped: the chart goes back to the home screen, so a picture of it keeps the strip's look.
    stillImage_->setImage(ScatterPlotMaker::captureView(*chart().view(), true));
    stillImage_->setHidden(false);
    // The picture was added below the strip in viewDidLoad, so it has to be raised to be seen.
    view()->bringSubviewToFront(stillImage_.get());
}

void DataUsageHistoryViewController::scrollViewDidEndDecelerating(ui::ScrollView& s) {
    // Only the strip, known by its tag, may change the month; another scrolling view that reports
    // here is ignored.
    if (s.tag() != kStripTag) return;
    changeMonth(int(s.contentOffset().x / kPageWidth));
}

// Switches everything to page p. scrollPage_ and monthScroll_ are set before the table reloads,
// because the arrows count from the first and the cells print the second.
void DataUsageHistoryViewController::changeMonth(int p) {
    setArrows(p);
    scrollPage_ = p;
    const fnd::Date now = DateUtil::getDateForCurrentTimeZone();
    // Counts back from the current month: in February with monthsHaveData_ at 3, page 0 gives 2 +
    // 0 - 3 = -1, which the wrap below turns into 11, November of the year before.
    int month = DateUtil::getMonthByDate(now) + p - monthsHaveData_;
    int year = DateUtil::getYearByDate(now);
    if (month < 1) month += 12, year -= 1;
    monthScroll_ = month, yearScroll_ = year;
    ScatterPlotMaker& c = chart();
    c.hiddenWarningLine();  // this screen never shows the warning line
    if (dataType_ == 1) c.setCurMonthWiFi(month);
    else c.setCurMonthWWAN(month);
    c.setDataSource(DataMgr::changeToPlotDataSource(dataType_, month, year));
    c.setXAxisLab(xLabels(month, year));
    c.plotDataMake();
    c.reloadPlot();
    const ui::Rect chartFrame = c.view()->frame();
    // The one chart moves to page p and keeps its size; the loop below hides the picture on that
    // page and brings back the one on the page it left.
    c.view()->setFrame(ui::Rect(kPageWidth * p, 0, chartFrame.width(), chartFrame.height()));
    for (const auto& page : pages_) page->setHidden(page->tag() == p);
    monthTitleLab_->setText(fnd::format("%d", {monthScroll_}) + fnd::localizedString("Detail month title"));
    // A date in the middle of the month stands for the whole of it, since loadRows needs only some
    // moment inside.
    loadRows(probeDate(year, month));
    dataUsageHistoryTableView_->reloadData();
}

int DataUsageHistoryViewController::numberOfRowsInSection(ui::TableView&, int) {
    // The count doubles as the signal for the empty state, so a reload also updates the picture
    // and the text.
    const bool empty = dataUsageHistoryArray_.empty();
    shuiYinImage_->setHidden(!empty);
    noDataRecordLabel_->setHidden(!empty);
    return int(dataUsageHistoryArray_.size());
}

std::shared_ptr<ui::TableViewCell> DataUsageHistoryViewController::cellForRowAtIndexPath(ui::TableView& table,
                                                                                        ui::IndexPath ip) {
    auto cell = std::dynamic_pointer_cast<DataUsageHistoryCell>(
        table.dequeueReusableCellWithIdentifier(DataUsageHistoryCell::kReuseIdentifier));
    // The separator is added only to a new cell; a reused one has it already, and adding it again
    // would stack copies.
    if (!cell) {
        cell = std::make_shared<DataUsageHistoryCell>();
        auto line = std::make_shared<ui::ImageView>(ui::Rect(0, 42, 300, 2));
        line->setImage(ui::Image::imageNamed("datausage_detail_cell_separator.png"));
        line->setTag(kSeparatorTag);
        cell->contentView().addSubview(line);
    }
    cell->locationDetailClick = [this](int row) { locationDetailClick(row); };
    const int count = int(dataUsageHistoryArray_.size());
    // The rows are stored oldest first but shown newest first: with 30 days, row 0 reads index 29
    // and row 29 reads index 0. clickDailyDetail must use the same reversal.
    const int index = count - 1 - ip.row;
    if (index < 0 || index >= count) return cell;
    const DataMgr::DayRow& row = dataUsageHistoryArray_[std::size_t(index)];
    cell->dateLabel->setText(fnd::format("%d", {monthScroll_}));
    cell->dateDayLabel->setText(fnd::format("%d", {row.day}));
    const TrafficAmountText t = trafficAmountText(row.usage);
    cell->usageLabel->setText(t.value);
    cell->unitLabel->setText(t.unit);
    // Only mobile data is coloured by the average, and both colours are set so that a reused cell
    // does not keep the warning colour of another day.
    if (dataType_ == 0)
        cell->usageLabel->setTextColor(row.usage > warningUsage_ && warningUsage_ > 0 ? ThemeManager::warningColor()
                                                                                      : ThemeManager::detailTextNormalColor());
    // The tag is the table row, not the array index, because clickDailyDetail does the reversal
    // itself.
    cell->locationBtn->setTag(ip.row);
    cell->locationImage->setImage(ui::Image::imageNamed(row.hasLocation ? "ico_gps_click.png" : "ico_gps_normal.png"));
    ThemeManager::themePlainTableViewCell(*cell);
    return cell;
}

void DataUsageHistoryViewController::didSelectRowAtIndexPath(ui::TableView& table, ui::IndexPath ip) {
    table.deselectRowAtIndexPath(ip, true);
    clickDailyDetail(ip.row);
}

void DataUsageHistoryViewController::locationDetailClick(int row) { clickDailyDetail(row); }

// Opens the usage map for the day in table row r; a tap on the row and a tap on its location
// button both end here.
void DataUsageHistoryViewController::clickDailyDetail(int r) {
    const int count = int(dataUsageHistoryArray_.size());
    const int index = count - 1 - r;
    if (index < 0 || index >= count) return;
    // Set before the map is opened, so that viewWillDisappear and the next viewWillAppear treat
    // this as a visit to the map and not as leaving the screen.
    isbackFromMap_ = true;
    DataMgr::DayRow& row = dataUsageHistoryArray_[std::size_t(index)];
    IFDataMgr& recorder = IFDataMgr::sharedObject();
    const auto places = recorder.locationSummariesForDay(row.date, dataType_);
    // The places just read decide the mark. The recorder is written to only if the row was not
    // marked yet; a day without places clears the mark in the row alone. The row is a reference,
    // so the table shows the change at its next reload.
    if (!places.empty()) {
        if (!row.hasLocation) recorder.setLocationFlag(true, row.date, 1, dataType_);
        row.hasLocation = true;
    } else {
        row.hasLocation = false;
    }
    if (auto alert = openUsageMap(navigationController(), dataType_, places, this)) alert_ = alert;
}

void DataUsageHistoryViewController::alertViewDidDismissWithButtonIndex(ui::AlertView& alert, int buttonIndex) {
    // Alerts with another tag and the cancel button are ignored; of the other buttons, the first
    // opens the network settings and the second the Wi-Fi settings.
    if (alert.tag() != kNetworkSettingsAlertTag || buttonIndex == alert.cancelButtonIndex()) return;
    const int first = alert.firstOtherButtonIndex();
    if (buttonIndex == first) ui::Application::sharedApplication().openURL("prefs:root=General&path=Network");
    else if (buttonIndex == first + 1) ui::Application::sharedApplication().openURL("prefs:root=WIFI");
}

void DataUsageHistoryViewController::clickBack() {
    if (auto* nav = navigationController()) nav->popViewControllerAnimated(true);
}
