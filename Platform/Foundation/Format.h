#pragma once
// printf-style formatting as the phone's format strings use it, with "%@" for objects.
// Arguments are typed, so a mismatched conversion converts instead of reading garbage.
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

#include "Foundation/Value.h"

namespace fnd {

class FormatArg {
public:
    FormatArg(int v) : kind_(Int), i_(v) {}
    FormatArg(long v) : kind_(Int), i_(v) {}
    FormatArg(long long v) : kind_(Int), i_(v) {}
    FormatArg(unsigned v) : kind_(UInt), u_(v) {}
    FormatArg(unsigned long v) : kind_(UInt), u_(v) {}
    FormatArg(unsigned long long v) : kind_(UInt), u_(v) {}
    FormatArg(double v) : kind_(Real), d_(v) {}
    FormatArg(float v) : kind_(Real), d_(v) {}
    FormatArg(bool v) : kind_(Int), i_(v ? 1 : 0) {}
    FormatArg(char v) : kind_(Int), i_(v) {}
    FormatArg(const char* v) : kind_(Text), s_(v ? v : "(null)") {}
    FormatArg(std::string_view v) : kind_(Text), s_(v) {}
    FormatArg(const std::string& v) : kind_(Text), s_(v) {}
    FormatArg(const Value& v);

    enum Kind { Int, UInt, Real, Text };
    Kind kind() const { return kind_; }
    std::int64_t asInt() const;
    std::uint64_t asUInt() const;
    double asReal() const;
    std::string asText() const;  // what "%@" prints

private:
    Kind kind_;
    std::int64_t i_ = 0;
    std::uint64_t u_ = 0;
    double d_ = 0;
    std::string s_;
};

std::string format(std::string_view fmt, std::initializer_list<FormatArg> args = {});

}  // namespace fnd
