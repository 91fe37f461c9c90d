// Taking counter samples and spreading their bytes over the hourly and daily sums.
#include <algorithm>
#include <cmath>

#include "Device/Location.h"
#include "Foundation/Clock.h"
#include "NetworkTraffic/IFDataCalc.h"
#include "NetworkTraffic/IFDataStorage.h"
#include "Store/Context.h"
#include "Store/Predicate.h"

using store::Predicate;
using Op = store::Predicate::Operator;

namespace {

constexpr std::uint32_t kLargestStep = 1u << 30;  // a larger change of a counter is a restart
constexpr std::int64_t kSameBootSeconds = 59;
constexpr double kLostOnRebootSeconds = 3600;
constexpr std::int64_t kLongTimeSeconds = 604800;

const char* counterKey(int type, bool in) {
    if (type != 0) return in ? "wifi_in" : "wifi_out";
    return in ? "wwan_in" : "wwan_out";
}

bool sameBoot(const IFDataCalc::Row& sample, const IFDataCalc::Row& boot) {
    IFDataCalc::Row of = sample->relatedObject("boot");
    return of && boot && of->objectID() == boot->objectID();
}

net::InterfaceKind kindOf(int type) { return type != 0 ? net::InterfaceKind::WiFi : net::InterfaceKind::Mobile; }

// |a - b| <= limit for any two values a store may hold, without the overflow of the difference.
bool withinSeconds(std::int64_t a, std::int64_t b, std::int64_t limit) {
    const std::uint64_t d = a > b ? std::uint64_t(a) - std::uint64_t(b) : std::uint64_t(b) - std::uint64_t(a);
    return d <= std::uint64_t(limit);
}

}  // namespace

void IFDataCalc::checkBootRecord() {
    long bootT = IFUtil::sharedObject().bootTimet();
    Row last = lastEntityObject(ifdata::kBoot);
    if (last && withinSeconds(intOf(last, "tv_sec"), std::int64_t(bootT), kSameBootSeconds)) {
        boot_ = last;
        return;
    }
    Row boot = insertNewSequencedObject(ifdata::kBoot);
    if (!boot) return;
    boot->setValue(std::int64_t(bootT), "tv_sec");
    resetWifiSumSinceBoot();
    save();
    boot_ = boot;
}

bool IFDataCalc::isDateOK() const { return boot_ && fnd::Clock::now() > dateOf(boot_); }

void IFDataCalc::calcAndAdjustIBytes(std::uint32_t pI, std::uint32_t pO, std::uint32_t cI, std::uint32_t cO,
                                     std::uint32_t* dI, std::uint32_t* dO) {
    if (cI == 0 && cO == 0) return;
    // Each counter on its own: one may wrap while the other rises by any amount.
    auto step = [](std::uint32_t p, std::uint32_t c) -> std::uint32_t {
        const std::uint32_t forward = c - p;  // modulo 2^32
        if (c >= p || forward < kLargestStep) return forward;
        return c;  // went back further than a wrap explains: it started again from 0
    };
    *dI = step(pI, cI);
    *dO = step(pO, cO);
}

void IFDataCalc::getIBytes(std::uint32_t* in, std::uint32_t* out, const Row& sample, int type) {
    *in = std::uint32_t(intOf(sample, counterKey(type, true)));
    *out = std::uint32_t(intOf(sample, counterKey(type, false)));
}

void IFDataCalc::setIBytesIncr(std::uint64_t in, std::uint64_t out, const Row& sample, int type) {
    sample->setValue(in, type != 0 ? "wifi_in_increment" : "wwan_in_increment");
    sample->setValue(out, type != 0 ? "wifi_out_increment" : "wwan_out_increment");
}

void IFDataCalc::resetWifiSumSinceBoot() {
    if (Row r = sumEntityForKey(ifdata::kWifiTrafficSinceBoot)) {
        r->setValue(0, "wifi_in");
        r->setValue(0, "wifi_out");
    }
}

void IFDataCalc::recordWifiSumSinceBoot(const Row& sample) {
    Row r = sumEntityForKey(ifdata::kWifiTrafficSinceBoot);
    if (!r) return;
    std::int64_t in = intOf(sample, "wifi_in_increment"), out = intOf(sample, "wifi_out_increment");
    // The first sample of a boot brings no increments: its raw counters are the bytes since boot.
    if (!(wifiTraffic(r) > 0 || in != 0 || out != 0)) {
        in = intOf(sample, "wifi_in");
        out = intOf(sample, "wifi_out");
    }
    r->setValue(intOf(r, "wifi_in") + in, "wifi_in");
    r->setValue(intOf(r, "wifi_out") + out, "wifi_out");
}

IFDataCalc::KeptReadings IFDataCalc::keptReadings() {
    KeptReadings kept;
    const auto& context = managedObjectContext();
    if (!context) return kept;
    for (const Row& row : context->executeFetchRequest(store::FetchRequest(ifdata::kSumSpecial)).value_or(std::vector<Row>{})) {
        const std::string key = row->valueForKey("key").asString("");
        if (key == ifdata::kWifiTrafficSinceBoot) continue;
        if (key == ifdata::kLastWWANSample || key == ifdata::kLastWiFiSample) kept.lastSample[key == ifdata::kLastWiFiSample ? 1 : 0] = row;
        else kept.interfaces.emplace(key, row);
    }
    return kept;
}

void IFDataCalc::keepLastSamples(const Row& sample, KeptReadings& kept) {
    for (int type : {0, 1}) {
        std::uint32_t in = 0, out = 0;
        getIBytes(&in, &out, sample, type);
        if (in == 0 && out == 0) continue;
        Row& row = kept.lastSample[type];
        if (!row) {
            if (!(row = insertNewObject(ifdata::kSumSpecial))) continue;
            row->setValue(type ? ifdata::kLastWiFiSample : ifdata::kLastWWANSample, "key");
        }
        row->setValue(in, counterKey(type, true));
        row->setValue(out, counterKey(type, false));
        row->setValue(sample->valueForKey("date"), "date");
    }
}

void IFDataCalc::keepInterfaceReadings(const std::vector<IFUtil::InterfaceCounters>& readings, InterfaceRows& rows,
                                       fnd::Date when) {
    // An interface that went away has its counters start again from 0 when it comes back, whatever
    // one of them may seem to say; readings of an earlier boot mean nothing now either.
    if (const auto& context = managedObjectContext()) {
        for (auto it = rows.begin(); it != rows.end();) {
            bool present = std::any_of(readings.begin(), readings.end(), [&](const auto& r) { return r.name == it->first; });
            if (present) {
                ++it;
                continue;
            }
            context->deleteObject(it->second);
            it = rows.erase(it);
        }
    }
    for (const IFUtil::InterfaceCounters& reading : readings) {
        Row& row = rows[reading.name];
        if (!row) {
            row = insertNewObject(ifdata::kSumSpecial);
            if (!row) continue;
            row->setValue(reading.name, "key");
        }
        int type = reading.kind == net::InterfaceKind::WiFi ? 1 : 0;
        row->setValue(reading.received, counterKey(type, true));
        row->setValue(reading.sent, counterKey(type, false));
        row->setValue(when, "date");
    }
}

void IFDataCalc::recordIncrement(const Row& sample, int type, const std::vector<IFUtil::InterfaceCounters>& readings,
                                 const InterfaceRows* rows, const Row& lastOfKind) {
    std::uint32_t cI = 0, cO = 0;
    getIBytes(&cI, &cO, sample, type);
    if (cI == 0 && cO == 0) return;
    // Each interface against its own last reading: one that appears, vanishes or wraps changes
    // only its own share.
    std::uint64_t dI = 0, dO = 0, newI = 0, newO = 0;
    bool unseen = false;
    for (const IFUtil::InterfaceCounters& r : readings) {
        if (r.kind != kindOf(type)) continue;
        auto it = rows ? rows->find(r.name) : InterfaceRows::const_iterator();
        if (!rows || it == rows->end()) {
            unseen = true;
            newI += r.received;
            newO += r.sent;
            continue;
        }
        std::uint32_t pI = 0, pO = 0, i = 0, o = 0;
        getIBytes(&pI, &pO, it->second, type);
        calcAndAdjustIBytes(pI, pO, r.received, r.sent, &i, &o);
        dI += i;
        dO += o;
    }
    // An interface unseen in this boot so far came up after the previous sample: all of its bytes
    // are new. On the first sample of a boot they are the bytes since boot, which count when an
    // earlier boot left a sample of this type.
    if (unseen && !rows) {
        // The kept last sample of this kind answers at once; a store from before it was kept looks
        // back through its history, once: the sample in hand is kept from now on.
        const bool previous =
            lastOfKind ||
            lastEntityObject(ifdata::kHistoryPrimary,
                             Predicate::andPredicate(
                                 {Predicate::comparison("sequence", Op::NotEqual, sample->valueForKey("sequence")),
                                  Predicate::orPredicate({Predicate::comparison(counterKey(type, true), Op::Greater, 0),
                                                          Predicate::comparison(counterKey(type, false), Op::Greater, 0)})}));
        if (!previous) {
            // The very first Wi-Fi sample: the bytes since boot are this month's, when the boot is.
            IFUtil& util = IFUtil::sharedObject();
            Row boot = sample->relatedObject("boot");
            if (type != 0 && boot && dateOf(boot) >= util.dateByMonth(fnd::Clock::now()))
                adjustIFData(1, 0, intOf(sample, "wifi_in") + intOf(sample, "wifi_out"), 2, dateOf(sample), true);
            return;
        }
    }
    setIBytesIncr(dI + newI, dO + newO, sample, type);
}

void IFDataCalc::recordTrafficAtCurrentLocation(const dev::Location* location, bool locateLater) {
    IFUtil& util = IFUtil::sharedObject();
    auto readings = util.interfaceCounters();
    std::uint32_t wifiSent = 0, wifiReceived = 0, wwanSent = 0, wwanReceived = 0;
    if (readings) IFUtil::addCounters(*readings, &wifiSent, &wifiReceived, &wwanSent, &wwanReceived);

    Row last = lastEntityObject(ifdata::kHistoryPrimary);
    Row sample = insertNewSequencedObject(ifdata::kHistoryPrimary);
    if (!sample) return;
    if (boot_) sample->setRelatedObject(boot_, "boot");
    sample->setValue(wwanReceived, "wwan_in");
    sample->setValue(wwanSent, "wwan_out");
    sample->setValue(wifiReceived, "wifi_in");
    sample->setValue(wifiSent, "wifi_out");
    if (location) {
        sample->setValue(location->coordinate().latitude, "latitude");
        sample->setValue(location->coordinate().longitude, "longitude");
    }

    const bool lastOfThisBoot = last && sameBoot(last, boot_);
    if (!lastOfThisBoot) {
        // Traffic can be lost at a reboot only after something was recorded: the very first
        // sample of a new phone has nothing to lose and raises no notice.
        bool noDate = last && last->valueForKey("date").isNull();
        if (last && (noDate || util.bootTime() >= dateOf(last).adding(kLostOnRebootSeconds))) {
            if (delegate_) delegate_->trafficMayBeLostOnReboot();
        }
        if (last && (wwanTraffic(sample) < wwanTraffic(last) || wifiTraffic(sample) < wifiTraffic(last) ||
                     intOf(sample, "sec_since_boot") < intOf(last, "sec_since_boot")))
            last = nullptr;  // the counters started again
    }
    std::int64_t elapsed = intOf(sample, "sec_since_boot") - (last ? intOf(last, "sec_since_boot") : 0);
    if (elapsed >= kLongTimeSeconds && delegate_) delegate_->longTimeNoTrafficRecord();

    if (readings) {
        KeptReadings kept = keptReadings();
        // A previous sample kept from another boot record (the wall clock moved, the counters did
        // not go back) brings no increments: that stretch of traffic is not counted.
        if (!last || lastOfThisBoot) {
            for (int type : {0, 1})
                recordIncrement(sample, type, *readings, lastOfThisBoot ? &kept.interfaces : nullptr, kept.lastSample[type]);
        }
        keepInterfaceReadings(*readings, kept.interfaces, dateOf(sample));
        keepLastSamples(sample, kept);
    }
    recordWifiSumSinceBoot(sample);
    recordSumFrom(last, sample);

    if (locateLater && settings_ && settings_->realTimeMonitor()) {
        dataToBeLocatedLater_.push_back(sample);
        if (delegate_) delegate_->setNeedsLocation();
        save();
        return;
    }
    if (location) {
        fnd::Date now = fnd::Clock::now();
        double ttl = settings_ ? settings_->locationTTL() : 3600;
        for (const Row& waiting : dataToBeLocatedLater_) {
            if (!(now.since(dateOf(waiting)) < ttl)) continue;
            waiting->setValue(location->coordinate().latitude, "latitude");
            waiting->setValue(location->coordinate().longitude, "longitude");
        }
    }
    dataToBeLocatedLater_.clear();
    save();
}

void IFDataCalc::recordSumFrom(const Row& previous, const Row& sample) {
    bool any = false;
    for (const char* key : {"wwan_in_increment", "wwan_out_increment", "wifi_in_increment", "wifi_out_increment"})
        any = any || intOf(sample, key) != 0;
    if (!any) return;
    IFUtil& util = IFUtil::sharedObject();
    const long bootT = util.bootTimet();
    const fnd::Date to = dateOf(sample);
    fnd::Date from = to;  // without a start, everything goes into the sample's own hour and day
    if (previous && !previous->valueForKey("date").isNull()) from = std::min(dateOf(previous), to);
    else if (bootT) from = IFUtil::dateFromTimeval(bootT);
    if (bootT) from = std::max(from, std::min(IFUtil::dateFromTimeval(bootT), to));  // never before the boot
    recordSum(sample, from, to, 1);
    recordSum(sample, from, to, 0);
}

void IFDataCalc::recordSum(const Row& sample, fnd::Date from, fnd::Date to, int type) {
    IFUtil& util = IFUtil::sharedObject();
    const bool daily = type == 1;
    const char* entity = daily ? ifdata::kSumDaily : ifdata::kSumHourly;
    const double nominal = daily ? 86400 : 3600;
    auto start = [&](fnd::Date d) { return daily ? util.dateByDay(d) : util.dateByHour(d); };
    auto next = [&](fnd::Date d) { return daily ? util.dateByNextDay(d) : util.dateByNextHour(d); };
    // Where the bucket of a moment ends: an hour's date is not always one of its own moments (the
    // clock may jump into the hour after it), so an hour's end is found from the moment.
    auto end = [&](fnd::Date at, fnd::Date bucket) { return daily ? next(bucket) : util.dateByNextHour(at); };

    // The stretch cut at bucket boundaries; each piece knows its bucket and where it ends.
    struct Piece {
        fnd::Date bucket;
        double bucketLength, length, end;  // end: seconds from `from`
    };
    std::vector<Piece> pieces;
    if (!(to > from)) {
        fnd::Date b = start(to);
        pieces.push_back({b, end(to, b).since(b), 0, 0});
    } else {
        for (fnd::Date at = from; at < to;) {
            fnd::Date b = start(at), nb = end(at, b);
            if (!(nb > at)) nb = at.adding(nominal);  // never a piece of no length
            const fnd::Date stop = std::min(nb, to);
            pieces.push_back({b, nb.since(b), stop.since(at), stop.since(from)});
            at = stop;
        }
    }

    fnd::Date first = start(from), lastBucket = start(to);
    std::map<double, Row> rows;
    for (const Row& row : entities(entity, std::min(first, lastBucket), next(std::max(first, lastBucket))))
        rows.emplace(dateOf(row).secondsSinceReference, row);

    // Each piece takes its share by the time it covers; shares are cut as differences of running
    // totals, so they add up to the increments exactly.
    const char* keys[4] = {"wwan_in_increment", "wwan_out_increment", "wifi_in_increment", "wifi_out_increment"};
    std::int64_t increments[4], given[4] = {0, 0, 0, 0};
    for (int k = 0; k < 4; ++k) increments[k] = intOf(sample, keys[k]);
    const double total = to.since(from);
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        const Piece& p = pieces[i];
        Shares shares;
        for (int k = 0; k < 4; ++k) {
            std::int64_t upTo = i + 1 == pieces.size()
                                    ? increments[k]
                                    : std::int64_t(std::floor((long double)increments[k] * p.end / total));
            shares.bytes[k] = upTo - given[k];
            given[k] = upTo;
        }
        Row& row = rows[p.bucket.secondsSinceReference];
        if (!row) {
            row = insertNewObject(entity);
            if (!row) continue;
            row->setValue(p.bucket, "date");
        }
        addTraffic(sample, row, p.bucketLength, total > 0 ? p.length / total : 1.0, shares);
    }
}

void IFDataCalc::addTraffic(const Row& sample, const Row& sum, double bucketLength, double fraction, const Shares& shares) {
    const char* keys[4] = {"wwan_in", "wwan_out", "wifi_in", "wifi_out"};
    for (int k = 0; k < 4; ++k) sum->setValue(intOf(sum, keys[k]) + shares.bytes[k], keys[k]);
    if (sample->valueForKey("latitude").isNull()) return;
    // A located sample marks the buckets it lies in or shortly after.
    if (dateOf(sample).since(dateOf(sum)) > bucketLength + 3600 || !(fraction > 0)) return;
    if (intOf(sample, "wwan_in_increment") > 0 || intOf(sample, "wwan_out_increment") > 0) sum->setValue(true, "has_wwan_location");
    if (intOf(sample, "wifi_in_increment") > 0 || intOf(sample, "wifi_out_increment") > 0) sum->setValue(true, "has_wifi_location");
}
