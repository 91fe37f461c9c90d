#pragma once
#include <optional>
#include <string>
#include <string_view>

class SearchSpam {
public:
    // The nuisance label of a number as shown during a call ("已被25人标记为骚扰电话"), from the
    // downloaded file when there is one, else from the bundle's spam.dat; none when not listed.
    static std::optional<std::string> searchSpamData(std::string_view number);
};
