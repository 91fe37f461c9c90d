// Every reply decoder of the update service: the first byte picks one, the rest is the reply.
#include "AppShell/Db.h"
#include "AppShell/ServiceResponse.h"
#include "AppShell/SysUpdateInfo.h"
#include "fuzz/FuzzTarget.h"

namespace {
template <typename R>
void record(const fnd::Data& d) {
    std::size_t used = 0;
    auto r = R::parseData(d, 0, &used);
    if (used > d.size()) __builtin_trap();  // a record never claims more than the reply holds
    (void)r;
}
}  // namespace

HALVERN_FUZZ_TARGET(service_reply) {
    if (size == 0) return 0;
    const fnd::Data d(data + 1, data + size);
    switch (data[0] % 15) {
        case 0: RegisterResponse::parseData(d); break;
        case 1: CheckUpdateResponse::parseData(d); break;
        case 2: SysUpdateResponse::parseData(d); break;
        case 3: GetUrlResponse::parseData(d); break;
        case 4: DbNotifyResponse::parseData(d); break;
        case 5: DbUpdateResponse::parseData(d); break;
        case 6: DbUpdateResponseV8::parseData(d); break;
        case 7: record<SysUpdateInfo>(d); break;
        case 8: record<SoftwareUpdateInfo>(d); break;
        case 9: record<DbSoftwareInfo>(d); break;
        case 10: record<DbNumberDb>(d); break;
        case 11: record<DbBlessingMessage>(d); break;
        case 12: record<DbMaliciousPlugin>(d); break;
        case 13: record<DbKeyword>(d); break;
        default: ServiceResponse::parseData(d); break;
    }
    return 0;
}
