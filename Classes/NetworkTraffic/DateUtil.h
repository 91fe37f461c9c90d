#pragma once
// Calendar fields of the traffic screens, in the device's calendar and zone at the time of the
// call.
#include "Foundation/Value.h"

class DateUtil {
public:
    static int getYearByDate(fnd::Date date);
    static int getMonthByDate(fnd::Date date);  // 1-12
    static int getDayByDate(fnd::Date date);    // 1-31
    // The current moment.
    static fnd::Date getDateForCurrentTimeZone();
    // Whole days from now to the start of the next billing month (billing day 1-31), truncated.
    // The date is not used.
    static int getdaysFrom(int contractDay, fnd::Date date);
};
