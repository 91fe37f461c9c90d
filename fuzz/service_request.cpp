// The loopback services' request decoders (queries and bodies the app sends): the first byte picks
// one (modulo 12), the rest is the request.
#include "Account/AccountService.h"
#include "Backup/BackupService.h"
#include "BlockList/BlockListService.h"
#include "Carrier/CarrierQueryService.h"
#include "PrizeDraw/PrizeDrawService.h"
#include "Statistics/StatisticsService.h"
#include "Update/UpdateService.h"
#include "UrlSafety/UrlSafetyService.h"
#include "fuzz/FuzzTarget.h"

HALVERN_FUZZ_TARGET(service_request) {
    if (size == 0) return 0;
    const std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);
    switch (data[0] % 12) {
        case 0: svc::CarrierQueryService::decode(text); break;
        case 1: svc::CarrierQueryService::decodeComponent(text); break;
        case 2: svc::BlockListService::decode(text); break;
        case 3: svc::StatisticsService::decode(text); break;
        case 4: svc::UpdateService::decodeRegister(text); break;
        case 5: svc::PrizeDrawService::decode(text); break;
        case 6: svc::AccountService::decode(text); break;
        case 7: svc::AccountService::decipherField(text); break;
        case 8: {
            // A path up to the first blank, then the raw "parae".
            const auto blank = text.find(' ');
            if (blank != std::string_view::npos) svc::BackupService::decode(text.substr(0, blank), text.substr(blank + 1));
            break;
        }
        case 9: svc::BackupService::readBody(text); break;
        case 10: svc::UrlSafetyService::parseMultipart(text, "B"); break;
        default: svc::UpdateService::decodeCheckUpdate(text); break;
    }
    return 0;
}
