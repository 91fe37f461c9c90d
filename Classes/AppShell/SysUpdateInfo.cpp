#include "AppShell/SysUpdateInfo.h"

#include "AppShell/ServiceReader.h"

bool SysUpdateInfo::parseFields(ReplyBytes bytes, std::size_t offset, std::size_t* usedBytes) {
    ServiceReader in(bytes, offset);
    name = in.string();
    url = in.string();
    version = in.string();
    size = in.int32();
    essential = in.int32() == 0;
    if (usedBytes) *usedBytes = in.ok() ? in.consumed() : 0;
    return in.ok();
}

std::shared_ptr<SysUpdateInfo> SysUpdateInfo::parseData(ReplyBytes bytes, std::size_t offset, std::size_t* usedBytes) {
    auto r = std::make_shared<SysUpdateInfo>();
    return r->parseFields(bytes, offset, usedBytes) ? r : nullptr;
}

std::shared_ptr<SoftwareUpdateInfo> SoftwareUpdateInfo::parseData(ReplyBytes bytes, std::size_t offset,
                                                                  std::size_t* usedBytes) {
    auto r = std::make_shared<SoftwareUpdateInfo>();
    std::size_t base = 0;
    if (!r->parseFields(bytes, offset, &base)) {
        if (usedBytes) *usedBytes = 0;
        return nullptr;
    }
    ServiceReader in(bytes, offset + base);
    r->description = in.string();
    if (usedBytes) *usedBytes = in.ok() ? base + in.consumed() : 0;
    return in.ok() ? r : nullptr;
}
