#pragma once
// Replies of the update service. Each starts with an int code; only a code of 200 has the rest
// decoded. parseData gives null for a reply that is truncated, oversized or garbled.
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "AppShell/NetworkServiceUtil.h"
#include "Foundation/Value.h"

class Db;
class SysUpdateInfo;
class SoftwareUpdateInfo;

class ServiceResponse {
public:
    virtual ~ServiceResponse() = default;
    std::int32_t code = 0;
    // The base class decodes nothing.
    static std::shared_ptr<ServiceResponse> parseData(const fnd::Data& data);
};

class RegisterResponse : public ServiceResponse {
public:
    std::int32_t userID = 0;
    std::int32_t registerCode = 0;
    static std::shared_ptr<RegisterResponse> parseData(const fnd::Data& data);
};

class CheckUpdateResponse : public ServiceResponse {
public:
    std::vector<std::shared_ptr<SoftwareUpdateInfo>> softwareUpdates;
    std::uint8_t dbUpdateCount = 0;
    std::string dbUpdateDescription;
    static std::shared_ptr<CheckUpdateResponse> parseData(const fnd::Data& data);
};

class SysUpdateResponse : public ServiceResponse {
public:
    std::optional<std::int32_t> nextUpdateTime;  // read from the wire but never kept
    std::vector<std::shared_ptr<SysUpdateInfo>> updateInfos;
    static std::shared_ptr<SysUpdateResponse> parseData(const fnd::Data& data);
};

class GetUrlResponse : public ServiceResponse {
public:
    std::string url;
    static std::shared_ptr<GetUrlResponse> parseData(const fnd::Data& data);
};

// The one reply without a code field.
class DbNotifyResponse : public ServiceResponse {
public:
    std::int32_t sessionID = 0;
    std::uint8_t type = 0;
    static std::shared_ptr<DbNotifyResponse> parseData(const fnd::Data& data);
};

class DbUpdateResponseV8 : public ServiceResponse {
public:
    static constexpr std::size_t kMaxDbs = 128;
    std::int64_t sessionId = 0;
    std::uint8_t dbCount = 0;
    std::array<std::int32_t, kMaxDbs> dbTypes{};
    std::vector<std::shared_ptr<Db>> dbs;
    fnd::Data data;  // the block of the last database
    // More than kMaxDbs databases is refused.
    static std::shared_ptr<DbUpdateResponseV8> parseData(const fnd::Data& data);
};

// The older single-database form; it decodes into a DbUpdateResponseV8.
class DbUpdateResponse : public ServiceResponse {
public:
    static std::shared_ptr<DbUpdateResponseV8> parseData(const fnd::Data& data);
};
