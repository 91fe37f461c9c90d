#pragma once
// Loopback stand-in of the push-token registry: POST /intf/RegDeviceAction?Token=<id> with the
// DES-enciphered parameter text as body. It deciphers the body with the shared key, checks the
// token id against the cipher bytes and answers "ok"; anything else gets status 400.
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Kit/LoopbackService.h"

namespace svc {

struct PushTokenRecord {
    std::string deviceToken, product, model, osVersion, appVersion, language;
    std::string tokenId;
};

class PushTokenService : public LoopbackService {
public:
    explicit PushTokenService(std::string desKey);
    ~PushTokenService() override;

    void setReplyText(std::string text);
    std::vector<PushTokenRecord> registrations() const;
    std::size_t refusedCount() const;

    std::optional<PushTokenRecord> decode(std::string_view rawQuery, std::string_view body) const;

private:
    std::string key_;
    mutable std::mutex mutex_;
    std::string reply_ = "ok";
    std::vector<PushTokenRecord> registrations_;
    std::size_t refused_ = 0;
};

}  // namespace svc
