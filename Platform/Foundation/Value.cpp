#include "Foundation/Value.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <sstream>

namespace fnd {

namespace {
const std::string kEmptyString;
const Data kEmptyData;
const Array kEmptyArray;
const Dictionary kEmptyDictionary;
const Value kNull;
}  // namespace

Value::Value(Array a) : v_(std::make_unique<Array>(std::move(a))) {}
Value::Value(Dictionary d) : v_(std::make_unique<Dictionary>(std::move(d))) {}
Value::~Value() = default;

Value::Value(unsigned long long i) {
    if (i <= static_cast<unsigned long long>(INT64_MAX))
        v_ = std::int64_t(i);
    else
        v_ = double(i);
}

Value::Value(const Value& o) : v_(copyOf(o)) {}

Value::Value(Value&& o) noexcept : v_(std::move(o.v_)) { o.v_ = std::monostate{}; }

// The copy is made whole before the old content goes, so o may live inside this value
// (a = a[0]); the move takes o's content out first for the same reason.
Value& Value::operator=(const Value& o) {
    if (this != &o) v_ = copyOf(o);
    return *this;
}

Value& Value::operator=(Value&& o) noexcept {
    if (this == &o) return *this;
    auto taken = std::move(o.v_);
    o.v_ = std::monostate{};
    v_ = std::move(taken);
    return *this;
}

Value::Storage Value::copyOf(const Value& o) {
    switch (o.type()) {
        case Type::Array: return std::make_unique<Array>(*std::get<std::unique_ptr<Array>>(o.v_));
        case Type::Dictionary: return std::make_unique<Dictionary>(*std::get<std::unique_ptr<Dictionary>>(o.v_));
        case Type::Null: return std::monostate{};
        case Type::Bool: return std::get<bool>(o.v_);
        case Type::Integer: return std::get<std::int64_t>(o.v_);
        case Type::Real: return std::get<double>(o.v_);
        case Type::String: return std::get<std::string>(o.v_);
        case Type::Date: return std::get<Date>(o.v_);
        case Type::Data: return std::get<Data>(o.v_);
    }
    return std::monostate{};
}

const Value& Value::null() { return kNull; }

bool Value::asBool(bool fallback) const {
    switch (type()) {
        case Type::Bool: return std::get<bool>(v_);
        case Type::Integer: return std::get<std::int64_t>(v_) != 0;
        case Type::Real: return std::get<double>(v_) != 0;
        default: return fallback;
    }
}

std::int64_t Value::asInt(std::int64_t fallback) const {
    switch (type()) {
        case Type::Bool: return std::get<bool>(v_) ? 1 : 0;
        case Type::Integer: return std::get<std::int64_t>(v_);
        case Type::Real: {
            double d = std::get<double>(v_);
            if (std::isnan(d)) return 0;
            if (d >= 9.2233720368547758e18) return INT64_MAX;
            if (d <= -9.2233720368547758e18) return INT64_MIN;
            return static_cast<std::int64_t>(d);
        }
        default: return fallback;
    }
}

double Value::asDouble(double fallback) const {
    switch (type()) {
        case Type::Bool: return std::get<bool>(v_) ? 1 : 0;
        case Type::Integer: return double(std::get<std::int64_t>(v_));
        case Type::Real: return std::get<double>(v_);
        default: return fallback;
    }
}

const std::string& Value::asString() const {
    return isString() ? std::get<std::string>(v_) : kEmptyString;
}

std::string Value::asString(const std::string& fallback) const {
    return isString() ? std::get<std::string>(v_) : fallback;
}

Date Value::asDate(Date fallback) const { return isDate() ? std::get<Date>(v_) : fallback; }
const Data& Value::asData() const { return isData() ? std::get<Data>(v_) : kEmptyData; }

const Array& Value::asArray() const {
    return isArray() ? *std::get<std::unique_ptr<Array>>(v_) : kEmptyArray;
}

const Dictionary& Value::asDictionary() const {
    return isDictionary() ? *std::get<std::unique_ptr<Dictionary>>(v_) : kEmptyDictionary;
}

Array& Value::mutableArray() {
    if (!isArray()) v_ = std::make_unique<Array>();
    return *std::get<std::unique_ptr<Array>>(v_);
}

Dictionary& Value::mutableDictionary() {
    if (!isDictionary()) v_ = std::make_unique<Dictionary>();
    return *std::get<std::unique_ptr<Dictionary>>(v_);
}

bool Value::truth() const {
    if (isNumber()) return asBool();
    if (!isString()) return false;
    // The phone's boolValue of a text: skips leading blanks, then Y/y/T/t or a non-zero digit.
    const std::string& s = asString();
    std::size_t i = 0;
    while (i < s.size() && (s[i] == ' ' || s[i] == '\t' || s[i] == '\n')) ++i;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
    while (i < s.size() && s[i] == '0') ++i;
    if (i >= s.size()) return false;
    char c = s[i];
    return c == 'Y' || c == 'y' || c == 'T' || c == 't' || (c >= '1' && c <= '9');
}

const Value* Value::find(std::string_view key) const {
    if (!isDictionary()) return nullptr;
    const auto& d = asDictionary();
    auto it = d.find(key);
    return it == d.end() ? nullptr : &it->second;
}

const Value& Value::operator[](std::string_view key) const {
    const Value* v = find(key);
    return v ? *v : kNull;
}

void Value::set(std::string_view key, Value v) {
    auto& d = mutableDictionary();
    auto it = d.find(key);
    if (it != d.end())
        it->second = std::move(v);
    else
        d.emplace(std::string(key), std::move(v));
}

bool Value::erase(std::string_view key) {
    if (!isDictionary()) return false;
    auto& d = mutableDictionary();
    auto it = d.find(key);
    if (it == d.end()) return false;
    d.erase(it);
    return true;
}

const Value& Value::operator[](std::size_t i) const {
    const auto& a = asArray();
    return i < a.size() ? a[i] : kNull;
}

void Value::push(Value v) { mutableArray().push_back(std::move(v)); }

std::size_t Value::size() const {
    switch (type()) {
        case Type::Array: return asArray().size();
        case Type::Dictionary: return asDictionary().size();
        case Type::Data: return asData().size();
        default: return 0;
    }
}

bool Value::operator==(const Value& o) const {
    // Numbers compare by value across kinds, as the phone's number objects do.
    if (isNumber() && o.isNumber()) {
        if (isReal() || o.isReal()) return asDouble() == o.asDouble();
        return asInt() == o.asInt();
    }
    if (type() != o.type()) return false;
    switch (type()) {
        case Type::Null: return true;
        case Type::String: return asString() == o.asString();
        case Type::Date: return asDate() == o.asDate();
        case Type::Data: return asData() == o.asData();
        case Type::Array: return asArray() == o.asArray();
        case Type::Dictionary: return asDictionary() == o.asDictionary();
        default: return false;
    }
}

std::string Value::description() const {
    std::ostringstream out;
    switch (type()) {
        case Type::Null: out << "null"; break;
        case Type::Bool: out << (asBool() ? "YES" : "NO"); break;
        case Type::Integer: out << asInt(); break;
        case Type::Real: out << asDouble(); break;
        case Type::String: out << '"' << asString() << '"'; break;
        case Type::Date: out << "date(" << asDate().secondsSinceReference << ")"; break;
        case Type::Data: out << "<" << asData().size() << " bytes>"; break;
        case Type::Array: {
            out << "(";
            bool first = true;
            for (const auto& v : asArray()) {
                out << (first ? "" : ", ") << v.description();
                first = false;
            }
            out << ")";
            break;
        }
        case Type::Dictionary: {
            out << "{";
            bool first = true;
            for (const auto& [k, v] : asDictionary()) {
                out << (first ? "" : "; ") << k << " = " << v.description();
                first = false;
            }
            out << "}";
            break;
        }
    }
    return out.str();
}

}  // namespace fnd
