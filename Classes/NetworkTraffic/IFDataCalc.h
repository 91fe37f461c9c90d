#pragma once
// The traffic store worker: the store primitives, taking counter samples and spreading their bytes
// over hourly and daily sums, calibrations, usage totals and per-place summaries. One worker is
// used from one thread (the writer on its queue, the reader on the main thread); each has its own
// context, so a reader sees what the writer saved once it takes a fresh context.
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "NetworkTraffic/IFDataBase.h"
#include "NetworkTraffic/IFDataInterfaces.h"
#include "NetworkTraffic/IFUtil.h"

namespace store {
class Context;
class Predicate;
}

class IFDataCalc : public IFDataBase, public IFDataCalcInterface {
public:
    using Row = IFDataBase::Row;
    using PredicatePtr = std::shared_ptr<const store::Predicate>;

    // Takes a fresh context and finds or makes the record of the running boot.
    IFDataCalc();

    const Row& boot() const { return boot_; }
    const std::vector<Row>& dataToBeLocatedLater() const { return dataToBeLocatedLater_; }

    // ---- store primitives ----
    // The row of the entity (with the condition, if any) with the highest sequence; null for none.
    Row lastEntityObject(const std::string& entity, PredicatePtr predicate = nullptr);
    // Rows with from <= date < to in ascending date order; duplicate sums of one date are merged
    // into the first and deleted (the deletion goes out with the context's next save).
    std::vector<Row> entities(const std::string& entity, fnd::Date from, fnd::Date to);
    void mergeSum(const Row& duplicate, const Row& kept);
    Row insertNewObject(const std::string& entity);
    // A new row with sequence (the entity's highest plus 1), date (now) and seconds since boot, as
    // far as the entity has them.
    Row insertNewSequencedObject(const std::string& entity);
    // The sum row of exactly that date, or a new one with it.
    Row sumEntityNamed(const std::string& entity, fnd::Date date);
    Row sumEntityForKey(const std::string& key);
    // Saves the context; on success the delegate hears onIFDataChanged.
    bool save() override;
    // A row that belongs to no context and is never saved.
    Row createTemporaryEntity(const std::string& entity);

    // ---- sampling ----
    void recordTrafficAtCurrentLocation(const dev::Location* location, bool locateLater) override;
    void checkBootRecord();
    // The counter arithmetic of one interface, previous (pI, pO) to current (cI, cO), each counter
    // judged on its own: a rise or a wrap is the forward difference; a counter that went back by
    // more than a wrap could explain started again, and its current value counts whole.
    static void calcAndAdjustIBytes(std::uint32_t pI, std::uint32_t pO, std::uint32_t cI, std::uint32_t cO,
                                    std::uint32_t* dI, std::uint32_t* dO);
    static void getIBytes(std::uint32_t* in, std::uint32_t* out, const Row& sample, int type);
    static void setIBytesIncr(std::uint64_t in, std::uint64_t out, const Row& sample, int type);
    void resetWifiSumSinceBoot();
    void recordWifiSumSinceBoot(const Row& sample);
    // Spreads the new sample's increments over the daily and the hourly sums, from the previous
    // sample (or the boot moment) to the new one, each bucket by its real length.
    void recordSumFrom(const Row& previous, const Row& sample);
    void recordSum(const Row& sample, fnd::Date from, fnd::Date to, int type);
    bool isDateOK() const;

    // ---- calibration ----
    void adjustIFData(int type, std::int64_t from, std::int64_t to, int unit) override;
    void adjustIFData(int type, std::int64_t from, std::int64_t to, int unit, fnd::Date date, bool resetJustify);
    void resetMonthlyJustify() override;
    void setWWANUsage(std::int64_t wwan, std::int64_t wifi, fnd::Date date) override;
    // Each day as the one-day form takes it (in order, a later day of the same date winning),
    // with the store asked three times in all rather than four times a day.
    void setWWANUsage(const std::vector<IFDayTotals>& days);
    Row monthlyJustify(int type, fnd::Date date);

    // ---- totals and lists ----
    // Days and hours of the zone the device is in now. After a move between zones the lists hold
    // rows made for that zone, outside the store: they are read, never changed, and keep their
    // calibration links only until the next list is asked for.
    std::int64_t trafficUsageThisMonth(int type) override;
    std::int64_t trafficUsageToday(int type) override;
    std::int64_t trafficUsageOfWifiSinceBoot() override;
    std::vector<Row> summariesForMonthByContractDay(fnd::Date date) override;
    std::vector<Row> summariesForMonth(fnd::Date date) override;
    std::vector<Row> summariesForDay(fnd::Date date) override;

    // ---- places ----
    std::vector<TrafficAtLocation> locationSummariesForDay(fnd::Date date, int type) override;
    std::vector<TrafficAtLocation> locationSummariesForHour(fnd::Date date, int type) override;
    std::vector<TrafficAtLocation> summarizeLocationFrom(fnd::Date from, fnd::Date to, int type);
    void setLocationFlag(bool flag, fnd::Date date, int unit, int type) override;
    void clearLocationPrivacy() override;

    // Bytes of one bucket: wwan_in, wwan_out, wifi_in, wifi_out.
    struct Shares {
        std::int64_t bytes[4] = {0, 0, 0, 0};
    };
    void addTraffic(const Row& sample, const Row& sum, double bucketLength, double fraction, const Shares& shares);

private:
    // The last counter reading of each interface, by name.
    using InterfaceRows = std::map<std::string, Row>;
    // What the store keeps of earlier samples: each interface's last reading, and the last sample
    // of each kind (0 mobile, 1 Wi-Fi) when there is one.
    struct KeptReadings {
        InterfaceRows interfaces;
        Row lastSample[2];
    };
    // Fills the sample's increments of one type by differencing each interface against its last
    // reading; `rows` is null when those readings belong to another boot.
    void recordIncrement(const Row& sample, int type, const std::vector<IFUtil::InterfaceCounters>& readings,
                         const InterfaceRows* rows, const Row& lastOfKind);
    KeptReadings keptReadings();
    void keepLastSamples(const Row& sample, KeptReadings& kept);
    // Keeps each interface's reading for the next sample; an interface missing from the readings is
    // forgotten, so that when it comes back (its counters started again) all its bytes are new.
    void keepInterfaceReadings(const std::vector<IFUtil::InterfaceCounters>& readings, InterfaceRows& rows,
                               fnd::Date when);
    std::optional<fnd::Date> previousMoment(const Row& sample);
    int contractDay() const;

    // The day sums of the days of the device's present zone from `from` up to `to` (both day
    // starts), and the hour sums of one of its days. Rows are booked in the zone the device had
    // when it recorded; while every row in reach was booked in a zone whose days (or hours) are
    // the present zone's, the stored rows are handed back as they are. Otherwise the sums are
    // worked out afresh for the present zone's days and hours (regroup).
    std::vector<Row> daySums(fnd::Date from, fnd::Date to);
    std::vector<Row> hourSums(fnd::Date start, fnd::Date next);
    struct Bucket;
    // Rows made for the present zone, one per bucket that any stored row reaches, in a context of
    // their own that is never saved (each regrouping replaces the last one's).
    std::vector<Row> regroupedRows(const char* entity, std::vector<Bucket>& buckets);
    // The moments a stored hour row holds: its own hour where the present zone has it, else the
    // hour from its date.
    std::pair<fnd::Date, fnd::Date> hourSpan(const Row& hour) const;
    std::shared_ptr<store::Context> regrouped_;

    Row boot_;
    std::vector<Row> dataToBeLocatedLater_;
    std::mutex monthLock_;
};
