#pragma once
// Loopback stand-in of the registration and update-check service. It decodes each request body
// field by field and refuses (status 400) a body that is short, long or garbled.
#include <array>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Kit/LoopbackService.h"

namespace svc {

struct UpdateHeader {
    std::int32_t header = 0, userID = 0, verification = 0, uiType = 0, channel = 0;
    std::string imei, softwareVersion, machineType;
};

struct RegisterRequest {
    UpdateHeader header;
    std::string modal, imei;
    std::array<std::uint8_t, 4> userState{};
    std::int32_t timeFromInstall = 0;
    std::string error;
};

struct CheckUpdateRequest {
    UpdateHeader header;
    std::uint8_t connectType = 0, isActivationUpdate = 0;
    std::vector<std::string> software;
    std::vector<std::pair<std::uint8_t, std::int32_t>> databases;  // dbid, stamp
};

class UpdateService : public LoopbackService {
public:
    UpdateService();
    ~UpdateService() override;

    std::string registerURL() const;
    std::string checkUpdateURL() const;

    // Register answers code 200 with a new user id unless set otherwise.
    void setRegisterReply(std::int32_t code, std::int32_t userID, std::int32_t registerCode = 0);
    // The raw CheckUpdate reply (default: code 200, no software, no database update).
    void setCheckUpdateReply(std::string bytes);

    std::vector<RegisterRequest> registrations() const;
    std::vector<CheckUpdateRequest> checks() const;
    std::size_t refusedCount() const;

    static std::optional<RegisterRequest> decodeRegister(std::string_view body);
    static std::optional<CheckUpdateRequest> decodeCheckUpdate(std::string_view body);

private:
    mutable std::mutex mutex_;
    std::int32_t registerCode_ = 200, userID_ = 1001, registerRegisterCode_ = 0;
    std::string checkReply_;
    std::vector<RegisterRequest> registrations_;
    std::vector<CheckUpdateRequest> checks_;
    std::size_t refused_ = 0;
};

}  // namespace svc
