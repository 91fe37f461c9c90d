#pragma once
#include <string>
#include <string_view>

class CallLocation {
public:
    // Province, city and operator joined ("广东深圳移动"), the city alone for a municipality,
    // "未知" when the number cannot be placed.
    static std::string searchLocation(std::string_view number);
    static constexpr const char* kUnknown = "未知";
};
