#pragma once
// Loopback stand-in of the usage-statistics service: GET /index.php?para=<Base64>, where the
// Base64 text stands in the query unescaped. It decodes the raw query (a "+" stays a "+") and
// parses the counter text ("Action=log") or the app advisor's download ping ("Action=rera");
// anything else gets status 400 and is counted as refused.
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "Kit/LoopbackService.h"

namespace svc {

struct StatisticsUpload {
    std::string imei;
    std::int32_t uiVersion = 0;
    std::string appVersion;
    std::vector<std::pair<std::int32_t, std::int32_t>> entries;  // event id, count, in the order sent
    std::string osVersion;
    std::string text;  // the decoded parameter text
};

// A download ping of the app advisor: which application the user went to download.
struct DownloadPing {
    std::string imei;
    std::int32_t uiVersion = 0;
    std::int32_t channel = 0;
    std::string appVersion;
    std::int32_t appId = 0;
    std::string text;
};

class StatisticsService : public LoopbackService {
public:
    StatisticsService();
    ~StatisticsService() override;

    // The body answered to a well-formed upload ("ok" unless set).
    void setReplyText(std::string text);
    std::vector<StatisticsUpload> uploads() const;
    std::vector<DownloadPing> downloadPings() const;
    std::size_t refusedCount() const;

    static std::optional<StatisticsUpload> decode(std::string_view rawPara);
    static std::optional<DownloadPing> decodePing(std::string_view rawPara);

private:
    mutable std::mutex mutex_;
    std::string reply_ = "ok";
    std::vector<StatisticsUpload> uploads_;
    std::vector<DownloadPing> pings_;
    std::size_t refused_ = 0;
};

}  // namespace svc
