#pragma once
// Software items a CheckUpdate request can list (the app sends none).
#include <cstdint>
#include <string>

#include "Foundation/Value.h"

class CheckUpdateSoftwareInfo {
public:
    virtual ~CheckUpdateSoftwareInfo() = default;
    std::int32_t pkgUid = 0;
    std::string version;
    std::string vendor;
    std::string pkgName;
    virtual void write(fnd::Data& buffer) const;
};

// Writes the name before the vendor, the reverse of the base class.
class CheckUpdateKnownSoftwareInfo : public CheckUpdateSoftwareInfo {
public:
    std::string timestamp;
    std::int32_t safeLevel = 0;
    void write(fnd::Data& buffer) const override;
};
