#pragma once
// Loopback stand-in of the carrier query server: GET /querysms.php?operator=&brand=&province=&city=
// answers {"traffic_code":...,"traffic_number":...} from a table of carriers, brands and provinces,
// "NULL" in both for a region it knows no code for. Each parameter must be escaped exactly as
// UTF-8 (%XX in upper case for every byte that is not a letter, digit, "-", ".", "_" or "~"), the carrier and
// brand must be known and the city must repeat the province; anything else is refused with 400.
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "Kit/LoopbackService.h"

namespace svc {

struct CarrierQuery {
    std::string carrier, brand, province, city;
};

class CarrierQueryService : public LoopbackService {
public:
    struct Code {
        std::string code, number;
    };

    // The table knows every province of the app's three lists in `resources` (YD_code.plist for
    // 中国移动, LT_code.plist for 中国联通, DX_code.plist for 中国电信), with each carrier's own
    // code and number, except 西藏 for 中国电信.
    explicit CarrierQueryService(const std::string& resources = HALVERN_RESOURCES_DIR);
    ~CarrierQueryService() override;

    void setCode(const std::string& carrier, const std::string& brand, const std::string& province, Code code);
    void forget(const std::string& carrier, const std::string& brand, const std::string& province);
    std::vector<CarrierQuery> queries() const;
    std::size_t refusedCount() const;

    // The parameters of a raw query, each decoded strictly; none when one is missing, repeated,
    // wrongly escaped or not UTF-8.
    static std::optional<CarrierQuery> decode(std::string_view rawQuery);
    // One parameter value: UTF-8 text in exactly the escaped form above.
    static std::optional<std::string> decodeComponent(std::string_view raw);

private:
    using Key = std::tuple<std::string, std::string, std::string>;
    mutable std::mutex mutex_;
    std::map<std::pair<std::string, std::string>, Code> brands_;  // (carrier, brand) -> default
    std::map<Key, std::optional<Code>> table_;                    // a null entry: known to have none
    std::vector<CarrierQuery> queries_;
    std::size_t refused_ = 0;
};

}  // namespace svc
