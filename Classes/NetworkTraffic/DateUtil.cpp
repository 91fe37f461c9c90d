/*
 * Splits dates into calendar fields and counts the days to the next billing start, with month
 * borders from the shared IFUtil and the present from the clock.
 */
#include "NetworkTraffic/DateUtil.h"

#include "Foundation/Calendar.h"
#include "Foundation/Clock.h"
#include "NetworkTraffic/IFUtil.h"

int DateUtil::getYearByDate(fnd::Date date) { return int(fnd::Calendar::current().components(date).year); }
int DateUtil::getMonthByDate(fnd::Date date) { return int(fnd::Calendar::current().components(date).month); }
int DateUtil::getDayByDate(fnd::Date date) { return int(fnd::Calendar::current().components(date).day); }
fnd::Date DateUtil::getDateForCurrentTimeZone() { return fnd::Clock::now(); }

int DateUtil::getdaysFrom(int contractDay, fnd::Date) {
    IFUtil& util = IFUtil::sharedObject();
    const fnd::Date now = fnd::Clock::now();
    const fnd::Date start = util.dateOfContractDayThisMonth(unsigned(contractDay), now);
    // The next start is reckoned from this period's start, not from now. Seconds over 86400 lose
    // their fraction: 36 hours left gives 1.
    return int(util.dateOfContractDayNextMonth(unsigned(contractDay), start).since(now) / 86400);
}
