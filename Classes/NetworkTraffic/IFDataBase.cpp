#include "NetworkTraffic/IFDataBase.h"

#include "Store/ManagedObject.h"
#include "Store/ManagedObjectModel.h"

namespace {
std::int64_t traffic(const IFDataBase::Row& row, const char* in, const char* out, const char* justify) {
    if (!row) return 0;
    std::int64_t bytes = row->valueForKey(in).asInt() + row->valueForKey(out).asInt();
    const store::EntityDescription* sum = row->entity().model()->entityNamed("SUM");
    if (sum && row->entity().isKindOfEntity(sum))
        if (IFDataBase::Row j = row->relatedObject(justify)) bytes += j->valueForKey("delta_value").asInt();
    return bytes;
}
}  // namespace

std::int64_t IFDataBase::wwanTraffic(const Row& row) { return traffic(row, "wwan_in", "wwan_out", "justify_wwan"); }
std::int64_t IFDataBase::wifiTraffic(const Row& row) { return traffic(row, "wifi_in", "wifi_out", "justify_wifi"); }
