/*
 * Keeps and reads the traffic sums, their calibrations and the places where traffic arose, all
 * through one store context. Totals are built from daily rows, whose own calibrations count with
 * them, and the month adds its latest monthly calibration. Lists return the stored rows when these
 * fit the present time zone, and otherwise rows regrouped in a separate context. Methods that
 * change rows leave them pending until save(), which also notifies the delegate; some public
 * methods save themselves, while the dated adjustIFData and setWWANUsage leave that to the caller.
 */
#include "NetworkTraffic/IFDataCalc.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <map>

#include "Device/Location.h"
#include "Foundation/Clock.h"
#include "NetworkTraffic/IFDataStorage.h"
#include "Store/Context.h"
#include "Store/ManagedObject.h"
#include "Store/ManagedObjectModel.h"
#include "Store/Predicate.h"

using store::Predicate;
using Op = store::Predicate::Operator;

namespace {

// The range takes in its start and leaves out its end, so neighbouring days or months never share
// a row dated exactly at the border.
std::shared_ptr<const Predicate> dateRange(fnd::Date from, fnd::Date to) {
    return Predicate::andPredicate({Predicate::comparison("date", Op::GreaterEqual, from), Predicate::comparison("date", Op::Less, to)});
}

// The number after a row's: a damaged store may hold the largest there is, which then repeats
// (the rows after it tie) instead of wrapping round to the smallest.
std::int64_t sequenceAfter(std::int64_t sequence) { return sequence == INT64_MAX ? sequence : sequence + 1; }

}  // namespace

IFDataCalc::IFDataCalc() {
    // The context is set up before the boot check, because the store primitives below give back
    // null or nothing while there is none.
    dataStorage_.updateManagedObjectContext();
    checkBootRecord();
}

// Without settings the billing month begins on day 1.
int IFDataCalc::contractDay() const { return settings_ ? settings_->contractDay() : 1; }

// ---- store primitives ----

IFDataCalc::Row IFDataCalc::lastEntityObject(const std::string& entity, PredicatePtr predicate) {
    // The highest sequence counts as the latest row, whatever the dates say, so a clock set back
    // does not change which one is found. Null means no match, no context or a failed fetch alike.
    const auto& context = managedObjectContext();
    if (!context) return nullptr;
    store::FetchRequest r(entity);
    r.predicate = std::move(predicate);
    r.sortDescriptors = {{"sequence", false}};
    r.fetchLimit = 1;
    auto found = context->executeFetchRequest(r);
    return found && !found->empty() ? found->front() : nullptr;
}

// Returns the rows of a date range in date order and, for sums, folds rows of the same date into
// one. Reading can therefore change the context: the merged figures and the deletions stay pending
// until a later save.
std::vector<IFDataCalc::Row> IFDataCalc::entities(const std::string& entity, fnd::Date from, fnd::Date to) {
    const auto& context = managedObjectContext();
    if (!context) return {};
    store::FetchRequest r(entity);
    r.predicate = dateRange(from, to);
    r.sortDescriptors = {{"date", true}};
    auto found = context->executeFetchRequest(r);
    // One row is enough to tell whether the list holds sums, as they were all fetched under one
    // entity name. Rows that are not sums go back unmerged, even when their dates are equal.
    if (!found || found->empty() || !isSum(found->back())) return found ? *found : std::vector<Row>{};
    std::vector<Row> kept;
    kept.reserve(found->size());
    for (const Row& row : *found) {
        // The date order puts duplicates side by side, so comparing with the last kept row finds
        // them all. The merge must come before the deletion, since it reads the duplicate.
        if (!kept.empty() && dateOf(row) == dateOf(kept.back())) {
            mergeSum(row, kept.back());
            context->deleteObject(row);
        } else {
            kept.push_back(row);
        }
    }
    return kept;
}

// Counts are added and place marks joined by "or": wifi_in of 100 and 40 becomes 140, and one
// marked row marks the result. Calibration deltas are not added; one link is chosen for each kind.
void IFDataCalc::mergeSum(const Row& duplicate, const Row& kept) {
    for (const char* key : {"wifi_in", "wifi_out", "wwan_in", "wwan_out"})
        kept->setValue(intOf(kept, key) + intOf(duplicate, key), key);
    for (const char* key : {"has_wifi_location", "has_wwan_location"})
        kept->setValue(kept->valueForKey(key).asBool() || duplicate->valueForKey(key).asBool(), key);
    // The newer calibration wins.
    for (const char* link : {"justify_wifi", "justify_wwan"}) {
        Row theirs = duplicate->relatedObject(link);
        if (!theirs) continue;
        Row ours = kept->relatedObject(link);
        // A higher sequence means newer. On a tie the kept row's own calibration stays.
        if (!ours || intOf(ours, "sequence") < intOf(theirs, "sequence")) kept->setRelatedObject(theirs, link);
    }
}

IFDataCalc::Row IFDataCalc::insertNewObject(const std::string& entity) {
    const auto& context = managedObjectContext();
    return context ? context->insertNewObject(entity) : nullptr;
}

// Inserts a row and fills in whichever of the number, date and uptime its entity has, so one
// helper serves entities with different attributes. Numbers run separately for each entity name:
// the first row gets 1, and after 7 comes 8.
IFDataCalc::Row IFDataCalc::insertNewSequencedObject(const std::string& entity) {
    Row row = insertNewObject(entity);
    if (!row) return nullptr;
    if (row->hasAttribute("sequence")) {
        Row last = lastEntityObject(entity);
        row->setValue(last ? sequenceAfter(intOf(last, "sequence")) : 1, "sequence");
    }
    if (row->hasAttribute("date")) row->setValue(fnd::Clock::now(), "date");
    if (row->hasAttribute("sec_since_boot"))
        row->setValue(std::uint32_t(IFUtil::sharedObject().secondsSinceBoot()), "sec_since_boot");
    return row;
}

// Finds the sum of a date or makes it. The match is exact, so callers must pass the normalised
// start of the day, as dateByDay gives it; a time within the day would get a row of its own. A new
// row is not saved here.
IFDataCalc::Row IFDataCalc::sumEntityNamed(const std::string& entity, fnd::Date date) {
    const auto& context = managedObjectContext();
    if (!context) return nullptr;
    store::FetchRequest r(entity);
    r.predicate = Predicate::comparison("date", Op::Equal, date);
    r.fetchLimit = 1;
    auto found = context->executeFetchRequest(r);
    if (found && !found->empty()) return found->front();
    Row row = insertNewObject(entity);
    if (row) row->setValue(date, "date");
    return row;
}

// The same find-or-make for sums known by a key instead of a date. Even a caller that only reads
// leaves a new, unsaved row behind when the key has none.
IFDataCalc::Row IFDataCalc::sumEntityForKey(const std::string& key) {
    const auto& context = managedObjectContext();
    if (!context) return nullptr;
    store::FetchRequest r(ifdata::kSumSpecial);
    r.predicate = Predicate::comparison("key", Op::Equal, key);
    r.fetchLimit = 1;
    auto found = context->executeFetchRequest(r);
    if (found && !found->empty()) return found->front();
    Row row = insertNewObject(ifdata::kSumSpecial);
    if (row) row->setValue(key, "key");
    return row;
}

bool IFDataCalc::save() {
    const auto& context = managedObjectContext();
    store::Error error;
    // A missing context counts as a failed save, and the delegate hears only of saves that
    // succeeded.
    if (!context || !context->save(&error)) {
        std::fprintf(stderr, "save failure! %s\n", context ? error.description().c_str() : "no context");
        return false;
    }
    if (delegate_) delegate_->onIFDataChanged();
    return true;
}

// Builds the row directly instead of inserting it into the worker's context, so it is not among
// the rows that save() writes. Unknown and abstract entities give null.
IFDataCalc::Row IFDataCalc::createTemporaryEntity(const std::string& entity) {
    const store::EntityDescription* e = IFDataStorage::managedObjectModel()->entityNamed(entity);
    if (!e || e->isAbstract()) return nullptr;
    return std::make_shared<store::ManagedObject>(e, nullptr, store::ObjectID(e, nullptr, 0, true));
}

// ---- calibration ----

void IFDataCalc::adjustIFData(int type, std::int64_t from, std::int64_t to, int unit, fnd::Date date, bool resetJustify) {
    // Type 0 is mobile data and any other value Wi-Fi. Unit 1 is a day and any other value a
    // month.
    const bool wifi = type != 0, day = unit == 1;
    const char* entity = day ? (wifi ? ifdata::kJustifyDailyWiFi : ifdata::kJustifyDailyWWAN)
                             : (wifi ? ifdata::kJustifyMonthlyWiFi : ifdata::kJustifyMonthlyWWAN);
    const char* link = wifi ? "justify_wifi" : "justify_wwan";
    Row dayRow = day ? sumEntityNamed(ifdata::kSumDaily, IFUtil::sharedObject().dateByDay(date)) : nullptr;
    Row previous;
    // The earlier calibration is looked up before the new one is inserted, so that the new row
    // cannot be taken for its own predecessor. A reset skips this and starts again from no delta.
    if (!resetJustify) previous = day ? (dayRow ? dayRow->relatedObject(link) : nullptr) : monthlyJustify(type, date);
    Row j = insertNewSequencedObject(entity);
    if (!j) return;
    j->setValue(from, "from_value");
    j->setValue(to, "to_value");
    // Deltas accumulate, because the figure being corrected already contains the earlier one. With
    // 80 bytes counted and an earlier delta of 20, the figure is 100; correcting it to 150 stores
    // 50 + 20 = 70, and 80 + 70 gives 150.
    j->setValue((to - from) + (previous ? intOf(previous, "delta_value") : 0), "delta_value");
    // Monthly calibrations are not linked to a sum: monthlyJustify() finds them by date and
    // sequence. A daily one counts only through the link set next.
    if (!day) return;
    if (dayRow) dayRow->setRelatedObject(j, link);
    if (resetJustify) j->setValue(-1, "from_value");
}

void IFDataCalc::adjustIFData(int type, std::int64_t from, std::int64_t to, int unit) {
    adjustIFData(type, from, to, unit, fnd::Clock::now(), false);
    save();
}

void IFDataCalc::resetMonthlyJustify() {
    // A reset deletes nothing. It adds a newer monthly calibration with delta 0 for each type,
    // which from then on is found in place of the earlier ones.
    for (int type : {0, 1}) adjustIFData(type, 0, 0, 2, fnd::Clock::now(), true);
    save();
}

void IFDataCalc::setWWANUsage(std::int64_t wwan, std::int64_t wifi, fnd::Date date) { setWWANUsage({{date, wwan, wifi}}); }

// A day's totals are two day calibrations, from an absolute figure (from_value -1), that its
// daily sum points at; the sum is made when the day has none.
void IFDataCalc::setWWANUsage(const std::vector<IFDayTotals>& days) {
    const auto& context = managedObjectContext();
    // The empty list has to leave here, since the earliest and latest starts below are
    // dereferenced without another check.
    if (!context || days.empty()) return;
    IFUtil& util = IFUtil::sharedObject();
    std::vector<fnd::Date> starts;
    starts.reserve(days.size());
    for (const IFDayTotals& d : days) starts.push_back(util.dateByDay(d.date));
    const auto [earliest, latest] = std::minmax_element(starts.begin(), starts.end());
    // The first sum of each date, as a look-up of one date finds it.
    std::map<double, Row> sums;
    // One fetch covers the whole span from the first to the last day given, in place of a look-up
    // for each day.
    store::FetchRequest r(ifdata::kSumDaily);
    r.predicate = dateRange(*earliest, util.dateByNextDay(*latest));
    r.sortDescriptors = {{"date", true}};
    for (const Row& row : context->executeFetchRequest(r).value_or(std::vector<Row>{}))
        sums.try_emplace(dateOf(row).secondsSinceReference, row);
    const char* entities[2] = {ifdata::kJustifyDailyWWAN, ifdata::kJustifyDailyWiFi};
    // The last numbers are read once and then counted on in memory, separately for mobile and
    // Wi-Fi. If the last mobile calibration has 7, the days of this call get 8, 9 and so on.
    std::int64_t sequence[2];
    for (int type : {0, 1}) {
        Row last = lastEntityObject(entities[type]);
        sequence[type] = last ? intOf(last, "sequence") : 0;
    }
    const auto sinceBoot = std::uint32_t(util.secondsSinceBoot());
    for (std::size_t i = 0; i < days.size(); ++i) {
        // The reference points into the map, so a sum made here is found again when the list names
        // the same day twice. The later entry's calibrations then replace the links of the earlier
        // one.
        Row& sum = sums[starts[i].secondsSinceReference];
        if (!sum) {
            if (!(sum = insertNewObject(ifdata::kSumDaily))) return;
            sum->setValue(starts[i], "date");
        }
        for (int type : {0, 1}) {
            Row j = insertNewObject(entities[type]);
            if (!j) return;
            const std::int64_t bytes = type ? days[i].wifi : days[i].wwan;
            sequence[type] = sequenceAfter(sequence[type]);
            j->setValue(sequence[type], "sequence");
            j->setValue(fnd::Clock::now(), "date");
            j->setValue(sinceBoot, "sec_since_boot");
            j->setValue(-1, "from_value");
            j->setValue(bytes, "to_value");
            j->setValue(bytes, "delta_value");
            sum->setRelatedObject(j, type ? "justify_wifi" : "justify_wwan");
        }
    }
}

// Wi-Fi is calibrated by calendar month and mobile data by billing month, so the two searches
// start at different dates. The end is inclusive and lies at the given moment, which keeps out
// calibrations made after it.
IFDataCalc::Row IFDataCalc::monthlyJustify(int type, fnd::Date date) {
    IFUtil& util = IFUtil::sharedObject();
    const bool wifi = type != 0;
    fnd::Date start = wifi ? util.dateByMonth(date) : util.dateOfContractDayThisMonth(unsigned(contractDay()), date);
    return lastEntityObject(wifi ? ifdata::kJustifyMonthlyWiFi : ifdata::kJustifyMonthlyWWAN,
                            Predicate::andPredicate({Predicate::comparison("date", Op::GreaterEqual, start),
                                                     Predicate::comparison("date", Op::LessEqual, date)}));
}

// ---- totals and lists ----

std::int64_t IFDataCalc::trafficUsageThisMonth(int type) {
    fnd::Date now = fnd::Clock::now();
    const bool wifi = type != 0;
    std::int64_t total = 0;
    for (const Row& day : wifi ? summariesForMonth(now) : summariesForMonthByContractDay(now))
        total += wifi ? wifiTraffic(day) : wwanTraffic(day);
    // Only the latest monthly calibration is added, because its delta already includes those
    // before it. Daily sums of 300 and 200 with a monthly delta of -50 give 450.
    if (Row j = monthlyJustify(type, now)) total += intOf(j, "delta_value");
    return total;
}

std::int64_t IFDataCalc::trafficUsageToday(int type) {
    IFUtil& util = IFUtil::sharedObject();
    fnd::Date today = util.dateByDay(fnd::Clock::now());
    // Today of the zone the device is in now, whatever zone its traffic was booked in.
    std::int64_t total = 0;
    for (const Row& row : daySums(today, util.dateByNextDay(today)))
        total += type != 0 ? wifiTraffic(row) : wwanTraffic(row);
    return total;
}

std::int64_t IFDataCalc::trafficUsageOfWifiSinceBoot() { return wifiTraffic(sumEntityForKey(ifdata::kWifiTrafficSinceBoot)); }

std::vector<IFDataCalc::Row> IFDataCalc::summariesForMonthByContractDay(fnd::Date date) {
    IFUtil& util = IFUtil::sharedObject();
    unsigned c = unsigned(contractDay());
    fnd::Date start = util.dateOfContractDayThisMonth(c, date);
    // The end is worked out from the period's start and not from the given date, so both borders
    // belong to the same billing period.
    return daySums(start, util.dateOfContractDayNextMonth(c, start));
}

std::vector<IFDataCalc::Row> IFDataCalc::summariesForMonth(fnd::Date date) {
    std::lock_guard lock(monthLock_);
    IFUtil& util = IFUtil::sharedObject();
    fnd::Date start = util.dateByMonth(date);
    return daySums(start, util.dateByNextMonth(start));
}

std::vector<IFDataCalc::Row> IFDataCalc::summariesForDay(fnd::Date date) {
    IFUtil& util = IFUtil::sharedObject();
    const fnd::Date start = util.dateByDay(date);
    return hourSums(start, util.dateByNextDay(start));
}

// ---- sums of the present zone ----

namespace {

// Bucket::counts uses this same order. spread(), daySums() and regroupedRows() pair the two by
// index, so a change of order has to be made for both at once.
constexpr const char* kCounts[4] = {"wwan_in", "wwan_out", "wifi_in", "wifi_out"};
// Zones lie from 12 hours behind UTC to 14 ahead: a day of any zone begins less than this long
// before the same date begins in another, and an hour row lies at most an hour before its hour.
constexpr double kWidestZoneGap = 26 * 3600;
constexpr double kHour = 3600;

}  // namespace

// One day or hour of the present zone while rows are being regrouped. Lists of buckets must be in
// time order and must not overlap, because rows are placed in them by binary search.
struct IFDataCalc::Bucket {
    fnd::Date date, from, to;  // the row's date and the moments it holds
    std::int64_t counts[4] = {0, 0, 0, 0};
    // Being reached is kept apart from the counts, so that a period whose row holds 0 bytes still
    // yields a row while one without any row yields none.
    bool reached = false, wwanLocated = false, wifiLocated = false;
    std::vector<Row> justify[2];  // day calibrations, mobile and Wi-Fi

    void mark(const Row& row) {
        reached = true;
        wwanLocated = wwanLocated || row->valueForKey("has_wwan_location").asBool();
        wifiLocated = wifiLocated || row->valueForKey("has_wifi_location").asBool();
    }
};

namespace {

// Adds a row's counts, held evenly over [from, to), to the buckets that moment range reaches, each
// the part of the range it covers (as the engine spread the samples' bytes over the rows). Parts
// are differences of running totals, so a row split between buckets keeps every byte; what lies
// outside every bucket is left out.
template <class Bucket>
void spread(const IFDataCalc::Row& row, fnd::Date from, fnd::Date to, std::vector<Bucket>& buckets) {
    // An empty or reversed span becomes one second long, which keeps the division below away from
    // zero and lets the row's bytes still land somewhere.
    if (!(to > from)) to = from.adding(1);
    const double length = to.since(from);
    std::int64_t counts[4];
    for (int k = 0; k < 4; ++k) counts[k] = IFDataBase::intOf(row, kCounts[k]);
    // This finds the first bucket that ends after the row begins; a bucket ending exactly at that
    // moment holds none of it.
    auto first = std::upper_bound(buckets.begin(), buckets.end(), from, [](fnd::Date d, const Bucket& b) { return d < b.to; });
    for (auto b = first; b != buckets.end() && b->from < to; ++b) {
        const fnd::Date lo = std::max(from, b->from), hi = std::min(to, b->to);
        for (int k = 0; k < 4; ++k) {
            const std::int64_t count = counts[k];
            auto upTo = [&](fnd::Date t) {
                // For 10 bytes over an hour cut at 20 and 40 minutes, the running totals are 0, 3,
                // 6 and 10, so the parts are 3, 3 and 4. At the row's end the count itself is
                // returned, which keeps rounding from losing the last byte.
                return t < to ? std::int64_t(std::floor((long double)count * t.since(from) / length)) : count;
            };
            b->counts[k] += upTo(hi) - upTo(lo);
        }
        b->mark(row);
    }
}

}  // namespace

std::pair<fnd::Date, fnd::Date> IFDataCalc::hourSpan(const Row& hour) const {
    IFUtil& util = IFUtil::sharedObject();
    const fnd::Date date = dateOf(hour), first = util.firstMomentOfHour(date);
    // The test goes from the date to its hour's first moment and back. If that returns the same
    // date, the row was booked on an hour of the present zone and ends where the calendar's next
    // hour begins.
    if (util.dateByHour(first) == date) return {first, util.dateByNextHour(first)};
    // Booked in a zone whose hours begin at other minutes: its own hour from its date.
    return {date, date.adding(kHour)};
}

std::vector<IFDataCalc::Row> IFDataCalc::daySums(fnd::Date from, fnd::Date to) {
    IFUtil& util = IFUtil::sharedObject();
    std::vector<Row> days = entities(ifdata::kSumDaily, from.adding(-kWidestZoneGap), to);
    // When each row lies on a midnight of the present zone, the stored rows are returned
    // themselves. The early start of the fetch brought in days before the range, and these are
    // dropped first.
    if (std::all_of(days.begin(), days.end(), [&](const Row& r) { return util.dateByDay(dateOf(r)) == dateOf(r); })) {
        std::erase_if(days, [&](const Row& r) { return dateOf(r) < from; });
        return days;
    }
    // A day booked at another zone's midnight: the present zone's days take the bytes of the
    // hours they hold.
    std::vector<Bucket> buckets;
    for (fnd::Date day = from; day < to;) {
        fnd::Date next = std::min(util.dateByNextDay(day), to);
        // A next day that does not lie later would keep the loop running forever, so it ends the
        // list instead.
        if (!(next > day)) break;
        buckets.push_back({day, day, next});
        day = next;
    }
    // The hours are fetched from the same early start, because one that began before the range can
    // reach into its first day.
    std::vector<Row> hours = entities(ifdata::kSumHourly, from.adding(-kWidestZoneGap), to);
    for (const Row& hour : hours) {
        const auto [a, b] = hourSpan(hour);
        spread(hour, a, b, buckets);
    }
    for (const Row& day : days) {
        // A day row stands for the date most of its day lies on: its calibrations and place marks
        // go there, and so do its bytes when no hour row holds them (days taken over from the
        // earlier monitor).
        const fnd::Date d = dateOf(day), middle = d.adding(12 * kHour);
        auto in = std::upper_bound(buckets.begin(), buckets.end(), middle, [](fnd::Date m, const Bucket& b) { return m < b.to; });
        // Days fetched only because of the early start can have their middle outside the range,
        // and belong to none of its days.
        if (in == buckets.end() || middle < in->from) continue;
        in->mark(day);
        for (int type : {0, 1})
            if (Row j = day->relatedObject(type ? "justify_wifi" : "justify_wwan")) in->justify[type].push_back(j);
        // The hours are in date order, so the first one at or after the day's start decides. If it
        // lies within 24 hours, spread() has dealt with the bytes by hour, and adding the day's
        // counts too would count them twice.
        auto firstHour = std::lower_bound(hours.begin(), hours.end(), d, [](const Row& h, fnd::Date t) { return dateOf(h) < t; });
        if (firstHour == hours.end() || !(dateOf(*firstHour) < d.adding(24 * kHour)))
            for (int k = 0; k < 4; ++k) in->counts[k] += intOf(day, kCounts[k]);
    }
    return regroupedRows(ifdata::kSumDaily, buckets);
}

std::vector<IFDataCalc::Row> IFDataCalc::hourSums(fnd::Date start, fnd::Date next) {
    IFUtil& util = IFUtil::sharedObject();
    // The fetch starts two hours early, because a row's date can lie before the first moment of
    // the hour it stands for.
    std::vector<Row> rows = entities(ifdata::kSumHourly, start.adding(-2 * kHour), next);
    // Zones that differ by whole hours pass this test, since their hours begin at the same
    // moments. Rows from a zone half an hour off fail it and lead to the regrouping below.
    const bool ours = std::all_of(rows.begin(), rows.end(), [&](const Row& r) {
        return util.dateByHour(util.firstMomentOfHour(dateOf(r))) == dateOf(r);
    });
    if (ours) {
        // A row belongs to the day its hour begins in, which for a row dated before its hour's
        // first moment (the clock jumped into the hour) can be the day after its date's.
        std::erase_if(rows, [&](const Row& row) {
            const fnd::Date first = util.firstMomentOfHour(dateOf(row));
            return first < start || !(first < next);
        });
        return rows;
    }
    // An hour booked in a zone whose hours begin at other minutes (or whose day begins at another
    // hour): the present zone's hours of the day take the bytes of the moments they hold, a booked
    // hour's bytes taken as spread evenly over it, as the engine spreads a sample's bytes.
    std::vector<Bucket> buckets;
    for (fnd::Date at = start; at < next;) {
        fnd::Date end = util.dateByNextHour(at);
        // If the calendar gives no later hour, a plain 3600 seconds keeps the loop moving. The
        // next line then cuts the last hour at the end of the day.
        if (!(end > at)) end = at.adding(kHour);
        end = std::min(end, next);
        buckets.push_back({util.dateByHour(at), at, end});
        at = end;
    }
    for (const Row& row : rows) {
        const auto [a, b] = hourSpan(row);
        spread(row, a, b, buckets);
    }
    return regroupedRows(ifdata::kSumHourly, buckets);
}

std::vector<IFDataCalc::Row> IFDataCalc::regroupedRows(const char* entity, std::vector<Bucket>& buckets) {
    // The regrouped rows live in a new context of their own, so the main context's save() does not
    // write them beside the stored sums. The member keeps that context after the return.
    regrouped_ = IFDataStorage::newManagedObjectContext();
    std::vector<Row> out;
    for (Bucket& b : buckets) {
        if (!b.reached) continue;
        Row row = regrouped_->insertNewObject(entity);
        // A failed insertion gives up the whole list, so callers never get one with some periods
        // left out.
        if (!row) return {};
        row->setValue(b.date, "date");
        for (int k = 0; k < 4; ++k) row->setValue(b.counts[k], kCounts[k]);
        row->setValue(b.wwanLocated, "has_wwan_location");
        row->setValue(b.wifiLocated, "has_wifi_location");
        for (int type : {0, 1}) {
            std::vector<Row>& found = b.justify[type];
            if (found.empty()) continue;
            // Days of two zones on one date each keep their own calibration: the date takes
            // both deltas, and the newest one's other figures.
            const Row& newest = *std::max_element(found.begin(), found.end(), [](const Row& x, const Row& y) {
                return intOf(x, "sequence") < intOf(y, "sequence");
            });
            // The calibration is copied because its delta is about to be replaced by the sum of
            // all those found, which must not reach the stored one. Deltas of 30 and -10 give the
            // copy 20.
            Row copy = regrouped_->insertNewObject(newest->entity().name());
            if (!copy) return {};
            for (const char* key : {"sequence", "date", "sec_since_boot", "from_value", "to_value"})
                copy->setValue(newest->valueForKey(key), key);
            std::int64_t delta = 0;
            for (const Row& j : found) delta += intOf(j, "delta_value");
            copy->setValue(delta, "delta_value");
            row->setRelatedObject(copy, type ? "justify_wifi" : "justify_wwan");
        }
        out.push_back(row);
    }
    return out;
}

// ---- places ----

std::vector<TrafficAtLocation> IFDataCalc::locationSummariesForDay(fnd::Date date, int type) {
    IFUtil& util = IFUtil::sharedObject();
    fnd::Date start = util.dateByDay(date);
    return summarizeLocationFrom(start, util.dateByNextDay(start), type);
}

std::vector<TrafficAtLocation> IFDataCalc::locationSummariesForHour(fnd::Date date, int type) {
    IFUtil& util = IFUtil::sharedObject();
    fnd::Date start = util.dateByHour(date);
    return summarizeLocationFrom(start, util.dateByNextHour(start), type);
}

// Gives the moment from which a sample's bytes were counted. That is the date of the sample
// numbered one lower if both belong to the same boot, otherwise the date of the sample's own boot
// record, and nothing when it has none.
std::optional<fnd::Date> IFDataCalc::previousMoment(const Row& sample) {
    Row boot = sample->relatedObject("boot");
    const auto& context = managedObjectContext();
    store::FetchRequest r(ifdata::kHistoryPrimary);
    r.predicate = Predicate::comparison("sequence", Op::Equal, intOf(sample, "sequence") - 1);
    r.fetchLimit = 1;
    auto found = context ? context->executeFetchRequest(r) : std::nullopt;
    if (found && !found->empty()) {
        Row before = found->front()->relatedObject("boot");
        if (boot && before && before->objectID() == boot->objectID()) return dateOf(found->front());
    }
    if (boot) return dateOf(boot);
    return std::nullopt;
}

std::vector<TrafficAtLocation> IFDataCalc::summarizeLocationFrom(fnd::Date from, fnd::Date to, int type) {
    const auto& context = managedObjectContext();
    if (!context) return {};
    const bool wifi = type != 0;
    auto bytesOf = [&](const Row& s) {
        return wifi ? intOf(s, "wifi_in_increment") + intOf(s, "wifi_out_increment")
                    : intOf(s, "wwan_in_increment") + intOf(s, "wwan_out_increment");
    };
    // A null latitude marks a sample without a place; longitude is not checked separately.
    auto located = [](const Row& s) { return !s->valueForKey("latitude").isNull(); };

    store::FetchRequest r(ifdata::kHistoryPrimary);
    r.predicate = dateRange(from, to);
    r.sortDescriptors = {{"sequence", true}};
    std::vector<Row> window = context->executeFetchRequest(r).value_or(std::vector<Row>{});
    const std::size_t n = window.size();

    // The first sample's bytes fell partly before the window: only that part counts.
    std::int64_t lead = 0;
    if (n > 0) {
        const Row& first = window[0];
        std::int64_t b = bytesOf(first);
        auto moment = b > 0 ? previousMoment(first) : std::nullopt;
        if (moment) {
            // The bytes are taken as spread evenly over the time since the previous moment. If
            // that lies 30 minutes before the window and the sample 10 minutes inside it, 400
            // bytes leave 400 * 10 / 40 = 100.
            double span = dateOf(first).since(*moment), part = dateOf(first).since(from);
            if (span > 0 && part > 0 && part < span) lead = std::int64_t(double(b) * part / span);
        }
    }
    // The next sample after the window may carry bytes that fell inside it.
    std::int64_t trail = 0;
    store::FetchRequest next(ifdata::kHistoryPrimary);
    // The search for the following sample goes no further than an hour past the window.
    next.predicate = dateRange(to, to.adding(3600));
    next.sortDescriptors = {{"sequence", true}};
    next.fetchLimit = 1;
    auto after = context->executeFetchRequest(next);
    Row trailing = after && !after->empty() ? after->front() : nullptr;
    if (trailing && located(trailing)) {
        std::int64_t b = bytesOf(trailing);
        auto moment = b > 0 ? previousMoment(trailing) : std::nullopt;
        if (moment) {
            double span = dateOf(trailing).since(*moment);
            // If the previous moment lies before the window, the sample's time spans all of it and
            // the window's full length counts. Otherwise, with 45 minutes before the window's end
            // and 15 after it, 600 bytes give 450.
            double inside = *moment > from ? to.since(*moment) : to.since(from);
            if (span > 0 && inside > 0) trail = std::int64_t(double(b) * inside / span);
        }
    }

    auto near = [](const TrafficAtLocation& a, const TrafficAtLocation& b) {
        return dev::Location(a.latitude, a.longitude).distanceFromLocation(dev::Location(b.latitude, b.longitude)) <= 100;
    };
    std::vector<TrafficAtLocation> places;
    // The loop runs one position past the window's samples to take in the trailing one, which
    // counts only with its share.
    for (std::size_t pos = 0; pos <= n; ++pos) {
        Row s = pos < n ? window[pos] : (trail > 0 ? trailing : nullptr);
        if (!s || !located(s)) continue;
        std::int64_t bytes = pos == 0 ? lead : pos == n ? trail : bytesOf(s);
        if (bytes <= 0) continue;
        TrafficAtLocation here{bytes, s->valueForKey("latitude").asDouble(), s->valueForKey("longitude").asDouble()};
        // Samples in a row within 100 metres of the last place add to it, and the place keeps the
        // coordinates of its first sample.
        if (!places.empty() && near(places.back(), here)) places.back().bytes += bytes;
        else places.push_back(here);
    }
    for (double TrafficAtLocation::*key : {&TrafficAtLocation::latitude, &TrafficAtLocation::longitude}) {
        if (places.size() <= 2) break;
        // Sorting brings together places visited at different times, first by latitude and then by
        // longitude. A sorted list no longer shows the order of the visits.
        std::stable_sort(places.begin(), places.end(), [key](const auto& a, const auto& b) { return a.*key < b.*key; });
        // Going from the end, each merge removes the later of two neighbours, so the positions
        // still to be visited do not shift.
        for (std::size_t k = places.size(); k >= 2; --k) {
            if (!near(places[k - 1], places[k - 2])) continue;
            places[k - 2].bytes += places[k - 1].bytes;
            places.erase(places.begin() + long(k - 1));
        }
    }
    return places;
}

void IFDataCalc::setLocationFlag(bool flag, fnd::Date date, int unit, int type) {
    IFUtil& util = IFUtil::sharedObject();
    std::vector<Row> rows;
    // Unit 1 marks a daily sum and unit 0 an hourly one; any other unit finds no rows and changes
    // nothing.
    if (unit == 1) {
        fnd::Date start = util.dateByDay(date);
        rows = entities(ifdata::kSumDaily, start, util.dateByNextDay(start));
    } else if (unit == 0) {
        fnd::Date start = util.dateByHour(date);
        rows = entities(ifdata::kSumHourly, start, util.dateByNextHour(start));
    }
    // The flag is set only when exactly one sum matches. None is made for a period without
    // traffic, and nothing is saved then.
    if (rows.size() != 1) return;
    rows[0]->setValue(flag, type != 0 ? "has_wifi_location" : "has_wwan_location");
    save();
}

void IFDataCalc::clearLocationPrivacy() {
    const auto& context = managedObjectContext();
    if (!context) return;
    store::FetchRequest samples(ifdata::kHistoryPrimary);
    // Comparing with an empty value selects the samples that have a latitude. They lose both
    // coordinates but keep their byte counts, so they merely drop out of the place lists.
    samples.predicate = Predicate::comparison("latitude", Op::NotEqual, fnd::Value());
    for (const Row& s : context->executeFetchRequest(samples).value_or(std::vector<Row>{})) {
        s->setValue(fnd::Value(), "latitude");
        s->setValue(fnd::Value(), "longitude");
    }
    for (const char* entity : {ifdata::kSumDaily, ifdata::kSumHourly}) {
        store::FetchRequest marked(entity);
        // Either mark is enough to select a sum, and both are then cleared, so the day and hour
        // rows no longer point to places that are gone.
        marked.predicate = Predicate::orPredicate({Predicate::comparison("has_wwan_location", Op::Equal, true),
                                                   Predicate::comparison("has_wifi_location", Op::Equal, true)});
        for (const Row& row : context->executeFetchRequest(marked).value_or(std::vector<Row>{})) {
            row->setValue(false, "has_wifi_location");
            row->setValue(false, "has_wwan_location");
        }
    }
    // A single save covers samples and sums together, and the delegate is notified once.
    save();
}
