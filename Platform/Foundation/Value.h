#pragma once
// Property-list values: what settings, plists, JSON and archives carry.
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace fnd {

using Data = std::vector<std::uint8_t>;

// A text's bytes as data, and data's bytes as a text, unchanged.
inline Data bytesOf(std::string_view s) { return Data(s.begin(), s.end()); }
inline std::string textOf(const Data& d) { return std::string(d.begin(), d.end()); }

// A point in time: seconds since 2001-01-01 00:00:00 UTC, as the phone counts it.
struct Date {
    static constexpr double kUnixOffset = 978307200.0;  // 1970-01-01 to 2001-01-01
    double secondsSinceReference = 0;

    static Date fromUnix(double unixSeconds) { return Date{unixSeconds - kUnixOffset}; }
    double unixTime() const { return secondsSinceReference + kUnixOffset; }
    Date adding(double seconds) const { return Date{secondsSinceReference + seconds}; }
    double since(const Date& other) const { return secondsSinceReference - other.secondsSinceReference; }
    auto operator<=>(const Date&) const = default;
};

class Value;
using Array = std::vector<Value>;
// Dictionaries are ordered by key (byte order), so every writer emits them the same way.
using Dictionary = std::map<std::string, Value, std::less<>>;

class Value {
public:
    enum class Type { Null, Bool, Integer, Real, String, Date, Data, Array, Dictionary };

    Value() = default;
    Value(std::nullptr_t) {}
    Value(bool b) : v_(b) {}
    Value(int i) : v_(std::int64_t(i)) {}
    Value(unsigned i) : v_(std::int64_t(i)) {}
    Value(long i) : v_(std::int64_t(i)) {}
    Value(long long i) : v_(std::int64_t(i)) {}
    // Unsigned numbers above INT64_MAX are kept as reals (rounded to 53 bits), never wrapped to a
    // negative integer.
    Value(unsigned long i) : Value(static_cast<unsigned long long>(i)) {}
    Value(unsigned long long i);
    Value(double d) : v_(d) {}
    Value(const char* s) : v_(std::string(s)) {}
    Value(std::string s) : v_(std::move(s)) {}
    Value(std::string_view s) : v_(std::string(s)) {}
    Value(fnd::Date d) : v_(d) {}
    Value(fnd::Data d) : v_(std::move(d)) {}
    Value(fnd::Array a);
    Value(fnd::Dictionary d);

    Value(const Value& o);
    // A moved-from value is null.
    Value(Value&& o) noexcept;
    Value& operator=(const Value& o);
    Value& operator=(Value&& o) noexcept;
    ~Value();

    Type type() const { return static_cast<Type>(v_.index()); }
    bool isNull() const { return type() == Type::Null; }
    bool isBool() const { return type() == Type::Bool; }
    bool isInteger() const { return type() == Type::Integer; }
    bool isReal() const { return type() == Type::Real; }
    // A number object in the phone's sense: Boolean, integer or real.
    bool isNumber() const { return isBool() || isInteger() || isReal(); }
    bool isString() const { return type() == Type::String; }
    bool isDate() const { return type() == Type::Date; }
    bool isData() const { return type() == Type::Data; }
    bool isArray() const { return type() == Type::Array; }
    bool isDictionary() const { return type() == Type::Dictionary; }

    // Numeric readings convert between number kinds; texts and others give the fallback.
    bool asBool(bool fallback = false) const;
    std::int64_t asInt(std::int64_t fallback = 0) const;
    double asDouble(double fallback = 0) const;
    // The text of a text value; other kinds give the fallback.
    const std::string& asString() const;
    std::string asString(const std::string& fallback) const;
    fnd::Date asDate(fnd::Date fallback = {}) const;
    const fnd::Data& asData() const;
    // Empty containers for other kinds; the mutable forms turn a null value into an empty container.
    const fnd::Array& asArray() const;
    const fnd::Dictionary& asDictionary() const;
    fnd::Array& mutableArray();
    fnd::Dictionary& mutableDictionary();

    // The phone's truth of a flag: a number that is not zero, or a text that reads as true
    // ("YES", "true", "y", or a non-zero number at its start).
    bool truth() const;

    // Dictionary access: null when this is not a dictionary or the key is absent.
    const Value& operator[](std::string_view key) const;
    const Value* find(std::string_view key) const;
    bool contains(std::string_view key) const { return find(key) != nullptr; }
    void set(std::string_view key, Value v);
    bool erase(std::string_view key);
    // Array access: null when out of range.
    const Value& operator[](std::size_t i) const;
    const Value& operator[](int i) const { return (*this)[std::size_t(i)]; }
    void push(Value v);
    std::size_t size() const;  // elements of an array or dictionary, bytes of data, else 0

    bool operator==(const Value& o) const;
    bool operator!=(const Value& o) const { return !(*this == o); }

    // A short readable form for diagnostics and test failures.
    std::string description() const;

    static const Value& null();

private:
    using Storage = std::variant<std::monostate, bool, std::int64_t, double, std::string, fnd::Date, fnd::Data,
                                 std::unique_ptr<fnd::Array>, std::unique_ptr<fnd::Dictionary>>;
    static Storage copyOf(const Value& o);
    Storage v_;
};

}  // namespace fnd
