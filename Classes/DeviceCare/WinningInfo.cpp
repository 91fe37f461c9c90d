#include "DeviceCare/WinningInfo.h"

#include <climits>
#include <cmath>

#include "Foundation/Text.h"
#include "Net/JSON.h"

namespace {

// The keys of the texts, as the reply and the stored record name them.
constexpr std::pair<const char*, std::optional<std::string> WinningInfo::*> kWinningTexts[] = {
    {"title", &WinningInfo::title},     {"status", &WinningInfo::status}, {"content", &WinningInfo::content},
    {"comment", &WinningInfo::comment}, {"img", &WinningInfo::img},       {"hidden", &WinningInfo::hidden},
    {"url", &WinningInfo::url},         {"active_id", &WinningInfo::active_id},
};

int clampToInt(double v) {
    if (std::isnan(v)) return 0;
    if (v >= double(INT_MAX)) return INT_MAX;
    if (v <= double(INT_MIN)) return INT_MIN;
    return int(v);
}

// The integer value of a number or of a text's leading digits (0 when it has none), as the
// phone's intValue reads either.
int intValueOf(const fnd::Value& v) {
    if (v.isNumber()) return v.isInteger() ? clampToInt(double(v.asInt(0))) : clampToInt(v.asDouble(0));
    return v.isString() ? clampToInt(double(fnd::text::integerValue(v.asString()))) : 0;
}

}  // namespace

WinningInfo WinningInfo::fromReply(std::string_view body, fnd::Date now) {
    WinningInfo info;
    info.date = now;
    const auto json = net::JSON::parse(body);
    if (!json || !json->isDictionary()) return info;
    const fnd::Value& reply = *json;
    info.retCode = intValueOf(reply["recode"]);
    for (const auto& [key, field] : kWinningTexts)
        if (reply[key].isString()) info.*field = reply[key].asString();
    for (auto* field : {&info.status, &info.content})
        if (*field) **field = fnd::text::replaceAll(**field, "|", "<br/>");
    return info;
}

fnd::Dictionary WinningInfo::dictionary() const {
    fnd::Dictionary d;
    d["recode"] = retCode;
    for (const auto& [key, field] : kWinningTexts)
        if (this->*field) d[key] = *(this->*field);
    d["date"] = date;
    return d;
}

WinningInfo WinningInfo::fromDictionary(const fnd::Value& record) {
    WinningInfo info;
    info.retCode = intValueOf(record["recode"]);
    for (const auto& [key, field] : kWinningTexts)
        if (record[key].isString()) info.*field = record[key].asString();
    if (record["date"].isDate()) info.date = record["date"].asDate();
    return info;
}

const std::string& WinningInfo::contentText() const {
    static const std::string kNone;
    return content ? *content : kNone;
}
