// The earlier traffic monitor's usage file (a property list of days), read as the one-time import
// does, each day's date then placed on the recorder's calendar. No day holds a negative count of
// bytes.
#include "NetworkTraffic/DataMgr.h"
#include "NetworkTraffic/IFUtil.h"
#include "fuzz/FuzzTarget.h"

HALVERN_FUZZ_TARGET(legacy_usage) {
    IFUtil& util = IFUtil::sharedObject();
    for (const DataMgr::LegacyDay& day : DataMgr::legacyDayUsage(fnd::Data(data, data + size))) {
        if (day.bytes < 0) __builtin_trap();
        const fnd::Date start = util.dateByDay(day.date);
        util.dateByNextDay(start);
        util.dateOfContractDayThisMonth(31, day.date);
    }
    return 0;
}
