/*
 * Gives clients one entry to the traffic store while keeping two workers apart: a writer used on
 * its own queue and a reader used from the main thread. Counter samples are queued and the caller
 * goes on; the other changes go through write, which waits and then lets a main-thread caller read
 * the result. After a save, onIFDataChanged goes to the main queue, renews the reader's context,
 * and only then judges the quota and tells the clients. Location results come in from the monitor
 * and turn into further samples.
 */
#include "NetworkTraffic/IFDataMgr.h"

#include <cmath>

#include "Foundation/Clock.h"
#include "Foundation/DispatchQueue.h"
#include "Foundation/RunLoop.h"
#include "Foundation/Sandbox.h"
#include "NetworkTraffic/IFDataCalc.h"
#include "NetworkTraffic/IFDataSettings.h"
#include "NetworkTraffic/IFUtil.h"
#include "NetworkTraffic/LocationMonitor.h"

namespace {

constexpr double kDay = 86400;

// a - b held at the 64-bit limits. Only a negative b can push the result past the top, so its sign
// tells which limit was crossed: INT64_MAX - (-1) stays INT64_MAX.
std::int64_t saturatingSub(std::int64_t a, std::int64_t b) {
    std::int64_t r;
    if (!__builtin_sub_overflow(a, b, &r)) return r;
    return b < 0 ? INT64_MAX : INT64_MIN;
}

}  // namespace

// A new sandbox has a store of its own: the next use makes a new recorder over it. Work still
// queued for the old one finishes on the old store.
IFDataMgr& IFDataMgr::sharedObject() {
    static auto* shared = new fnd::PerSandbox<IFDataMgr>;
    return shared->get([] {
        // Set-up waits for init because shared_from_this and weak_from_this work only once a
        // shared_ptr owns the object.
        std::shared_ptr<IFDataMgr> made(new IFDataMgr);
        made->init();
        return made;
    });
}

IFDataMgr::IFDataMgr() = default;

IFDataMgr::~IFDataMgr() {
    if (locationMonitor_) locationMonitor_->setDelegate(nullptr);
}

// The settings must exist before the workers, which are handed a plain pointer to them.
void IFDataMgr::init() {
    workingQueue_ = fnd::DispatchQueue::create("coreDataWriter");
    settings_ = std::make_unique<IFDataSettings>();
    settings_->setDelegate(this);
    // Both workers check the boot record as they are made, the reader first.
    dataReader_ = std::make_unique<IFDataCalc>();
    // Set after the worker is made, so a save during its boot record check reaches no delegate.
    dataReader_->setDelegate(this);
    dataReader_->setSettings(settings_.get());
    // The writer is made on the queue it will be used from, since it takes its context as it is
    // made. Waiting here means dataWriter_ is set before init returns.
    workingQueue_->sync([this] {
        dataWriter_ = std::make_unique<IFDataCalc>();
        dataWriter_->setDelegate(this);
        dataWriter_->setSettings(settings_.get());
    });
    locationMonitor_ = LocationMonitor::create();
    locationMonitor_->setDelegate(this);
}

// Runs f on the writer's queue and waits for it, which is what lets callers capture their
// arguments and results by reference.
template <typename F>
void IFDataMgr::write(F&& f) {
    workingQueue_->sync([&] { f(*dataWriter_); });
    readerSeesSavedState();
}

// The reader's context is renewed on the main queue after every save, but a caller on the main
// thread that has just waited for a write reads before that renewal runs: renew it here, so what
// the caller reads next includes what it wrote.
void IFDataMgr::readerSeesSavedState() {
    if (fnd::RunLoop::isMainThread()) dataReader_->dataStorage().updateManagedObjectContext();
}

// ---- settings ----

int IFDataMgr::contractDay() { return settings_->contractDay(); }
void IFDataMgr::setContractDay(int day) { settings_->setContractDay(day); }
std::int64_t IFDataMgr::contractBytes() { return settings_->contractBytes(); }
void IFDataMgr::setContractBytes(std::int64_t bytes) { settings_->setContractBytes(bytes); }
double IFDataMgr::locationTTL() { return settings_->locationTTL(); }
void IFDataMgr::setLocationTTL(double seconds) { settings_->setLocationTTL(seconds); }
bool IFDataMgr::realTimeMonitor() { return settings_->realTimeMonitor(); }
void IFDataMgr::setRealTimeMonitor(bool on) { settings_->setRealTimeMonitor(on); }
int IFDataMgr::locationAccuracyLevel() { return settings_->locationAccuracyLevel(); }
void IFDataMgr::setLocationAccuracyLevel(int level) { settings_->setLocationAccuracyLevel(level); }
int IFDataMgr::warningRate() { return settings_->warningRate(); }
void IFDataMgr::setWarningRate(int percent) { settings_->setWarningRate(percent); }

// ---- writes ----

void IFDataMgr::recordTrafficAtCurrentLocation(const dev::Location* location, bool locateLater) {
    // The block runs after the caller has gone on, so it needs its own copy of the location; an
    // empty optional stands for null.
    std::optional<dev::Location> place;
    if (location) place = *location;
    // The strong self keeps the recorder, and with it the writer, alive until the queued sample is
    // taken.
    workingQueue_->async([self = shared_from_this(), place, locateLater] {
        self->dataWriter_->recordTrafficAtCurrentLocation(place ? &*place : nullptr, locateLater);
    });
}

void IFDataMgr::adjustIFData(int type, std::int64_t from, std::int64_t to, int unit) {
    write([&](IFDataCalc& w) { w.adjustIFData(type, from, to, unit); });
}

void IFDataMgr::resetMonthlyJustify() {
    write([](IFDataCalc& w) { w.resetMonthlyJustify(); });
}

void IFDataMgr::clearLocationPrivacy() {
    write([](IFDataCalc& w) { w.clearLocationPrivacy(); });
}

void IFDataMgr::setLocationFlag(bool flag, fnd::Date date, int unit, int type) {
    write([&](IFDataCalc& w) { w.setLocationFlag(flag, date, unit, type); });
}

void IFDataMgr::setWWANUsage(std::int64_t wwan, std::int64_t wifi, fnd::Date date) {
    write([&](IFDataCalc& w) { w.setWWANUsage(wwan, wifi, date); });
}

void IFDataMgr::setWWANUsage(const std::vector<DayTotals>& days) {
    write([&](IFDataCalc& w) { w.setWWANUsage(days); });
}

bool IFDataMgr::save() {
    bool saved = false;
    write([&](IFDataCalc& w) { saved = w.save(); });
    return saved;
}

// ---- reads ----

std::vector<IFDataMgr::Row> IFDataMgr::summariesForMonthByContractDay(fnd::Date date) {
    return dataReader_->summariesForMonthByContractDay(date);
}
std::vector<IFDataMgr::Row> IFDataMgr::summariesForMonth(fnd::Date date) { return dataReader_->summariesForMonth(date); }
std::vector<IFDataMgr::Row> IFDataMgr::summariesForDay(fnd::Date date) { return dataReader_->summariesForDay(date); }

std::vector<TrafficAtLocation> IFDataMgr::locationSummariesForDay(fnd::Date date, int type) {
    auto places = dataReader_->locationSummariesForDay(date, type);
    // A day that turns out to have no places loses its location mark (unit 1), so this read can
    // also write and wait for the writer.
    if (places.empty()) setLocationFlag(false, date, 1, type);
    return places;
}

std::vector<TrafficAtLocation> IFDataMgr::locationSummariesForHour(fnd::Date date, int type) {
    auto places = dataReader_->locationSummariesForHour(date, type);
    // The same for a single hour, which is unit 0.
    if (places.empty()) setLocationFlag(false, date, 0, type);
    return places;
}

std::int64_t IFDataMgr::trafficUsageOfWifiSinceBoot() { return dataReader_->trafficUsageOfWifiSinceBoot(); }
std::int64_t IFDataMgr::trafficUsageThisMonth(int type) { return dataReader_->trafficUsageThisMonth(type); }
std::int64_t IFDataMgr::trafficUsageToday(int type) { return dataReader_->trafficUsageToday(type); }

int IFDataMgr::trafficUsageWarning() {
    const std::int64_t quota = contractBytes();
    if (quota <= 0) return 0;
    const std::int64_t used = trafficUsageThisMonth(0);
    if (used >= quota) return 2;
    const std::int64_t rate = warningRate();
    // A rate of 0 would put the threshold at 0 and warn with nothing used.
    if (rate <= 0) return 0;
    // At 100 % or more the threshold is the quota or beyond, which `used` is below. Under it,
    // quota x rate / 100 is taken apart so that no product can leave 64 bits.
    if (rate >= 100) return 0;
    // Quota 1234 at 85 %: 12 x 85 = 1020, plus 34 x 85 / 100 = 28, gives 1048, the exact 1048.9
    // rounded down.
    const std::int64_t threshold = quota / 100 * rate + quota % 100 * rate / 100;
    return used >= threshold ? 1 : 0;
}

IFDataMgr::Stat IFDataMgr::stat() {
    IFUtil& util = IFUtil::sharedObject();
    const fnd::Date now = fnd::Clock::now();
    const unsigned day = unsigned(contractDay());
    const fnd::Date start = util.dateOfContractDayThisMonth(day, now);
    const fnd::Date next = util.dateOfContractDayNextMonth(day, start);
    // Today counts in both numbers. At noon on the 10th of a 30-day month with contract day 1, 9.5
    // days have passed and 20.5 remain, giving 10 elapsed and 21 left.
    const int daysElapsed = int(std::floor(now.since(start) / kDay)) + 1;
    const int daysLeft = int(std::floor(next.since(now) / kDay)) + 1;

    Stat s;
    s.wwanUsedThisMonth = trafficUsageThisMonth(0);
    s.wwanUsedDaily = s.wwanUsedThisMonth / (daysElapsed > 0 ? daysElapsed : 1);
    // With no quota this is minus the usage, so any positive usage leads to a run-out date of now
    // below.
    s.wwanLeftThisMonth = saturatingSub(contractBytes(), s.wwanUsedThisMonth);
    s.wwanLeftDaily = s.wwanLeftThisMonth < 0 ? 0 : s.wwanLeftThisMonth / (daysLeft > 0 ? daysLeft : 1);
    s.wwanUsedToday = trafficUsageToday(0);
    if (s.wwanLeftThisMonth <= 0 || s.wwanUsedDaily < 0) {
        s.estimatedDayWhenRunOut = now;
    } else if (s.wwanUsedDaily == 0) {
        // An average of 0 would divide by zero below; at that pace the quota lasts, so the answer
        // is the last day of the billing month.
        s.estimatedDayWhenRunOut = util.dateByPrevDay(next);
    } else {
        // Whole days only: 1000 bytes left at 300 a day is 3 days. A date past the next contract
        // day is cut back to the day before it, when the quota starts anew.
        const double days = double(s.wwanLeftThisMonth / s.wwanUsedDaily);
        const fnd::Date runOut = now.adding(days * kDay);
        s.estimatedDayWhenRunOut = runOut > next ? util.dateByPrevDay(next) : runOut;
    }
    return s;
}

// ---- monitoring ----

void IFDataMgr::tellLocationDelegate(int status) {
    if (auto d = locationDelegate_.lock()) d->appLocationServiceStatus(status);
}

// Stops at the first obstacle and reports that one alone; when monitoring does start, no status is
// sent from here.
void IFDataMgr::startRealtimeMonitoring() {
    if (!realTimeMonitor()) return tellLocationDelegate(3);
    if (locationMonitor_->shouldOpenLocationService()) return tellLocationDelegate(1);
    if (locationMonitor_->shouldAuthorizeLocationService()) return tellLocationDelegate(2);
    locationMonitor_->startMonitoring(locationAccuracyLevel() == 1);
}

void IFDataMgr::stopRealtimeMonitoring() { locationMonitor_->stopMonitoring(); }

// Tells whether the conditions for monitoring hold, the same three that startRealtimeMonitoring
// checks, not whether the monitor was started.
bool IFDataMgr::isRealtimeMonitoring() {
    return realTimeMonitor() && !locationMonitor_->shouldOpenLocationService() &&
           !locationMonitor_->shouldAuthorizeLocationService();
}

void IFDataMgr::didUpdateToLocation(dev::LocationManager&, const dev::Location& newLocation, const dev::Location*) {
    // This sample also gives its place to samples still waiting for one, if they are younger than
    // the location TTL.
    recordTrafficAtCurrentLocation(&newLocation, false);
    tellLocationDelegate(0);
}

void IFDataMgr::didFailWithError(dev::LocationManager&, const dev::LocationError&) {
    // Traffic is still recorded without a place. With no location and locateLater false, the
    // writer also gives up the samples that were waiting for one.
    recordTrafficAtCurrentLocation(nullptr, false);
    if (locationMonitor_->shouldOpenLocationService()) tellLocationDelegate(1);
    else if (locationMonitor_->shouldAuthorizeLocationService()) tellLocationDelegate(2);
}

// ---- notices ----

void IFDataMgr::setNeedsLocation() { locationMonitor_->getLocationOnce(); }

// The weak pointer lets a queued notice lapse if the recorder is gone. The context is renewed
// first because trafficUsageWarning reads through the reader and would otherwise judge the old
// totals. No earlier level is remembered, so the warning is repeated after each save while it
// holds.
void IFDataMgr::onIFDataChanged() {
    fnd::DispatchQueue::main()->async([weak = weak_from_this()] {
        auto self = weak.lock();
        if (!self) return;
        self->dataReader_->dataStorage().updateManagedObjectContext();
        const int level = self->trafficUsageWarning();
        if (level != 0)
            if (auto w = self->warningDelegate_.lock()) w->trafficUsageWarning(level);
        if (auto d = self->delegate_.lock()) d->trafficUsageChanged();
    });
}

void IFDataMgr::longTimeNoTrafficRecord() {
    fnd::DispatchQueue::main()->async([weak = weak_from_this()] {
        if (auto self = weak.lock())
            if (auto d = self->delegate_.lock()) d->recommendAdjustingTrafficUsageManually(0);
    });
}

// Raised before the new sample is saved, so this notice is queued ahead of the one for that save.
void IFDataMgr::trafficMayBeLostOnReboot() {
    fnd::DispatchQueue::main()->async([weak = weak_from_this()] {
        if (auto self = weak.lock())
            if (auto d = self->delegate_.lock()) d->recommendAdjustingTrafficUsageManually(1);
    });
}

// write waits, so the reset has run on the writer by the time this returns.
void IFDataMgr::onContractDayChanged() { resetMonthlyJustify(); }

// The accuracy is handed over only when monitoring starts, so a change needs a restart. It starts
// monitoring whenever the conditions hold, even if it was not running before.
void IFDataMgr::onLocationAccuracyChanged() {
    stopRealtimeMonitoring();
    startRealtimeMonitoring();
}
