#pragma once
// Update records inside the service's replies.
#include <cstdint>
#include <memory>
#include <string>

#include "AppShell/NetworkServiceUtil.h"

class SysUpdateInfo {
public:
    virtual ~SysUpdateInfo() = default;
    std::string name;
    std::string url;
    std::string version;
    std::int32_t size = 0;
    bool essential = false;  // the wire's int is 0 for an essential update

    static std::shared_ptr<SysUpdateInfo> parseData(ReplyBytes bytes, std::size_t offset, std::size_t* usedBytes);

protected:
    bool parseFields(ReplyBytes bytes, std::size_t offset, std::size_t* usedBytes);
};

class SoftwareUpdateInfo : public SysUpdateInfo {
public:
    std::string description;
    static std::shared_ptr<SoftwareUpdateInfo> parseData(ReplyBytes bytes, std::size_t offset,
                                                         std::size_t* usedBytes);
};
