/*
 * Reads rows by attribute name for the traffic workers. Both public totals go through one helper,
 * which is given the names of the two counters and of the calibration link.
 */
#include "NetworkTraffic/IFDataBase.h"

#include "Store/ManagedObject.h"
#include "Store/ManagedObjectModel.h"

bool IFDataBase::isSum(const Row& row) {
    const store::EntityDescription* sum = row->entity().model()->entityNamed("SUM");
    return sum && row->entity().isKindOfEntity(sum);
}

fnd::Date IFDataBase::dateOf(const Row& row) { return row->valueForKey("date").asDate(); }
std::int64_t IFDataBase::intOf(const Row& row, const char* key) { return row->valueForKey(key).asInt(); }

namespace {
std::int64_t traffic(const IFDataBase::Row& row, const char* in, const char* out, const char* justify) {
    if (!row) return 0;
    std::int64_t bytes = IFDataBase::intOf(row, in) + IFDataBase::intOf(row, out);
    // Only sums are asked for a calibration. With 300 in, 200 out and a delta of -50 the result is
    // 450; without a linked calibration it is 500.
    if (IFDataBase::isSum(row))
        if (IFDataBase::Row j = row->relatedObject(justify)) bytes += IFDataBase::intOf(j, "delta_value");
    return bytes;
}
}  // namespace

std::int64_t IFDataBase::wwanTraffic(const Row& row) { return traffic(row, "wwan_in", "wwan_out", "justify_wwan"); }
std::int64_t IFDataBase::wifiTraffic(const Row& row) { return traffic(row, "wifi_in", "wifi_out", "justify_wifi"); }
