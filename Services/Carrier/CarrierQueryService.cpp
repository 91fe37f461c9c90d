#include "Carrier/CarrierQueryService.h"

#include <nlohmann/json.hpp>

#include "Foundation/PropertyList.h"
#include "Foundation/Text.h"
#include "Net/URLEscape.h"

namespace svc {

namespace {

struct Carrier {
    const char* name;
    const char* list;
    std::vector<const char*> brands;
    const char* code;
    const char* number;
};

const std::vector<Carrier>& carriers() {
    static const std::vector<Carrier> all = {
        {"中国移动", "YD_code.plist", {"全球通", "动感地带", "神州行"}, "CXLL", "10086"},
        {"中国联通", "LT_code.plist", {"联通2G", "联通3G"}, "CXLL", "10010"},
        {"中国电信", "DX_code.plist", {"电信"}, "108", "10001"},
    };
    return all;
}

}  // namespace

std::optional<std::string> CarrierQueryService::decodeComponent(std::string_view raw) {
    // Exactly the client's form: escaping the decoded UTF-8 text again gives the same characters.
    auto text = net::removingPercentEscapes(raw);
    if (!text || !fnd::text::isValidUtf8(*text) || net::percentEscapeComponent(*text) != raw) return std::nullopt;
    return text;
}

std::optional<CarrierQuery> CarrierQueryService::decode(std::string_view rawQuery) {
    std::map<std::string, std::string> values;
    std::string_view rest = rawQuery;
    while (!rest.empty()) {
        const auto amp = rest.find('&');
        const std::string_view item = rest.substr(0, amp);
        rest.remove_prefix(amp == std::string_view::npos ? rest.size() : amp + 1);
        const auto eq = item.find('=');
        if (eq == std::string_view::npos) return std::nullopt;
        const std::string name(item.substr(0, eq));
        if (name != "operator" && name != "brand" && name != "province" && name != "city") return std::nullopt;
        auto value = decodeComponent(item.substr(eq + 1));
        if (!value || !values.emplace(name, *value).second) return std::nullopt;
    }
    if (values.size() != 4) return std::nullopt;
    return CarrierQuery{values["operator"], values["brand"], values["province"], values["city"]};
}

CarrierQueryService::CarrierQueryService(const std::string& resources) {
    for (const Carrier& c : carriers()) {
        for (const char* brand : c.brands) brands_[{c.name, brand}] = Code{c.code, c.number};
        const auto list = fnd::plist::readFile(resources + "/" + c.list);
        if (!list || !list->isArray()) continue;
        for (const fnd::Value& entry : list->asArray()) {
            const std::string province = entry["ProvinceName"].asString(std::string());
            if (province.empty()) continue;
            const bool known = !(std::string_view(c.name) == "中国电信" && province == "西藏");
            for (const char* brand : c.brands)
                table_[{c.name, brand, province}] = known ? std::optional<Code>(Code{c.code, c.number}) : std::nullopt;
        }
    }

    on("GET", "/querysms.php", [this](const RecordedRequest& request) {
        const auto query = decode(request.rawQuery);
        std::lock_guard g(mutex_);
        if (!query || query->city != query->province || !brands_.count({query->carrier, query->brand})) {
            ++refused_;
            return Reply::text("bad request", 400);
        }
        queries_.push_back(*query);
        auto found = table_.find({query->carrier, query->brand, query->province});
        Code code{"NULL", "NULL"};
        if (found != table_.end() && found->second) code = *found->second;
        Reply reply = Reply::text(nlohmann::json{{"traffic_code", code.code}, {"traffic_number", code.number}}.dump());
        reply.contentType = "application/json; charset=utf-8";
        return reply;
    });
}

CarrierQueryService::~CarrierQueryService() { stop(); }

void CarrierQueryService::setCode(const std::string& carrier, const std::string& brand, const std::string& province, Code code) {
    std::lock_guard g(mutex_);
    table_[{carrier, brand, province}] = std::move(code);
}

void CarrierQueryService::forget(const std::string& carrier, const std::string& brand, const std::string& province) {
    std::lock_guard g(mutex_);
    table_.erase({carrier, brand, province});
}

std::vector<CarrierQuery> CarrierQueryService::queries() const {
    std::lock_guard g(mutex_);
    return queries_;
}

std::size_t CarrierQueryService::refusedCount() const {
    std::lock_guard g(mutex_);
    return refused_;
}

}  // namespace svc
