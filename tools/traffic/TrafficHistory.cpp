#include "tools/traffic/TrafficHistory.h"

#include <map>
#include <optional>
#include <random>

#include "NetworkTraffic/IFDataStorage.h"
#include "NetworkTraffic/IFUtil.h"
#include "Store/Context.h"

namespace {
struct Bytes {
    std::int64_t v[4] = {0, 0, 0, 0};  // wwan_in, wwan_out, wifi_in, wifi_out
};
const char* kCounters[4] = {"wwan_in", "wwan_out", "wifi_in", "wifi_out"};
const char* kIncrements[4] = {"wwan_in_increment", "wwan_out_increment", "wifi_in_increment", "wifi_out_increment"};
}  // namespace

bool buildTrafficHistory(const TrafficHistoryOptions& o, std::string* error) {
    auto fail = [&](const std::string& why) {
        if (error) *error = why;
        return false;
    };
    if (o.samples == 0) return fail("no samples asked for");
    IFUtil& util = IFUtil::sharedObject();
    auto context = IFDataStorage::newManagedObjectContext();
    const double year = 365.0 * 86400, step = year / double(o.samples);
    const fnd::Date first = o.end.adding(-year);

    auto boot = context->insertNewObject(ifdata::kBoot);
    boot->setValue(1, "sequence");
    boot->setValue(first.adding(-3600), "date");
    boot->setValue(std::int64_t(first.adding(-3600).unixTime()), "tv_sec");
    store::Error e;
    if (!context->save(&e)) return fail(e.description());

    std::mt19937_64 rng(7);
    std::uniform_int_distribution<std::int64_t> wifiBytes(0, 300000), mobileBytes(0, 60000);
    std::uint32_t counters[4] = {0, 0, 0, 0};
    std::map<double, Bytes> hours, days;
    // The last sample of each kind with counters, as the recorder keeps it.
    std::uint32_t lastCounters[4] = {0, 0, 0, 0};
    std::optional<fnd::Date> lastOfKind[2];
    for (std::size_t i = 0; i < o.samples; ++i) {
        const fnd::Date when = first.adding(double(i) * step);
        const bool mobile = i + o.mobileQuietTail < o.samples;
        Bytes b;
        if (i > 0) {
            b.v[0] = mobile ? mobileBytes(rng) : 0;
            b.v[1] = b.v[0] / 8;
            b.v[2] = wifiBytes(rng);
            b.v[3] = b.v[2] / 10;
        }
        auto s = context->insertNewObject(ifdata::kHistoryPrimary);
        s->setValue(std::int64_t(i + 1), "sequence");
        s->setValue(when, "date");
        s->setValue(std::int64_t(when.since(first)) + 3600, "sec_since_boot");
        s->setRelatedObject(boot, "boot");
        for (int k = 0; k < 4; ++k) {
            counters[k] += std::uint32_t(b.v[k]);
            if (k < 2 && !mobile) counters[k] = 0;  // mobile data off: the interface is gone
            s->setValue(counters[k], kCounters[k]);
            s->setValue(b.v[k], kIncrements[k]);
            hours[util.dateByHour(when).secondsSinceReference].v[k] += b.v[k];
            days[util.dateByDay(when).secondsSinceReference].v[k] += b.v[k];
        }
        for (int kind : {0, 1})
            if (counters[2 * kind] || counters[2 * kind + 1]) {
                lastCounters[2 * kind] = counters[2 * kind];
                lastCounters[2 * kind + 1] = counters[2 * kind + 1];
                lastOfKind[kind] = when;
            }
        if (i % 20 == 0) {
            s->setValue(31.2 + double(i % 1000) / 10000, "latitude");
            s->setValue(121.4 + double(i % 700) / 10000, "longitude");
        }
        if ((i + 1) % o.batch == 0) {
            if (!context->save(&e)) return fail(e.description());
            context->reset();
            boot = context->existingObjectWithID(boot->objectID());
            if (!boot) return fail("the boot record went missing");
        }
    }
    auto sums = [&](const char* entity, const std::map<double, Bytes>& buckets) {
        for (const auto& [date, b] : buckets) {
            auto row = context->insertNewObject(entity);
            row->setValue(fnd::Date{date}, "date");
            for (int k = 0; k < 4; ++k) row->setValue(b.v[k], kCounters[k]);
        }
    };
    sums(ifdata::kSumHourly, hours);
    sums(ifdata::kSumDaily, days);
    for (const char* name : {"wl0", "ww0"}) {
        auto row = context->insertNewObject(ifdata::kSumSpecial);
        row->setValue(name, "key");
        row->setValue(o.end, "date");
        int k = name[0] == 'w' && name[1] == 'l' ? 2 : 0;
        row->setValue(counters[k], kCounters[k]);
        row->setValue(counters[k + 1], kCounters[k + 1]);
    }
    for (int kind : {0, 1}) {
        if (!lastOfKind[kind]) continue;
        auto row = context->insertNewObject(ifdata::kSumSpecial);
        row->setValue(kind ? ifdata::kLastWiFiSample : ifdata::kLastWWANSample, "key");
        row->setValue(*lastOfKind[kind], "date");
        row->setValue(lastCounters[2 * kind], kCounters[2 * kind]);
        row->setValue(lastCounters[2 * kind + 1], kCounters[2 * kind + 1]);
    }
    auto sinceBoot = context->insertNewObject(ifdata::kSumSpecial);
    sinceBoot->setValue(ifdata::kWifiTrafficSinceBoot, "key");
    sinceBoot->setValue(counters[2], "wifi_in");
    sinceBoot->setValue(counters[3], "wifi_out");
    if (!context->save(&e)) return fail(e.description());
    return true;
}
