#pragma once
// The daily use of one traffic kind month by month: a paged strip with a page per month, from the
// oldest of the last six months that holds data to the current one, arrows to step between them,
// and a table of the shown month's days, newest first; a day opens its usage map.
#include <cstdint>
#include <memory>
#include <vector>

#include "Foundation/Value.h"
#include "NetworkTraffic/DataMgr.h"
#include "UI/AlertView.h"
#include "UI/TableView.h"
#include "UI/ViewController.h"

namespace ui {
class Button;
class ImageView;
class Label;
class ScrollView;
}  // namespace ui

class DataUsageHistoryViewController : public ui::ViewController,
                                       public ui::TableViewDataSource,
                                       public ui::TableViewDelegate,
                                       public ui::AlertViewDelegate {
public:
    static constexpr int kStripTag = 4002, kStillImageTag = 4003, kSeparatorTag = 11111;

    ~DataUsageHistoryViewController() override;
    std::string className() const override { return "DataUsageHistoryViewController"; }

    int dataType() const { return dataType_; }
    void setDataType(int t) { dataType_ = t; }  // 0 mobile data, 1 Wi-Fi
    void setShowMonth(int m) { showMonth_ = m; }

    void plotLeftClick();
    void plotRightClick();
    void locationDetailClick(int row);
    void clickBack();

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;

    int numberOfRowsInSection(ui::TableView&, int) override;
    std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView& table, ui::IndexPath ip) override;
    std::optional<double> heightForRowAtIndexPath(ui::TableView&, ui::IndexPath) override { return 44; }
    void didSelectRowAtIndexPath(ui::TableView& table, ui::IndexPath ip) override;
    void scrollViewDidScroll(ui::ScrollView& scrollView) override;
    void scrollViewDidEndDecelerating(ui::ScrollView& scrollView) override;
    void alertViewDidDismissWithButtonIndex(ui::AlertView& alert, int buttonIndex) override;

    // State, for tests and the walk.
    int monthsHaveData() const { return monthsHaveData_; }
    int scrollPage() const { return scrollPage_; }
    int monthScroll() const { return monthScroll_; }
    std::int64_t warningUsage() const { return warningUsage_; }
    const std::vector<DataMgr::DayRow>& dataUsageHistoryArray() const { return dataUsageHistoryArray_; }
    ui::TableView& dataUsageHistoryTableView() const { return *dataUsageHistoryTableView_; }
    ui::ScrollView& plotScrollView() const { return *plotScrollView_; }
    ui::Button& leftBtn() const { return *leftBtn_; }
    ui::Button& rightBtn() const { return *rightBtn_; }
    ui::Label& monthTitleLab() const { return *monthTitleLab_; }
    ui::Label& noDataRecordLabel() const { return *noDataRecordLabel_; }

private:
    void changeMonth(int page);
    void setArrows(int page);
    // The month's rows for the probe date, and the month's average.
    void loadRows(fnd::Date probe);
    void computeWarningUsage();
    void clickDailyDetail(int row);

    int dataType_ = 0;
    int showMonth_ = 0;
    std::vector<DataMgr::DayRow> dataUsageHistoryArray_;
    int monthsHaveData_ = 1;
    int scrollPage_ = 0;
    int monthScroll_ = 1;
    int yearScroll_ = 0;
    std::int64_t warningUsage_ = 0;
    bool isbackFromMap_ = false;

    std::shared_ptr<ui::TableView> dataUsageHistoryTableView_;
    std::shared_ptr<ui::ScrollView> plotScrollView_;
    std::shared_ptr<ui::Label> monthTitleLab_, noDataRecordLabel_;
    std::shared_ptr<ui::Button> leftBtn_, rightBtn_;
    std::shared_ptr<ui::ImageView> shuiYinImage_, stillImage_;
    std::vector<std::shared_ptr<ui::ImageView>> pages_;  // page i shows month n - i before the current
    std::weak_ptr<ui::AlertView> alert_;
};
