#include "Net/JSON.h"

#include <nlohmann/json.hpp>

namespace net {

namespace {
using nlohmann::json;

// Nesting is checked before parsing so that neither parser nor conversion recurses deeply.
bool depthWithin(std::string_view text, int limit) {
    int depth = 0;
    bool inString = false, escaped = false;
    for (char c : text) {
        if (inString) {
            if (escaped) escaped = false;
            else if (c == '\\') escaped = true;
            else if (c == '"') inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            if (++depth > limit) return false;
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    return true;
}

fnd::Value toValue(const json& j) {
    switch (j.type()) {
    case json::value_t::null: return fnd::Value();
    case json::value_t::boolean: return fnd::Value(j.get<bool>());
    case json::value_t::number_integer: return fnd::Value(j.get<std::int64_t>());
    case json::value_t::number_unsigned: {
        auto u = j.get<std::uint64_t>();
        if (u <= std::uint64_t(INT64_MAX)) return fnd::Value(static_cast<std::int64_t>(u));
        return fnd::Value(static_cast<double>(u));
    }
    case json::value_t::number_float: return fnd::Value(j.get<double>());
    case json::value_t::string: return fnd::Value(j.get<std::string>());
    case json::value_t::array: {
        fnd::Array a;
        a.reserve(j.size());
        for (const auto& e : j) a.push_back(toValue(e));
        return fnd::Value(std::move(a));
    }
    case json::value_t::object: {
        fnd::Dictionary d;
        for (auto it = j.begin(); it != j.end(); ++it) d[it.key()] = toValue(it.value());
        return fnd::Value(std::move(d));
    }
    default: return fnd::Value();
    }
}

json toJson(const fnd::Value& v) {
    switch (v.type()) {
    case fnd::Value::Type::Bool: return v.asBool();
    case fnd::Value::Type::Integer: return v.asInt();
    case fnd::Value::Type::Real: return v.asDouble();
    case fnd::Value::Type::String: return v.asString();
    case fnd::Value::Type::Array: {
        json a = json::array();
        for (const auto& e : v.asArray()) a.push_back(toJson(e));
        return a;
    }
    case fnd::Value::Type::Dictionary: {
        json o = json::object();
        for (const auto& [k, e] : v.asDictionary()) o[k] = toJson(e);
        return o;
    }
    default: return nullptr;
    }
}
}  // namespace

std::optional<fnd::Value> JSON::parse(std::string_view text) {
    if (!depthWithin(text, kMaxDepth)) return std::nullopt;
    json j = json::parse(text.begin(), text.end(), nullptr, false);
    if (j.is_discarded()) return std::nullopt;
    return toValue(j);
}

std::string JSON::stringify(const fnd::Value& value) {
    return toJson(value).dump(-1, ' ', false, json::error_handler_t::replace);
}

}  // namespace net
