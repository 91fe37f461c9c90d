#pragma once
#include <string>

#include "Foundation/Value.h"

// A debug aid: appends lines to Library/Configuration/Woodpecker.
class Woodpecker {
public:
    static void hammer(const std::string& text);
    // Records "<app>-1.1 now time is <text>.<date>" with the current date's standard description.
    static void recordNowTime(const std::string& text);
    // The standard description of a date: "yyyy-MM-dd HH:mm:ss +0000".
    static std::string dateDescription(fnd::Date date);
};
