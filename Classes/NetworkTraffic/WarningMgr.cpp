/*
 * Decides whether a traffic warning may be shown now and remembers when one was.
 * trafficUsageWarning() works out the whole days since each kind was last shown, checks the user's
 * settings and the quota, then offers at most one kind to the delegate. Settings and dates are
 * read from the user defaults on each call, so no copy is kept here.
 */
#include "NetworkTraffic/WarningMgr.h"

#include <algorithm>
#include <cmath>

#include "Foundation/Clock.h"
#include "Foundation/Sandbox.h"
#include "Foundation/UserDefaults.h"
#include "NetworkTraffic/IFDataMgr.h"

namespace {

fnd::UserDefaults& defaults() { return fnd::UserDefaults::standard(); }

std::optional<fnd::Date> dateFor(const char* key) {
    fnd::Value v = defaults().objectForKey(key);
    if (!v.isDate()) return std::nullopt;
    return v.asDate();
}

void setDateFor(const char* key, std::optional<fnd::Date> date) {
    if (date) defaults().setObject(fnd::Value(*date), key);
    else defaults().removeObjectForKey(key);
}

}  // namespace

WarningMgr& WarningMgr::sharedObject() {
    static auto* shared = new fnd::PerSandbox<WarningMgr>;
    return shared->get([] {
        // The private constructor is out of reach for std::make_shared. ifDataMgr_ is set before
        // the object becomes the recorder's delegate, because trafficUsageWarning() dereferences
        // it unchecked.
        std::shared_ptr<WarningMgr> made(new WarningMgr);
        IFDataMgr& recorder = IFDataMgr::sharedObject();
        made->ifDataMgr_ = recorder.shared_from_this();
        recorder.setWarningDelegate(made);
        return made;
    });
}

bool WarningMgr::noNeedNotified() const { return defaults().objectForKey(ifdata::kSendNotificationKey).truth(); }
void WarningMgr::setNoNeedNotified(bool silent) { defaults().setBool(silent, ifdata::kSendNotificationKey); }

std::optional<fnd::Date> WarningMgr::notificationContractDate() const { return dateFor(ifdata::kSendContractDateKey); }
void WarningMgr::setNotificationContractDate(std::optional<fnd::Date> date) { setDateFor(ifdata::kSendContractDateKey, date); }
std::optional<fnd::Date> WarningMgr::notificationYujingDate() const { return dateFor(ifdata::kSendYujingDateKey); }
void WarningMgr::setNotificationYujingDate(std::optional<fnd::Date> date) { setDateFor(ifdata::kSendYujingDateKey, date); }

int WarningMgr::notificationFrequency() const {
    fnd::Value v = defaults().objectForKey(ifdata::kNotificationFrequencyKey);
    const std::int64_t days = v.isNumber() ? v.asInt() : 0;
    // Checked on reading because the setter stores any number: 7 and 100 pass, while 0, 8 or a
    // missing value give 1.
    return (days >= 1 && days <= 7) || days == kNeverFrequency ? int(days) : 1;
}

void WarningMgr::setNotificationFrequency(int days) { defaults().setInteger(days, ifdata::kNotificationFrequencyKey); }

void WarningMgr::trafficUsageWarning(int level) {
    const fnd::Date now = fnd::Clock::now();
    // Whole days since a warning was last shown; 10 when never. A date after now (the clock was
    // set back) would silence the warning until the clock passed it again: the period restarts
    // now instead.
    auto daysSince = [&](std::optional<fnd::Date> shown, void (WarningMgr::*restamp)(std::optional<fnd::Date>)) {
        // 10 is more than the longest period of 7 days, so a kind never shown is due at once.
        if (!shown) return 10;
        if (*shown > now) {
            (this->*restamp)(now);
            return 0;
        }
        // Rounded down: 47 hours count as 1 day, so a 2-day period is not over until 48. The cap
        // keeps the value within int.
        return int(std::min(std::floor(now.since(*shown) / 24 / 60 / 60), 1e6));
    };
    // Both dates are examined before the silence check, so a date in the future is corrected even
    // while warnings are off.
    const int daysQuota = daysSince(notificationContractDate(), &WarningMgr::setNotificationContractDate);
    const int daysRate = daysSince(notificationYujingDate(), &WarningMgr::setNotificationYujingDate);
    if (noNeedNotified()) return;
    const int frequency = notificationFrequency();
    if (ifDataMgr_->contractBytes() <= 0 || frequency == kNeverFrequency) return;
    int kind = 0;
    if (level == 2 && daysQuota >= frequency) kind = 2;
    else if (level == 1 && daysRate >= frequency) kind = 1;
    if (kind == 0 || !delegate_) return;
    // A notice that was not shown leaves the date alone, so the next call can offer it again.
    if (!delegate_->handleWarningNotification(kind)) return;
    if (kind == 2) setNotificationContractDate(now);
    else setNotificationYujingDate(now);
}
