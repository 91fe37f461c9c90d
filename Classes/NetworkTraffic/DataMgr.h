#pragma once
// Between the traffic recorder and the traffic screens: the month chart's points and the month
// history's day rows from the recorder's daily sums, how many past months hold data, numbers split
// for display, and the quota reminders posted as local notifications. Also the one-time move of
// the earlier traffic monitor's day usage file into the recorder. No state of its own: the
// reminders keep theirs in the settings store. Main thread.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Foundation/Value.h"

namespace store {
class ManagedObject;
}

class DataMgr {
public:
    using Row = std::shared_ptr<store::ManagedObject>;

    // One day of the month chart: day of the month (0 to 31) and its use in megabytes.
    struct PlotPoint {
        int x = 0;
        double y = 0;
        int date = 0;  // the same day number
    };
    // One day of the month history: a daily sum, or a filler for a day without one.
    struct DayRow {
        int day = 0, month = 0;
        std::int64_t usage = 0;
        fnd::Date date;
        bool hasLocation = false;
        std::int64_t justifyWIFI = 0, justifyWWAN = 0, justifyFromValueWIFI = 0, justifyFromValueWWAN = 0;
        // The date of the day's calibration of the requested kind, when there is one.
        std::optional<fnd::Date> justifyDate;
    };
    // One day of the earlier monitor's usage file.
    struct LegacyDay {
        fnd::Date date;
        std::int64_t bytes = 0;
    };

    // Kind 0 mobile data, 1 Wi-Fi. The current month (by month number) runs from day 0 to today,
    // a past month with data from day 0 to its last day; a past month without data has no points.
    static std::vector<PlotPoint> changeToPlotDataSource(int kind, int month, int year);
    // The largest i (0 to 5) for which the month i months before holds data; 0 when none does.
    static int dataExist(int month, int year, int netType);
    static int getDaysNumCurMonth(int month, int year);
    // The month's days from the sums (ascending); days without a sum get filler rows, except
    // that the current month's rows end with its last sum and no sums give no rows.
    static std::vector<DayRow> addZeroToDaysHaveNoData(const std::vector<Row>& sums, fnd::Date date, int dataType);

    // The text before, and from, the decimal point of the value written with that many decimals
    // (rounded to hundredths first unless that is 2); ".0" when there is no point.
    static std::string getIntegerPart(double value, int decimals);
    static std::string getDecimalPart(double value, int decimals);
    static bool isIntegerWithfloatValue(float value);

    // Posts the over-warning and the plan-used-up reminders, each at most once a week while its
    // level lasts, and the enough-traffic tip near the month's end once a month. YES when one of
    // the first two was just scheduled.
    static bool checkPushLocalNotification();
    static void cancelOverYuJingzhiAndBaoYueliuliangRepeatNotification();

    // ---- the earlier monitor's data ----
    // YES when the settings store holds the running build's version under the key.
    static bool checkVersionNumIsTheSameWithKey(const std::string& key);
    // Imports the usage file's days into the recorder as day totals, then saves; false when the
    // file is there but cannot be read now or the save failed (the takeover is then not done).
    static bool migrateToIFData();
    // Library/NetworkTraffic/DataUsageDetail.plist, the folder made when missing; none when it
    // cannot be.
    static std::optional<std::string> _usageDetaliPath();
    // The days of a usage file's bytes. A day without a date, with a record whose "usage" is no
    // number, is negative or is an integer beyond 64 signed bits (never wrapped), or whose sum is
    // not finite or does not fit 64 bits is left out; unreadable bytes give none. The XML form is read as a stream of elements (LegacyDayUsageReader), the binary
    // one as a whole.
    static std::vector<LegacyDay> legacyDayUsage(const fnd::Data& bytes);
    // None also when the file cannot be read whole; `error` then as FileManager::readFile gives it.
    static std::vector<LegacyDay> legacyDayUsageOfFile(const std::string& path, int* error = nullptr);
};
